#pragma once
// The one way the program shows a message box. Every box carries the program's caption; an OK
// or OK/Cancel box without an icon gets the exclamation icon, a Yes/No or Yes/No/Cancel box
// the question icon. Tests install an answerer, so that no box ever blocks a test.
#include <wx/string.h>
#include <wx/window.h>

#include <functional>

inline constexpr const char* kProgramCaption = "Korvane (using ODBC) 6.1";

struct MessageBoxRequest {
  wxString text;
  wxString caption;
  long style = 0;  // wxOK, wxYES_NO, wxCANCEL, wxICON_* as wxMessageBox takes them
  bool copyable = false;  // Ctrl+C in the box puts its text on the clipboard
};

// Answers with wxOK, wxYES, wxNO or wxCANCEL, as wxMessageBox does.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// The style with the icon the rules above give it.
long MessageBoxStyleWithIcon(long style);

int KvMessageBox(const wxString& text, long style = wxOK, wxWindow* parent = nullptr);

// A box whose text the user may want elsewhere (a file's properties, a connection string):
// Ctrl+C (or Ctrl+Insert) in it puts its whole text on the clipboard.
int KvCopyableMessageBox(const wxString& text, long style = wxOK, wxWindow* parent = nullptr);
