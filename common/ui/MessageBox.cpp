#include "common/ui/MessageBox.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <utility>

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
