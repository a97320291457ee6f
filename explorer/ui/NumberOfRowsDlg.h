#pragma once
// The "Number of Rows" prompt of "Return Top...". Tests install an answerer so that the
// prompt never blocks.
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <optional>
#include <string>

class CNumberOfRowsDlg : public wxDialog {
 public:
  CNumberOfRowsDlg(wxWindow* parent, int rowLimit);

  // The text entered; prefilled with the window's row limit.
  std::string m_strRows;

  void OnOK(wxCommandEvent& event);

 private:
  wxTextCtrl* m_pEdit = nullptr;
};

// Answers the prompt in place of the user: the text to enter, or nothing for Cancel.
using NumberOfRowsAnswerer = std::function<std::optional<std::string>(const std::string& prefilled)>;
void SetNumberOfRowsAnswerer(NumberOfRowsAnswerer answerer);

// Runs the prompt (or asks the answerer); the parsed number (at most 2147483647), or nothing.
std::optional<int> AskNumberOfRows(wxWindow* parent, int rowLimit);
