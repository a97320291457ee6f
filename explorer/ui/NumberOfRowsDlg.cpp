/*
 * Gets a row limit from a modal dialog or, when one is installed, from an answerer function.
 * Either way the result is text, which ParseRowLimit turns into a number, with a negative result
 * meaning unusable. The dialog reports such text and stays open, while from an answerer it counts
 * as cancelled.
 */
#include "explorer/ui/NumberOfRowsDlg.h"

#include "explorer/RowSql.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

#include "common/ui/MessageBox.h"

namespace {
// Built on first use, so an answerer can be set even during static initialization. An empty
// function means that the dialog is shown.
NumberOfRowsAnswerer& Answerer() {
  static NumberOfRowsAnswerer answerer;
  return answerer;
}
}  // namespace

void SetNumberOfRowsAnswerer(NumberOfRowsAnswerer answerer) { Answerer() = std::move(answerer); }

CNumberOfRowsDlg::CNumberOfRowsDlg(wxWindow* parent, int rowLimit)
    : wxDialog(parent, wxID_ANY, "Number of Rows"), m_strRows(std::to_string(rowLimit)) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "&Maximum number of rows to fetch:"), 0, wxALL, 8);
  m_pEdit = new wxTextCtrl(this, 1027, m_strRows, wxDefaultPosition, wxDefaultSize, 0,
                           wxTextValidator(wxFILTER_DIGITS));
  // The largest limit, 2147483647, has ten digits, so it just fits.
  m_pEdit->SetMaxLength(10);
  top->Add(m_pEdit, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  // The number is typed at once over the one shown (the buttons above took the focus for OK).
  m_pEdit->SetFocus();
  m_pEdit->SelectAll();
  Bind(wxEVT_BUTTON, &CNumberOfRowsDlg::OnOK, this, wxID_OK);
}

void CNumberOfRowsDlg::OnOK(wxCommandEvent&) {
  m_strRows = m_pEdit->GetValue().ToStdString();
  if (ParseRowLimit(m_strRows) < 0) {
    KvMessageBox("Maximum number of rows to fetch is a required field.", wxOK | wxICON_INFORMATION, this);
    m_pEdit->SetFocus();
    return;
  }
  EndModal(wxID_OK);
}

std::optional<int> AskNumberOfRows(wxWindow* parent, int rowLimit) {
  std::string text;
  if (Answerer()) {
    auto answer = Answerer()(std::to_string(rowLimit));
    if (!answer) return std::nullopt;
    text = *answer;
  } else {
    CNumberOfRowsDlg dlg(parent, rowLimit);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    text = dlg.m_strRows;
  }
  const int rows = ParseRowLimit(text);
  if (rows < 0) return std::nullopt;
  return rows;
}
