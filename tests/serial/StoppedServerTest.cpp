// Connecting to a server that accepts the connection but never answers: the PostgreSQL postmaster
// or the whole MariaDB server stopped with SIGSTOP (always resumed by the test and by a watchdog).
// The program keeps painting and holds other input, a wait window says what is waited for, and
// Cancel, Esc and Return lead out without any further prompt; the login time-out is kept by the
// program itself; the program ends while an attempt is still held inside the driver. These tests
// stop a server that other tests use, so ctest runs each of them alone.
#include <sql.h>
#include <sqlext.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/ConnectionBookkeeping.h"
#include "app/RecentLists.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/ConnectString.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/DatabaseContext.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "connection/ui/ConnectDialogs.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "platform/uithread/ServerWait.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/QryView.h"
#include "support/MainFrameTest.h"
#include "support/OtherSession.h"
#include "support/ProgramProcess.h"
#include "support/ServerWaitActions.h"
#include "support/StoppedProcess.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"
#include "support/UserConnect.h"

using testing::HasSubstr;

namespace {

using kvtest::Press;
using kvtest::StoppedProcess;
using kvtest::WaitFor;

// The server's own process number, asked over a connection of the test's own.
pid_t PostgresBackendOf(const std::string& connect) {
  CKVDatabase db;
  if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return -1;
  std::string pid;
  {
    CRecordsetEx rs(&db);
    rs.OpenQuery("select pg_backend_pid()", 0);
    rs.GetFieldValue(0, pid);
  }
  SafeCloseDatabase(db);
  return static_cast<pid_t>(std::atol(pid.c_str()));
}

// "127.0.0.1, port 5432": how the program names the server of a string.
std::string TargetOf(const std::string& connect) {
  const std::string server = GetConnectStringValue(connect, "Servername")
                                 ? *GetConnectStringValue(connect, "Servername")
                                 : *GetConnectStringValue(connect, "Server");
  return server + ", port " + *GetConnectStringValue(connect, "Port");
}

enum class Server { PostgreSql, MariaDb };

class StoppedServer : public ::testing::Test {
 protected:
  void SetUp() override {
    pg = kvtest::PgConnectString();
    maria = kvtest::MariaDbConnectString();
    KV_REQUIRE_SERVER(pg, "PostgreSQL");
    KV_REQUIRE_SERVER(maria, "MariaDB");
    if (::geteuid() != 0) GTEST_SKIP() << "stopping a server's process takes root: it runs as its own user";
    profile = std::make_shared<kv::MemoryProfile>();
    kv::SetAppProfile(profile);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return (r.style & wxYES_NO) ? wxNO : wxOK;
    });
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      boxes.push_back("task: " + d.BuildConfig().content);
      d.ClickButton(TDID_CANCEL);
    });
    kv::wait::SetCancelGraceTime(std::chrono::seconds(1));
    InstallQueryWindowConnector();
    frame = screen.Show(20, 20);
    ASSERT_NE(frame, nullptr);
    ticker.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++ticks; });
  }

  void TearDown() override {
    ticker.Stop();
    stopped.clear();
    screen.End();
  }

  const std::string& ConnectOf(Server s) const { return s == Server::PostgreSql ? pg : maria; }

  // Stops the whole server until the test ends (or resumes it itself).
  StoppedProcess& StopServer(Server s) {
    const pid_t pid = s == Server::PostgreSql ? kvtest::ParentProcess(PostgresBackendOf(pg))
                                              : kvtest::MariaDbServerProcess();
    EXPECT_GT(pid, 1);
    stopped.push_back(std::make_unique<StoppedProcess>(pid));
    EXPECT_TRUE(stopped.back()->Stopped());
    return *stopped.back();
  }

  // Ctrl+Alt+G, the string typed into the dialog, OK: the way a user opens a window. The dialog
  // stays open when the connect does not succeed; the test's own step closes it then.
  void StartNewWindow(const std::string& connect) {
    kvtest::WhenModal([connect](wxDialog* d) {
      auto* dialog = dynamic_cast<CConnectConnectionStringDlg*>(d);
      if (dialog == nullptr) return;
      kvtest::FocusForInput(dialog->m_edit);
      kvtest::Type(connect.c_str());
      kvtest::ClickWindow(dialog->FindWindow(wxID_OK));
      // Back from the connect: a dialog left open is the user's to close.
      if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    });
    kvtest::FocusForInput(frame);
    Press('G', wxMOD_CONTROL | wxMOD_ALT);
  }

  // While the wait window is up: what it said, whether the main frame took input, whether a
  // timer of the test went on firing (the program's event loop runs), and the way out pressed.
  struct WaitSeen {
    bool shown = false;
    std::string text;
    bool mainFrameEnabled = true;
    int ticks = 0;
  };
  void AnswerWait(WaitSeen& seen, int key) {
    ticks = 0;
    ticker.Start(25);
    kvtest::WhenServerWait([&seen, key, this](wxDialog* wait) {
      seen.shown = true;
      seen.text = kvtest::ServerWaitText(wait);
      seen.mainFrameEnabled = frame->IsEnabled();
      seen.ticks = ticks;
      ticker.Stop();
      if (key == 0) {
        kvtest::ClickWindow(wait->FindWindow(wxID_CANCEL));
      } else {
        kvtest::PressInWaitWindow(wait, key);
      }
    });
  }

  std::string Status(CChildFrame* f) const { return f->m_pStatusBar->GetStatusText(0).utf8_string(); }

  std::string pg, maria;
  std::shared_ptr<kv::MemoryProfile> profile;
  kvtest::FrameOnStoppedServers screen;
  CMainFrame* frame = nullptr;
  std::vector<std::unique_ptr<StoppedProcess>> stopped;
  std::vector<std::string> boxes;
  // A timer of the test: it goes on firing while the program's event loop runs.
  wxTimer ticker;
  int ticks = 0;
};

// A new window on a stopped server: the wait window names the server, the program goes on running
// while every window takes no input, and each way out ends the attempt at once with a box that
// says so: no window opens and nothing else is asked. Once the server runs again a window opens
// at the first try.
TEST_F(StoppedServer, ConnectingWaitsWithAWayOutAndAsksNothingMore) {
  struct Case {
    const char* what;
    Server server;
    int key;  // 0: a click on Cancel
  };
  const Case cases[] = {{"PostgreSQL postmaster, Esc", Server::PostgreSql, WXK_ESCAPE},
                        {"PostgreSQL postmaster, Cancel clicked", Server::PostgreSql, 0},
                        {"MariaDB server, Return", Server::MariaDb, WXK_RETURN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    const std::size_t windows = frame->m_childFrames.size();
    StoppedProcess& server = StopServer(c.server);
    WaitSeen seen;
    AnswerWait(seen, c.key);
    StartNewWindow(ConnectOf(c.server));
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }, 60000));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "Connecting to " + TargetOf(ConnectOf(c.server)) + "...");
    EXPECT_FALSE(seen.mainFrameEnabled);
    EXPECT_GE(seen.ticks, 2);  // the program went on, however busy the machine
    kvtest::PumpFor(300);
    // One box, the one that says the attempt was canceled: no Retry, no attribute dialog.
    EXPECT_THAT(boxes, testing::ElementsAre("The connection attempt to " + TargetOf(ConnectOf(c.server)) +
                                            " was canceled."));
    EXPECT_EQ(frame->m_childFrames.size(), windows);
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_EQ(kvtest::ServerWaitWindow(), nullptr);

    server.Resume();
    boxes.clear();
    CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, ConnectOf(c.server));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    stopped.clear();
  }
}

// The login time-out ends the attempt whatever the driver does: the failure names the server and
// the time-out, and offers Retry as any failed connect does.
TEST_F(StoppedServer, TheLoginTimeOutEndsAnAttemptTheServerNeverAnswers) {
  profile->WriteInt("Options\\New Connections", "Login Time-Out", 2);
  StopServer(Server::PostgreSql);
  const std::size_t windows = frame->m_childFrames.size();
  StartNewWindow(pg);
  ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }, 60000));
  kvtest::PumpFor(300);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "task: The connection to " + TargetOf(pg) +
                          " was not established: the server did not answer within the login time-out of 2 seconds.");
  EXPECT_EQ(frame->m_childFrames.size(), windows);
}

// File > Recent "DSN-less" Logins > 1 on a stopped server: the login time-out's box offers Retry,
// and the user cancels the new attempt's wait. That is the user's answer, not a failed retry: the
// box that says the attempt was canceled is the last, nothing offers to take the entry out of the
// list, and it stays there.
TEST_F(StoppedServer, ARetriedRecentLoginThatIsCanceledAsksNothingMore) {
  profile->WriteInt("Options\\New Connections", "Login Time-Out", 4);
  CKorvaneApp* app = KorvaneApp();
  ASSERT_NE(app, nullptr);
  app->CreateRecentLists();
  ASSERT_TRUE(app->m_recentDsnLessLogins->Add(std::string("kvtest | PostgreSQL Unicode | ...") +
                                              kv::kDsnLessSeparator + pg));
  frame->RefreshRecentMenus();
  const std::size_t windows = frame->m_childFrames.size();
  WaitSeen seen;
  int retries = 0;
  CKVTaskDialog::SetTestAnswerer([&](CKVTaskDialog& d) {
    boxes.push_back("task: " + d.BuildConfig().content);
    if (retries++ > 0) {
      d.ClickButton(TDID_CANCEL);
      return;
    }
    // Retry, and the new attempt's wait is left with Esc.
    AnswerWait(seen, WXK_ESCAPE);
    d.ClickButton(TDID_RETRY);
  });
  StopServer(Server::PostgreSql);
  kvtest::PressKey(frame, 'f', wxMOD_ALT);
  kvtest::PumpFor(150);
  for (int key : {'g', '1'}) {
    Press(key);
    kvtest::PumpFor(120);
  }
  ASSERT_TRUE(WaitFor([&] { return boxes.size() >= 2; }, 60000)) << ::testing::PrintToString(boxes);
  kvtest::PumpFor(500);
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, "Connecting to " + TargetOf(pg) + "...");
  EXPECT_THAT(boxes, testing::ElementsAre("task: The connection to " + TargetOf(pg) +
                                              " was not established: the server did not answer within the login "
                                              "time-out of 4 seconds.",
                                          "The connection attempt to " + TargetOf(pg) + " was canceled."));
  EXPECT_EQ(app->m_recentDsnLessLogins->Count(), 1);
  EXPECT_EQ(frame->m_childFrames.size(), windows);
}

// F9 in a window whose server has stopped: the reconnect waits, Esc leads out, and the window stays,
// disconnected, with its SQL. F9 connects it again once the server runs.
TEST_F(StoppedServer, AReconnectThatIsCanceledLeavesTheWindowDisconnectedWithItsSql) {
  CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, pg);
  ASSERT_NE(f, nullptr);
  f->m_pQryView->SetText("select 1 as kept");
  StoppedProcess& server = StopServer(Server::PostgreSql);
  WaitSeen seen;
  AnswerWait(seen, WXK_ESCAPE);
  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_F9);
  ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }, 60000));
  kvtest::PumpFor(300);
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, "Connecting to " + TargetOf(pg) + "...");
  EXPECT_THAT(boxes, testing::ElementsAre("The connection attempt to " + TargetOf(pg) + " was canceled."));
  EXPECT_FALSE(f->IsConnected());
  EXPECT_EQ(f->m_pQryView->GetText().utf8_string(), "select 1 as kept");

  server.Resume();
  boxes.clear();
  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_F9);
  ASSERT_TRUE(WaitFor([&] { return f->IsConnected(); }, 30000));
  EXPECT_TRUE(boxes.empty());
}

// A database picked in the Catalog box on PostgreSQL is reached by a new connection: with the
// server's postmaster stopped, the switch waits in the wait window, and Esc ends it with the box
// that says the attempt was canceled; the window, which let its old connection go for the switch,
// is disconnected with its SQL.
TEST_F(StoppedServer, ACatalogSwitchThatIsCanceledLeavesTheWindowDisconnectedWithItsSql) {
  const std::string database = "kvsw_" + std::to_string(::getpid());
  kvtest::Exec(pg, "create database " + database);
  struct Dropped {
    std::string pg, name;
    ~Dropped() { kvtest::Exec(pg, "drop database if exists " + name + " with (force)"); }
  } dropped{pg, database};
  CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, pg);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->m_bCatalogBarInUse);
  f->m_pQryView->SetText("select 1 as kept");
  // The question before a switch closes the connection is answered Yes.
  SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
    boxes.push_back(r.text.utf8_string());
    return (r.style & wxYES_NO) ? wxYES : wxOK;
  });
  StoppedProcess& server = StopServer(Server::PostgreSql);
  WaitSeen seen;
  AnswerWait(seen, WXK_ESCAPE);
  // The box opened with a click and closed with Enter on the database it shows; then the
  // letter the test's database begins with picks the next database that begins with it.
  CCatalogComboBox* combo = f->m_wndCatalogCombo;
  const wxSize size = combo->GetClientSize();
  kvtest::ClickPoint(combo, wxPoint(size.x / 2, size.y / 2));
  kvtest::PumpFor(300);
  Press(WXK_RETURN);
  kvtest::PumpFor(300);
  ASSERT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  Press('k');
  ASSERT_TRUE(WaitFor([&] { return boxes.size() >= 2; }, 60000)) << ::testing::PrintToString(boxes);
  kvtest::PumpFor(300);
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, "Connecting to " + TargetOf(pg) + "...");
  EXPECT_THAT(boxes, testing::ElementsAre(kDisconnectQuestion,
                                          "The connection attempt to " + TargetOf(pg) + " was canceled."));
  EXPECT_FALSE(f->IsConnected());
  EXPECT_EQ(f->m_pQryView->GetText().utf8_string(), "select 1 as kept");
  server.Resume();
}

// The program started on a stopped server ends at once when the user closes it, though its
// canceled attempt is still held inside the driver.
TEST_F(StoppedServer, TheProgramEndsWhileACanceledAttemptIsStillInTheDriver) {
  kvtest::ProgramWindows windows;
  ASSERT_TRUE(windows.ok());
  const std::string dir = kvtest::MakeTempDir("stopped");
  StoppedProcess& server = StopServer(Server::PostgreSql);
  const pid_t pid = kvtest::StartProgramProcess({"-c", pg}, dir, dir + "/err");
  ASSERT_GT(pid, 0);
  // The wait window, closed by its close button (a cancel), then the box that says the attempt
  // was canceled, closed too: each dialog the program shows is closed until it shows none.
  ASSERT_TRUE(WaitFor([&] { return windows.ShowsDialog(pid); }, 60000));
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!windows.ShowsDialog(pid)) return !windows.Title(pid, "Korvane").empty();
        windows.CloseDialog(pid);
        kvtest::PumpFor(300);
        return false;
      },
      30000));
  kvtest::PumpFor(500);
  ASSERT_FALSE(windows.ShowsDialog(pid));
  ASSERT_TRUE(windows.Close(pid, "Korvane"));
  const int status = kvtest::WaitForProgramEnd(pid, std::chrono::seconds(30));
  EXPECT_NE(status, -1) << kvtest::ReadFileBytes(dir + "/err");
  EXPECT_TRUE(server.Stopped());
}

}  // namespace

namespace {

// Help > ODBC Driver Information opens a connection of the component's own: on a stopped server it
// waits with the wait window as the program's connects do. Esc or a click on Cancel is the user's
// answer, no error: the component says that the attempt was canceled in the program's own words
// (an OK box with the program's caption and nothing else), its call ends as a cancelled connect
// dialog's does, so the program reports no failure of it, and no sheet comes.
TEST_F(StoppedServer, TheDriverInformationOnAStoppedServerLeadsOutOnEscOrCancel) {
  CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, pg);
  ASSERT_NE(f, nullptr);
  struct Case {
    const char* what;
    int key;  // 0: a click on Cancel
  };
  for (const Case& c : {Case{"Esc", WXK_ESCAPE}, Case{"Cancel clicked", 0}}) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    StoppedProcess& server = StopServer(Server::PostgreSql);
    WaitSeen seen;
    AnswerWait(seen, c.key);
    // The component's box, answered with Return as a user answers it.
    struct Said {
      std::string title, text;
      long style = 0;
      bool closed = false;
    } said;
    kvtest::WhenModal(
        [&said](wxDialog* d) {
          said.title = d->GetTitle().utf8_string();
          if (auto* box = dynamic_cast<wxMessageDialogBase*>(d)) {
            said.text = box->GetMessage().utf8_string();
            said.style = box->GetMessageDialogStyle();
          }
          kvtest::PressKey(d, WXK_RETURN);
          kvtest::PumpFor(200);
          said.closed = !d->IsModal();
        },
        60000);
    kvtest::PressKey(f->m_pQryView, 'h', wxMOD_ALT);
    Press('o');
    ASSERT_TRUE(WaitFor([&] { return said.closed || !boxes.empty(); }, 60000)) << ::testing::PrintToString(boxes);
    kvtest::PumpFor(300);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "Connecting to " + TargetOf(pg) + "...");
    EXPECT_EQ(said.text, "The connection attempt to " + TargetOf(pg) + " was canceled.");
    EXPECT_EQ(said.title, kProgramCaption);
    EXPECT_TRUE(said.style & wxICON_INFORMATION);
    EXPECT_EQ(said.style & (wxCANCEL | wxYES_NO), 0);
    EXPECT_TRUE(said.closed);
    // The call ended without a failure: the program has nothing to report.
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    EXPECT_EQ(kvtest::ModalDialog(), nullptr);
    EXPECT_TRUE(f->m_bHasConnectionHandle);
    server.Resume();
    stopped.clear();
  }
}

}  // namespace
