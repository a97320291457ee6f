// A PostgreSQL server that stops answering while a query window runs: the window's server
// process is stopped (SIGSTOP, always resumed by the test), F5 sends a query it never reads, Esc
// cancels. Once the cancel has gone unanswered the window says so and offers to drop the
// connection without waiting; Esc asks again; closing the window, Close All and File > Exit ask
// once whether to leave without waiting. When the server answers again or its process dies, the
// run says what became of the connection, and a close or exit the user asked for is carried out.
#include <sql.h>
#include <sqlext.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "connection/ui/ConnectDialogs.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/uithread/ServerWait.h"
#include "querywin/CloseRules.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "platform/grid/GridStore.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/MainFrameTest.h"
#include "support/ServerWaitActions.h"
#include "support/StoppedProcess.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"
#include "support/UserConnect.h"

using testing::HasSubstr;
using testing::StartsWith;

namespace {

using kvtest::Press;
using kvtest::WaitFor;

constexpr const char* kSleep = "select pg_sleep(2), 7";
constexpr const char* kUnanswered = "The server does not answer the attempt to cancel the query batch.";
constexpr const char* kDropOffer = "Do you want to drop the connection without waiting for it?";

using kvtest::StoppedProcess;

class FrozenServer : public ::testing::Test {
 protected:
  void SetUp() override {
    connect = kvtest::PgConnectString();
    KV_REQUIRE_SERVER(connect, "PostgreSQL");
    if (::geteuid() != 0) GTEST_SKIP() << "stopping the server's process takes root: it runs as its own user";
    profile = std::make_shared<kv::MemoryProfile>();
    kv::SetAppProfile(profile);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return kvtest::NextAnswer(answers, (r.style & wxYES_NO) ? wxNO : wxOK);
    });
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      boxes.push_back("task: " + d.BuildConfig().content);
      d.ClickButton(TDID_CANCEL);
    });
    // The time a server has to answer a cancel, short for the test.
    QueryExecution::SetCancelAnswerTime(std::chrono::seconds(3));
    kv::wait::SetCancelGraceTime(std::chrono::seconds(1));
    InstallQueryWindowConnector();
    frame = screen.Show(20, 20);
    ASSERT_NE(frame, nullptr);
  }

  void TearDown() override {
    // The servers run again before anything waits for them.
    stopped.clear();
    screen.End(std::move(runs));
    runs.clear();
    QueryExecution::SetCancelAnswerTime(std::chrono::seconds(10));
  }

  // A window opened as a user opens one, and its server process.
  CChildFrame* OpenWindow(pid_t& pid) {
    CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, connect);
    if (f == nullptr) return nullptr;
    if (!Run(f, "select pg_backend_pid() as pid")) return nullptr;
    CMSHFlexGrid* grid = f->Panes()->Grid(1);
    const std::string cell = grid != nullptr ? grid->Store()->CellText(1, 1) : std::string();
    pid = static_cast<pid_t>(std::atol(cell.c_str()));
    if (pid <= 0) {
      ADD_FAILURE() << "no server process: " << Status(f) << "\n" << Messages(f);
      return nullptr;
    }
    return f;
  }

  // Stops the process until the test ends (or resumes it itself).
  StoppedProcess& Stop(pid_t pid) {
    stopped.push_back(std::make_unique<StoppedProcess>(pid));
    return *stopped.back();
  }

  void PressInEditor(CChildFrame* f, int key, int modifiers = wxMOD_NONE) {
    kvtest::FocusForInput(f->m_pQryView);
    Press(key, modifiers);
  }
  // F5 on the SQL, without waiting for the run's end; the run data is kept for the test's end.
  void Start(CChildFrame* f, const std::string& sql) {
    f->m_pQryView->SetText(wxString::FromUTF8(sql));
    f->m_pQryView->SetSelection(0, 0);
    f->SetStatusText(wxString());
    PressInEditor(f, WXK_F5);
    runs.push_back(f->RunData());
  }
  bool WaitForRun(CChildFrame* f) {
    const bool ended = WaitFor(
        [&] {
          return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting() &&
                 f->Execution()->RunCompleted() && !Status(f).empty();
        },
        120000);
    kvtest::PumpFor(30);
    return ended;
  }
  bool Run(CChildFrame* f, const std::string& sql) {
    Start(f, sql);
    return WaitForRun(f);
  }
  // F5 on the SQL; a disconnected window connects first, showing its connection's attributes,
  // which the user takes as they are (OK).
  bool RunConnecting(CChildFrame* f, const std::string& sql) {
    if (f->m_bDisconnected)
      kvtest::WhenModal([](wxDialog* d) {
        if (dynamic_cast<CConnectAttributesDlg*>(d) != nullptr) kvtest::ClickWindow(d->FindWindow(wxID_OK));
      });
    return Run(f, sql);
  }
  // F5 on the query that the stopped server never reads, then Esc once it is in the driver.
  void StartAndCancel(CChildFrame* f) {
    Start(f, kSleep);
    ASSERT_TRUE(WaitFor([&] {
      std::shared_ptr<QueryRunData> data = f->RunData();
      return data->m_bExecuting.load() && data->m_queryContext.strBatch == kSleep && data->CurrentStatement() &&
             data->CurrentStatement()->IsOpen();
    }));
    kvtest::PumpFor(200);
    PressInEditor(f, WXK_ESCAPE);
    EXPECT_EQ(Status(f), "Attempting to cancel query batch...");
  }
  // Waits for the n-th box (counted from 1).
  bool WaitForBox(std::size_t n) { return WaitFor([&] { return boxes.size() >= n; }, 60000); }

  std::string Status(CChildFrame* f) const { return f->m_pStatusBar->GetStatusText(0).utf8_string(); }
  std::string Messages(CChildFrame* f) const { return f->RunData()->MessagesCopy(); }
  static bool Listed(CMainFrame* frame, CChildFrame* f) {
    for (IQueryWindow* w : frame->m_childFrames)
      if (w->GetChildFrame() == f) return true;
    return false;
  }
  // Whether the server still has a process by that number.
  std::string ServerHas(pid_t pid) {
    CKVDatabase db;
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return "no connection";
    std::string count;
    {
      CRecordsetEx rs(&db);
      rs.OpenQuery("select count(*) from pg_stat_activity where pid = " + std::to_string(pid), 0);
      rs.GetFieldValue(0, count);
    }
    SafeCloseDatabase(db);
    return count;
  }

  std::string connect;
  std::shared_ptr<kv::MemoryProfile> profile;
  kvtest::FrameOnStoppedServers screen;
  CMainFrame* frame = nullptr;
  std::vector<std::unique_ptr<StoppedProcess>> stopped;
  std::vector<std::shared_ptr<QueryRunData>> runs;
  std::vector<std::string> boxes;
  std::vector<int> answers;
};

}  // namespace

// The user's way out of a server that does not answer: the offer to drop the connection. The
// window goes on disconnected with its SQL while the worker stays inside the driver; once the
// server answers, that worker ends and closes the connection it was left; F5 connects anew.
TEST_F(FrozenServer, DroppingTheConnectionFreesTheWindowAtOnce) {
  pid_t pid = 0;
  CChildFrame* f = OpenWindow(pid);
  ASSERT_NE(f, nullptr);
  StoppedProcess& server = Stop(pid);
  ASSERT_TRUE(server.Stopped());
  std::shared_ptr<QueryRunData> run = f->RunData();
  answers = {wxYES};
  StartAndCancel(f);
  ASSERT_TRUE(WaitForBox(1));
  EXPECT_THAT(boxes[0], StartsWith(kUnanswered));
  EXPECT_THAT(boxes[0], HasSubstr(kDropOffer));
  ASSERT_TRUE(WaitFor([&] { return f->m_bDisconnected; }));

  EXPECT_FALSE(f->m_bExecuting);
  EXPECT_EQ(Status(f), "Disconnected");
  EXPECT_EQ(f->m_pQryView->GetText().utf8_string(), kSleep);
  EXPECT_THAT(Messages(f), HasSubstr("The connection was dropped without waiting"));
  EXPECT_NE(f->RunData(), run);
  // Nothing waited for the worker: it is still inside the driver.
  EXPECT_GT(run->RunningThreads(), 0);

  server.Resume();
  ASSERT_TRUE(run->WaitForThreads(std::chrono::seconds(60)));
  runs.clear();
  run.reset();
  // The worker's run data was the connection's last holder: the connection is closed.
  EXPECT_TRUE(WaitFor([&] { return ServerHas(pid) == "0"; }, 30000));

  // F5 connects the window again and runs.
  ASSERT_TRUE(RunConnecting(f, "select 7 as seven"));
  EXPECT_EQ(Status(f), "Query batch completed");
  EXPECT_FALSE(f->m_bDisconnected);
  ASSERT_NE(f->Panes()->Grid(1), nullptr);
  EXPECT_EQ(f->Panes()->Grid(1)->Store()->CellText(1, 1), "7");
}

// The user waits instead (No, and No again to Esc, which asks once more); the server then
// answers again, or its process dies. The run ends canceled and says what became of the
// connection: kept and usable, or lost and the window disconnected.
TEST_F(FrozenServer, TheRunSaysWhetherTheServerAnsweredOrTheConnectionWasLost) {
  struct Case {
    const char* what;
    bool dies;
    const char* said;
  } cases[] = {
      {"answers again", false, "The server has answered again; the connection is kept."},
      {"dies", true, "The connection to the server has been lost; the window is disconnected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    pid_t pid = 0;
    CChildFrame* f = OpenWindow(pid);
    ASSERT_NE(f, nullptr);
    StoppedProcess& server = Stop(pid);
    ASSERT_TRUE(server.Stopped());
    answers = {wxNO, wxNO};
    StartAndCancel(f);
    ASSERT_TRUE(WaitForBox(1));
    EXPECT_THAT(boxes[0], HasSubstr(kDropOffer));
    kvtest::PumpFor(100);
    EXPECT_EQ(Status(f), kUnanswered);
    EXPECT_TRUE(f->m_bExecuting);
    // Esc is still a way out: it offers the same once more.
    PressInEditor(f, WXK_ESCAPE);
    ASSERT_TRUE(WaitForBox(2));
    EXPECT_THAT(boxes[1], HasSubstr(kDropOffer));
    EXPECT_TRUE(f->m_bExecuting);

    if (c.dies)
      server.Terminate();
    else
      server.Resume();
    ASSERT_TRUE(WaitForRun(f));
    EXPECT_EQ(f->Execution()->StatusText(), "Query batch canceled");
    EXPECT_THAT(Messages(f), HasSubstr("Query canceled by user.\n\n" + std::string(c.said)));
    EXPECT_TRUE(WaitFor([&] { return f->m_bDisconnected == c.dies; }));
    EXPECT_EQ(Status(f), c.dies ? "Disconnected" : "Query batch canceled");
    EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);

    ASSERT_TRUE(RunConnecting(f, "select 7 as seven"));
    EXPECT_EQ(Status(f), "Query batch completed");
    EXPECT_FALSE(f->m_bDisconnected);
  }
}

// Ctrl+F4 during such a cancel asks whether to close without waiting: Yes closes the window at
// once, the worker left inside the driver; No leaves it open and closes it once the server has
// answered; Cancel keeps it open for good.
TEST_F(FrozenServer, ClosingTheWindowAsksWhetherToLeaveWithoutWaiting) {
  struct Case {
    const char* what;
    int answer;
    bool closedAtOnce;
    bool closedOnceAnswered;
  } cases[] = {
      {"yes", wxYES, true, true},
      {"no", wxNO, false, true},
      {"cancel", wxCANCEL, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    pid_t pid = 0;
    CChildFrame* f = OpenWindow(pid);
    ASSERT_NE(f, nullptr);
    StoppedProcess& server = Stop(pid);
    ASSERT_TRUE(server.Stopped());
    std::shared_ptr<QueryRunData> run = f->RunData();
    answers = {wxNO};
    StartAndCancel(f);
    ASSERT_TRUE(WaitForBox(1));
    f->m_pQryView->SetSavePoint();

    answers = {c.answer};
    PressInEditor(f, WXK_F4, wxMOD_CONTROL);
    ASSERT_TRUE(WaitForBox(2));
    EXPECT_EQ(boxes[1], kv::closerules::PromptText(kv::closerules::Prompt::AskLeaveWithoutWaiting));
    kvtest::PumpFor(200);
    EXPECT_EQ(Listed(frame, f), !c.closedAtOnce);
    if (c.closedAtOnce) {
      EXPECT_GT(run->RunningThreads(), 0) << "the worker was waited for";
    }

    server.Resume();
    ASSERT_TRUE(run->WaitForThreads(std::chrono::seconds(60)));
    kvtest::PumpFor(300);
    EXPECT_TRUE(WaitFor([&] { return Listed(frame, f) == !c.closedOnceAnswered; }, 5000));
    if (Listed(frame, f)) {
      EXPECT_EQ(Status(f), "Query batch canceled");
      EXPECT_FALSE(f->m_bExecuting);
    }
    EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
  }
}

// Two windows on stopped servers, both running; Close All asks to cancel them and, once the
// cancels have gone unanswered, asks once whether to leave without waiting: Yes closes both.
TEST_F(FrozenServer, CloseAllAsksOnceForEveryUnansweredCancel) {
  std::vector<CChildFrame*> windows;
  for (int n = 0; n < 2; ++n) {
    pid_t pid = 0;
    CChildFrame* f = OpenWindow(pid);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Stop(pid).Stopped());
    Start(f, kSleep);
    f->m_pQryView->SetSavePoint();
    windows.push_back(f);
  }
  for (CChildFrame* f : windows) ASSERT_TRUE(WaitFor([&] { return f->RunData()->m_bExecuting.load(); }));
  kvtest::PumpFor(200);
  answers = {wxYES, wxYES};
  kvtest::FocusForInput(windows.back()->m_pQryView);
  Press(WXK_F4, wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitFor([&] { return frame->m_childFrames.empty(); }, 60000)) << ::testing::PrintToString(boxes);
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
  EXPECT_THAT(boxes[0], HasSubstr("Do you want to cancel all running query batches"));
  EXPECT_EQ(boxes[1], kv::closerules::PromptText(kv::closerules::Prompt::AskLeaveWithoutWaiting));
}

// File > Exit during such a cancel, asked after Esc or before it (then it cancels the run
// itself): one question whether to leave without waiting, the save question of the changed
// SQL, and the main frame goes, nothing waiting for the worker inside the driver.
TEST_F(FrozenServer, ExitAsksOnceThenTheSaveQuestionThenEnds) {
  for (const bool escFirst : {true, false}) {
    SCOPED_TRACE(escFirst ? "Esc first" : "Exit first");
    if (!screen.Alive()) {
      frame = screen.Show(20, 20);
      ASSERT_NE(frame, nullptr);
    }
    boxes.clear();
    pid_t pid = 0;
    CChildFrame* f = OpenWindow(pid);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Stop(pid).Stopped());
    std::shared_ptr<QueryRunData> run;
    if (escFirst) {
      answers = {wxNO};
      StartAndCancel(f);
      ASSERT_TRUE(WaitForBox(1));
      answers = {wxYES, wxNO};
    } else {
      Start(f, kSleep);
      ASSERT_TRUE(WaitFor([&] { return f->RunData()->m_bExecuting.load(); }));
      answers = {wxYES, wxYES, wxNO};
    }
    run = f->RunData();
    ASSERT_TRUE(f->IsDocumentModified());
    ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'f'));
    Press('x');
    ASSERT_TRUE(WaitFor([&] { return screen.Going(); }, 60000)) << ::testing::PrintToString(boxes);
    // The drop offer of the Esc, or Exit's own question to cancel the run; then one question
    // about leaving without waiting, and the save question.
    ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
    std::size_t n = 0;
    if (escFirst) {
      EXPECT_THAT(boxes[n++], HasSubstr(kDropOffer));
    } else {
      EXPECT_THAT(boxes[n++], HasSubstr("Do you want to cancel all running query batches"));
    }
    EXPECT_EQ(boxes[n++], kv::closerules::PromptText(kv::closerules::Prompt::AskLeaveWithoutWaiting));
    EXPECT_THAT(boxes[n++], StartsWith("Save changes to:"));
    EXPECT_GT(run->RunningThreads(), 0) << "the worker was waited for";
    kvtest::PumpFor(50);
    stopped.clear();
    EXPECT_TRUE(run->WaitForThreads(std::chrono::seconds(60)));
  }
}

// File > Exit answered No (wait for the server): nothing closes; once the server answers, the
// exit is carried out, asking what it always asks.
TEST_F(FrozenServer, AnExitThatWaitsIsCarriedOutOnceTheServerAnswers) {
  pid_t pid = 0;
  CChildFrame* f = OpenWindow(pid);
  ASSERT_NE(f, nullptr);
  StoppedProcess& server = Stop(pid);
  ASSERT_TRUE(server.Stopped());
  answers = {wxNO};
  StartAndCancel(f);
  ASSERT_TRUE(WaitForBox(1));
  f->m_pQryView->SetSavePoint();
  answers = {wxNO};
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'f'));
  Press('x');
  ASSERT_TRUE(WaitForBox(2));
  EXPECT_EQ(boxes[1], kv::closerules::PromptText(kv::closerules::Prompt::AskLeaveWithoutWaiting));
  kvtest::PumpFor(300);
  ASSERT_TRUE(screen.Alive());
  EXPECT_TRUE(Listed(frame, f));

  server.Resume();
  EXPECT_TRUE(WaitFor([&] { return screen.Going(); }, 60000)) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
}

// Commit (Ctrl+J) and Rollback (Ctrl+Shift+J) while the window's server process is stopped: the
// program goes on, the wait window says what it waits for, and Esc leads out; the server that
// does not answer the cancel either leaves the window disconnected with its SQL, saying so. Once
// the server runs again, the call left behind ends and closes its connection.
TEST_F(FrozenServer, CommitAndRollbackOnAStoppedServerLeadOutOfTheWait) {
  struct Case {
    const char* what;
    int modifiers;
    const char* waited;
  };
  const Case cases[] = {{"commit", wxMOD_CONTROL, "Committing the transaction..."},
                        {"rollback", wxMOD_CONTROL | wxMOD_SHIFT, "Rolling back the transaction..."}};
  profile->WriteInt("Options\\New Connections\\Transactions", "Auto Commit", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    pid_t pid = 0;
    CChildFrame* f = OpenWindow(pid);
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->m_bAutoCommit);
    ASSERT_TRUE(Run(f, "select 1 as marked"));
    f->m_pQryView->SetText("select 2 as kept");
    StoppedProcess& server = Stop(pid);
    ASSERT_TRUE(server.Stopped());
    std::string waited;
    kvtest::WhenServerWait([&](wxDialog* wait) {
      waited = kvtest::ServerWaitText(wait);
      kvtest::PressInWaitWindow(wait, WXK_ESCAPE);
    });
    PressInEditor(f, 'j', c.modifiers);
    ASSERT_TRUE(WaitFor([&] { return f->m_bDisconnected; }, 60000)) << ::testing::PrintToString(boxes);
    EXPECT_EQ(waited, c.waited);
    EXPECT_EQ(Status(f), "Disconnected");
    EXPECT_EQ(f->m_pQryView->GetText().utf8_string(), "select 2 as kept");
    EXPECT_THAT(Messages(f), HasSubstr("the connection was dropped without waiting for it"));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    server.Resume();
    EXPECT_TRUE(WaitFor([&] { return ServerHas(pid) == "0"; }, 30000));
    stopped.clear();
  }
}

// Closing a window (Ctrl+F4) whose server process is stopped, in manual-commit mode. With changes
// pending, the commit question comes first; its rollback waits with the wait window, and Esc leads
// out. With none, the close rolls back and disconnects without holding the user for more than a
// few seconds, and asks nothing.
TEST_F(FrozenServer, ClosingAWindowOnAStoppedServerEndsWithinSeconds) {
  profile->WriteInt("Options\\New Connections\\Transactions", "Auto Commit", 0);
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending ? "changes pending" : "nothing pending");
    boxes.clear();
    pid_t pid = 0;
    CChildFrame* f = OpenWindow(pid);
    ASSERT_NE(f, nullptr);
    if (!pending) {
      // Rollback (Ctrl+Shift+J) while the server answers: a transaction open, nothing in it.
      PressInEditor(f, 'j', wxMOD_CONTROL | wxMOD_SHIFT);
      ASSERT_FALSE(f->m_bTransactionDirty);
    }
    ASSERT_TRUE(f->m_bTransactionOpen);
    f->m_pQryView->SetSavePoint();
    wxWeakRef<CChildFrame> window(f);
    StoppedProcess& server = Stop(pid);
    ASSERT_TRUE(server.Stopped());
    std::string waited;
    if (pending) {
      answers = {wxNO};
      kvtest::WhenServerWait([&](wxDialog* wait) {
        waited = kvtest::ServerWaitText(wait);
        kvtest::PressInWaitWindow(wait, WXK_ESCAPE);
      });
    }
    PressInEditor(f, WXK_F4, wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return !window || window->IsBeingDeleted(); }, 60000));
    if (pending) {
      ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
      EXPECT_THAT(boxes[0], HasSubstr("Do you want to commit pending transactions"));
      EXPECT_EQ(waited, "Rolling back the transaction...");
    } else {
      EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    }
    EXPECT_TRUE(server.Stopped());
    stopped.clear();
    kvtest::PumpFor(50);
  }
}
