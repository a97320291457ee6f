// Connections that lack what the server wants, completed by the user in the program's own
// attribute dialog, through real keys and clicks in the running program: a user data source
// without a password chosen in the data-source dialog (Ctrl+T and the start-up item), a
// remembered "DSN-less" login, a remembered file, a driver that needs three more attributes,
// and a data source reconnected (F9) and changed (Ctrl+Shift+G) after its password changed. The
// dialog shows the data source's own attributes with the password empty and focused, Retry brings
// back what was typed, and the password reaches no file.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/ConnectionBookkeeping.h"
#include "app/ImportV5Settings.h"
#include "app/RecentLists.h"
#include "app/ui/ImportFromV5Dlg.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/ConnectString.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "connection/ui/ConnectDialogs.h"
#include "platform/registry/Profile.h"
#include "platform/registry/RegistryStore.h"
#include "querywin/FilesWithConnection.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/FilesWithConnectionDlg.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace fs = std::filesystem;

namespace {

using kvtest::Press;
using kvtest::PumpFor;
using kvtest::Settle;

// The button of a dialog with this label (mnemonic left out), or null.
wxButton* ButtonLabelled(wxWindow* parent, const wxString& label) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabelText() == label) return b;
    if (wxButton* inner = ButtonLabelled(child, label)) return inner;
  }
  return nullptr;
}

// What the user does in the modal dialogs as they come up: one step per dialog, in order, each
// taken once a dialog it accepts is up. A dialog no step expects is cancelled after a while as
// a failure, and so is one a step left open, so that the test always ends.
class DialogSteps {
 public:
  using Match = std::function<bool(wxDialog*)>;
  using Act = std::function<void(wxDialog*)>;

  DialogSteps() {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    m_timer.Start(100);
  }
  ~DialogSteps() { m_timer.Stop(); }

  DialogSteps& Then(std::string what, Match match, Act act) {
    m_steps.push_back({std::move(what), std::move(match), std::move(act)});
    return *this;
  }
  bool Done() const { return m_next == m_steps.size(); }
  std::string Waiting() const { return Done() ? std::string("nothing") : m_steps[m_next].what; }

 private:
  struct Step {
    std::string what;
    Match match;
    Act act;
  };

  // The newest modal dialog: a dialog may open another while it stays open itself.
  static wxDialog* TopModalDialog() {
    wxDialog* top = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->IsShown()) top = d;
    return top;
  }

  void Poll() {
    wxDialog* d = TopModalDialog();
    if (!d) {
      m_waited = 0;
      return;
    }
    const bool handledStill = m_handled && m_handled.get() == d;
    if (!handledStill && !Done() && m_steps[m_next].match(d)) {
      m_handled = d;
      m_waited = 0;
      // The step runs from the event loop, not from this timer: what it does may open the next
      // dialog while it runs, and the timer must be free to find that one.
      Act act = m_steps[m_next++].act;
      wxWeakRef<wxDialog> shown(d);
      wxTheApp->CallAfter([act, shown] {
        if (!shown) return;
        act(shown.get());
        if (::testing::Test::HasFailure() && shown && shown->IsModal()) shown->EndModal(wxID_CANCEL);
      });
      return;
    }
    if (++m_waited > 300) {
      ADD_FAILURE() << "dialog \"" << d->GetTitle().utf8_string() << "\" left open while waiting for " << Waiting();
      m_waited = 0;
      d->EndModal(wxID_CANCEL);
    }
  }

  std::vector<Step> m_steps;
  size_t m_next = 0;
  wxWeakRef<wxDialog> m_handled;
  int m_waited = 0;
  wxTimer m_timer;
};

template <class T>
DialogSteps::Match Is() {
  return [](wxDialog* d) { return dynamic_cast<T*>(d) != nullptr; };
}

// The failure box of a connect: the one with Retry.
bool IsRetryBox(wxDialog* d) { return ButtonLabelled(d, "Retry") != nullptr; }

// The rows of the attribute dialog as "key=value;", a masked value as "*" and its length.
std::string Rows(CConnectAttributesDlg* a) {
  std::string out;
  for (size_t i = 0; i < a->m_keys.size(); ++i) {
    const std::string key = a->m_keys[i]->GetValue().utf8_string();
    const std::string value = a->m_values[i]->GetValue().utf8_string();
    if (key.empty() && value.empty()) continue;
    out += key + "=" + (a->m_masked[i] ? "*" + std::to_string(value.size()) : value) + ";";
  }
  return out;
}

// The attribute dialog's rows of a string, as Rows shows them: "key=value;" of every entry but
// the password, which shows as "*0" (empty).
std::string ExpectedRows(const std::string& connect) {
  std::string out;
  for (const ConnectStringEntry& e : ParseConnectString(connect))
    if (e.hasEquals) out += e.key + "=" + (IsPasswordKey(e.key) ? std::string("*0") : e.value) + ";";
  return out;
}

size_t PasswordRow(CConnectAttributesDlg* a) {
  for (size_t i = 0; i < a->m_masked.size(); ++i)
    if (a->m_masked[i]) return i;
  return a->m_masked.size();
}

// In the attribute dialog: the password field has the focus and holds `shown` characters; the
// password is typed over it and Enter pressed, as a user does.
void TypePassword(wxDialog* d, const std::string& password, size_t shown = 0) {
  auto* a = dynamic_cast<CConnectAttributesDlg*>(d);
  ASSERT_NE(a, nullptr);
  const size_t row = PasswordRow(a);
  ASSERT_LT(row, a->m_values.size());
  EXPECT_TRUE(kvtest::WaitFor([&] { return wxWindow::FindFocus() == a->m_values[row]; }, 5000));
  EXPECT_EQ(a->m_values[row]->GetValue().size(), shown);
  kvtest::Type(password.c_str());
  Press(WXK_RETURN);
}

// Every file below the test's private home, read whole.
std::string EveryFileBelow(const std::string& folder) {
  std::string all;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) all += kvtest::ReadFileBytes(e.path().string()) + "\n";
  return all;
}

class ConnectCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    kv::WriteProfileInt("Customize\\Application Startup", "Startup Item", 3);
    // The program's own dialogs answer; message boxes (none is expected) are noted.
    InstallQueryWindowConnector();
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return (r.style & wxYES_NO) ? wxNO : wxOK;
    });
    // User data sources of this test: the driver manager finds the file through ODBCINI (it
    // takes the home folder from the password database, not from HOME).
    ini = kvtest::TempHome() + "/.odbc.ini";
    setenv("ODBCINI", ini.c_str(), 1);
  }
  void TearDown() override {
    Stop();
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVDatabase::SetConnectScopeFactory(nullptr);
    SetMessageBoxAnswerer(nullptr);
  }

  // A user data source with the attributes of the string, its password left out.
  void WriteUserDataSource(const std::string& name, const std::string& connect) {
    std::ofstream out(ini, std::ios::app);
    out << "[" << name << "]\n";
    for (const ConnectStringEntry& e : ParseConnectString(RemovePasswordEntries(connect)))
      if (e.hasEquals) out << e.key << "=" << e.value << "\n";
    out << "\n";
  }

  void Start() {
    ASSERT_TRUE(KorvaneApp()->InitInstance(wxArrayString()));
    Settle();
    frame = KorvaneApp()->GetMainFrame();
    ASSERT_NE(frame, nullptr);
  }
  // Ends the program as a user does (the state file and the settings are written at exit).
  void Stop() {
    if (!frame) return;
    for (IQueryWindow* w : frame->m_childFrames) w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
    frame->Close();
    Settle();
    KorvaneApp()->ExitInstance();
    frame = nullptr;
  }

  CChildFrame* Window(size_t i) const { return frame->m_childFrames[i]->GetChildFrame(); }
  bool WaitForWindows(size_t n) {
    return kvtest::WaitFor([&] { return frame->m_childFrames.size() == n; }, 60000);
  }
  void PressInEditor(CChildFrame* f, int key, int modifiers = wxMOD_NONE) {
    kvtest::FocusForInput(f->m_pQryView);
    Press(key, modifiers);
    PumpFor(100);
  }
  // After the program has ended: none of the passwords is in any file it could have written.
  void ExpectNoPasswordOnDisk(const std::vector<std::string>& passwords) {
    Stop();
    const std::string disk = EveryFileBelow(kvtest::TempHome());
    for (const std::string& p : passwords) EXPECT_EQ(disk.find(p), std::string::npos) << p;
  }

  CMainFrame* frame = nullptr;
  std::string ini;
  std::vector<std::string> boxes;
};

struct ServerCase {
  const char* name;
  std::string (*connect)();
  bool atStartup;   // the start-up item opens the data-source dialog, else Ctrl+T
  bool typoFirst;   // a wrong password first, then Retry
};

void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

class ConnectCompletionByServer : public ConnectCompletion, public ::testing::WithParamInterface<ServerCase> {};

}  // namespace

// A user data source without a password, chosen in the data-source dialog: the connect fails
// silently, the attribute dialog shows the data source's own attributes with the password empty
// and focused, and the typed password connects. A wrong one first gives the failure box, whose
// Retry shows the dialog again with what was typed.
TEST_P(ConnectCompletionByServer, ADataSourceWithoutAPasswordAsksForIt) {
  const ServerCase& c = GetParam();
  const std::string connect = c.connect();
  KV_REQUIRE_SERVER(connect, c.name);
  const std::string password = *GetPasswordValue(connect);
  const std::string dsn = std::string("KvAsk") + c.name;
  WriteUserDataSource(dsn, connect);
  const std::string iniBefore = kvtest::ReadFileBytes(ini);
  const std::string dsnRows = "DSN=" + dsn + ";" + ExpectedRows(RemovePasswordEntries(connect)) + "PWD=*0;";

  DialogSteps steps;
  steps.Then("the data-source dialog", Is<CDataSourceDlg>(), [&](wxDialog* d) {
    auto* sources = static_cast<CDataSourceDlg*>(d);
    ASSERT_EQ(sources->m_userList->GetCount(), 1u);
    kvtest::ClickAt(sources->m_userList, wxRect(0, 0, sources->m_userList->GetClientSize().x, 16));
    EXPECT_EQ(sources->GetConnectString(), "DSN=" + dsn);
    kvtest::ClickWindow(sources->FindWindow(wxID_OK));
  });
  steps.Then("the attribute dialog", Is<CConnectAttributesDlg>(), [&](wxDialog* d) {
    EXPECT_EQ(d->GetTitle(), "Connect - " + dsn);
    EXPECT_EQ(Rows(static_cast<CConnectAttributesDlg*>(d)), dsnRows);
    TypePassword(d, c.typoFirst ? "typo1" : password);
  });
  if (c.typoFirst) {
    steps.Then("the failure box", IsRetryBox, [&](wxDialog* d) {
      kvtest::ClickWindow(ButtonLabelled(d, "Retry"));
    });
    steps.Then("the attribute dialog again", Is<CConnectAttributesDlg>(), [&](wxDialog* d) {
      // What was typed is there, masked and selected, so typing replaces it.
      auto* a = static_cast<CConnectAttributesDlg*>(d);
      EXPECT_EQ(Rows(a), "DSN=" + dsn + ";" + ExpectedRows(RemovePasswordEntries(connect)) + "PWD=*5;");
      TypePassword(d, password, 5);
    });
  }

  if (c.atStartup) {
    kv::WriteProfileInt("Customize\\Application Startup", "Startup Item", 0);
    Start();
  } else {
    Start();
    kvtest::PressKey(frame, 't', wxMOD_CONTROL);
  }
  ASSERT_TRUE(WaitForWindows(1)) << "waiting for " << steps.Waiting();
  EXPECT_TRUE(steps.Done()) << steps.Waiting();
  CChildFrame* f = Window(0);
  EXPECT_TRUE(f->IsConnected());
  EXPECT_EQ(f->m_strDsn, dsn);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  // The typed values went into this connect only: the data source is as it was; the recent
  // list names the data source; no title shows the password.
  EXPECT_EQ(kvtest::ReadFileBytes(ini), iniBefore);
  EXPECT_EQ(KorvaneApp()->m_recentDataSources->Entry(0), "\\" + dsn);
  EXPECT_EQ(f->GetTitle().utf8_string().find(password), std::string::npos);
  EXPECT_EQ(f->m_strConnectNoPwd.find(password), std::string::npos);
  ExpectNoPasswordOnDisk({password, "typo1"});
}

INSTANTIATE_TEST_SUITE_P(Servers, ConnectCompletionByServer,
                         ::testing::Values(ServerCase{"MariaDB", &kvtest::MariaDbConnectString, false, true},
                                           ServerCase{"PostgreSQL", &kvtest::PgPasswordConnectString, true, false}),
                         [](const ::testing::TestParamInfo<ServerCase>& i) { return std::string(i.param.name); });

// Ctrl+T, the data-source dialog: a user data source whose name holds "}" connects to its own
// database (not to an empty one of the driver's defaults), and one whose name holds ";", which
// cannot be passed on, is refused with a message while the dialog stays for another choice.
TEST_F(ConnectCompletion, ADataSourceNamedWithABraceConnectsToItsOwnDatabase) {
  const std::string db = kvtest::MakeTempDir("brace") + "/own.db";
  {
    CKVDatabase setup;
    ASSERT_TRUE(setup.OpenEx(kvtest::SqliteConnectString(db).c_str(), CDatabase::noOdbcDialog));
    setup.ExecuteSQL("create table own_marker (i int)");
  }
  const std::string refused = "a;b", named = "g3 é}x";
  WriteUserDataSource(refused, kvtest::SqliteConnectString(kvtest::MakeTempDir("other") + "/other.db"));
  WriteUserDataSource(named, kvtest::SqliteConnectString(db));

  DialogSteps steps;
  steps.Then("the data-source dialog", Is<CDataSourceDlg>(), [&](wxDialog* d) {
    auto* sources = static_cast<CDataSourceDlg*>(d);
    ASSERT_EQ(sources->m_userList->GetCount(), 2u);
    ASSERT_EQ(sources->m_userList->GetString(0).utf8_string(), refused);
    ASSERT_EQ(sources->m_userList->GetString(1).utf8_string(), named);
    const wxRect firstRow(0, 0, sources->m_userList->GetClientSize().x, 16);
    kvtest::ClickAt(sources->m_userList, firstRow);
    kvtest::ClickWindow(sources->FindWindow(wxID_OK));
    EXPECT_EQ(boxes, std::vector<std::string>{DataSourceNameRefusal(refused)});
    ASSERT_TRUE(d->IsModal());
    // The next one, with the Down key.
    kvtest::ClickAt(sources->m_userList, firstRow);
    Press(WXK_DOWN);
    EXPECT_EQ(sources->GetConnectString(), "DSN=" + named);
    kvtest::ClickWindow(sources->FindWindow(wxID_OK));
  });
  Start();
  kvtest::PressKey(frame, 't', wxMOD_CONTROL);
  ASSERT_TRUE(WaitForWindows(1)) << "waiting for " << steps.Waiting();
  EXPECT_TRUE(steps.Done()) << steps.Waiting();
  CChildFrame* f = Window(0);
  ASSERT_TRUE(f->IsConnected());
  EXPECT_EQ(f->m_strDsn, named);
  EXPECT_EQ(GetConnectStringValue(f->m_strConnect, "Database"), db) << f->m_strConnect;
  EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(KorvaneApp()->m_recentDataSources->Entry(0), "\\" + named);
}

// File > Recent "DSN-less" Logins > 1: the remembered login has no password; the dialog asks
// for it and the login is usable again, still listed once and still without a password.
TEST_F(ConnectCompletion, ARememberedLoginAsksForThePassword) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  const std::string stored = RemovePasswordEntries(connect);
  const std::string display = "MariaDB login | MariaDB Unicode | ...";
  kv::DeleteProfileSection("Recently Used Lists");
  kv::WriteProfileString("Recently Used Lists\\Recent \"DSN-less\" Logins", "DSNLessLogin1",
                         kv::EscapeRecentEntry(display + kv::kDsnLessSeparator + stored));

  DialogSteps steps;
  steps.Then("the attribute dialog", Is<CConnectAttributesDlg>(), [&](wxDialog* d) {
    EXPECT_EQ(Rows(static_cast<CConnectAttributesDlg*>(d)), ExpectedRows(stored) + "PWD=*0;");
    TypePassword(d, "kvpw");
  });
  Start();
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'f'));
  Press('g');
  Press('1');
  ASSERT_TRUE(WaitForWindows(1)) << "waiting for " << steps.Waiting();
  EXPECT_TRUE(steps.Done());
  EXPECT_TRUE(Window(0)->IsConnected());
  EXPECT_TRUE(Window(0)->m_bDbmsMySql);
  // No question about removing the login: it worked.
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  // The login is remembered as the connection completed it, still without the password.
  kv::RecentList* logins = KorvaneApp()->m_recentDsnLessLogins.get();
  ASSERT_GE(logins->Count(), 1);
  EXPECT_EQ(kv::SplitRecentDsnLessEntry(logins->Entry(0)).second, Window(0)->m_strConnectNoPwd);
  for (int i = 0; i < logins->Count(); ++i) EXPECT_EQ(logins->Entry(i).find("kvpw"), std::string::npos);
  ExpectNoPasswordOnDisk({"kvpw"});
}

// Tools > Settings > Import v5.0 Settings... brings an old "DSN-less" login that is a connection
// string alone (no shown parts); File > Recent "DSN-less" Logins > 1 then connects a new window
// to its database, asking nothing.
TEST_F(ConnectCompletion, AnImportedOldLoginOpensWithItsConnection) {
  const std::string db = kvtest::MakeTempDir("oldlogin") + "/old login.db";
  const std::string old = kvtest::SqliteConnectString(db);
  ASSERT_TRUE(kv::ProfileStore().SetValue(kv::settings::kV5ProductKey + std::string("\\Recent DSN-less Logins"),
                                          "DSNLessLogin1", kv::reg::Value::String(old)));
  // The old version always had its Configure key, where the conversion of its logins is marked.
  ASSERT_TRUE(kv::ProfileStore().SetValue(kv::settings::kV5ProductKey + std::string("\\Configure"), "Beep",
                                          kv::reg::Value::Dword(0)));
  const std::string install = kvtest::MakeTempDir("kvodbc50");
  std::ofstream(install + "/KVODBC50.EXE") << "";
  std::vector<std::string> questions;
  CKVTaskDialog::SetTestAnswerer([&](CKVTaskDialog& d) {
    questions.push_back(d.BuildConfig().mainInstruction);
    d.ClickButton(TDID_CANCEL);
  });

  DialogSteps steps;
  steps.Then("the import dialog", Is<CImportFromV5Dlg>(), [&](wxDialog* d) {
    auto* import = static_cast<CImportFromV5Dlg*>(d);
    kvtest::FocusForInput(import->m_folderEdit);
    Press('a', wxMOD_CONTROL);
    kvtest::Type(install.c_str());
    kvtest::ClickWindow(import->m_saveCurrent);  // no backup of the settings
    kvtest::ClickWindow(d->FindWindow(wxID_OK));
  });
  Start();
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 't'));
  // Tools > Settings (the second "s": System Information comes first) > Import v5.0 Settings.
  for (int key : {int('s'), int('s'), int(WXK_RIGHT), int('5')}) {
    PumpFor(80);
    Press(key);
  }
  ASSERT_TRUE(kvtest::WaitFor([&] { return !questions.empty(); }, 20000)) << "waiting for " << steps.Waiting();
  kvtest::Settle();
  kv::RecentList* logins = KorvaneApp()->m_recentDsnLessLogins.get();
  ASSERT_EQ(logins->Count(), 1);
  EXPECT_EQ(kv::SplitRecentDsnLessEntry(logins->Entry(0)).second, old);

  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'f'));
  Press('g');
  Press('1');
  ASSERT_TRUE(WaitForWindows(1)) << "waiting for " << steps.Waiting();
  EXPECT_TRUE(steps.Done()) << steps.Waiting();
  CChildFrame* f = Window(0);
  EXPECT_TRUE(f->IsConnected());
  EXPECT_EQ(GetConnectStringValue(f->m_strConnect, "Database"), db) << f->m_strConnect;
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  CKVTaskDialog::SetTestAnswerer(nullptr);
}

// Open Files with Connection: a file remembered with a PostgreSQL connection that needs a
// password opens connected once the password is typed into the dialog.
TEST_F(ConnectCompletion, ARememberedFileAsksForThePassword) {
  const std::string connect = kvtest::PgPasswordConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  const std::string password = *GetPasswordValue(connect);
  const std::string stored = RemovePasswordEntries(connect);
  const std::string file = kvtest::MakeTempDir("remembered") + "/remembered.sql";
  std::ofstream(file) << "select current_user;\n";

  DialogSteps steps;
  steps.Then("the files dialog", Is<CFilesWithConnectionDlg>(), [&](wxDialog* d) {
    auto* files = static_cast<CFilesWithConnectionDlg*>(d);
    ASSERT_EQ(files->m_list->GetItemCount(), 1);
    wxRect row;
    ASSERT_TRUE(files->m_list->GetItemRect(0, row));
    kvtest::ClickAt(files->m_list, row);
    kvtest::WaitOutDoubleClick();
    kvtest::ClickWindow(files->m_open);
  });
  steps.Then("the attribute dialog", Is<CConnectAttributesDlg>(), [&](wxDialog* d) {
    EXPECT_EQ(Rows(static_cast<CConnectAttributesDlg*>(d)), ExpectedRows(stored) + "PWD=*0;");
    TypePassword(d, password);
  });
  Start();
  KorvaneApp()->m_filesWithConnection = {kv::fwc::JoinEntry({file, "PostgreSQL as kvpg", stored})};
  kvtest::PressKey(frame, 'o', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitForWindows(1)) << "waiting for " << steps.Waiting();
  EXPECT_TRUE(steps.Done());
  CChildFrame* f = Window(0);
  EXPECT_TRUE(f->IsConnected());
  EXPECT_EQ(f->m_strUserName, "kvpg");
  EXPECT_EQ(f->GetDocumentPath().utf8_string(), file);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  // The file is remembered still, with its connection and without the password.
  ASSERT_FALSE(KorvaneApp()->m_filesWithConnection.empty());
  EXPECT_EQ(KorvaneApp()->m_filesWithConnection.front().find(password), std::string::npos);
  ExpectNoPasswordOnDisk({password});
}

// File > New > Query with New Connection > "DSN-less" Logins > PostgreSQL Unicode: the
// dialog grows a row for every attribute typed into its last one, so the server, port and
// database can be given; a wrong port fails, and Retry shows everything typed again.
TEST_F(ConnectCompletion, ADriverGetsItsMissingAttributesAndRetryKeepsThem) {
  const std::string pg = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(pg, "PostgreSQL");
  const std::string port = *GetConnectStringValue(pg, "Port");
  const std::string wrongPort = std::to_string(std::stoi(port) == 1 ? 2 : 1);

  // Types a key and a value into the dialog's last (empty) row.
  auto addRow = [](CConnectAttributesDlg* a, const char* key, const std::string& value) {
    const size_t before = a->m_keys.size();
    kvtest::ClickWindow(a->m_keys.back());
    kvtest::Type(key);
    Press(WXK_TAB);
    kvtest::Type(value.c_str());
    EXPECT_EQ(a->m_keys.size(), before + 1) << key;  // a new empty row follows
  };
  DialogSteps steps;
  steps.Then("the attribute dialog", Is<CConnectAttributesDlg>(), [&](wxDialog* d) {
    auto* a = static_cast<CConnectAttributesDlg*>(d);
    EXPECT_EQ(d->GetTitle(), "Connect - PostgreSQL Unicode");
    EXPECT_EQ(Rows(a), "DRIVER=PostgreSQL Unicode;UID=;PWD=*0;");
    kvtest::ClickWindow(a->m_values[1]);
    kvtest::Type("postgres");
    addRow(a, "Servername", "127.0.0.1");
    addRow(a, "Port", wrongPort);
    addRow(a, "Database", "postgres");
    kvtest::ClickWindow(a->FindWindow(wxID_OK));
  });
  steps.Then("the failure box", IsRetryBox, [&](wxDialog* d) { kvtest::ClickWindow(ButtonLabelled(d, "Retry")); });
  steps.Then("the attribute dialog again", Is<CConnectAttributesDlg>(), [&](wxDialog* d) {
    auto* a = static_cast<CConnectAttributesDlg*>(d);
    EXPECT_EQ(Rows(a), "DRIVER=PostgreSQL Unicode;UID=postgres;Servername=127.0.0.1;Port=" + wrongPort +
                           ";Database=postgres;PWD=*0;");
    // The port corrected in place.
    size_t row = 0;
    while (row < a->m_keys.size() && a->m_keys[row]->GetValue() != "Port") ++row;
    ASSERT_LT(row, a->m_keys.size());
    kvtest::ClickWindow(a->m_values[row]);
    Press('a', wxMOD_CONTROL);
    kvtest::Type(port.c_str());
    kvtest::ClickWindow(a->FindWindow(wxID_OK));
  });

  Start();
  const auto& drivers = frame->m_driverNames;
  const auto it = std::find(drivers.begin(), drivers.end(), "PostgreSQL Unicode");
  ASSERT_NE(it, drivers.end());
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'f'));
  for (int key : {'n', 'c', 'g'}) Press(key);
  for (auto i = drivers.begin(); i != it; ++i) Press(WXK_DOWN);
  Press(WXK_RETURN);
  ASSERT_TRUE(WaitForWindows(1)) << "waiting for " << steps.Waiting();
  EXPECT_TRUE(steps.Done());
  CChildFrame* f = Window(0);
  EXPECT_TRUE(f->IsConnected());
  EXPECT_TRUE(f->m_bDbmsPostgreSql);
  EXPECT_EQ(GetConnectStringValue(f->m_strConnect, "Port"), port);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  // The recent login names the driver and holds what was typed.
  ASSERT_EQ(KorvaneApp()->m_recentDsnLessLogins->Count(), 1);
  const std::string entry = KorvaneApp()->m_recentDsnLessLogins->Entry(0);
  EXPECT_NE(entry.find(" | PostgreSQL Unicode | ..."), std::string::npos) << entry;
  EXPECT_NE(entry.find(port), std::string::npos) << entry;
}

// A data source whose password changed while its window was connected: F9 reconnects through
// the attribute dialog, showing the data source's own attributes; Ctrl+Shift+G shows them too.
TEST_F(ConnectCompletion, ReconnectAndChangeOfADataSourceShowItsOwnAttributes) {
  const std::string maria = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(maria, "MariaDB");
  const char* socket = std::getenv("KV_TEST_MARIADB_SOCKET");
  ASSERT_NE(socket, nullptr);
  CKVDatabase root;
  ASSERT_TRUE(root.OpenEx(("Driver=MariaDB Unicode;Socket=" + std::string(socket) + ";User=root").c_str(),
                          CDatabase::noOdbcDialog));
  root.ExecuteSQL("create or replace user 'kvre'@'127.0.0.1' identified by 'first'");
  root.ExecuteSQL("grant all on kvtest.* to 'kvre'@'127.0.0.1'");
  std::string connect = SetConnectStringValue(RemovePasswordEntries(maria), "User", "kvre");
  WriteUserDataSource("KvReconnect", connect);
  const std::string dsnRows = "DSN=KvReconnect;" + ExpectedRows(connect) + "PWD=*0;";

  DialogSteps steps;
  steps.Then("the data-source dialog", Is<CDataSourceDlg>(), [&](wxDialog* d) {
    auto* sources = static_cast<CDataSourceDlg*>(d);
    kvtest::ClickAt(sources->m_userList, wxRect(0, 0, sources->m_userList->GetClientSize().x, 16));
    kvtest::ClickWindow(sources->FindWindow(wxID_OK));
  });
  steps.Then("the attribute dialog", Is<CConnectAttributesDlg>(), [&](wxDialog* d) { TypePassword(d, "first"); });
  Start();
  kvtest::PressKey(frame, 't', wxMOD_CONTROL);
  ASSERT_TRUE(WaitForWindows(1)) << "waiting for " << steps.Waiting();
  CChildFrame* f = Window(0);
  ASSERT_TRUE(f->IsConnected());

  // The password changes on the server; F9 finds the stored one refused.
  root.ExecuteSQL("alter user 'kvre'@'127.0.0.1' identified by 'second'");
  steps.Then("the attribute dialog of F9", Is<CConnectAttributesDlg>(), [&](wxDialog* d) {
    EXPECT_EQ(Rows(static_cast<CConnectAttributesDlg*>(d)), dsnRows);
    TypePassword(d, "second");
  });
  PressInEditor(f, WXK_F9);
  ASSERT_TRUE(kvtest::WaitFor([&] { return steps.Done() && f->IsConnected(); }, 60000)) << steps.Waiting();

  // Ctrl+Shift+G: the question, then the data source's own attributes.
  steps.Then("the disconnect question", [](wxDialog* d) { return ButtonLabelled(d, "Yes") != nullptr; },
             [&](wxDialog* d) { kvtest::ClickWindow(ButtonLabelled(d, "Yes")); });
  steps.Then("the attribute dialog of the change", Is<CConnectAttributesDlg>(), [&](wxDialog* d) {
    EXPECT_EQ(Rows(static_cast<CConnectAttributesDlg*>(d)), dsnRows);
    TypePassword(d, "second");
  });
  PressInEditor(f, 'g', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return steps.Done() && f->IsConnected(); }, 60000)) << steps.Waiting();
  EXPECT_EQ(f->m_strDsn, "KvReconnect");
  EXPECT_EQ(f->m_strUserName, "kvre");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  root.ExecuteSQL("drop user 'kvre'@'127.0.0.1'");
  SafeCloseDatabase(root);
  ExpectNoPasswordOnDisk({"first", "second"});
}
