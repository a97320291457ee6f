/*
 * Gets a font from the installed answerer or else from a modal wxFontDialog.
 */
#include "common/ui/FontDialog.h"

#include <wx/fontdlg.h>
#include <wx/toplevel.h>

namespace {
FontDialogAnswerer& Answerer() {
  static FontDialogAnswerer answerer;
  return answerer;
}
}  // namespace

void SetFontDialogAnswerer(FontDialogAnswerer answerer) { Answerer() = std::move(answerer); }

std::optional<wxFont> ChooseFontDialog(wxWindow* parent, const wxString& title, const wxFont& initial) {
  std::optional<wxFont> chosen;
  if (Answerer()) {
    chosen = Answerer()(FontDialogRequest{title, initial});
  } else {
    wxFontData data;
    // Without a valid initial font the dialog keeps its own default.
    if (initial.IsOk()) data.SetInitialFont(initial);
    wxFontDialog dialog(parent ? wxGetTopLevelParent(parent) : nullptr, data);
    dialog.SetTitle(title);
    if (dialog.ShowModal() == wxID_OK) chosen = dialog.GetFontData().GetChosenFont();
  }
  // An answerer can hand back an invalid wxFont; it then counts as Cancel, so callers needn't test
  // IsOk themselves.
  if (chosen && !chosen->IsOk()) chosen.reset();
  return chosen;
}
