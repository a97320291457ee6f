// The grid worker on real drivers, at the edges a real window cannot be steered to: the grid
// requests in their order as the grid grows, column kinds and widths under a fixed measure, a
// memory stop set between two growths, and a window that goes away in the middle of a fill.
// How a query window runs its batches, shows its grids and cancels is tested in the real
// window (tests/input/GridRunInputTest.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/ExecTestWindow.h"
#include "support/TestEnv.h"
#include "exec/GridExecutor.h"

using kvtest::ExecTestWindow;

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

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, GridRun, testing::Values("SQLite", "PostgreSQL", "MariaDB"));

TEST_P(GridRun, RowsGrowInStepsAndTheGridIsHandedOverOnce) {
  ExecTestWindow w(connect);
  ASSERT_TRUE(w.connected);
  ASSERT_TRUE(w.Execute(Series(40000)));
  EXPECT_FALSE(w.hadError);
  EXPECT_EQ(w.host->NamesStartingWith("WM_SETGRIDROWS"),
            (Lines{"WM_SETGRIDROWS(7001,0)", "WM_SETGRIDROWS(14002,0)",
                   "WM_SETGRIDROWS(21003,0)", "WM_SETGRIDROWS(37004,0)",
                   "WM_SETGRIDROWS(53005,0)", "WM_SETGRIDROWS(40001,0)"}));
  // Handed over once, when the first page was in.
  EXPECT_EQ(w.host->NamesStartingWith("WM_RESULTGRIDFILLED"),
            (Lines{"WM_RESULTGRIDFILLED(0)", "WM_RESULTGRIDFILLED(1)"}));
  ASSERT_EQ(w.registered.size(), 1u);
  EXPECT_EQ(w.registered[0]->RowCount(), 40001);
  EXPECT_EQ(w.gridRowsAtDone, 40001);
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
  EXPECT_TRUE(w.hadError);
  EXPECT_EQ(w.Messages(), "<eb1>" + warning + "</eb1>");
  const Lines rows = w.host->NamesStartingWith("WM_SETGRIDROWS");
  ASSERT_GE(rows.size(), 2u);
  ASSERT_EQ(w.registered.size(), 1u);
  const GridStore& g = *w.registered[0];
  EXPECT_EQ(rows.back(), "WM_SETGRIDROWS(" + std::to_string(g.DataRows() + 1) + ",1)");
  // The stop comes before the first value of row 7001, which is not shown: the grid keeps
  // the 7000 rows read, the last of them whole.
  EXPECT_EQ(g.DataRows(), 7000);
  EXPECT_EQ(g.RowCount(), 7001);
  EXPECT_EQ(g.CellText(7000, 1), "7000");
  EXPECT_EQ(g.CellText(7000, 2), "row7000");
  EXPECT_FALSE(w.data->m_queryContext.bMemoryStop.load());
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
