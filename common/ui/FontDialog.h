#pragma once
// The program's font dialog: the system font chooser with a title of the caller's. Tests
// answer it through SetFontDialogAnswerer so that no dialog blocks them.
#include <wx/font.h>
#include <wx/string.h>

#include <functional>
#include <optional>

class wxWindow;

struct FontDialogRequest {
  wxString title;
  wxFont initial;
};
// Returns the chosen font, or nothing for Cancel.
using FontDialogAnswerer = std::function<std::optional<wxFont>(const FontDialogRequest&)>;
void SetFontDialogAnswerer(FontDialogAnswerer answerer);

// The chosen font (a valid one), or nothing when the user cancelled.
std::optional<wxFont> ChooseFontDialog(wxWindow* parent, const wxString& title, const wxFont& initial);
