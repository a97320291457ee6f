// Runs SQL the way a query window does, on real drivers: F5 to result grids, navigation, the
// Messages toggle, Esc, closing during a run, and a million-row fill.
//
// The window here is a small frame of the test's own (editor, result pane, status bar) that
// is given an open connection directly; connecting a real query window is the connection
// code's business.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/sysinfo/SystemResources.h"
#include "platform/uithread/ui/UiThread.h"
#include "results/ui/ResultPanes.h"
#include "support/RunWindow.h"
#include "support/TestEnv.h"

namespace {

using kvtest::RunWindow;

std::string ConnectFor(const std::string& driver) {
  if (driver == "SQLite") return kvtest::SqliteConnectString(kvtest::MakeTempDir("run") + "/t.db");
  return kvtest::PgConnectString();
}

class QueryRun : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    connect = ConnectFor(GetParam());
    if (GetParam() != "SQLite") KV_REQUIRE_SERVER(connect, GetParam());
  }
  std::string connect;
};

}  // namespace

TEST_P(QueryRun, ThreeResultSetsGiveThreeGridsNavigationAndTheMessagesToggle) {
  RunWindow w(connect);
  ASSERT_TRUE(w.connected);
  w.Run("select 1 as a, 'one' as b\nGO\nselect 2 as a union all select 3\nGO\n"
        "select 4 as a, 5 as b, 6 as c");
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.exec->StatusText(), "Query batch completed");
  EXPECT_EQ(w.Status(0), "Query batch completed");
  EXPECT_EQ(w.stopMessage, "");
  ASSERT_EQ(w.panes->GridCount(), 3);
  EXPECT_EQ(w.panes->Caption(), "Results grid #1 of 3; 1 row(s); 2 col(s)");
  EXPECT_EQ(w.Status(3), "Results grid #1 of 3; 1 row(s); 2 col(s)");
  EXPECT_EQ(w.exec->ExecTime().rfind("Exec time: 00:00:", 0), 0u);
  EXPECT_EQ(w.Status(2), w.exec->ExecTime());
  EXPECT_TRUE(w.panes->Grid(1)->IsShown());
  EXPECT_EQ(w.panes->Grid(1)->GetCellText(1, 2), "one");
  EXPECT_EQ(w.panes->Grid(1)->GetCellText(0, 1), "a");
  EXPECT_EQ(w.panes->CurrentGrid(), 1);  // set by the second grid's registration

  // Navigation.
  EXPECT_FALSE(w.panes->CanPrevious());
  EXPECT_TRUE(w.panes->CanNext());
  w.panes->OnNext();
  EXPECT_EQ(w.panes->Caption(), "Results grid #2 of 3; 2 row(s); 1 col(s)");
  EXPECT_TRUE(w.panes->Grid(2)->IsShown());
  EXPECT_FALSE(w.panes->Grid(1)->IsShown());
  w.panes->OnLast();
  EXPECT_EQ(w.panes->Caption(), "Results grid #3 of 3; 1 row(s); 3 col(s)");
  EXPECT_FALSE(w.panes->CanNext());
  EXPECT_EQ(w.panes->Grid(3)->GetCellText(1, 3), "6");
  w.panes->OnPrevious();
  EXPECT_EQ(w.panes->CurrentGrid(), 2);
  w.panes->OnFirst();
  EXPECT_EQ(w.panes->CurrentGrid(), 1);
  w.panes->GoToGrid(99);
  EXPECT_EQ(w.panes->CurrentGrid(), 3);
  w.panes->GoToGrid(0);
  EXPECT_EQ(w.panes->CurrentGrid(), 1);

  // The Messages toggle: the row counts of the run, then back to the current grid.
  ASSERT_TRUE(w.panes->CanToggleMessages());
  w.panes->OnNext();
  w.panes->OnMessagesOrResultsGrid();
  EXPECT_EQ(w.panes->Caption(), "Messages");
  EXPECT_TRUE(w.panes->IsMessagesChecked());
  EXPECT_TRUE(w.text->IsShown());
  EXPECT_FALSE(w.panes->Grid(2)->IsShown());
  EXPECT_NE(w.ViewText().find("[2 row(s) returned"), std::string::npos);
  w.panes->OnMessagesOrResultsGrid();
  EXPECT_EQ(w.panes->Caption(), "Results grid #2 of 3; 2 row(s); 1 col(s)");
  EXPECT_TRUE(w.panes->Grid(2)->IsShown());
  EXPECT_FALSE(w.text->IsShown());

  // A new run starts from an empty pane.
  w.Run("select 7 as x");
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.panes->GridCount(), 1);
  EXPECT_EQ(w.panes->Caption(), "Results grid #1 of 1; 1 row(s); 1 col(s)");
  EXPECT_EQ(w.panes->CurrentGrid(), 0);
  EXPECT_FALSE(w.panes->CanNext());
  EXPECT_FALSE(w.panes->CanGoTo());
}

TEST_P(QueryRun, ErrorsAndStatementsWithoutResultsEndWithTheirStatusTexts) {
  RunWindow w(connect);
  ASSERT_TRUE(w.connected);
  const std::string table = "kv_run_" + std::to_string(getpid());
  w.Run("create table " + table + " (a int)");
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.Status(0), "Query batch completed");
  EXPECT_EQ(w.panes->Caption(), "Messages");
  EXPECT_EQ(w.panes->GridCount(), 0);

  // The second batch fails; with "Do Not Exec Continuosly" off the third still runs.
  w.Run("select 1 as a\nGO\nselect * from kv_no_such_table\nGO\nselect 3 as c");
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.Status(0), "Query batch completed with errors");
  EXPECT_EQ(w.panes->GridCount(), 2);
  EXPECT_EQ(w.panes->Caption(), "Messages");  // an error shows the messages
  EXPECT_NE(w.ViewText().find("<eb1>"), std::string::npos);
  // Its batch is found in the editor where its first line stands.
  ASSERT_EQ(w.data->m_errorBatches.size(), 1u);
  EXPECT_EQ(w.data->m_errorBatches.front().second,
            static_cast<int>(w.EditorText().find("select * from kv_no_such_table")));

  w.exec->m_bStopOnError = true;
  w.Run("select 1 as a\nGO\nselect * from kv_no_such_table\nGO\nselect 3 as c");
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.panes->GridCount(), 1);

  w.exec->m_bStopOnError = false;
  w.Run("drop table " + table);
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.Status(0), "Query batch completed");
}

INSTANTIATE_TEST_SUITE_P(Drivers, QueryRun, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

TEST(QueryRunPg, EscDuringALongQueryCancelsTheBatch) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  RunWindow w(connect);
  ASSERT_TRUE(w.connected);
  w.Run("select pg_sleep(60) as s");
  EXPECT_TRUE(w.exec->CanCancelQuery());
  // Esc once the batch is on its way to the server.
  ASSERT_TRUE(w.PumpUntil([&] { return !w.data->m_queryContext.strBatch.empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  w.exec->CancelQueryBatch();
  EXPECT_EQ(w.Status(0), "Attempting to cancel query batch...");
  EXPECT_FALSE(w.exec->CanCancelQuery());  // a second Esc does nothing
  ASSERT_TRUE(w.WaitForRun());
  // The run ends only with its worker: nothing reaches the output afterwards.
  EXPECT_TRUE(w.data->WaitForThreads(std::chrono::seconds(30)));
  EXPECT_EQ(w.Status(0), "Query batch canceled");
  EXPECT_EQ(w.data->MessagesCopy(), "Query canceled by user.");
  EXPECT_EQ(w.data->MessagesCopy().find("<eb"), std::string::npos) << w.data->MessagesCopy();
  EXPECT_EQ(w.panes->Caption(), "Messages");
  EXPECT_FALSE(w.exec->IsTimerRunning());

  // The window can run again at once.
  w.Run("select 1 as a");
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.Status(0), "Query batch completed");
}

TEST(QueryRunPg, ClosingTheWindowDuringARunNeitherHangsNorTouchesTheWindow) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  RunWindow w(connect);
  ASSERT_TRUE(w.connected);
  w.Run("select pg_sleep(60) as s");
  ASSERT_TRUE(w.PumpUntil([&] { return !w.data->m_queryContext.strBatch.empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Closing cancels the run and waits a short while; whatever still runs finishes on its
  // own data and its messages find no window.
  w.Close();
  EXPECT_TRUE(w.data->WaitForThreads(std::chrono::seconds(30)));
  EXPECT_TRUE(w.data->m_bCanceled.load());
  for (int i = 0; i < 20; ++i) wxTheApp->Yield();
}

TEST(QueryRunSqlite, AMillionRowsFillTheirGridAndTheLastRowCanBeShown) {
  RunWindow w(kvtest::SqliteConnectString(kvtest::MakeTempDir("run") + "/t.db"));
  ASSERT_TRUE(w.connected);
  w.Run("with recursive c(x) as (select 1 union all select x + 1 from c limit 1000000) "
        "select x, 'row' || x as name from c");
  // The grid grows while the rows arrive: it is seen part-filled at least once.
  bool seenPartial = false;
  ASSERT_TRUE(w.PumpUntil([&] {
    if (CMSHFlexGrid* g = w.panes->Grid(1))
      if (g->ShownRows() > 0 && g->ShownRows() < 1000000) seenPartial = true;
    return !w.data->m_bExecuting.load();
  }));
  EXPECT_TRUE(seenPartial);
  EXPECT_EQ(w.Status(0), "Query batch completed");
  EXPECT_EQ(w.panes->Caption(), "Results grid #1 of 1; 1000000 row(s); 2 col(s)");
  CMSHFlexGrid* grid = w.panes->Grid(1);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetRowCount(), 1000001);
  EXPECT_EQ(grid->ShownRows(), 1000000);
  grid->SetFirstVisibleRow(1000000);
  grid->SetCurrentRow(1000000);
  wxTheApp->Yield();
  EXPECT_TRUE(grid->IsRowVisible(1000000));
  EXPECT_EQ(grid->GetCellText(1000000, 2), "row1000000");
  EXPECT_EQ(grid->GetCellText(1000000, 0), "1000000");
}

namespace {
// A meminfo file reporting `percent` of memory and swap in use.
std::string FakeMemInfo(int percent) {
  const std::string path = kvtest::MakeTempDir("mem") + "/meminfo";
  std::ofstream(path) << "MemTotal: 1000000 kB\nMemFree: 0 kB\nMemAvailable: "
                      << (100 - percent) * 10000 << " kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n";
  return path;
}
}  // namespace

TEST(QueryRunTimer, TheTickShowsProgressAndStopsAFillOncePastThePageFileLimit) {
  RunWindow w(kvtest::SqliteConnectString(kvtest::MakeTempDir("run") + "/t.db"));
  ASSERT_TRUE(w.connected);
  const std::string real = kv::sysinfo::MemInfoPath();
  // A fill in progress as the workers leave it between two requests.
  w.data->m_bExecuting = true;
  w.panes->SetCaption("Results grid #0 of 0; 0 row(s); 0 col(s)");
  ASSERT_EQ(w.panes->OnCreateResultGrid(3), 0);
  std::shared_ptr<GridStore> store;
  {
    QueryRunData::Guard guard(w.data->m_lock);
    store = w.data->m_queryContext.pGrid;
    w.data->m_queryContext.nGridRows = 4201;
  }
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(w.panes->OnResultGridFilled(1, store.get()), 0);
  ASSERT_EQ(w.panes->GridCount(), 1);

  kv::sysinfo::SetMemInfoPath(FakeMemInfo(92));  // at the limit: goes on
  w.exec->OnTimerTick();
  EXPECT_FALSE(w.data->m_queryContext.bMemoryStop.load());
  EXPECT_EQ(w.Status(3), "Results grid #1 of 1; 4200 row(s); 2 col(s)");
  EXPECT_EQ(w.Status(2).rfind("Exec time: ", 0), 0u);

  kv::sysinfo::SetMemInfoPath(FakeMemInfo(93));  // one percent more stops the fill
  w.exec->OnTimerTick();
  EXPECT_TRUE(w.data->m_queryContext.bMemoryStop.load());

  // Not in results-in-text mode, and not once the run has an error text.
  w.data->m_queryContext.bMemoryStop = false;
  {
    QueryRunData::Guard guard(w.data->m_lock);
    w.data->m_queryContext.strError = "x";
  }
  w.exec->OnTimerTick();
  EXPECT_FALSE(w.data->m_queryContext.bMemoryStop.load());
  kv::sysinfo::SetMemInfoPath(real);
  w.data->m_bExecuting = false;
}

TEST(QueryRunTimer, ExecutionTimeTexts) {
  std::string ms;
  EXPECT_EQ(QueryExecution::FormatExecTime(5250, true, &ms), "Exec time: 00:00:05.250");
  EXPECT_EQ(ms, ".250");
  EXPECT_EQ(QueryExecution::FormatExecTime(26u * 3600 * 1000, true, nullptr),
            "Exec time: 1 day(s) 02:00:00.000");
  EXPECT_EQ(QueryExecution::FormatExecTime(3723000, false, nullptr), "Exec time: 01:02:03");
  // Across the wrap of a 32-bit tick count the difference still counts.
  EXPECT_EQ(QueryExecution::FormatExecTime(std::uint32_t(5) - std::uint32_t(0xFFFFFFFBu), false, nullptr),
            "Exec time: 00:00:00");

  RunWindow w(kvtest::SqliteConnectString(kvtest::MakeTempDir("run") + "/t.db"));
  const std::string after = "Exec time: 00:00:05.250";
  w.exec->UpdateExecTime(&after);
  w.exec->SetMsAccuracy(false);
  EXPECT_EQ(w.Status(2), "Exec time: 00:00:05");
  w.exec->StartExecTimer(false);  // a run made without milliseconds
  w.exec->SetMsAccuracy(true);
  EXPECT_EQ(w.Status(2), "Exec time: 00:00:00.000");
}

TEST(QueryRunPanes, GridRequestsAtTheirEdges) {
  RunWindow w(kvtest::SqliteConnectString(kvtest::MakeTempDir("run") + "/t.db"));
  w.data->m_bExecuting = true;
  w.panes->SetCaption("Results grid #0 of 0; 0 row(s); 0 col(s)");
  auto filling = [&] {
    QueryRunData::Guard guard(w.data->m_lock);
    return w.data->m_queryContext.pGrid;
  };
  auto errorText = [&] {
    QueryRunData::Guard guard(w.data->m_lock);
    return w.data->m_queryContext.strError;
  };

  // A request for 0 columns makes a grid of 2; 0 or 1 rows make 2.
  ASSERT_EQ(w.panes->OnCreateResultGrid(0), 0);
  std::shared_ptr<GridStore> store = filling();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->ColCount(), 2);
  EXPECT_EQ(w.panes->OnSetGridRows(1, 0), 0);
  EXPECT_EQ(store->RowCount(), 2);

  // Redraw off only; then registered once, however often it is reported.
  EXPECT_EQ(w.panes->OnResultGridFilled(0, store.get()), 0);
  EXPECT_EQ(w.panes->GridCount(), 0);
  EXPECT_EQ(w.panes->OnResultGridFilled(1, store.get()), 0);
  EXPECT_EQ(w.panes->OnResultGridFilled(1, store.get()), 0);
  EXPECT_EQ(w.panes->GridCount(), 1);
  EXPECT_EQ(w.panes->OnResultGridFilled(1, nullptr), -1);

  // A negative count asks for the most rows the grid can address, then fails, not fatally.
  EXPECT_EQ(w.panes->OnSetGridRows(-1, 0), -1);
  EXPECT_EQ(store->RowCount(), w.panes->MaxGridRows());
  EXPECT_EQ(errorText().rfind("Number of grid rows exceed the maximum (signed) int value (INT_MAX).", 0), 0u);
  EXPECT_FALSE(w.data->m_queryContext.bFatalGridError.load());
  EXPECT_NE(w.data->MessagesCopy().find("<eb1>Number of grid rows exceed"), std::string::npos);
  EXPECT_EQ(w.panes->Caption(), "Messages");  // the messages are shown

  // The page file over the limit: a failure without the warning flag, a warning with it.
  const std::string real = kv::sysinfo::MemInfoPath();
  kv::sysinfo::SetMemInfoPath(FakeMemInfo(95));
  EXPECT_EQ(w.panes->OnSetGridRows(100, 0), -1);
  EXPECT_EQ(errorText().rfind("[Application specific] Page file usage exceeds 95%.", 0), 0u);
  EXPECT_EQ(w.panes->OnSetGridRows(100, 1), 0);
  EXPECT_EQ(store->RowCount(), 100);
  EXPECT_FALSE(w.data->m_queryContext.bFatalGridError.load());
  kv::sysinfo::SetMemInfoPath(real);
  w.data->m_bExecuting = false;
}

TEST(QueryRunTimer, TheTickCountsTextLinesAndSavedResultSets) {
  RunWindow w(kvtest::SqliteConnectString(kvtest::MakeTempDir("run") + "/t.db"));
  w.data->m_bExecuting = true;
  w.data->m_bResultsInText = true;
  w.panes->SetCaption("Number of lines of text: 1");
  {
    QueryRunData::Guard guard(w.data->m_lock);
    w.data->m_strTextResults = "a\n-\n1\n2";
  }
  w.exec->OnTimerTick();  // the text so far goes into the view,
  w.exec->OnTimerTick();  // and the next tick counts it
  EXPECT_EQ(w.Status(3), "Number of lines of text: 4");
  w.panes->SetCaption("Number of result sets saved: 0");
  {
    QueryRunData::Guard guard(w.data->m_lock);
    w.data->m_nResultSetsSaved = 3;
  }
  w.exec->OnTimerTick();
  EXPECT_EQ(w.Status(3), "Number of result sets saved: 3");
  w.data->m_bExecuting = false;
}
