/*
 * Edits two filters, one for the name and one for the schema, in two groups of controls built by
 * the same lambda. The constructor loads the histories and then shows the settings parsed from the
 * given values. OK runs AcceptChoices, which copies the controls into m_name and m_schema and
 * hands the typed strings to the history before the dialog closes. Reset All and operator changes
 * touch only the controls, so Cancel discards them.
 */
#include "explorer/ui/ObjectFilterDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "common/ui/ControlHelpers.h"

namespace {

constexpr const char* kHistorySection = "Object Explorer\\Filter Strings";
constexpr const char* kNameHistory = "Name_Filter_String";
constexpr const char* kSchemaHistory = "Schema_Filter_String";

// The position of an entry is used as the filter's op and compared with kFilterEquals and
// kFilterContains, so the entries must stay in the order of those constants.
wxChoice* OperatorChoice(wxWindow* parent, int id) {
  auto* choice = new wxChoice(parent, id);
  choice->Append("Equals");
  choice->Append("Contains");
  choice->Append("Does not contain");
  return choice;
}

// "*" alone stands for no strings.
std::string StringsOf(wxComboBox* combo) {
  // Only a text that is exactly "*" counts as empty; "*a" is kept as typed.
  std::string text = combo->GetValue().utf8_string();
  return text == "*" ? std::string() : text;
}

}  // namespace

CObjectFilterSettingsDlg::CObjectFilterSettingsDlg(wxWindow* parent, const std::string& folderText,
                                                   const std::string& nameValue, const std::string& schemaValue)
    : wxDialog(parent, wxID_ANY, "Object Explorer Filter Settings") {
  if (!folderText.empty()) {
    // Cuts the label at the first " (", so "Tables (filtered)" gives "Tables". Without one, find
    // returns npos and substr keeps the whole text.
    const std::string folder = folderText.substr(0, folderText.find(" ("));
    SetTitle(wxString::FromUTF8(folder + " - Object Explorer Filter Settings"));
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  // The last four parameters are references to pointers, through which each call fills the
  // dialog's own members. The lambda may capture locals by reference because it runs only inside
  // the constructor.
  auto half = [&](const char* title, int opId, int stringsId, int caseId, int wordId, const char* opLabel,
                  const char* stringsLabel, const char* caseLabel, const char* wordLabel, wxChoice*& op,
                  wxComboBox*& strings, wxCheckBox*& matchCase, wxCheckBox*& wholeWord) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, opLabel), 0, wxALIGN_CENTER_VERTICAL);
    op = OperatorChoice(box->GetStaticBox(), opId);
    grid->Add(op, 1, wxEXPAND);
    grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, stringsLabel), 0, wxALIGN_CENTER_VERTICAL);
    strings = new wxComboBox(box->GetStaticBox(), stringsId, "", wxDefaultPosition, wxSize(320, -1));
    grid->Add(strings, 1, wxEXPAND);
    box->Add(grid, 0, wxEXPAND | wxALL, 4);
    matchCase = new wxCheckBox(box->GetStaticBox(), caseId, caseLabel);
    wholeWord = new wxCheckBox(box->GetStaticBox(), wordId, wordLabel);
    box->Add(matchCase, 0, wxALL, 4);
    box->Add(wholeWord, 0, wxALL, 4);
    top->Add(box, 0, wxEXPAND | wxALL, 8);
    // Captures only this, since the handler runs long after the constructor's locals are gone.
    op->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnOperatorChange(); });
  };
  half("Name", 1142, 1144, 1191, 1192, "&Operator:", "&Filter string(s)*:", "Match &case", "Match &whole word",
       m_cboNameOperator, m_cboNameStrings, m_chkNameCase, m_chkNameWord);
  half("Schema (object owner), if any", 1143, 1145, 1193, 1194, "O&perator:", "Fil&ter string(s)*:", "Match ca&se",
       "Match whole wor&d", m_cboSchemaOperator, m_cboSchemaStrings, m_chkSchemaCase, m_chkSchemaWord);
  top->Add(new wxStaticText(this, wxID_ANY, "*Separate multiple filter strings by semicolon (;)."), 0,
           wxLEFT | wxRIGHT, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* reset = new wxButton(this, 3, "&Reset All");
  buttons->Add(reset, 0, wxRIGHT, 8);
  buttons->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK, "OK");
  buttons->Add(ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
  // Enter in a text field presses OK.
  ok->SetDefault();
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  // Takes OK away from the dialog's built-in closing, which leaves it to the handler bound below
  // to run AcceptChoices first.
  SetAffirmativeId(wxID_NONE);
  reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetAll(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (AcceptChoices()) EndModal(wxID_OK);
  }, wxID_OK);

  // The histories come before the settings, so the values passed in have the last word on the text
  // shown.
  LoadComboHistory(kNameHistory, m_cboNameStrings, kHistorySection);
  LoadComboHistory(kSchemaHistory, m_cboSchemaStrings, kHistorySection);
  LoadFilterControls(ParseFilterValue(nameValue), m_cboNameOperator, m_cboNameStrings, m_chkNameCase, m_chkNameWord);
  LoadFilterControls(ParseFilterValue(schemaValue), m_cboSchemaOperator, m_cboSchemaStrings, m_chkSchemaCase,
                     m_chkSchemaWord);
  m_cboNameStrings->SetFocus();
}

void CObjectFilterSettingsDlg::LoadFilterControls(const FilterSetting& s, wxChoice* op, wxComboBox* strings,
                                                  wxCheckBox* matchCase, wxCheckBox* wholeWord) {
  op->SetSelection(s.op);
  matchCase->SetValue(s.matchCase);
  wholeWord->SetValue(s.wholeWord);
  // Setting the selection from code raises no choice event, so the whole-word box is enabled or
  // disabled here as well as in OnOperatorChange.
  wholeWord->Enable(s.op != kFilterEquals);
  strings->SetValue(wxString::FromUTF8(s.strings));
}

// Serves both operator lists, so it updates both whole-word boxes whichever list changed.
void CObjectFilterSettingsDlg::OnOperatorChange() {
  m_chkNameWord->Enable(m_cboNameOperator->GetSelection() != kFilterEquals);
  m_chkSchemaWord->Enable(m_cboSchemaOperator->GetSelection() != kFilterEquals);
}

void CObjectFilterSettingsDlg::OnResetAll() {
  m_cboNameOperator->SetSelection(kFilterContains);
  m_cboSchemaOperator->SetSelection(kFilterContains);
  m_cboNameStrings->SetValue("");
  m_cboSchemaStrings->SetValue("");
  for (wxCheckBox* box : {m_chkNameCase, m_chkNameWord, m_chkSchemaCase, m_chkSchemaWord}) box->SetValue(false);
  // OnOperatorChange does not run for a selection made in code. Contains permits the whole-word
  // option, so boxes that Equals had disabled are enabled here.
  m_chkNameWord->Enable();
  m_chkSchemaWord->Enable();
}

bool CObjectFilterSettingsDlg::AcceptChoices() {
  m_name.op = m_cboNameOperator->GetSelection();
  m_name.strings = StringsOf(m_cboNameStrings);
  m_name.matchCase = m_chkNameCase->GetValue();
  m_name.wholeWord = m_chkNameWord->GetValue();  // a disabled box keeps its state
  m_schema.op = m_cboSchemaOperator->GetSelection();
  m_schema.strings = StringsOf(m_cboSchemaStrings);
  m_schema.matchCase = m_chkSchemaCase->GetValue();
  m_schema.wholeWord = m_chkSchemaWord->GetValue();
  // The history receives the text as typed: a lone "*" arrives there as "*", while the setting
  // above holds an empty string.
  SaveComboHistory(m_cboNameStrings->GetValue().utf8_string(), m_cboNameStrings, kHistorySection, kNameHistory);
  SaveComboHistory(m_cboSchemaStrings->GetValue().utf8_string(), m_cboSchemaStrings, kHistorySection, kSchemaHistory);
  return true;
}
