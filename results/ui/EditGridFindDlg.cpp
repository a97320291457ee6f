/*
 * Asks the user for a text to find and three search options, and hands the answers back through
 * public members. The constructor reads the stored options, builds and fills the controls, and
 * binds the handlers last, so that filling them runs no handler. Edits go through OnTextChange,
 * which keeps Find Next disabled while the box is empty. OnFindNext copies the controls into the
 * members, stores history and options and closes with wxID_OK. After Cancel the option members
 * still hold what was read at the start, while m_strFind may already hold an edited text.
 */
#include "results/ui/EditGridFindDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "common/ui/ControlHelpers.h"
#include "platform/registry/Profile.h"

namespace {
constexpr const char* kSection = "Options\\Results\\Grid\\Find";
}

CEditGridFindDlg::CEditGridFindDlg(wxWindow* parent, const std::string& initial)
    : wxDialog(parent, wxID_ANY, "Find in Grid") {
  // With nothing stored the options read as 0: part of a cell may match, case is ignored and the
  // walk goes by columns.
  m_bWholeCell = kv::GetProfileInt(kSection, "Match Entire Cell Contents", 0) != 0;
  m_bMatchCase = kv::GetProfileInt(kSection, "Match Case", 0) != 0;
  m_bByRows = kv::GetProfileInt(kSection, "Search by Rows", 0) != 0;

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* findRow = new wxBoxSizer(wxHORIZONTAL);
  findRow->Add(new wxStaticText(this, wxID_ANY, "Fi&nd what:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_findCtrl = new wxComboBox(this, 1147, wxEmptyString, wxDefaultPosition, wxSize(260, -1), 0, nullptr,
                              wxCB_DROPDOWN);
  findRow->Add(m_findCtrl, 1, wxEXPAND);
  left->Add(findRow, 0, wxEXPAND | wxBOTTOM, 8);
  auto* options = new wxBoxSizer(wxHORIZONTAL);
  auto* checks = new wxBoxSizer(wxVERTICAL);
  m_matchCaseCtrl = new wxCheckBox(this, 1003, "Match &case");
  m_wholeCellCtrl = new wxCheckBox(this, 1198, "Match entire cell c&ontents");
  checks->Add(m_matchCaseCtrl, 0, wxBOTTOM, 4);
  checks->Add(m_wholeCellCtrl);
  options->Add(checks, 1, wxALIGN_BOTTOM | wxRIGHT, 10);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Search by");
  // wxRB_GROUP starts a new radio group that the next button joins, so choosing one clears the
  // other.
  m_rowsCtrl = new wxRadioButton(group->GetStaticBox(), 1027, "&Rows", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_colsCtrl = new wxRadioButton(group->GetStaticBox(), 1057, "Co&lumns");
  group->Add(m_rowsCtrl, 0, wxALL, 2);
  group->Add(m_colsCtrl, 0, wxALL, 2);
  options->Add(group, 0);
  left->Add(options, 0, wxEXPAND);
  top->Add(left, 1, wxALL | wxEXPAND, 10);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  m_findNext = new wxButton(this, wxID_OK, "&Find Next");
  m_findNext->SetDefault();
  buttons->Add(m_findNext, 0, wxBOTTOM | wxEXPAND, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND);
  top->Add(buttons, 0, wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();

  // The history is loaded before a text is chosen, as the fallback selects entry 0 of the filled
  // list.
  LoadComboHistory("Find", m_findCtrl, kSection);
  if (!initial.empty())
    m_findCtrl->SetValue(wxString::FromUTF8(initial));
  else if (m_findCtrl->GetCount() > 0)
    m_findCtrl->SetSelection(0);
  m_matchCaseCtrl->SetValue(m_bMatchCase);
  m_wholeCellCtrl->SetValue(m_bWholeCell);
  (m_bByRows ? m_rowsCtrl : m_colsCtrl)->SetValue(true);
  // The handlers are not bound yet, so the member and the button state are set here by hand.
  m_strFind = m_findCtrl->GetValue().utf8_string();
  m_findNext->Enable(!m_strFind.empty());
  m_findCtrl->SelectAll();
  m_findCtrl->SetFocus();

  m_findCtrl->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTextChange(); });
  m_findCtrl->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTextChange(); });
  // The handler does not skip the event, so the dialog's own handling of wxID_OK does not run and
  // OnFindNext alone decides whether this button closes it.
  m_findNext->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFindNext(); });
}

void CEditGridFindDlg::OnTextChange() {
  m_strFind = m_findCtrl->GetValue().utf8_string();
  m_findNext->Enable(!m_strFind.empty());
}

void CEditGridFindDlg::OnFindNext() {
  m_strFind = m_findCtrl->GetValue().utf8_string();
  // An empty text leaves the dialog open, with history and options unchanged.
  if (m_strFind.empty()) return;
  SaveComboHistory(m_strFind, m_findCtrl, kSection, "Find");
  m_bMatchCase = m_matchCaseCtrl->GetValue();
  m_bWholeCell = m_wholeCellCtrl->GetValue();
  m_bByRows = m_rowsCtrl->GetValue();
  kv::WriteProfileInt(kSection, "Match Entire Cell Contents", m_bWholeCell ? 1 : 0);
  kv::WriteProfileInt(kSection, "Match Case", m_bMatchCase ? 1 : 0);
  kv::WriteProfileInt(kSection, "Search by Rows", m_bByRows ? 1 : 0);
  EndModal(wxID_OK);
}
