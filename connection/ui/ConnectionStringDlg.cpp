/*
 * Lets the user type or build an ODBC connection string and then connects with it through the
 * host. m_strConnect is the working copy: ReadEdit fills it from the edit at each text change, and
 * some commands overwrite it just before calling Build. Build opens a temporary database, takes
 * the completed string from it and shows that string without its password. OnClickedOk puts the
 * held password back if the text is still the built one, then lets the host make the lasting
 * connection. Tool commands are passed to the parent's top-level window, which also decides
 * whether they are enabled.
 */
#include "connection/ui/ConnectionStringDlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <memory>
#include <new>

#include "common/ConnectString.h"
#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"
#include "connection/ConnectAttributes.h"
#include "connection/ConnectPrompts.h"
#include "connection/ConnectSession.h"
#include "connection/ConnectionInfo.h"
#include "resources/CommandIds.h"

namespace {

constexpr int kEditId = 1186;
constexpr int kBuildId = 3;
constexpr int kChangeId = 1222;
constexpr int kBuildMenuId = 1223;
// The drop-down's commands keep the program's command numbers, as window ids.
constexpr int kDataSourcesId = kvid::kNewQueryDataSources;
// Driver i of ListDrivers has the menu id kFirstDriverId + i, up to and including kLastDriverId.
constexpr int kFirstDriverId = kvid::kNewDriverFirst;
constexpr int kLastDriverId = kvid::kNewDriverLast;
constexpr int kToolIds[] = {kvid::kToolOdbcAdministrator, kvid::kToolServices};

}  // namespace

CConnectConnectionStringDlg::CConnectConnectionStringDlg(wxWindow* parent, IConnectionStringDlgHost& host,
                                                         const std::string& file, bool changeMode,
                                                         const std::string& connect)
    : wxDialog(parent, wxID_ANY, changeMode ? "Change Connection - Connection String" : "Connection String - Connect",
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_strFile(file),
      m_strConnect(connect),
      m_bChangeMode(changeMode),
      m_host(host) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "Connection &string:"), 0, wxLEFT | wxTOP | wxRIGHT, 7);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_edit = new wxTextCtrl(this, kEditId, wxString::FromUTF8(m_strConnect), wxDefaultPosition, wxSize(480, 220),
                          wxTE_MULTILINE);
  row->Add(m_edit, 1, wxEXPAND | wxRIGHT, 6);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  m_build = new wxButton(this, kBuildId, "&Build...");
  m_change = new wxButton(this, kChangeId, "&Change...");
  // GTK has no split button: the drop-down of Build is a small button of its own.
  m_buildMenu = new wxButton(this, kBuildMenuId, wxString::FromUTF8("\xE2\x96\xBE"), wxDefaultPosition, wxDefaultSize,
                             wxBU_EXACTFIT);
  m_buildMenu->SetToolTip("Build from a data source or a driver");
  auto* buildRow = new wxBoxSizer(wxHORIZONTAL);
  buildRow->Add(m_build, 1, wxEXPAND);
  buildRow->Add(m_buildMenu, 0, wxEXPAND | wxLEFT, 2);
  buttons->Add(buildRow, 0, wxEXPAND | wxBOTTOM, 4);
  buttons->Add(m_change, 0, wxEXPAND);
  row->Add(buttons, 0);
  top->Add(row, 1, wxEXPAND | wxALL, 7);
  top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
  ok->SetDefault();
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->AddStretchSpacer();
  bottom->Add(ok, 0, wxRIGHT, 4);
  bottom->Add(cancel, 0);
  top->Add(bottom, 0, wxEXPAND | wxALL, 7);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClickedOk(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBuild(); }, kBuildId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChange(); }, kChangeId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBuildDropDown(); }, kBuildMenuId);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnBuild(); }, kDataSourcesId);
  // Turns the menu id back into a list position: kFirstDriverId + 2 gives 2, the third driver.
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnDriverConnectString(size_t(e.GetId() - kFirstDriverId)); },
       kFirstDriverId, kLastDriverId);
  for (int id : kToolIds) Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnTool(e.GetId()); }, id);
  Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEditChange(); }, kEditId);
  // The hook sees a key before the edit does, which lets OnCharHook take Ctrl+A for itself.
  Bind(wxEVT_CHAR_HOOK, &CConnectConnectionStringDlg::OnCharHook, this);
  // Sets m_strConnect and the state of Change for the starting text, for which OnEditChange has
  // not run.
  ReadEdit();
  m_edit->SetFocus();
}

// Only the copy is trimmed; the edit keeps the text as typed. Text made of white space alone
// counts as empty and disables Change.
void CConnectConnectionStringDlg::ReadEdit() {
  m_strConnect = Trim(m_edit->GetValue().utf8_string());
  m_change->Enable(!m_strConnect.empty());
}

void CConnectConnectionStringDlg::SelectEdit() {
  // The pair -1, -1 selects the whole text.
  m_edit->SetSelection(-1, -1);
  m_edit->ShowPosition(m_edit->GetLastPosition());
  m_edit->SetFocus();
}

void CConnectConnectionStringDlg::OnCharHook(wxKeyEvent& event) {
  // Ctrl+A (without Shift) in the edit selects the whole text.
  if (event.GetKeyCode() == 'A' && event.ControlDown() && !event.ShiftDown() && FindFocus() == m_edit) {
    m_edit->SetSelection(-1, -1);
    // Returning without Skip ends the handling of the key here. Other keys must reach the Skip
    // below, or typing in the dialog would stop working.
    return;
  }
  event.Skip();
}

void CConnectConnectionStringDlg::OnEditChange() { ReadEdit(); }

void CConnectConnectionStringDlg::OnBuild() { Build(true, false); }

// The caller owns the returned menu, and the menu owns the submenus appended to it. It is built
// anew for each showing, so the drivers and the state of the tools are current.
std::unique_ptr<wxMenu> CConnectConnectionStringDlg::MakeBuildDropDownMenu() {
  auto menu = std::make_unique<wxMenu>();
  menu->Append(kDataSourcesId, "&Data Sources...");
  auto* drivers = new wxMenu;
  std::vector<std::string> names = ListDrivers();
  // Stops at the end of the id range, so drivers beyond it are not listed; further ids would not
  // reach the range handler.
  for (size_t i = 0; i < names.size() && kFirstDriverId + int(i) <= kLastDriverId; ++i)
    drivers->Append(kFirstDriverId + int(i), wxString::FromUTF8(names[i]));
  if (names.empty()) drivers->Append(kvid::kDsnLessLoginsEmpty, "(Empty)")->Enable(false);
  menu->AppendSubMenu(drivers, "\"DSN-less\" Lo&gins");
  menu->AppendSeparator();
  // The tools are the main frame's: each stands enabled only while the main frame answers
  // for it (an update-UI handler that enables it), and a click is passed on to it.
  auto* tools = new wxMenu;
  tools->Append(kvid::kToolOdbcAdministrator, "&ODBC Data Source Administrator");
  tools->Append(kvid::kToolServices, "S&ervices");
  for (int id : kToolIds) tools->Enable(id, MainFrameOffers(id));
  menu->AppendSubMenu(tools, "&Tools");
  return menu;
}

// Null when the dialog has no parent. It never returns this dialog, so a forwarded command cannot
// come straight back.
wxWindow* CConnectConnectionStringDlg::MainFrameWindow() const {
  wxWindow* top = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr;
  return top != this ? top : nullptr;
}

// Asks by sending the window an update-UI event of its own making. All three conditions count:
// some handler took the event, it called Enable, and it did so with true. A handler that only sets
// a check mark leaves the tool disabled.
bool CConnectConnectionStringDlg::MainFrameOffers(int id) const {
  wxWindow* main = MainFrameWindow();
  if (main == nullptr) return false;
  wxUpdateUIEvent update(id);
  update.SetEventObject(main);
  return main->ProcessWindowEvent(update) && update.GetSetEnabled() && update.GetEnabled();
}

void CConnectConnectionStringDlg::OnBuildDropDown() {
  std::unique_ptr<wxMenu> menu = MakeBuildDropDownMenu();
  // Below the button, the button itself left free.
  wxPoint at = m_buildMenu->GetPosition();
  // A button at y 10 with height 30 puts the menu at y 40. PopupMenu returns once the menu is
  // closed, so the local pointer keeps it alive long enough.
  at.y += m_buildMenu->GetSize().y;
  PopupMenu(menu.get(), at);
}

void CConnectConnectionStringDlg::OnTool(int id) {
  wxWindow* main = MainFrameWindow();
  // Asked again at the click, as the answer may have changed since the menu was built.
  if (main == nullptr || !MainFrameOffers(id)) return;
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(main);
  main->ProcessWindowEvent(command);
}

void CConnectConnectionStringDlg::OnDriverConnectString(size_t driver) {
  std::vector<std::string> names = ListDrivers();
  // The list is fetched again and may be shorter than when the menu was shown.
  if (driver >= names.size()) return;
  m_strConnect = DriverNameConnectString(names[driver]);
  // The edit must not be read first, as ReadEdit would replace the driver string with the text on
  // screen.
  Build(false, false);
}

// FixDb2ConnectString works on a copy. If it returns true, the copy becomes the string to build
// from and the edit is not read; otherwise the copy is dropped and Build reads the edit.
void CConnectConnectionStringDlg::OnChange() {
  std::string copy = m_strConnect;
  if (FixDb2ConnectString(copy, false)) {
    m_strConnect = copy;
    Build(false, false);
  } else {
    Build(false, true);
  }
}

// Returns the completed string, or sets `error` from the exception that ended the attempt. Both
// stay empty when the database is not open and nothing was thrown, and Build then shows no
// message.
std::string CConnectConnectionStringDlg::BuildConnectString(std::string& error, bool dataSourceDialog) {
  error.clear();
  std::string result;
  try {
    CKVDatabase db;
    // An empty string has nothing to complete, so it leads to the data-source dialog even when the
    // caller did not ask for it.
    if (dataSourceDialog || m_strConnect.empty())
      OpenWithDataSourceDialog(db);
    else
      OpenDatabaseWithPrompt(db, m_strConnect.c_str(), nullptr, nullptr);
    if (db.IsOpen()) {
      FillOdbcVersionText(db);
      result = db.GetConnect();
    }
    // The connection served only to obtain the completed string; the host opens its own later.
    SafeCloseDatabase(db);
  } catch (...) {
    bool foreign = false;
    error = ConnectErrorText(std::current_exception(), foreign);
  }
  return result;
}

void CConnectConnectionStringDlg::Build(bool dataSourceDialog, bool readEditFirst) {
  wxBusyCursor wait;
  if (readEditFirst) ReadEdit();
  m_strConnect = Trim(m_strConnect);
  std::string error;
  std::string built;
  {
    // Disables the program's other top-level windows while the connection is tried. The block ends
    // before any message box, so they are enabled again by then.
    wxWindowDisabler disable(this);
    built = BuildConnectString(error, dataSourceDialog);
  }
  if (!built.empty()) {
    // The completed string is shown without its password, which is held for OK.
    std::optional<std::string> password = GetPasswordValue(built);
    // A built string without a password clears the held one, so a password from an earlier build
    // is not joined to it.
    m_strHeldPassword = password ? *password : std::string();
    m_strBuiltShown = RemovePasswordEntries(built);
    // ChangeValue sends no text event, so m_strConnect is brought up to date by the ReadEdit at
    // the end.
    m_edit->ChangeValue(wxString::FromUTF8(m_strBuiltShown));
    SelectEdit();
  } else if (!error.empty() && error.find("User cancelled.") == std::string::npos) {
    // A cancelled prompt arrives as an error containing "User cancelled." and is passed over
    // without a message.
    KvMessageBox(wxString::FromUTF8(error), wxOK | wxICON_STOP, this);
  }
  // Runs after success, failure and cancel alike. With "DSN=a" in the edit, picking a driver and
  // cancelling its dialog brings m_strConnect back to "DSN=a".
  ReadEdit();
}

void CConnectConnectionStringDlg::OnClickedOk() {
  wxBusyCursor wait;
  ReadEdit();
  if (m_strConnect.empty()) {
    KvMessageBox("Connection string is a required field.", wxOK | wxICON_INFORMATION, this);
    SelectEdit();
    return;
  }
  std::string connect = m_strConnect;
  // If "DSN=x;PWD=p" was built, "DSN=x" is shown, and OK adds the password again. Once the text is
  // changed to "DSN=y", or has a password of its own, the held one stays out. The shown text is
  // trimmed for the comparison because m_strConnect is.
  if (!m_strHeldPassword.empty() && connect == Trim(m_strBuiltShown) && !GetPasswordValue(connect))
    connect = SetConnectStringValue(connect, "PWD", m_strHeldPassword);
  m_host.SetConnectNoPrompt(true);
  bool done = false;
  {
    wxWindowDisabler disable(this);
    // The file is passed on only in new-window mode; ConnectTarget gets just the string.
    done = m_bChangeMode ? m_host.ConnectTarget(connect) : m_host.NewQueryWindow(connect, m_strFile);
  }
  m_host.SetConnectNoPrompt(false);
  if (done) {
    EndModal(wxID_OK);
    return;
  }
  // After a failed connect the dialog stays open with the text selected for correction.
  SelectEdit();
}
