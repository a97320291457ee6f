/*
 * Builds the modal search dialog, fills it from stored histories and flags, and turns what the
 * user enters into the options for a search. The constructor creates the controls first, then
 * loads their values, and binds the two handlers last. The Find button runs OnOK, which tests the
 * fields in turn; a failed test goes through Refuse and leaves the dialog open. Loading and saving
 * meet only in the section and value names, so a name changed on one side loses the user's stored
 * setting.
 */
#include "querywin/ui/FindInFilesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "common/StringHelpers.h"
#include "common/ui/ControlHelpers.h"
#include "common/ui/FolderPicker.h"
#include "common/ui/MessageBox.h"
#include "platform/registry/Profile.h"

namespace {
constexpr const char* kSection = "Find In Files";
constexpr const char* kFindWhatSection = "Find In Files\\Find What";
constexpr const char* kFileTypesSection = "Find In Files\\Files Of Type";
constexpr const char* kLookInSection = "Find In Files\\Find In Folder";
// Each entry is one semicolon-separated pattern list, which OnOK later splits. The first one is
// what a user without a history sees selected.
constexpr const char* kPresetTypes[] = {"*.sql;*.txt", "*.mdx;*.xmla;*.dmx", "*.xsd;*.xml;*.xsl;*.xdl",
                                        "*.sqlplan", "*.log", "*.aspx;*.ascx;*.asp",
                                        "*.tsq;*.ssq;*.sqx;*.qry", "*.htm;*.html", "*.*"};
}  // namespace

CFindInFilesDlg::CFindInFilesDlg(wxWindow* parent, const std::string& initialFindWhat)
    : wxDialog(parent, wxID_ANY, "Find in Files") {
  wxBusyCursor wait;
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(3, wxSize(6, 6));
  grid->AddGrowableCol(1);
  auto label = [&](const char* text) {
    grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
  };
  label("F&ind what:");
  m_cbFindWhat = new wxComboBox(this, 1005, wxEmptyString, wxDefaultPosition, wxSize(360, -1), 0, nullptr, wxCB_DROPDOWN);
  m_cbFindWhat->SetName("FindWhat");
  grid->Add(m_cbFindWhat, 1, wxEXPAND);
  // The sizer fills its three columns cell by cell, so a row without a browse button needs this
  // spacer. Without it the next label would land in the third column.
  grid->AddSpacer(0);
  label("Files of &type:");
  m_cbFileTypes = new wxComboBox(this, 1008, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
  m_cbFileTypes->SetName("FileTypes");
  grid->Add(m_cbFileTypes, 1, wxEXPAND);
  grid->AddSpacer(0);
  label("&Look in*:");
  m_cbLookIn = new wxComboBox(this, 1006, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
  m_cbLookIn->SetName("LookIn");
  grid->Add(m_cbLookIn, 1, wxEXPAND);
  auto* browse = new wxButton(this, 1002, "&...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  grid->Add(browse, 0);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);

  auto* lower = new wxBoxSizer(wxHORIZONTAL);
  auto* checks = new wxBoxSizer(wxVERTICAL);
  m_matchCase = new wxCheckBox(this, 1007, "Match &case");
  m_wholeWord = new wxCheckBox(this, 1003, "Match &whole word");
  m_subfolders = new wxCheckBox(this, 1004, "Look in &subfolders");
  m_fileNamesOnly = new wxCheckBox(this, 1009, "Output file &names only");
  m_skipBinary = new wxCheckBox(this, 1010, "Skip &binary files");
  for (wxCheckBox* c : {m_matchCase, m_wholeWord, m_subfolders, m_fileNamesOnly, m_skipBinary})
    checks->Add(c, 0, wxBOTTOM, 4);
  lower->Add(checks, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  auto* find = new wxButton(this, wxID_OK, "&Find");
  find->SetDefault();
  buttons->Add(find, 0, wxEXPAND | wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND);
  lower->Add(buttons, 0);
  top->Add(lower, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  top->Add(new wxStaticText(this, wxID_ANY, "*Separate multiple folder locations by semicolon (;)."), 0,
           wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();

  LoadComboHistory("Find", m_cbFindWhat, kFindWhatSection);
  // The field holds a single line, so a proposed text with a line break is dropped and the first
  // history entry, if there is one, is selected instead.
  if (!initialFindWhat.empty() && initialFindWhat.find_first_of("\r\n") == std::string::npos)
    m_cbFindWhat->SetValue(wxString::FromUTF8(initialFindWhat));
  else if (m_cbFindWhat->GetCount() > 0)
    m_cbFindWhat->SetSelection(0);
  LoadComboHistory("Find", m_cbFileTypes, kFileTypesSection);
  // The presets are added only when no history was loaded. Either way the list is not empty
  // afterwards, so selecting entry 0 below is valid.
  if (m_cbFileTypes->GetCount() == 0)
    for (const char* preset : kPresetTypes) m_cbFileTypes->Append(preset);
  m_cbFileTypes->SetSelection(0);
  LoadComboHistory("Find", m_cbLookIn, kLookInSection);
  // No folder is preset: without a history the field stays empty, and OnOK refuses it until the
  // user fills it in.
  if (m_cbLookIn->GetCount() > 0) m_cbLookIn->SetSelection(0);
  m_wholeWord->SetValue(kv::GetProfileInt(kSection, "Match Whole Word Only", 0) != 0);
  m_matchCase->SetValue(kv::GetProfileInt(kSection, "Match Case", 0) != 0);
  // This flag and the one for binary files default to on when nothing is stored; the other three
  // default to off.
  m_subfolders->SetValue(kv::GetProfileInt(kSection, "Look In Sub Folders", 1) != 0);
  m_fileNamesOnly->SetValue(kv::GetProfileInt(kSection, "File Names Only", 0) != 0);
  m_skipBinary->SetValue(kv::GetProfileInt(kSection, "Skip Binary Files", 1) != 0);
  m_cbFindWhat->SetFocus();
  m_cbFindWhat->SelectAll();

  browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
  // The handler does not skip the event, so the standard wxID_OK handling never closes the dialog.
  // It ends here, and only when OnOK accepted the input.
  find->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (OnOK()) EndModal(wxID_OK);
  });
}

// Starts the picker at the last folder in the field. A trailing semicolon asks for the chosen
// folder to be added; without one it replaces the whole text. With "C:\a;C:\b;" the picker starts
// from C:\b, and choosing C:\c gives "C:\a;C:\b;C:\c;".
void CFindInFilesDlg::OnBrowse() {
  wxBusyCursor wait;
  std::string text = Trim(m_cbLookIn->GetValue().utf8_string());
  const bool append = !text.empty() && text.back() == ';';
  // The semicolon has to go before the search for the last separator, or the piece after it would
  // be empty.
  if (append) text.pop_back();
  const std::size_t semi = text.rfind(';');
  const std::string initial = kv::fif::NormaliseFolder(semi == std::string::npos ? text : text.substr(semi + 1));
  CFolderPicker picker(this);
  picker.m_strTitle = "Select the folder you want to include in the search.";
  picker.m_strInitialFolder = initial;
  // Cancelling, or choosing the folder the picker started from, leaves the field as it is.
  if (!picker.Browse() || picker.m_strPath == initial) return;
  const std::string chosen = picker.m_strPath;
  m_cbLookIn->SetValue(wxString::FromUTF8(append ? text + ";" + chosen + ";" : chosen));
}

// The focus is set after the message box has closed, because the box takes it while it is open.
void CFindInFilesDlg::Refuse(const wxString& text, wxComboBox* field) {
  KvMessageBox(text, wxOK | wxICON_INFORMATION, this);
  field->SetFocus();
}

bool CFindInFilesDlg::OnOK() {
  wxBusyCursor wait;
  // The options are filled while the checks run, so after a refusal they hold a mix of new and
  // earlier values. Read them only once the dialog has ended with wxID_OK.
  kv::fif::Options& o = m_options;
  // This text is not trimmed, unlike the other two: blanks count as part of the search text, and a
  // single blank passes the check.
  o.findWhat = m_cbFindWhat->GetValue().utf8_string();
  if (o.findWhat.empty()) {
    Refuse("Find what is a required field.", m_cbFindWhat);
    return false;
  }
  o.fileTypesText = Trim(m_cbFileTypes->GetValue().utf8_string());
  if (o.fileTypesText.empty()) {
    Refuse("Files of type is a required field.", m_cbFileTypes);
    return false;
  }
  o.fileTypes = kv::fif::SplitPatterns(o.fileTypesText);
  o.lookInText = Trim(m_cbLookIn->GetValue().utf8_string());
  std::string bad;
  if (o.lookInText.empty() || !kv::fif::ParseFolders(o.lookInText, o.folders, bad)) {
    if (o.lookInText.empty()) {
      Refuse("Look in is a required field.", m_cbLookIn);
    } else {
      Refuse(wxString::FromUTF8("The folder '" + bad + "' does not exist."), m_cbLookIn);
      // The reported folder may not occur literally in the typed text; then nothing is marked and
      // the field just has the focus.
      const std::size_t at = o.lookInText.find(bad);
      if (at != std::string::npos) {
        // Selections count characters, not bytes.
        const long from = static_cast<long>(wxString::FromUTF8(o.lookInText.substr(0, at)).length());
        // For "C:\é;D:\x" with the folder D:\x missing, the byte offset is 6 because é takes two
        // bytes in UTF-8, but the character offset is 5, so characters 5 to 9 are selected.
        m_cbLookIn->SetSelection(from, from + static_cast<long>(wxString::FromUTF8(bad).length()));
      }
    }
    return false;
  }
  // The types and folders hold at least one piece each: the texts are not empty after trimming,
  // though a text of separators only leaves nothing to search.
  if (o.fileTypes.empty()) {
    Refuse("Files of type is a required field.", m_cbFileTypes);
    return false;
  }
  if (o.folders.empty()) {
    Refuse("Look in is a required field.", m_cbLookIn);
    return false;
  }
  o.matchCase = m_matchCase->GetValue();
  o.wholeWord = m_wholeWord->GetValue();
  o.subfolders = m_subfolders->GetValue();
  o.fileNamesOnly = m_fileNamesOnly->GetValue();
  o.skipBinary = m_skipBinary->GetValue();
  // Histories and flags are written only past the last check, so refused input does not reach the
  // settings.
  SaveComboHistory(o.findWhat, m_cbFindWhat, kFindWhatSection, "Find");
  SaveComboHistory(o.fileTypesText, m_cbFileTypes, kFileTypesSection, "Find");
  SaveComboHistory(o.lookInText, m_cbLookIn, kLookInSection, "Find");
  kv::ProfileBatch batch;
  batch.WriteInt(kSection, "Match Whole Word Only", o.wholeWord ? 1 : 0);
  batch.WriteInt(kSection, "Match Case", o.matchCase ? 1 : 0);
  batch.WriteInt(kSection, "Look In Sub Folders", o.subfolders ? 1 : 0);
  batch.WriteInt(kSection, "File Names Only", o.fileNamesOnly ? 1 : 0);
  batch.WriteInt(kSection, "Skip Binary Files", o.skipBinary ? 1 : 0);
  batch.Commit();
  return true;
}
