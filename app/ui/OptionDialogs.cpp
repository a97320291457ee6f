/*
 * Builds the option dialogs and moves values between their controls and an options struct. Each
 * constructor creates the controls from the current values and ends with Finish, which lays them
 * out and routes OK to COptionDialog::OnOK. OnOK calls the virtual CheckAndTake, which tests typed
 * text first and only then copies the controls into m_options, so a refused entry leaves m_options
 * as it was. The caller shows a dialog modally and reads m_options after wxID_OK. Two of the
 * dialogs load their struct from the application profile themselves and write it back in
 * CheckAndTake.
 */
#include "app/ui/OptionDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/ui/MessageBox.h"
#include "connection/ConnectSession.h"

namespace {

// The sizer creates the static box along with itself. Controls put in the group take
// GetStaticBox() as their parent, not the dialog, because the box is a window that encloses them.
wxStaticBoxSizer* Group(wxWindow* parent, const wxString& label) {
  return new wxStaticBoxSizer(wxVERTICAL, parent, label);
}

// Returns the box so that the dialog can read it again in CheckAndTake. The window hierarchy owns
// it, so the stored pointer is never deleted by hand. SetValue sends no checkbox event, so state
// that depends on the box has to be set separately.
wxCheckBox* AddCheck(wxStaticBoxSizer* group, int id, const wxString& label, bool value) {
  auto* box = new wxCheckBox(group->GetStaticBox(), id, label);
  box->SetValue(value);
  group->Add(box, 0, wxALL, 4);
  return box;
}

// A label and a number edit of at most `maxLength` characters, in a row of the group.
wxTextCtrl* AddNumber(wxStaticBoxSizer* group, int id, const wxString& label, const wxString& value,
                      unsigned long maxLength) {
  // The label is created before the edit, so its mnemonic (the letter after &) moves the focus to
  // the edit that follows it.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  auto* edit = new wxTextCtrl(group->GetStaticBox(), id, value, wxDefaultPosition, wxSize(90, -1));
  // This bounds the length of what the user can type, not its kind: letters still get in, so the
  // text has to be checked on OK.
  edit->SetMaxLength(maxLength);
  row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
  group->Add(row, 0, wxALL, 4);
  return edit;
}

// The kvopt checks take the text as a UTF-8 std::string, so the edit's content is converted here
// once for all of them.
std::string Text(const wxTextCtrl* edit) { return edit->GetValue().utf8_string(); }

}  // namespace

// --- shared

COptionDialog::COptionDialog(wxWindow* parent, const wxString& title) : wxDialog(parent, wxID_ANY, title) {}

// Call this last in a constructor: the dialog is sized from the controls that are in the body by
// then. The body takes the spare space (proportion 1) and the button row keeps its own height.
void COptionDialog::Finish(wxSizer* body) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(body, 1, wxEXPAND | wxALL, 8);
  outer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 8);
  // The dialog takes ownership of the sizer tree here and gets its final size, which
  // CentreOnParent needs for the right position.
  SetSizerAndFit(outer);
  CentreOnParent();
  // This handler runs ahead of wxDialog's own and does not skip the event, so OK cannot close the
  // dialog without CheckAndTake. Cancel keeps the standard behaviour and leaves by wxID_CANCEL.
  Bind(wxEVT_BUTTON, &COptionDialog::OnOK, this, wxID_OK);
}

// The message box is modal, so the focus is set only after it has been closed. Selecting the whole
// text lets the next keystroke replace the refused entry.
void COptionDialog::Refuse(const std::string& message, wxTextCtrl* edit) {
  KvMessageBox(wxString::FromUTF8(message), wxOK | wxICON_INFORMATION, this);
  edit->SetFocus();
  edit->SelectAll();
}

// CheckAndTake reports its own faults through Refuse, so a false result needs nothing more here
// than staying open. EndModal requires that the dialog was started with ShowModal.
void COptionDialog::OnOK(wxCommandEvent&) {
  bool ok = false;
  {
    // The inner block limits the wait cursor to the check, which may also write to the profile; it
    // is gone before the dialog closes.
    wxBusyCursor wait;
    ok = CheckAndTake();
  }
  if (ok) EndModal(wxID_OK);
}

// --- Environment

CEnvSettingsDlg::CEnvSettingsDlg(wxWindow* parent, const kvopt::EnvironmentOptions& options, bool themeAvailable)
    : COptionDialog(parent, "Environment"), m_options(options) {
  auto* body = new wxBoxSizer(wxVERTICAL);
  auto* connections = Group(this, "Connections");
  // The position in m_checks is the only link between a box and its option. CheckAndTake reads the
  // same indexes 0 to 5, so a box that is added or moved must be changed in both places.
  m_checks[0] = AddCheck(connections, optid::kDisplayOpenConnections, "Display &open connections in context menus",
                         options.displayOpenConnections);
  m_checks[1] = AddCheck(connections, optid::kDisplayDisconnectPrompt,
                         "Display the &prompt before a connection is changed", options.displayDisconnectPrompt);
  body->Add(connections, 0, wxEXPAND | wxBOTTOM, 6);
  auto* find = Group(this, "Find and Replace");
  m_checks[2] = AddCheck(find, optid::kPopulateFindWhat, "Populate \"Find &what\" with the selected text",
                         options.populateFindWhat);
  m_checks[3] = AddCheck(find, optid::kCloseFindDialog, "&Close the Find dialog when the text is found",
                         options.closeFindDialog);
  m_checks[4] = AddCheck(find, optid::kDisplayInfoMessages, "Display &informational messages",
                         options.displayInfoMessages);
  body->Add(find, 0, wxEXPAND | wxBOTTOM, 6);
  auto* other = Group(this, "Other");
  m_checks[5] = AddCheck(other, optid::kExplorerTheme, "Use the &explorer visual style", options.explorerTheme);
  // Without theme support the box is greyed but still shows the given value. CheckAndTake reads it
  // back unchanged, so OK does not lose the setting.
  m_checks[5]->Enable(themeAvailable);
  body->Add(other, 0, wxEXPAND);
  Finish(body);
}

// Check boxes cannot hold a bad value, so there is nothing to refuse and OK closes the dialog each
// time.
bool CEnvSettingsDlg::CheckAndTake() {
  m_options.displayOpenConnections = m_checks[0]->GetValue();
  m_options.displayDisconnectPrompt = m_checks[1]->GetValue();
  m_options.populateFindWhat = m_checks[2]->GetValue();
  m_options.closeFindDialog = m_checks[3]->GetValue();
  m_options.displayInfoMessages = m_checks[4]->GetValue();
  m_options.explorerTheme = m_checks[5]->GetValue();
  return true;
}

// --- Editor

CEditorSettingsDlg::CEditorSettingsDlg(wxWindow* parent, const kvopt::EditorOptions& options)
    : COptionDialog(parent, "Editor"), m_options(options) {
  // With a single group, its static box sizer serves as the whole body and no outer box sizer is
  // needed.
  auto* group = Group(this, "Editor");
  // Two characters allow up to 99 and the undo limit's three up to 999. The length alone does not
  // keep out 0, an empty box or letters; that is left to the checks in CheckAndTake.
  m_tabSize = AddNumber(group, optid::kTabSize, "&Tab size (in spaces):", wxString::Format("%d", options.tabSize), 2);
  m_saveTabs = AddCheck(group, optid::kSaveTabsAsSpaces, "&Save tabs as spaces", options.saveTabsAsSpaces);
  m_undoLimit = AddNumber(group, optid::kMaxUndoLimit, "Maximum &undo limit:",
                          wxString::Format("%d", options.maxUndoLimit), 3);
  m_wordWrap = AddCheck(group, optid::kWordWrap, "&Word wrap", options.wordWrap);
  m_defaultEditor = AddCheck(group, optid::kDefaultEditor, "Make this program the &default editor of SQL files",
                             options.defaultEditor);
  Finish(group);
}

// Both numbers are parsed into locals before any field is assigned. With a good tab size and a bad
// undo limit, the new tab size is therefore not taken either, and m_options stays consistent.
bool CEditorSettingsDlg::CheckAndTake() {
  int tabSize = 0, undoLimit = 0;
  // A check gives back a message only on a fault, and puts the number in its second argument. The
  // first fault ends the attempt, so the user sees one message at a time.
  if (auto fault = kvopt::CheckTabSize(Text(m_tabSize), tabSize)) {
    Refuse(*fault, m_tabSize);
    return false;
  }
  if (auto fault = kvopt::CheckUndoLimit(Text(m_undoLimit), undoLimit)) {
    Refuse(*fault, m_undoLimit);
    return false;
  }
  m_options.tabSize = tabSize;
  m_options.maxUndoLimit = undoLimit;
  m_options.saveTabsAsSpaces = m_saveTabs->GetValue();
  m_options.wordWrap = m_wordWrap->GetValue();
  m_options.defaultEditor = m_defaultEditor->GetValue();
  return true;
}

// --- New Connections

CNewConnOptionsDlg::CNewConnOptionsDlg(wxWindow* parent)
    : COptionDialog(parent, "New Connections - Options"),
      m_options(kvopt::NewConnectionOptions::Read(kv::AppProfile())) {
  // The controls start out empty or unchecked here. ShowValues fills them further down, and Reset
  // All goes through the same function, so the two cannot show a value differently.
  auto* body = new wxBoxSizer(wxVERTICAL);
  auto* source = Group(this, "Data Source");
  // Ten characters hold 2147483647 but also 9999999999, which is too large for a 32-bit int, so
  // the length limit does not replace CheckLoginTimeout.
  m_loginTimeout = AddNumber(source, optid::kLoginTimeout, "&Login time-out (secs):", {}, 10);
  // AddNumber does not restrict the kind of characters, so it serves for the separator's free text
  // too, at most 8 characters of it.
  m_separator = AddNumber(source, optid::kBatchSeparator, "&Query batch separator:", {}, 8);
  m_stopOnError = AddCheck(source, optid::kDoNotExecContinuously,
                           "&When a query batch fails do not execute subsequent query batches", false);
  m_useQi = AddCheck(source, optid::kUseQuotedIdentifiers, "&Use quoted identifiers", false);
  m_displayDbms = AddCheck(source, optid::kDisplayDbmsNameVersion, "Display the DBMS &name and version", false);
  body->Add(source, 0, wxEXPAND | wxBOTTOM, 6);

  auto* transactions = Group(this, "Transactions");
  m_autoCommit = AddCheck(transactions, optid::kAutoCommit, "&Autocommit", false);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_isolationLabel = new wxStaticText(transactions->GetStaticBox(), optid::kIsolationLabel, "&Isolation level:");
  row->Add(m_isolationLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_isolation = new wxChoice(transactions->GetStaticBox(), optid::kIsolationLevel);
  // The entries are added in level order, so the index in the list is the isolation level itself.
  // ShowValues and CheckAndTake rely on this; sorting the list or putting an entry in front would
  // shift the stored numbers.
  for (int i = 0; i < 4; ++i) m_isolation->Append(wxString::FromUTF8(IsolationLevelName(i)));
  row->Add(m_isolation, 1);
  transactions->Add(row, 0, wxEXPAND | wxALL, 4);
  body->Add(transactions, 0, wxEXPAND | wxBOTTOM, 6);

  auto* reset = new wxButton(this, optid::kResetAll, "&Reset All");
  body->Add(reset, 0, wxALIGN_LEFT);
  ShowValues(m_options);
  m_autoCommit->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateIsolationState(); });
  // Reset All changes only what the controls show. m_options and the profile keep their values
  // until OK, so Cancel still undoes the reset.
  reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowValues(kvopt::NewConnectionOptions::ResetAll()); });
  Finish(body);
}

// Called by the constructor and by Reset All, so it must set every control that CheckAndTake
// reads. ChangeValue, unlike SetValue on a text control, sends no text event.
void CNewConnOptionsDlg::ShowValues(const kvopt::NewConnectionOptions& o) {
  m_loginTimeout->ChangeValue(wxString::Format("%d", o.loginTimeout));
  m_separator->ChangeValue(wxString::FromUTF8(o.batchSeparator));
  m_stopOnError->SetValue(o.doNotExecContinuously);
  m_useQi->SetValue(o.useQuotedIdentifiers);
  m_displayDbms->SetValue(o.displayDbmsNameVersion);
  m_autoCommit->SetValue(o.autoCommit);
  // A level outside 0 to 3, such as 4 or -1, has no entry in the list, so nothing is selected for
  // it.
  m_isolation->SetSelection(o.isolationLevel >= 0 && o.isolationLevel < 4 ? o.isolationLevel : wxNOT_FOUND);
  // Setting the check box from code does not raise wxEVT_CHECKBOX, so the enabled state has to be
  // brought in line by hand.
  UpdateIsolationState();
}

// The isolation level can be chosen only while autocommit is off; its label is greyed along with
// it. Disabling keeps the selection, so switching autocommit on and off again brings back the same
// level.
void CNewConnOptionsDlg::UpdateIsolationState() {
  const bool manual = !m_autoCommit->GetValue();
  m_isolation->Enable(manual);
  m_isolationLabel->Enable(manual);
}

// The time-out and the separator are both checked before m_options changes, and the profile is
// written last. A refused entry therefore leaves the struct and the stored settings untouched.
bool CNewConnOptionsDlg::CheckAndTake() {
  int timeout = 0;
  if (auto fault = kvopt::CheckLoginTimeout(Text(m_loginTimeout), timeout)) {
    Refuse(*fault, m_loginTimeout);
    return false;
  }
  // Kept in a local so that the text that passed the check is exactly the text that is stored.
  const std::string separator = Text(m_separator);
  if (auto fault = kvopt::CheckBatchSeparator(separator)) {
    Refuse(*fault, m_separator);
    return false;
  }
  m_options.loginTimeout = timeout;
  m_options.batchSeparator = separator;
  m_options.doNotExecContinuously = m_stopOnError->GetValue();
  m_options.useQuotedIdentifiers = m_useQi->GetValue();
  m_options.displayDbmsNameVersion = m_displayDbms->GetValue();
  m_options.autoCommit = m_autoCommit->GetValue();
  // Taken even when autocommit has greyed the list, so the chosen level is kept for when
  // autocommit is turned off.
  m_options.isolationLevel = m_isolation->GetSelection();
  m_options.Write(kv::AppProfile());
  return true;
}

// --- Results

CResultsOptionsDlg::CResultsOptionsDlg(wxWindow* parent, const kvopt::ResultsOptions& options)
    : COptionDialog(parent, "Results"), m_options(options) {
  auto* body = new wxBoxSizer(wxVERTICAL);
  auto* general = Group(this, "General");
  m_trim = AddCheck(general, optid::kTrimTrailingWsc, "&Trim trailing white space characters", options.trimTrailingWsc);
  m_beep = AddCheck(general, optid::kBeep, "&Beep when a query batch completes", options.beep);
  m_msAccuracy = AddCheck(general, optid::kMsAccuracy, "Show the execution time in milli&seconds", options.msAccuracy);
  body->Add(general, 0, wxEXPAND | wxBOTTOM, 6);

  auto* grid = Group(this, "Grid: a click on a column header");
  // wxRB_GROUP starts a new set of exclusive buttons, and the next radio button without the flag
  // joins it. Creating another one between the two would put it in the same set.
  m_selectColumn = new wxRadioButton(grid->GetStaticBox(), optid::kSelectColumn, "Se&lect the column",
                                     wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_sortColumn = new wxRadioButton(grid->GetStaticBox(), optid::kSortColumn, "Select and s&ort the column");
  m_selectColumn->SetValue(!options.sortColumn);
  m_sortColumn->SetValue(options.sortColumn);
  grid->Add(m_selectColumn, 0, wxALL, 4);
  grid->Add(m_sortColumn, 0, wxALL, 4);
  m_autoAdjust = AddCheck(grid, optid::kAutoAdjustColWidth, "A&utomatically adjust the column width",
                          options.autoAdjustColWidth);
  m_checkMemory = AddCheck(grid, optid::kCheckMemoryUsage, "&Check memory usage", options.checkMemoryUsage);
  m_sizeColsToFit = AddCheck(grid, optid::kSizeColsToFit, "Si&ze columns to fit the page when printing",
                             options.sizeColsToFit);
  body->Add(grid, 0, wxEXPAND | wxBOTTOM, 6);

  auto* text = Group(this, "Text");
  // This id, like those of the next two boxes, is also used in the Editor dialog. That works
  // because events are handled within one dialog, so ids have to differ only there.
  m_tabSize = AddNumber(text, optid::kTabSize, "T&ab size (in spaces):", wxString::Format("%d", options.textTabSize), 2);
  m_saveTabs = AddCheck(text, optid::kSaveTabsAsSpaces, "Save tabs as s&paces", options.textSaveTabsAsSpaces);
  m_wordWrap = AddCheck(text, optid::kWordWrap, "&Word wrap", options.textWordWrap);
  body->Add(text, 0, wxEXPAND);

  // Only the button that becomes selected sends the event, not the one that is cleared, so both
  // need the handler.
  for (wxRadioButton* button : {m_selectColumn, m_sortColumn})
    button->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateAutoAdjustState(); });
  // The values set above raised no event, so the first enabled state is worked out here.
  UpdateAutoAdjustState();
  Finish(body);
}

// Automatic width adjustment is offered only together with sorting. The greyed box keeps its check
// mark, and CheckAndTake stores it either way.
void CResultsOptionsDlg::UpdateAutoAdjustState() { m_autoAdjust->Enable(m_sortColumn->GetValue()); }

// The tab size is the only typed value, so it is tested before anything is copied; the remaining
// controls cannot be wrong.
bool CResultsOptionsDlg::CheckAndTake() {
  int tabSize = 0;
  if (auto fault = kvopt::CheckTabSize(Text(m_tabSize), tabSize)) {
    Refuse(*fault, m_tabSize);
    return false;
  }
  m_options.textTabSize = tabSize;
  m_options.trimTrailingWsc = m_trim->GetValue();
  m_options.beep = m_beep->GetValue();
  m_options.msAccuracy = m_msAccuracy->GetValue();
  m_options.sortColumn = m_sortColumn->GetValue();
  m_options.autoAdjustColWidth = m_autoAdjust->GetValue();
  m_options.checkMemoryUsage = m_checkMemory->GetValue();
  m_options.sizeColsToFit = m_sizeColsToFit->GetValue();
  m_options.textSaveTabsAsSpaces = m_saveTabs->GetValue();
  m_options.textWordWrap = m_wordWrap->GetValue();
  return true;
}

// --- Object Explorer

CSchemaOptionsDlg::CSchemaOptionsDlg(wxWindow* parent, const kvopt::ExplorerOptions& options)
    : COptionDialog(parent, "Object Explorer"), m_options(options) {
  auto* body = new wxBoxSizer(wxVERTICAL);
  auto* sql = Group(this, "SQL");
  m_includeColNames = AddCheck(sql, optid::kIncludeColNames, "Include column &names in generated SQL",
                               options.includeColNamesInSql);
  m_includeSchema = AddCheck(sql, optid::kIncludeSchemaAndTn,
                             "Include the &schema and table name when copying columns",
                             options.includeSchemaAndTnWhenCopyCols);
  body->Add(sql, 0, wxEXPAND | wxBOTTOM, 6);

  auto* tree = Group(this, "Tree");
  // The three buttons form one exclusive set, begun by wxRB_GROUP, and stand for two flags in the
  // options.
  m_showLines = new wxRadioButton(tree->GetStaticBox(), optid::kShowLines, "Show &lines", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
  m_fullRow = new wxRadioButton(tree->GetStaticBox(), optid::kFullRowSelect, "&Full row select");
  m_neither = new wxRadioButton(tree->GetStaticBox(), optid::kNeither, "Neithe&r");
  m_showLines->SetValue(options.showLines);
  // Asks FullRowSelectApplies() instead of reading the fullRowSelect flag directly. The third
  // button uses the same answer: with showLines false and FullRowSelectApplies() false, "Neither"
  // is selected.
  m_fullRow->SetValue(options.FullRowSelectApplies());
  m_neither->SetValue(!options.showLines && !options.FullRowSelectApplies());
  for (wxRadioButton* button : {m_showLines, m_fullRow, m_neither}) tree->Add(button, 0, wxALL, 4);
  body->Add(tree, 0, wxEXPAND | wxBOTTOM, 6);

  auto* other = Group(this, "Other");
  m_hide = AddCheck(other, optid::kHide, "&Hide the object explorer", options.hide);
  m_expandAll = AddCheck(other, optid::kExpandAll, "&Expand all items when printing", options.expandAll);
  body->Add(other, 0, wxEXPAND);
  Finish(body);
}

bool CSchemaOptionsDlg::CheckAndTake() {
  m_options.includeColNamesInSql = m_includeColNames->GetValue();
  m_options.includeSchemaAndTnWhenCopyCols = m_includeSchema->GetValue();
  // "Neither" has no field of its own: it is stored as showLines and fullRowSelect both false.
  // Since the buttons exclude each other, the two are not both true after OK.
  m_options.showLines = m_showLines->GetValue();
  m_options.fullRowSelect = m_fullRow->GetValue();
  m_options.hide = m_hide->GetValue();
  m_options.expandAll = m_expandAll->GetValue();
  return true;
}

// --- Recently Used Lists

CWorkspaceOptionsDlg::CWorkspaceOptionsDlg(wxWindow* parent, std::function<void()> before,
                                           std::function<void()> after)
    : COptionDialog(parent, "Recently Used Lists"),
      m_options(kvopt::RecentListOptions::Read(kv::AppProfile())),
      m_before(std::move(before)),
      m_after(std::move(after)) {
  // m_options was already read from the profile in the initializer list, so the edit below can
  // show the stored number.
  auto* group = Group(this, "Recently Used Lists");
  m_maxItems = AddNumber(group, optid::kMaxItems, "&Number of items to display in recently used lists:",
                         wxString::Format("%d", m_options.maxItems), 2);
  Finish(group);
}

// The number is checked before either callback runs, so a refused entry has no side effects on the
// lists or the profile.
bool CWorkspaceOptionsDlg::CheckAndTake() {
  int items = 0;
  if (auto fault = kvopt::CheckMaxRecentItems(Text(m_maxItems), items)) {
    Refuse(*fault, m_maxItems);
    return false;
  }
  // While this callback runs, the profile and m_options still hold the old maximum. Either
  // callback may be empty; the test is needed because calling an empty std::function throws.
  if (m_before) m_before();
  m_options.maxItems = items;
  m_options.Write(kv::AppProfile());
  // Runs after Write, so code that reads the maximum from the profile here gets the new number.
  // The dialog is still open at this point, as OnOK ends it afterwards.
  if (m_after) m_after();
  return true;
}
