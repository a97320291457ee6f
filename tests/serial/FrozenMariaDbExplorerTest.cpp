// The object explorer of a MariaDB window while the whole server is stopped (SIGSTOP, always
// resumed by the test and by a watchdog; every other test using the server would wait, so this
// one runs alone). Opening a table waits in the wait window while the program keeps answering;
// Cancel leads out: the server cannot answer the cancel, so the window drops its connection,
// stays disconnected with its SQL and says so, and the call left running closes that connection
// once the server runs again.
#include <sql.h>
#include <sqlext.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ui/SchemaView.h"
#include "live/OdbcLiveCases.h"
#include "platform/grid/GridStore.h"
#include "platform/uithread/ServerWait.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/QryView.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/MainFrameTest.h"
#include "support/ServerWaitActions.h"
#include "support/StoppedProcess.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"
#include "support/UserConnect.h"

using testing::HasSubstr;

namespace {

using namespace std::chrono_literals;
using kvtest::ClickPoint;
using kvtest::Press;
using kvtest::PumpFor;
using kvtest::TreeItemPoint;
using kvtest::WaitFor;

class FrozenMariaDbServer : public ::testing::Test {
 protected:
  void SetUp() override {
    connect = kvtest::MariaDbConnectString();
    KV_REQUIRE_SERVER(connect, "MariaDB");
    if (::geteuid() != 0) GTEST_SKIP() << "stopping the server takes the rights of its user";
    serverPid = kvtest::MariaDbServerProcess();
    ASSERT_GT(serverPid, 0) << "no pid file beside KV_TEST_MARIADB_SOCKET";
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    table = kvlive::UniqueName("fm");
    kvlive::Exec(db, "create table " + table + " (id integer primary key, name varchar(20))");
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    kvtest::NoteAndDeclineBoxes(boxes);
    InstallQueryWindowConnector();
    kv::wait::SetCancelGraceTime(1s);
    frame = screen.Show(0, 0);
    ASSERT_NE(frame, nullptr);
  }

  void TearDown() override {
    // The server runs again before anything waits for it.
    server.reset();
    screen.End();
    if (db.IsOpen()) {
      try {
        kvlive::Exec(db, "drop table if exists " + table);
      } catch (...) {
      }
      SafeCloseDatabase(db);
    }
  }

  // The first value of a query on the test's own connection.
  std::string Value(const std::string& sql) {
    std::string value;
    try {
      CRecordsetEx rs(&db);
      rs.OpenQuery(sql, 0);
      rs.GetFieldValue(0, value);
    } catch (...) {
      value = "no answer";
    }
    return value;
  }

  std::string connect, table;
  pid_t serverPid = 0;
  CKVDatabase db;
  kvtest::FrameOnStoppedServers screen;
  CMainFrame* frame = nullptr;
  std::shared_ptr<kvtest::StoppedProcess> server;
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(FrozenMariaDbServer, OpeningATableWaitsInTheWaitWindowAndCancelLeadsOut) {
  // A window opened as a user opens one, and the number of its connection on the server.
  CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, connect);
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
  frame->SetSize(0, 0, 1400, 1001);
  PumpFor(50);
  frame->SetSize(0, 0, 1400, 1000);
  PumpFor(50);
  CSchemaView* v = GetObjectExplorer(*f);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(WaitFor([&] { return v->IsShownOnScreen() && v->GetClientSize().x > 150; }));
  const std::string sql = "select connection_id() as id";
  f->m_pQryView->SetText(sql);
  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_F5);
  ASSERT_TRUE(WaitFor([&] { return !f->RunData()->m_bExecuting.load() && f->Execution()->RunCompleted(); }, 60000));
  CMSHFlexGrid* grid = f->Panes()->Grid(1);
  ASSERT_NE(grid, nullptr);
  const std::string id = grid->Store()->CellText(1, 1);
  ASSERT_FALSE(id.empty());

  // A server that answers: Tables opens without a wait window.
  kvtest::WaitWindowWatch watch;
  const wxTreeItemId tables = v->FindItemByLabel(v->GetRootItem(), "Tables");
  ASSERT_TRUE(tables.IsOk());
  ClickPoint(v, TreeItemPoint(v, tables));
  Press(WXK_RIGHT);
  ASSERT_TRUE(WaitFor([&] { return v->IsExpanded(tables) && !v->HasPendingInserts(); }));
  const wxTreeItemId item = v->FindItemByLabel(tables, table);
  ASSERT_TRUE(item.IsOk());
  ClickPoint(v, TreeItemPoint(v, item));
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == v && v->GetCaret() == item; }));
  EXPECT_TRUE(watch.shown.empty()) << ::testing::PrintToString(watch.shown);

  server = std::make_shared<kvtest::StoppedProcess>(serverPid);
  ASSERT_TRUE(server->Stopped());
  auto live = std::make_shared<kvtest::Liveliness>(f->m_pQryView);
  auto ticksAtWindow = std::make_shared<int>(-1);
  kvtest::WhenServerWait([live, ticksAtWindow](wxDialog* d) {
    *ticksAtWindow = live->ticks;
    kvtest::Later(500, [] {
      if (wxDialog* shown = kvtest::ServerWaitWindow()) kvtest::CancelWait(shown, kvtest::CancelBy::Click);
    });
  });
  {
    kvtest::Watchdog watchdog("opening a table of a stopped MariaDB server", 90s);
    Press(WXK_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return *ticksAtWindow >= 0 && kvtest::ServerWaitWindow() == nullptr; }, 30000));
  }
  EXPECT_FALSE(v->IsExpanded(item));
  ASSERT_NE(v->NodeOf(item), nullptr);
  EXPECT_FALSE(v->NodeOf(item)->bFilled);
  EXPECT_EQ(watch.shown, std::vector<std::string>{"Reading the columns of " + table + "..."});
  EXPECT_GE(*ticksAtWindow, 5) << "the program did not go on while the call waited";
  EXPECT_GT(live->paints, 0);

  ASSERT_TRUE(WaitFor([&] { return f->m_bDisconnected; }));
  EXPECT_EQ(f->m_pStatusBar->GetStatusText(0).utf8_string(), "Disconnected");
  EXPECT_EQ(f->m_pQryView->GetText().utf8_string(), sql);
  EXPECT_THAT(f->RunData()->MessagesCopy(), HasSubstr("the connection was dropped without waiting"));
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

  // The server runs again: the call left behind ends and closes the window's old connection.
  server->Resume();
  EXPECT_TRUE(WaitFor([&] { return Value("select count(*) from information_schema.processlist where id = " + id) == "0"; },
                      60000));
}
