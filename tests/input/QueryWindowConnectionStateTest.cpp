// What a query window shows of its connection as the user disconnects, reconnects and opens
// windows from it, driven by real keys and menus: the title and the autocommit tip follow the
// connection, Ctrl+N opens a window on the connection string also after Disconnect, the
// catalog bar is there only for drivers with catalogs, and the main status bar is cleared
// after a reconnect, also after one that failed and asked Retry or Cancel.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/stc/stc.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ConnectString.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/ConnectPrompts.h"
#include "connection/KVDatabase.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/HideableSplitterWnd.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "live/OdbcLiveCases.h"
#include "results/ui/ResultPanes.h"
#include "support/ConnectTestHost.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace fs = std::filesystem;

namespace {

using kvtest::Press;
using kvtest::PumpFor;

class QueryWindowConnectionState : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxOK;
    });
    // A failed connect asks Retry or Cancel: the test notes what the question showed and
    // what the main status bar said meanwhile, and cancels.
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      questionIcons.push_back(d.BuildConfig().mainIcon);
      statusDuringQuestion.push_back(MainStatus());
      d.ClickButton(TDID_CANCEL);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    PumpFor(50);
  }
  void TearDown() override {
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVDatabase::SetConnectScopeFactory(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
      w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
      w->GetChildFrame()->RequestClose();
    }
    PumpFor(50);
    frame->Destroy();
    PumpFor(50);
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
      return (request.style & wxYES_NO) ? wxYES : wxOK;
    });
  }

  CChildFrame* Open(const std::string& connect) {
    IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(connect));
    PumpFor(50);
    return w ? w->GetChildFrame() : nullptr;
  }
  // A key pressed with the focus in the window's editor.
  void PressInEditor(CChildFrame* f, int key, int modifiers = wxMOD_NONE) {
    kvtest::FocusForInput(f->m_pQryView);
    Press(key, modifiers);
    PumpFor(100);
  }
  std::string MainStatus() const { return frame->GetStatusBar()->GetStatusText(0).utf8_string(); }
  static std::string Title(CChildFrame* f) { return f->GetDocumentTitle().utf8_string(); }
  static std::string Tip(CChildFrame* f) { return f->m_pStatusBar->AutoCommitTip().utf8_string(); }
  CChildFrame* Window(size_t i) const { return frame->m_childFrames[i]->GetChildFrame(); }

  CMainFrame* frame = nullptr;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
  std::vector<int> questionIcons;
  std::vector<std::string> statusDuringQuestion;
};

}  // namespace

// Disconnect from the Query menu puts "[Disconnected]" in front of the title and takes the
// autocommit tip away; Ctrl+N in that window opens a new window connected with its string,
// silently; F9 connects it again and clears the main status bar.
TEST_F(QueryWindowConnectionState, DisconnectReconnectAndCtrlNFromADisconnectedWindow) {
  const std::string db = kvtest::MakeTempDir("qwcs") + "/first.db";
  CChildFrame* f = Open(kvtest::SqliteConnectString(db));
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
  const std::string connectedTitle = Title(f);
  EXPECT_EQ(connectedTitle.find("[Disconnected]"), std::string::npos);
  EXPECT_NE(connectedTitle.find("first.db"), std::string::npos);
  EXPECT_EQ(Tip(f), "Autocommit mode is on");

  kvtest::FocusForInput(f->m_pQryView);
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'q'));
  Press('i');  // Connect&ion
  Press('d');  // &Disconnect
  PumpFor(100);
  ASSERT_TRUE(f->m_bDisconnected);
  EXPECT_EQ(Title(f), "[Disconnected] " + connectedTitle);
  EXPECT_EQ(Tip(f), "");
  EXPECT_EQ(MainStatus(), "");

  PressInEditor(f, 'N', wxMOD_CONTROL);
  ASSERT_EQ(frame->m_childFrames.size(), 2u) << ::testing::PrintToString(boxes);
  CChildFrame* second = Window(1);
  EXPECT_TRUE(second->IsConnected());
  EXPECT_NE(second->m_strConnect.find("first.db"), std::string::npos);
  EXPECT_EQ(Title(second).find("[Disconnected]"), std::string::npos);
  EXPECT_TRUE(prompts->shown.empty()) << ::testing::PrintToString(prompts->shown);
  EXPECT_TRUE(f->m_bDisconnected);

  frame->ActivateChildFrame(frame->m_childFrames[0]);
  PumpFor(50);
  PressInEditor(f, WXK_F9);
  EXPECT_TRUE(f->IsConnected());
  EXPECT_EQ(Title(f), connectedTitle);
  EXPECT_EQ(Tip(f), "Autocommit mode is on");
  EXPECT_EQ(MainStatus(), "");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// A window that never had a connection has no string to reuse: Ctrl+N asks for a data source
// and the new window connects to the one chosen.
TEST_F(QueryWindowConnectionState, CtrlNInAWindowThatNeverConnectedAsksForADataSource) {
  IQueryWindow* w = frame->NewQueryWindow({}, {}, {}, true);
  PumpFor(50);
  ASSERT_NE(w, nullptr);
  CChildFrame* f = w->GetChildFrame();
  prompts->source = kvtest::SqliteConnectString(kvtest::MakeTempDir("qwcs") + "/chosen.db");
  prompts->edit = [](const std::string& shown) { return shown; };
  PressInEditor(f, 'N', wxMOD_CONTROL);
  EXPECT_EQ(prompts->shown, (std::vector<std::string>{"sources", "attributes"}));
  ASSERT_EQ(frame->m_childFrames.size(), 2u) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(Window(1)->IsConnected());
  EXPECT_NE(Window(1)->m_strConnect.find("chosen.db"), std::string::npos);
  EXPECT_TRUE(f->m_bDisconnected);
  EXPECT_EQ(MainStatus(), "");
}

// A reconnect that fails asks Retry or Cancel under the question icon while the main status
// bar says "Reconnecting..."; after Cancel the window stays disconnected and the status bar
// is clear.
TEST_F(QueryWindowConnectionState, FailedReconnectAsksWithTheQuestionIconAndClearsTheStatus) {
  const std::string folder = kvtest::MakeTempDir("qwcs") + "/gone";
  fs::create_directories(folder);
  CChildFrame* f = Open(kvtest::SqliteConnectString(folder + "/t.db"));
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
  PressInEditor(f, WXK_F11);
  ASSERT_TRUE(f->m_bDisconnected);
  // The database's folder goes: the driver cannot open the file again.
  fs::remove_all(folder);

  PressInEditor(f, WXK_F9);
  ASSERT_EQ(questionIcons.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(questionIcons[0], TD_QUESTION_ICON);
  EXPECT_EQ(statusDuringQuestion[0], "Reconnecting...");
  EXPECT_TRUE(f->m_bDisconnected);
  EXPECT_FALSE(f->IsConnected());
  EXPECT_EQ(Title(f).rfind("[Disconnected] ", 0), 0u) << Title(f);
  EXPECT_EQ(Tip(f), "");
  EXPECT_EQ(MainStatus(), "");
}

// The catalog bar is offered where the driver names catalogs to choose from, and is not there
// for a driver without them.
struct CatalogCase {
  const char* driver;
  bool barShown;
};
void PrintTo(const CatalogCase& c, std::ostream* os) { *os << c.driver; }

class CatalogBar : public QueryWindowConnectionState, public ::testing::WithParamInterface<CatalogCase> {};

TEST_P(CatalogBar, ShownOnlyForDriversWithCatalogs) {
  const CatalogCase c = GetParam();
  const std::string driver = c.driver;
  std::string connect = driver == "SQLite"       ? kvtest::SqliteConnectString(kvtest::MakeTempDir("qwcs") + "/c.db")
                        : driver == "PostgreSQL" ? kvtest::PgConnectString()
                                                 : kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, driver);
  CChildFrame* f = Open(connect);
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
  EXPECT_EQ(f->m_bCatalogBarInUse, c.barShown);
  EXPECT_EQ(f->m_wndReBar->IsShown(), c.barShown);
  EXPECT_EQ(f->m_wndCatalogCombo->IsThisEnabled(), c.barShown);
  // The editor takes the room of a hidden bar.
  if (!c.barShown) EXPECT_LE(f->m_wndSplitterOuter->GetPosition().y, f->m_wndToolBar->GetRect().GetBottom() + 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CatalogBar,
                         testing::Values(CatalogCase{"SQLite", false}, CatalogCase{"PostgreSQL", true},
                                         CatalogCase{"MariaDB", true}),
                         [](const testing::TestParamInfo<CatalogCase>& info) { return std::string(info.param.driver); });

// Manual commit requested on a connection whose server refuses both the isolation level and
// the switch out of autocommit (the account's query allowance runs out just before them): the
// messages show the isolation-level error, then the begin's error, then the requested level,
// and the window works in autocommit mode.
TEST_F(QueryWindowConnectionState, RefusedIsolationLevelAndBeginAreBothShownInOrder) {
  const std::string adminConnect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(adminConnect, "MariaDB");
  CKVDatabase admin;
  ASSERT_TRUE(admin.OpenEx(adminConnect.c_str(), CDatabase::noOdbcDialog));
  const std::string user = "kv_allowance";
  kvlive::Exec(admin, "drop user if exists '" + user + "'@'127.0.0.1'");
  kvlive::Exec(admin, "create user '" + user + "'@'127.0.0.1' identified by 'kvpw'");
  const std::string connect =
      SetConnectStringValue(RemoveConnectStringKey(adminConnect, "Database"), "User", user);
  kv::AppProfile().WriteInt("Options\\New Connections\\Transactions", "Auto Commit", 0);
  kv::AppProfile().WriteInt("Options\\New Connections\\Transactions", "Isolation Level", 3);

  // How many statements the connect sends before it sets the isolation level, read from the
  // server's log of a connect without a limit (after one that fills what the program keeps
  // per driver). Prepared statements are left out of the count: whether the server counts
  // them or not, the allowance then ends before the isolation level at the latest.
  ASSERT_NE(Open(connect), nullptr) << ::testing::PrintToString(boxes);
  const std::string output = kvlive::Column0(admin, "select @@global.log_output").at(0);
  const std::string logging = kvlive::Column0(admin, "select @@global.general_log").at(0);
  kvlive::Exec(admin, "set global log_output = 'TABLE'");
  kvlive::Exec(admin, "set global general_log = 1");
  CChildFrame* counted = Open(connect);
  kvlive::Exec(admin, "set global general_log = " + logging);
  kvlive::Exec(admin, "set global log_output = '" + output + "'");
  ASSERT_NE(counted, nullptr) << ::testing::PrintToString(boxes);
  const std::vector<std::string> threads = kvlive::Column0(
      admin, "select thread_id from mysql.general_log where command_type = 'Connect' and argument like '" + user +
                 "@%'");
  ASSERT_FALSE(threads.empty());
  int before = -1, statements = 0;
  for (const std::string& row : kvlive::Column0(admin, "select concat(command_type, ':', argument) from "
                                                       "mysql.general_log where thread_id = " + threads.back())) {
    if (row.rfind("Query:SET SESSION TRANSACTION ISOLATION", 0) == 0) {
      before = statements;
      break;
    }
    if (row.rfind("Query:", 0) == 0) ++statements;
  }
  ASSERT_GT(before, 0) << "the connect set no isolation level";
  for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) w->GetChildFrame()->RequestClose();
  PumpFor(100);
  ASSERT_TRUE(frame->m_childFrames.empty());

  // The allowance ends there: the isolation level and the begin are both refused.
  kvlive::Exec(admin, "alter user '" + user + "'@'127.0.0.1' with max_queries_per_hour " + std::to_string(before));
  kvlive::Exec(admin, "flush user_resources");
  CChildFrame* f = Open(connect);
  kvlive::Exec(admin, "drop user '" + user + "'@'127.0.0.1'");
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
  PumpFor(100);
  const std::string shown = f->Panes()->Text()->GetText().utf8_string();
  const std::string refusal = "exceeded the 'max_queries_per_hour' resource";
  const size_t isolation = shown.find(refusal);
  ASSERT_NE(isolation, std::string::npos) << shown;
  const size_t begin = shown.find(refusal, isolation + refusal.size());
  ASSERT_NE(begin, std::string::npos) << shown;
  const size_t requested = shown.find("[Requested transaction isolation level: SERIALIZABLE.]");
  EXPECT_GT(requested, begin) << shown;
  EXPECT_NE(requested, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - std::string("Autocommit mode is on.").size()), "Autocommit mode is on.");
  EXPECT_TRUE(f->m_bAutoCommit);
  EXPECT_EQ(Tip(f), "Autocommit mode is on");
}
