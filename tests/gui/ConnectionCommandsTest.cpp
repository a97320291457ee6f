// The connection commands of a real query window on real servers: Commit and Rollback with
// their states, the commit question at close only with uncommitted work, the catalog combo
// switching databases, and Disconnect and Reconnect keeping the window usable with no
// password written anywhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/app.h>
#include <wx/aui/aui.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ConnectString.h"
#include "common/ui/MessageBox.h"
#include "connection/ConnectSession.h"
#include "connection/ConnectPrompts.h"
#include "connection/RecordsetEx.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ConnectionCommands.h"
#include "querywin/ui/KorvaneDoc.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "results/ui/ResultPanes.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "support/ConnectTestHost.h"
#include "support/MainFrameTest.h"
#include "support/OtherSession.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

using kvtest::Pump;

// A connected query window as the tests drive it: its own connection session and commands.
struct WindowConnection {
  // A batch as the run starts it: the transaction is marked first.
  void RunBatch(const std::string& sql) {
    frame.ConnectionCommands()->BatchStarted();
    frame.Connection()->m_database.ExecuteSQL(sql.c_str());
  }
  std::string Value(const std::string& sql) {
    CRecordsetEx rs(&frame.Connection()->m_database, nullptr);
    std::string v;
    if (rs.OpenQuery(sql, 0) && !rs.IsEOF()) rs.GetFieldValue(0, v);
    rs.Close();
    return v;
  }
  CChildFrame& frame;
};

using kvtest::Exec;
using kvtest::OtherValue;

class ConnectionCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = std::make_shared<kv::MemoryProfile>();
    kv::SetAppProfile(profile);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return kvtest::NextAnswer(answers, (r.style & wxYES_NO) ? wxNO : wxOK);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
  }
  void TearDown() override {
    kvtest::DestroyQuietly(frame);
    Pump();
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  // A new query window connected with the string, in autocommit mode or not.
  std::unique_ptr<WindowConnection> Connect(const std::string& connect, bool autoCommit) {
    profile->WriteInt("Options\\New Connections\\Transactions", "Auto Commit", autoCommit ? 1 : 0);
    IQueryWindow* w = frame->NewQueryWindow();
    Pump();
    if (!w) return nullptr;
    CChildFrame* f = w->GetChildFrame();
    if (!f->Connect(connect.c_str(), nullptr, false, false, false)) return nullptr;
    Pump();
    return std::make_unique<WindowConnection>(WindowConnection{*f});
  }
  bool Enabled(CChildFrame* f, int id) {
    wxUpdateUIEvent e(id);
    e.SetEventObject(f);
    f->ProcessWindowEvent(e);
    return e.GetEnabled();
  }
  void Command(CChildFrame* f, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(f);
    f->ProcessWindowEvent(e);
    Pump();
  }

  std::shared_ptr<kv::MemoryProfile> profile;
  CMainFrame* frame = nullptr;
  std::vector<std::string> boxes;
  std::vector<int> answers;
};

TEST_F(ConnectionCommandsTest, CommitRollbackAndTheQuestionAtClose) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  const std::string table = "kv_cmd_txn_" + std::to_string(getpid());
  Exec(connect, "create table " + table + " (i integer)");
  const std::string count = "select count(*) from " + table;

  std::unique_ptr<WindowConnection> c = Connect(connect, false);
  ASSERT_NE(c, nullptr);
  CChildFrame* f = &c->frame;
  EXPECT_FALSE(f->m_bAutoCommit);
  EXPECT_TRUE(f->m_bTransactionOpen);
  // Open and clean: nothing to commit.
  EXPECT_FALSE(Enabled(f, qwid::kCommit));
  EXPECT_FALSE(Enabled(f, qwid::kRollback));

  c->RunBatch("insert into " + table + " values (1)");
  EXPECT_TRUE(Enabled(f, qwid::kCommit));
  EXPECT_TRUE(Enabled(f, qwid::kRollback));
  Command(f, qwid::kRollback);
  EXPECT_EQ(c->Value(count), "0");
  EXPECT_FALSE(Enabled(f, qwid::kCommit));

  c->RunBatch("insert into " + table + " values (2)");
  Command(f, qwid::kCommit);
  EXPECT_EQ(OtherValue(connect, count), "1");
  EXPECT_TRUE(f->m_bTransactionOpen);
  EXPECT_TRUE(boxes.empty());

  // Work pending: closing asks; Cancel keeps the window with its transaction.
  c->RunBatch("insert into " + table + " values (3)");
  answers = {wxCANCEL};
  f->Close();
  Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], kCommitPendingQuestion);
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  EXPECT_TRUE(Enabled(f, qwid::kCommit));
  // No rolls back and closes.
  answers = {wxNO};
  f->Close();
  Pump();
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(frame->m_childFrames.empty());
  EXPECT_EQ(OtherValue(connect, count), "1");

  // Nothing pending: a window closes without a question.
  std::unique_ptr<WindowConnection> d = Connect(connect, false);
  ASSERT_NE(d, nullptr);
  d->frame.Close();
  Pump();
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(frame->m_childFrames.empty());
  Exec(connect, "drop table " + table);
}

TEST_F(ConnectionCommandsTest, CatalogComboSwitchesPostgreSqlByReconnecting) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  const std::string other = "kv_cmd_db_" + std::to_string(getpid());
  Exec(connect, "create database " + other);
  {
    std::unique_ptr<WindowConnection> c = Connect(connect, true);
    ASSERT_NE(c, nullptr);
    CChildFrame* f = &c->frame;
    CCatalogComboBox* combo = f->m_wndCatalogCombo;
    EXPECT_TRUE(f->m_bCatalogBarInUse);
    EXPECT_TRUE(Enabled(f, qwid::kCatalogCombo));
    EXPECT_EQ(combo->GetStringSelection(), "postgres");
    const int at = combo->FindString(other);
    ASSERT_NE(at, wxNOT_FOUND);
    EXPECT_EQ(combo->GetString(combo->GetCount() - 1), kRefreshCatalogItem);

    // The question before the connection closes: No keeps everything as it was.
    answers = {wxNO};
    combo->SetSelection(at);
    wxCommandEvent pick(wxEVT_COMBOBOX, qwid::kCatalogCombo);
    pick.SetEventObject(combo);
    combo->ProcessWindowEvent(pick);
    Pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kDisconnectQuestion);
    EXPECT_EQ(c->Value("select current_database()"), "postgres");
    EXPECT_EQ(combo->GetStringSelection(), "postgres");

    answers = {wxYES};
    combo->SetSelection(at);
    combo->ProcessWindowEvent(pick);
    Pump();
    EXPECT_EQ(c->Value("select current_database()"), other);
    EXPECT_EQ(f->m_strDatabase, other);
    EXPECT_EQ(combo->GetStringSelection(), other);
    EXPECT_TRUE(Enabled(f, qwid::kCatalogCombo));
    EXPECT_EQ(boxes.size(), 2u);
    f->Close();
    Pump();
  }
  Exec(connect, "drop database " + other);
}

bool FileHolds(const fs::path& p, const std::string& text) {
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(text) != std::string::npos;
}

TEST_F(ConnectionCommandsTest, DisconnectAndReconnectKeepTheWindowUsableAndStoreNoPassword) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  const std::string password = GetPasswordValue(connect).value_or("");
  ASSERT_FALSE(password.empty());
  const std::string other = "kv_cmd_rc_" + std::to_string(getpid());
  Exec(connect, "create database " + other);
  {
    std::unique_ptr<WindowConnection> c = Connect(connect, true);
    ASSERT_NE(c, nullptr);
    CChildFrame* f = &c->frame;
    // A file in the window, so a change of attributes remembers it with the connection.
    const std::string file = kvtest::MakeTempDir("rc") + "/q.sql";
    std::ofstream(file) << "select 1";
    ASSERT_TRUE(f->OpenDocument(wxString::FromUTF8(file), false));

    // Into the other database through the combo (a USE, no question).
    CCatalogComboBox* combo = f->m_wndCatalogCombo;
    combo->SetSelection(combo->FindString(other));
    wxCommandEvent pick(wxEVT_COMBOBOX, qwid::kCatalogCombo);
    combo->ProcessWindowEvent(pick);
    Pump();
    ASSERT_EQ(c->Value("select database()"), other);

    EXPECT_TRUE(Enabled(f, qwid::kDisconnect));
    Command(f, qwid::kDisconnect);
    EXPECT_TRUE(f->m_bDisconnected);
    EXPECT_FALSE(c->frame.Connection()->IsOpen());
    EXPECT_EQ(f->m_pStatusBar->GetStatusText(0), "Disconnected");
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_FALSE(Enabled(f, qwid::kDisconnect));
    EXPECT_FALSE(Enabled(f, qwid::kCatalogCombo));
    EXPECT_TRUE(Enabled(f, qwid::kReconnect));
    // F5 stays offered: it reconnects first.
    EXPECT_TRUE(Enabled(f, qwid::kExecute));
    // The editor stays.
    EXPECT_EQ(f->m_pQryView->GetText(), "select 1");

    Command(f, qwid::kReconnect);
    EXPECT_FALSE(f->m_bDisconnected);
    EXPECT_TRUE(c->frame.Connection()->IsOpen());
    EXPECT_EQ(c->Value("select database()"), other);
    EXPECT_EQ(combo->GetStringSelection(), other);
    EXPECT_TRUE(Enabled(f, qwid::kDisconnect));
    EXPECT_EQ(f->m_pStatusBar->GetStatusText(0), "");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The window still runs its SQL.
    EXPECT_TRUE(Enabled(f, qwid::kExecute));
    f->m_pDocument->View()->SetSavePoint();
    f->Close();
    Pump();
  }
  Exec(connect, "drop database " + other);
  // Nothing under the private home holds the password: settings, state, recent lists.
  for (const auto& e : fs::recursive_directory_iterator(kvtest::TempHome())) {
    if (e.is_regular_file() && e.path().extension() != ".sql") {
      EXPECT_FALSE(FileHolds(e.path(), "PWD=" + password) || FileHolds(e.path(), "Password=" + password))
          << e.path();
    }
  }
}

// F9 on a window that was opened without a connection: the data-source dialog connects it.
TEST_F(ConnectionCommandsTest, ReconnectOfANeverConnectedWindowAsksForADataSource) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  auto prompts = std::make_shared<kvtest::ScriptedPrompts>();
  SetConnectPrompts(prompts);
  IQueryWindow* w = frame->NewQueryWindow();
  Pump();
  ASSERT_NE(w, nullptr);
  CChildFrame* f = w->GetChildFrame();
  EXPECT_FALSE(f->IsConnected());
  EXPECT_TRUE(Enabled(f, qwid::kReconnect));

  // Cancelled: the window stays as it was.
  Command(f, qwid::kReconnect);
  EXPECT_EQ(prompts->shown, std::vector<std::string>{"sources"});
  EXPECT_FALSE(f->IsConnected());

  // A string without a data source goes on to the driver's attributes, taken as they are.
  prompts->source = connect;
  prompts->edit = [](const std::string& shown) -> std::optional<std::string> { return shown; };
  Command(f, qwid::kReconnect);
  EXPECT_EQ(prompts->shown, (std::vector<std::string>{"sources", "sources", "attributes"}));
  EXPECT_TRUE(f->IsConnected());
  EXPECT_EQ(f->m_strDatabase, "postgres");
  EXPECT_EQ(f->m_wndCatalogCombo->GetStringSelection(), "postgres");
  EXPECT_TRUE(Enabled(f, qwid::kDisconnect));
  SetConnectPrompts(nullptr);
  f->Close();
  Pump();
}

// The real run: F5 marks the manual-commit transaction, so Commit is offered and closing asks;
// a run that changes the database moves the catalog combo with it.
TEST_F(ConnectionCommandsTest, RunsMarkTheTransactionAndMoveTheCombo) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  const std::string other = "kv_cmd_run_" + std::to_string(getpid());
  Exec(connect, "create database " + other);
  {
    std::unique_ptr<WindowConnection> c = Connect(connect, false);
    ASSERT_NE(c, nullptr);
    CChildFrame* f = &c->frame;
    EXPECT_FALSE(Enabled(f, qwid::kCommit));
    auto run = [&](const std::string& sql) {
      f->m_pQryView->SetText(wxString::FromUTF8(sql));
      Command(f, qwid::kExecute);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while ((f->RunData()->m_bExecuting.load() || f->Execution()->IsSplitting()) &&
             std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      Pump();
    };
    run("select 1");
    EXPECT_TRUE(Enabled(f, qwid::kCommit));
    EXPECT_TRUE(f->m_bTransactionDirty);

    run("use " + other);
    EXPECT_EQ(f->m_strDatabase, other);
    EXPECT_EQ(f->m_wndCatalogCombo->GetStringSelection(), other);

    Command(f, qwid::kRollback);
    EXPECT_FALSE(Enabled(f, qwid::kCommit));
    f->m_pDocument->View()->SetSavePoint();
    f->Close();
    Pump();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  Exec(connect, "drop database " + other);
}

}  // namespace

// Commit All and Rollback All end the pending work of every window and begin the next
// transaction in each; they are offered only while some window holds changes.
TEST_F(ConnectionCommandsTest, CommitAllAndRollbackAllReachEveryWindow) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  const std::string table = "kv_cmd_all_" + std::to_string(getpid());
  Exec(connect, "create table " + table + " (i integer)");
  const std::string count = "select count(*) from " + table;

  std::unique_ptr<WindowConnection> a = Connect(connect, false);
  std::unique_ptr<WindowConnection> b = Connect(connect, false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(Enabled(&a->frame, qwid::kCommitAll));

  b->RunBatch("insert into " + table + " values (1)");
  // Only the second window has changes; the first offers the commands for all windows.
  EXPECT_FALSE(Enabled(&a->frame, qwid::kCommit));
  EXPECT_TRUE(Enabled(&a->frame, qwid::kCommitAll));
  a->RunBatch("insert into " + table + " values (2)");
  Command(&a->frame, qwid::kCommitAll);
  EXPECT_EQ(OtherValue(connect, count), "2");
  EXPECT_FALSE(Enabled(&a->frame, qwid::kCommitAll));
  EXPECT_TRUE(a->frame.m_bTransactionOpen);
  EXPECT_TRUE(b->frame.m_bTransactionOpen);

  a->RunBatch("insert into " + table + " values (3)");
  b->RunBatch("insert into " + table + " values (4)");
  Command(&b->frame, qwid::kRollbackAll);
  EXPECT_EQ(OtherValue(connect, count), "2");
  EXPECT_EQ(a->Value(count), "2");
  EXPECT_EQ(b->Value(count), "2");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

  // Nothing pending: the windows close without a question.
  a->frame.Close();
  b->frame.Close();
  Pump();
  EXPECT_TRUE(boxes.empty());
  Exec(connect, "drop table " + table);
}

// F5 in a disconnected window is offered and reconnects before it runs the editor's SQL.
TEST_F(ConnectionCommandsTest, ExecuteReconnectsADisconnectedWindowFirst) {
  const std::string connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("f5") + "/run.db");
  std::unique_ptr<WindowConnection> c = Connect(connect, true);
  ASSERT_NE(c, nullptr);
  CChildFrame* f = &c->frame;
  f->m_pQryView->SetText("select 1 as one");
  Command(f, qwid::kDisconnect);
  ASSERT_TRUE(f->m_bDisconnected);
  EXPECT_FALSE(f->IsConnected());
  EXPECT_TRUE(Enabled(f, qwid::kExecute));

  Command(f, qwid::kExecute);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((f->RunData()->m_bExecuting.load() || f->Execution()->IsSplitting()) &&
         std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Pump();
  EXPECT_TRUE(f->IsConnected());
  EXPECT_FALSE(f->m_bDisconnected);
  ASSERT_NE(f->Panes(), nullptr);
  EXPECT_EQ(f->Panes()->GridCount(), 1) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  f->Close();
  Pump();
}

// Disconnect All and Reconnect All walk every window; a pending transaction is asked about
// first and ended as answered.
TEST_F(ConnectionCommandsTest, DisconnectAllAndReconnectAllWalkEveryWindow) {
  const std::string folder = kvtest::MakeTempDir("all");
  std::unique_ptr<WindowConnection> a = Connect(kvtest::SqliteConnectString(folder + "/a.db"), true);
  std::unique_ptr<WindowConnection> b = Connect(kvtest::SqliteConnectString(folder + "/b.db"), false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  b->RunBatch("create table kept (i integer)");
  b->RunBatch("insert into kept values (1)");
  ASSERT_TRUE(Enabled(&b->frame, qwid::kCommit));

  answers = {wxYES};  // commit the pending work
  Command(&a->frame, qwid::kDisconnectAll);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("commit all pending transactions"), std::string::npos);
  EXPECT_TRUE(a->frame.m_bDisconnected);
  EXPECT_TRUE(b->frame.m_bDisconnected);

  Command(&b->frame, qwid::kReconnectAll);
  EXPECT_FALSE(a->frame.m_bDisconnected);
  EXPECT_FALSE(b->frame.m_bDisconnected);
  EXPECT_TRUE(a->frame.IsConnected());
  EXPECT_EQ(b->Value("select count(*) from kept"), "1");
  EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  a->frame.Close();
  b->frame.Close();
  Pump();
}
