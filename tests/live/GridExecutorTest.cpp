// Runs through the engine on real drivers: batches split at separator lines, result sets into
// grid stores, the grid requests in their order, errors tagged, row limits, and cancel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/ExecTestWindow.h"
#include "support/TestEnv.h"
#include "exec/GridExecutor.h"

using kvtest::ExecTestWindow;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

using Lines = std::vector<std::string>;

// Every test runs on each driver it names; a server that is not there skips (or fails in CI).
class GridRun : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "SQLite") {
      connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("grid") + "/t.db");
    } else if (GetParam() == "PostgreSQL") {
      connect = kvtest::PgConnectString();
      KV_REQUIRE_SERVER(connect, "PostgreSQL");
    } else {
      connect = kvtest::MariaDbConnectString();
      KV_REQUIRE_SERVER(connect, "MariaDB");
    }
  }
  void TearDown() override {
    if (tables.empty() || connect.empty()) return;
    ExecTestWindow w(connect);
    w.data->m_strBatchSeparator.clear();
    for (const std::string& t : tables) w.Execute("drop table " + t);
  }
  bool IsPg() const { return GetParam() == "PostgreSQL"; }
  bool IsMaria() const { return GetParam() == "MariaDB"; }
  bool IsSqlite() const { return GetParam() == "SQLite"; }
  // A table name of this test process, dropped after the test (the servers are shared by
  // tests that run side by side).
  std::string Table(const std::string& stem) {
    tables.push_back(stem + "_" + std::to_string(getpid()));
    return tables.back();
  }
  // A SELECT of `rows` rows of (n, 'row' || n) on the test's driver.
  std::string Series(int rows) const {
    const std::string n = std::to_string(rows);
    if (IsPg()) return "select n, 'row' || n as t from generate_series(1, " + n + ") as g(n)";
    if (IsMaria()) return "select seq as n, concat('row', seq) as t from seq_1_to_" + n;
    return "with recursive s(n) as (select 1 union all select n + 1 from s where n < " + n +
           ") select n, 'row' || n as t from s";
  }
  std::string connect;
  std::vector<std::string> tables;
};

// The SQLite form of a series (for the tests that run on SQLite alone).
std::string SqliteSeries(int rows) {
  return "with recursive s(n) as (select 1 union all select n + 1 from s where n < " +
         std::to_string(rows) + ") select n, 'row' || n as t from s";
}

Lines Without(Lines lines, const std::string& drop) {
  std::erase(lines, drop);
  return lines;
}

const Lines kOneRowGrid = {"WM_CREATERESULTGRID(2)", "WM_SETGRIDROWS(7001,0)",
                           "WM_SETGRIDROWS(2,0)", "WM_RESULTGRIDFILLED(0)",
                           "WM_RESULTGRIDFILLED(1)"};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, GridRun, testing::Values("SQLite", "PostgreSQL", "MariaDB"));

TEST_P(GridRun, ThreeBatchesTheSecondFailingWithAndWithoutStopOnError) {
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    for (bool stop : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(eol) + (stop ? " stop on error" : " go on"));
      ExecTestWindow w(connect);
      ASSERT_TRUE(w.connected);
      w.stopOnError = stop;
      const std::string script = "select 1 as a" + eol + "GO" + eol +
                                 "select * from no_such_table_kv" + eol + "  go " + eol +
                                 "select 2 as b" + eol;
      ASSERT_TRUE(w.Execute(script));

      EXPECT_EQ(w.status, "Query batch completed with errors");
      const std::string m = w.Messages();
      EXPECT_THAT(m, StartsWith("[1 row(s) returned (application specific)]\n\n<eb1>"));
      EXPECT_THAT(m, HasSubstr("no_such_table_kv"));
      EXPECT_THAT(m, HasSubstr("\rState: "));  // "%s\n%s" with the "\n" tagged as "\r"
      EXPECT_THAT(m, Not(HasSubstr("<eb2>")));
      if (stop)
        EXPECT_THAT(m, EndsWith("</eb1>"));
      else
        EXPECT_THAT(m, EndsWith("</eb1>\n\n[1 row(s) returned (application specific)]"));

      ASSERT_EQ(w.data->m_errorBatches.size(), 1u);
      EXPECT_EQ(w.data->m_errorBatches.front().second,
                static_cast<int>(script.find("select * from no_such_table_kv")));

      ASSERT_EQ(w.registered.size(), stop ? 1u : 2u);
      EXPECT_EQ(w.registered[0]->CellText(0, 1), "a");
      EXPECT_EQ(w.registered[0]->CellText(1, 1), "1");
      EXPECT_EQ(w.registered[0]->CellText(1, 0), "1");
      EXPECT_EQ(w.registered[0]->RowCount(), 2);
      if (!stop) EXPECT_EQ(w.registered[1]->CellText(1, 1), "2");

      // The splitter's completion runs beside the first batch, so its place varies.
      const Lines log = w.host->Names();
      EXPECT_EQ(std::count(log.begin(), log.end(), "WM_BATCHSPLITDONE(0)"), 1);
      Lines expected = {"ClearAllResultGrids", "WM_NEXTBATCH"};
      expected.insert(expected.end(), kOneRowGrid.begin(), kOneRowGrid.end());
      expected.push_back("WM_GRIDBATCHDONE(0)");
      expected.push_back("WM_GRIDBATCHDONE(1)");
      if (!stop) {
        expected.insert(expected.end(), kOneRowGrid.begin(), kOneRowGrid.end());
        expected.push_back("WM_GRIDBATCHDONE(0)");
      }
      EXPECT_EQ(Without(log, "WM_BATCHSPLITDONE(0)"), expected);
    }
  }
}

TEST_P(GridRun, EveryResultSetGetsItsOwnGridAndStatementsWithoutRowsTheirCount) {
  // MariaDB runs several statements in one batch only with the multi-statement option.
  ExecTestWindow w(IsMaria() ? connect + ";OPTION=67108864" : connect);
  ASSERT_TRUE(w.connected);
  w.data->m_strBatchSeparator.clear();
  const std::string t = Table("kv_sets");
  ASSERT_TRUE(w.Execute("create table " + t + " (x int)"));
  ASSERT_TRUE(w.Execute("insert into " + t + " values (1)"));
  ASSERT_TRUE(w.Execute("insert into " + t + " values (2)"));
  if (!w.data->m_bMultipleResultSets) {
    // A driver without multiple result sets: only the first result is handled.
    ASSERT_TRUE(w.Execute("update " + t + " set x = x + 10"));
    EXPECT_EQ(w.Messages(), "[2 row(s) affected]");
    EXPECT_TRUE(w.registered.empty());
    EXPECT_EQ(w.status, "Query batch completed");
    return;
  }
  ASSERT_TRUE(w.Execute(
      "update " + t + " set x = x + 10; select x from " + t + " order by x; select 'a' as p, 'b' as q"));
  EXPECT_EQ(w.status, "Query batch completed");
  EXPECT_EQ(w.Messages(),
            "[2 row(s) affected]\n\n[2 row(s) returned (application specific)]\n\n"
            "[1 row(s) returned (application specific)]");
  ASSERT_EQ(w.registered.size(), 2u);
  EXPECT_EQ(w.registered[0]->ColCount(), 2);
  EXPECT_EQ(w.registered[0]->CellText(2, 1), "12");
  EXPECT_EQ(w.registered[0]->RowCount(), 3);
  EXPECT_EQ(w.registered[1]->ColCount(), 3);
  EXPECT_EQ(w.registered[1]->CellText(0, 2), "q");
  EXPECT_EQ(w.registered[1]->CellText(1, 2), "b");
  EXPECT_EQ(w.host->NamesStartingWith("WM_CREATERESULTGRID"),
            (Lines{"WM_CREATERESULTGRID(2)", "WM_CREATERESULTGRID(3)"}));
}

TEST_P(GridRun, RowsGrowInStepsAndTheGridEndsWithExactlyItsRows) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  ASSERT_TRUE(w.Execute(Series(40000)));
  EXPECT_EQ(w.status, "Query batch completed");
  EXPECT_EQ(w.host->NamesStartingWith("WM_SETGRIDROWS"),
            (Lines{"WM_SETGRIDROWS(7001,0)", "WM_SETGRIDROWS(14002,0)",
                   "WM_SETGRIDROWS(21003,0)", "WM_SETGRIDROWS(37004,0)",
                   "WM_SETGRIDROWS(53005,0)", "WM_SETGRIDROWS(40001,0)"}));
  // Handed over once, when the first page was in.
  EXPECT_EQ(w.host->NamesStartingWith("WM_RESULTGRIDFILLED"),
            (Lines{"WM_RESULTGRIDFILLED(0)", "WM_RESULTGRIDFILLED(1)"}));
  ASSERT_EQ(w.registered.size(), 1u);
  const auto& g = *w.registered[0];
  EXPECT_EQ(g.DataRows(), 40000);
  EXPECT_EQ(g.RowCount(), 40001);
  EXPECT_EQ(g.CellText(40000, 0), "40000");
  EXPECT_EQ(g.CellText(40000, 2), "row40000");
  EXPECT_EQ(g.CellText(7001, 1), "7001");
  EXPECT_EQ(w.gridRowsAtDone, 40001);
  EXPECT_EQ(w.Messages(), "[40000 row(s) returned (application specific)]");
}

TEST_P(GridRun, RowLimitStopsTheFirstResultSet) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  w.data->m_bRowLimit = true;
  w.data->m_nRowLimit = 5;
  ASSERT_TRUE(w.Execute(Series(1000)));
  ASSERT_EQ(w.registered.size(), 1u);
  EXPECT_EQ(w.registered[0]->DataRows(), 5);
  EXPECT_EQ(w.registered[0]->RowCount(), 6);
  EXPECT_EQ(w.gridRowsAtDone, 6);
  EXPECT_EQ(w.Messages(), "[5 row(s) returned (application specific)]");

  // A limit of 0 asks for no row: the grid shows its header and a row numbered 0.
  w.data->m_bRowLimit = true;
  w.data->m_nRowLimit = 0;
  ASSERT_TRUE(w.Execute(Series(1000)));
  ASSERT_EQ(w.registered.size(), 1u);
  EXPECT_EQ(w.registered[0]->HasRows(), 0);
  EXPECT_EQ(w.registered[0]->CellText(1, 0), "0");
  EXPECT_EQ(w.registered[0]->CellText(0, 2), "t");
  EXPECT_EQ(w.Messages(), "[0 row(s) returned (application specific)]");
  EXPECT_EQ(w.host->NamesStartingWith("WM_SETGRIDROWS"), Lines{});
  // The limit was for one run.
  ASSERT_TRUE(w.Execute(Series(20)));
  EXPECT_EQ(w.registered[0]->DataRows(), 20);
}

TEST_P(GridRun, EmptyResultAndNoResultStatements) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  ASSERT_TRUE(w.Execute(IsMaria() ? "select 1 as one from dual where 1 = 0" : "select 1 as one where 1 = 0"));
  ASSERT_EQ(w.registered.size(), 1u);
  EXPECT_EQ(w.registered[0]->HasRows(), 0);
  EXPECT_EQ(w.registered[0]->CellText(1, 0), "0");
  EXPECT_EQ(w.registered[0]->CellText(0, 1), "one");
  EXPECT_NE(w.registered[0]->ColWidthTwips(1), -1);  // finished: the header widths apply
  EXPECT_EQ(w.Messages(), "[0 row(s) returned (application specific)]");
  EXPECT_EQ(w.status, "Query batch completed");

  // A statement without a result set and without a count leaves the success text.
  const std::string t = Table("kv_empty");
  ASSERT_TRUE(w.Execute("create table " + t + " (x int)"));
  EXPECT_TRUE(w.registered.empty());
  EXPECT_THAT(w.Messages(), testing::AnyOf("The command(s) completed successfully.",
                                           "[0 row(s) affected]"));
  ASSERT_TRUE(w.Execute("insert into " + t + " values (1)\nGO\ninsert into " + t + " values (2)"));
  EXPECT_EQ(w.Messages(), "[1 row(s) affected]\n\n[1 row(s) affected]");
  // A batch of nothing but blanks completes without a worker.
  ASSERT_TRUE(w.Execute("select 1 as x\nGO\n  \t\nGO\n"));
  EXPECT_EQ(w.status, "Query batch completed");
  EXPECT_EQ(w.host->NamesStartingWith("WM_GRIDBATCHDONE"), Lines{"WM_GRIDBATCHDONE(0)"});
}

TEST_P(GridRun, HeadersKindsAndColumnWidths) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  const std::string t = IsPg() ? "" : Table("kv_kinds");
  const std::string sql =
      IsPg() ? "select 42::int4 as i, 1.5::numeric(5,2) as num, timestamp '2001-02-03 04:05:06' as ts, "
               "'hello world'::varchar(20) as txt, 7::int8 as big"
             : "create table " + t + " (i integer, num numeric(5,2), ts timestamp, txt varchar(20), big bigint)\n"
               "GO\ninsert into " + t + " values (42, 1.5, '2001-02-03 04:05:06', 'hello world', 7)\n"
               "GO\nselect * from " + t;
  ASSERT_TRUE(w.Execute(sql));
  ASSERT_EQ(w.registered.size(), 1u);
  const GridStore& g = *w.registered[0];
  EXPECT_EQ(g.CellText(0, 1), "i");
  EXPECT_EQ(g.ColumnKind(1), GridColumnKind::Integer);
  EXPECT_EQ(g.ColumnKind(2), GridColumnKind::Numeric);
  EXPECT_EQ(g.ColumnKind(3), GridColumnKind::DateTime);
  EXPECT_EQ(g.ColumnKind(4), GridColumnKind::Text);
  EXPECT_EQ(g.ColumnKind(5), GridColumnKind::Numeric);
  // 8 px a character, 15 twips a pixel. Row numbers: "XXX", 3 characters.
  EXPECT_EQ(g.ColWidthTwips(0), WidthTwips(3 * 8, 15));
  // "txt": the header measures 3 + 2 characters; "hello world" (11) is wider.
  EXPECT_EQ(g.ColWidthTwips(4), WidthTwips(11 * 8, 15));
  // "i": the header (1 + 2) is wider than "42" (2 + 1).
  EXPECT_EQ(g.ColWidthTwips(1), WidthTwips(3 * 8, 15));
}

TEST_P(GridRun, LongValuesKeepTheirWholeText) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  const std::string sql = !IsSqlite() ? "select repeat('x', 43680) as a, repeat('y', 43681) as b"
                                 : "select printf('%.*c', 43680, 'x') as a, printf('%.*c', 43681, 'y') as b";
  ASSERT_TRUE(w.Execute(sql));
  ASSERT_EQ(w.registered.size(), 1u);
  const GridStore& g = *w.registered[0];
  EXPECT_EQ(g.CellText(1, 1), std::string(43680, 'x'));
  EXPECT_THAT(g.CellText(1, 2), StartsWith("(double-click to view the contents) | "));
  EXPECT_EQ(g.CellText(1, 2).size(), std::string("(double-click to view the contents) | ").size() + 36);
  EXPECT_EQ(g.FullText(1, 2), std::string(43681, 'y'));
}

TEST_P(GridRun, CancelWhileFetchingKeepsTheRowsRead) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  // Esc while the worker waits for its second growth: 14001 rows are in, more are to come.
  bool asked = false;
  w.onSetRows = [&](std::int64_t rows) {
    if (rows == 21003) {
      w.Cancel();
      asked = true;
    }
  };
  ASSERT_TRUE(w.Execute(Series(100000)));
  EXPECT_TRUE(asked);
  EXPECT_EQ(w.status, "Query batch canceled");
  EXPECT_TRUE(w.wasCanceled);
  EXPECT_EQ(w.Messages(), "Query canceled by user.");
  ASSERT_EQ(w.registered.size(), 1u);
  const GridStore& g = *w.registered[0];
  EXPECT_GE(g.DataRows(), 14002);
  EXPECT_LT(g.DataRows(), 100000);
  // The grid keeps exactly the rows read, plus its header, and every one of them whole.
  EXPECT_EQ(g.RowCount(), g.DataRows() + 1);
  EXPECT_EQ(w.gridRowsAtDone, g.DataRows() + 1);
  // The last row may have been cut short by the cancel; the ones before it are whole.
  EXPECT_EQ(g.CellText(g.DataRows() - 1, 1), std::to_string(g.DataRows() - 1));
  EXPECT_EQ(g.CellText(g.DataRows() - 1, 2), "row" + std::to_string(g.DataRows() - 1));
  EXPECT_EQ(w.host->NamesStartingWith("WM_CANCELDONE"), Lines{"WM_CANCELDONE"});
  EXPECT_TRUE(w.data->m_errorBatches.empty());
  // The window runs the next batch normally.
  ASSERT_TRUE(w.Execute("select 5 as five"));
  EXPECT_EQ(w.status, "Query batch completed");
  EXPECT_EQ(w.registered.at(0)->CellText(1, 1), "5");
}

// Each of these runs for many minutes unless a cancel reaches it.
std::string LongStatement(const std::string& driver) {
  if (driver == "PostgreSQL") return "select pg_sleep(600)";
  if (driver == "MariaDB") return "select sleep(600)";
  return "with recursive s(n) as (select 1 union all select n + 1 from s where n < 20000000000) "
         "select count(*) from s";
}

TEST_P(GridRun, EscRightAtTheStartOfALongStatementIsNotLost) {
  // The cancel may come before the worker starts the statement or while it runs; both in grid
  // and in text mode the run ends canceled, without waiting for the statement.
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "results in text" : "grids");
    ExecTestWindow w(IsSqlite() ? connect + ";StepAPI=1" : connect);
    ASSERT_TRUE(w.connected);
    w.resultsInText = text;
    bool asked = false;
    ASSERT_TRUE(w.Execute(LongStatement(GetParam()), false, [&] {
      if (!asked) {
        w.Cancel();
        asked = true;
      }
    }));
    EXPECT_EQ(w.status, "Query batch canceled");
    EXPECT_EQ(text ? w.TextResults() : w.Messages(), "Query canceled by user.");
    EXPECT_TRUE(w.data->m_errorBatches.empty());
  }
}

TEST_P(GridRun, AGridFailureIsReportedOnceAndEndsTheRun) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  // The row handler refuses, reporting the failure itself as the window does.
  w.setRowsHook = [&](std::int64_t rows, int) -> long {
    QueryRunData::Guard guard(w.data->m_lock);
    w.data->m_queryContext.strError =
        "Number of grid rows exceed the maximum (signed) int value (INT_MAX).";
    std::string copy = w.data->m_queryContext.strError;
    if (!w.data->m_strMessages.empty()) w.data->m_strMessages += "\n\n";
    w.data->m_strMessages += TagErrorText(copy, w.data.get(), w.data->m_queryContext.nBatchStart);
    return -1;
  };
  ASSERT_TRUE(w.Execute(Series(100) + "\nGO\nselect 2 as b"));
  EXPECT_EQ(w.status, "Query batch completed with errors");
  EXPECT_EQ(w.Messages(),
            "<eb1>Number of grid rows exceed the maximum (signed) int value (INT_MAX).</eb1>");
  // A grid failure stops the run even with stop-on-error off.
  EXPECT_EQ(w.host->NamesStartingWith("WM_GRIDBATCHDONE"), Lines{"WM_GRIDBATCHDONE(1)"});
}

TEST_P(GridRun, MemoryStopKeepsTheRowsAndEndsTheBatch) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  const std::string warning = "[Application specific] Page file usage exceeds 93%.";
  w.setRowsHook = [&](std::int64_t rows, int memoryStop) -> long {
    QueryRunData::Guard guard(w.data->m_lock);
    // The run's timer finds the page file too full while the grid grows.
    if (rows == 14002) w.data->m_queryContext.bMemoryStop = true;
    if (memoryStop) {
      w.data->m_queryContext.strError = warning;
      std::string copy = warning;
      if (!w.data->m_strMessages.empty()) w.data->m_strMessages += "\n\n";
      w.data->m_strMessages += TagErrorText(copy, w.data.get(), 0);
    }
    if (w.data->m_queryContext.pGrid) w.data->m_queryContext.pGrid->SetRowCount(rows);
    return 0;
  };
  ASSERT_TRUE(w.Execute(Series(100000)));
  EXPECT_EQ(w.status, "Query batch completed with errors");
  EXPECT_EQ(w.Messages(), "<eb1>" + warning + "</eb1>");
  const Lines rows = w.host->NamesStartingWith("WM_SETGRIDROWS");
  ASSERT_GE(rows.size(), 2u);
  ASSERT_EQ(w.registered.size(), 1u);
  const GridStore& g = *w.registered[0];
  EXPECT_EQ(rows.back(), "WM_SETGRIDROWS(" + std::to_string(g.DataRows() + 1) + ",1)");
  EXPECT_EQ(g.DataRows(), 7001);  // the stop comes before the next row's first value
  EXPECT_FALSE(w.data->m_queryContext.bMemoryStop.load());
}

TEST_P(GridRun, ParseChecksEveryBatchAndFetchesNothing) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  ASSERT_TRUE(w.Execute("select (1 as a\nGO\nselect 1 as a\nGO\nselect * from no_such_table_kv", true));
  EXPECT_TRUE(w.created.empty());
  // Every batch is parsed whatever the errors before it.
  EXPECT_EQ(w.host->NamesStartingWith("WM_GRIDBATCHDONE").size(), 3u);
  if (IsSqlite()) {
    // SQLite's prepare is a real check; the server drivers may defer it to the execution.
    EXPECT_EQ(w.host->NamesStartingWith("WM_GRIDBATCHDONE"),
              (Lines{"WM_GRIDBATCHDONE(1)", "WM_GRIDBATCHDONE(0)", "WM_GRIDBATCHDONE(1)"}));
    EXPECT_THAT(w.Messages(), StartsWith("<eb1>"));
    EXPECT_THAT(w.Messages(), HasSubstr("<eb2>"));
    EXPECT_EQ(w.status, "Query batch completed with errors");
  }
}

TEST_P(GridRun, ASecondConnectionPerBatchWhenTheDbmsNeedsOne) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  w.data->m_bDbmsFileMaker = true;
  ASSERT_TRUE(w.Execute("select 1 as a\nGO\nselect 2 as b"));
  EXPECT_EQ(w.status, "Query batch completed");
  ASSERT_EQ(w.registered.size(), 2u);
  EXPECT_EQ(w.registered[1]->CellText(1, 1), "2");
  EXPECT_FALSE(w.data->CurrentStatement());  // the batch's own statement is gone with it
  EXPECT_FALSE(w.data->m_database2->IsOpen());
}

TEST(GridRunSqlite, AWindowClosingMidRunLeavesTheWorkerToEndOnItsOwn) {
  ExecTestWindow w(kvtest::SqliteConnectString(kvtest::MakeTempDir("grid") + "/t.db") +
                   ";StepAPI=1");
  ASSERT_TRUE(w.connected);
  std::size_t logAtClose = 0;
  // No cancel: the window goes away right after answering a growth; requests are answered
  // -1 from then on.
  w.onSetRows = [&](std::int64_t rows) {
    if (rows == 14002) {
      w.host->Defer([&] {
        w.host->SetClosing();
        w.data->SetClosing();
        logAtClose = w.host->Names().size();
      });
    }
  };
  ASSERT_TRUE(w.Execute(SqliteSeries(5000000)));
  ASSERT_GT(logAtClose, 0u);
  ASSERT_TRUE(w.data->WaitForThreads(std::chrono::seconds(60)));
  // The worker's next growth request failed at once and it ended the batch there, keeping
  // the rows it had read.
  const Lines log = w.host->Names();
  EXPECT_EQ(Lines(log.begin() + static_cast<long>(logAtClose), log.end()),
            (Lines{"WM_SETGRIDROWS(21003,0)", "WM_SETGRIDROWS(14002,0)", "WM_GRIDBATCHDONE(1)"}));
  EXPECT_EQ(w.created[0]->DataRows(), 14001);
}

TEST(GridRunSqlite, CancelDuringExecution) {
  ExecTestWindow w(kvtest::SqliteConnectString(kvtest::MakeTempDir("grid") + "/t.db"));
  ASSERT_TRUE(w.connected);
  // The count runs for minutes inside the driver before its one row arrives; Esc comes a
  // moment after the batch started, so the run ends only if the driver call was interrupted.
  bool asked = false;
  std::chrono::steady_clock::time_point started{};
  ASSERT_TRUE(w.Execute(
      "with recursive s(n) as (select 1 union all select n + 1 from s where n < 2000000000) "
      "select count(*) as c from s",
      false, [&] {
        if (asked || w.data->m_queryContext.strBatch.empty()) return;
        if (started == std::chrono::steady_clock::time_point{}) started = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(300)) {
          w.Cancel();
          asked = true;
        }
      }));
  EXPECT_TRUE(asked);
  EXPECT_EQ(w.status, "Query batch canceled");
  EXPECT_EQ(w.Messages(), "Query canceled by user.");
}

TEST(GridRunPg, CancelDuringExecution) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  ASSERT_TRUE(w.data->m_bHasSQLCancel);
  // A second session watches for the sleep to be running before Esc is pressed.
  ExecTestWindow watcher(connect);
  ASSERT_TRUE(watcher.connected);
  bool asked = false;
  ASSERT_TRUE(w.Execute("select 1 as before\nGO\nselect pg_sleep(60) as slept\nGO\nselect 3 as after",
                        false, [&] {
                          if (asked || w.host->NamesStartingWith("WM_GRIDBATCHDONE").empty()) return;
                          CRecordsetEx rs(watcher.db.get());
                          std::string state;
                          rs.OpenQuery("select count(*) from pg_stat_activity where state = 'active' "
                                       "and query like 'select pg_sleep(60)%'",
                                       0);
                          rs.GetFieldValue(0, state);
                          if (state == "1") {
                            w.Cancel();
                            asked = true;
                          }
                        }));
  EXPECT_TRUE(asked);
  EXPECT_EQ(w.status, "Query batch canceled");
  EXPECT_EQ(w.Messages(), "[1 row(s) returned (application specific)]\n\nQuery canceled by user.");
  EXPECT_TRUE(w.data->m_errorBatches.empty());
  ASSERT_EQ(w.registered.size(), 1u);  // the third batch never ran
  EXPECT_EQ(w.registered[0]->CellText(1, 1), "1");
}
