#include "common/ui/MessageBox.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
// The generic box after the toolkit's, whose base class it needs.
#include <wx/generic/msgdlgg.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/StringHelpers.h"

namespace {
MessageBoxAnswerer& Answerer() {
  static MessageBoxAnswerer answerer;
  return answerer;
}
}  // namespace

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { Answerer() = std::move(answerer); }

long MessageBoxStyleWithIcon(long style) {
  const long icons = wxICON_EXCLAMATION | wxICON_HAND | wxICON_QUESTION | wxICON_INFORMATION |
                     wxICON_NONE;
  if (style & icons) return style;
  return style | ((style & wxYES_NO) ? wxICON_QUESTION : wxICON_EXCLAMATION);
}

int KvMessageBox(const wxString& text, long style, wxWindow* parent) {
  MessageBoxRequest request{text, kProgramCaption, MessageBoxStyleWithIcon(style)};
  if (Answerer()) return Answerer()(request);
  if (parent == nullptr && wxTheApp) parent = wxTheApp->GetTopWindow();
  return wxMessageBox(request.text, request.caption, request.style, parent);
}

namespace {

// The toolkit's own box shows its text in a label that cannot be selected; this one takes
// Ctrl+C (and Ctrl+Insert) wherever the focus is in it. It shows its text wrapped (a path or a
// connection string broken between its characters where it is wider than the box may be) and
// copies it as it was given.
class CopyableMessageDialog : public wxGenericMessageDialog {
 public:
  CopyableMessageDialog(wxWindow* parent, const MessageBoxRequest& request)
      : wxGenericMessageDialog(parent, request.text, request.caption, request.style), m_text(request.text) {
    // The box makes its window only as it is shown: the text is measured in the font it gets.
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int index = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    const int width = std::max(200, std::min(80 * dc.GetCharWidth(), screen.width - 160));
    SetMessage(wxString::FromUTF8(WrapToWidth(m_text.utf8_string(), width, [&dc](std::string_view piece) {
      return dc.GetTextExtent(wxString::FromUTF8(piece.data(), piece.size())).x;
    })));
    Bind(wxEVT_CHAR_HOOK, &CopyableMessageDialog::OnCharHook, this);
  }

 private:
  void OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool copy = event.GetModifiers() == wxMOD_CONTROL && (key == 'C' || key == 'c' || key == WXK_INSERT);
    if (!copy) {
      event.Skip();
      return;
    }
    wxClipboardLocker open(wxTheClipboard);
    if (!open) return;
    wxTheClipboard->SetData(new wxTextDataObject(m_text));
  }

  wxString m_text;
};

}  // namespace

int KvCopyableMessageBox(const wxString& text, long style, wxWindow* parent) {
  MessageBoxRequest request{text, kProgramCaption, MessageBoxStyleWithIcon(style), true};
  if (Answerer()) return Answerer()(request);
  if (parent == nullptr && wxTheApp) parent = wxTheApp->GetTopWindow();
  CopyableMessageDialog dialog(parent, request);
  // The answers of wxMessageBox.
  switch (dialog.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_CANCEL: return wxCANCEL;
    default: return wxOK;
  }
}
