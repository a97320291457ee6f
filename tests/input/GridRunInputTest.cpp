// Runs in a real query window on real drivers, started by the real F5 key (Ctrl+Alt+Q for
// Parse, Esc to cancel): batches split at separator lines and taken one after the other, each
// result set into a grid of its own, errors tagged where their batch stands in the editor,
// stop-on-error, row limits, a grid refusing its rows, a cancel while rows are fetched (also
// one raced against the fetch, again and again, through Alt+Pause) and one while a statement
// runs, and a per-batch second connection.
#include <sql.h>
#include <sqlext.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "connection/RecordsetEx.h"
#include "support/FakeMemory.h"
#include "support/LiveWindowFixture.h"

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

class GridRunInWindow : public kvtest::LiveWindowFixture {};

// Each of these runs for many minutes unless a cancel reaches it.
std::string LongStatement(const std::string& driver) {
  if (driver == "PostgreSQL") return "select pg_sleep(600)";
  if (driver == "MariaDB") return "select sleep(600)";
  return "with recursive s(n) as (select 1 union all select n + 1 from s where n < 20000000000) "
         "select count(*) from s";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, GridRunInWindow, testing::Values("SQLite", "PostgreSQL", "MariaDB"));

TEST_P(GridRunInWindow, ThreeBatchesTheSecondFailingWithAndWithoutStopOnError) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    for (bool stop : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(eol) + (stop ? " stop on error" : " go on"));
      f->m_bStopOnError = stop;
      const std::string script = "select 1 as a" + eol + "GO" + eol + "select * from no_such_table_kv" + eol +
                                 "  go " + eol + "select 2 as b" + eol;
      ASSERT_TRUE(Run(f, script));

      EXPECT_EQ(Status(f), "Query batch completed with errors");
      const std::string m = Messages(f);
      EXPECT_THAT(m, StartsWith("[1 row(s) returned (application specific)]\n\n<eb1>"));
      EXPECT_THAT(m, HasSubstr("no_such_table_kv"));
      EXPECT_THAT(m, HasSubstr("\rState: "));  // "%s\n%s" with the "\n" tagged as "\r"
      EXPECT_THAT(m, Not(HasSubstr("<eb2>")));
      if (stop)
        EXPECT_THAT(m, EndsWith("</eb1>"));
      else
        EXPECT_THAT(m, EndsWith("</eb1>\n\n[1 row(s) returned (application specific)]"));

      // The error names where its batch stands in the editor.
      ASSERT_EQ(f->RunData()->m_errorBatches.size(), 1u);
      EXPECT_EQ(f->RunData()->m_errorBatches.front().second,
                static_cast<int>(script.find("select * from no_such_table_kv")));

      ASSERT_EQ(f->GridCount(), stop ? 1 : 2);
      const GridStore* first = Grid(f, 1);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->CellText(0, 1), "a");
      EXPECT_EQ(first->CellText(1, 1), "1");
      EXPECT_EQ(first->CellText(1, 0), "1");
      EXPECT_EQ(first->RowCount(), 2);
      if (!stop) {
        EXPECT_EQ(Grid(f, 2)->CellText(1, 1), "2");
      }
      // A run with an error ends on its messages.
      EXPECT_EQ(f->Panes()->Caption(), "Messages");
      EXPECT_TRUE(f->Panes()->Text()->IsShown());
    }
  }
}

TEST_P(GridRunInWindow, EveryResultSetGetsItsOwnGridAndStatementsWithoutRowsTheirCount) {
  // MariaDB runs several statements in one batch only with the multi-statement option.
  CChildFrame* f = Connect(IsMaria() ? ";OPTION=67108864" : "");
  ASSERT_NE(f, nullptr);
  const std::string t = Table("kv_sets");
  ASSERT_TRUE(Run(f, "create table " + t + " (x int)\nGO\ninsert into " + t + " values (1)\nGO\ninsert into " + t +
                         " values (2)"));
  ASSERT_EQ(Status(f), "Query batch completed");
  if (!f->m_bMultipleResultSets) {
    // A driver without multiple result sets: only the first result is handled.
    ASSERT_TRUE(Run(f, "update " + t + " set x = x + 10"));
    EXPECT_EQ(Messages(f), "[2 row(s) affected]");
    EXPECT_EQ(f->GridCount(), 0);
    EXPECT_EQ(Status(f), "Query batch completed");
    return;
  }
  ASSERT_TRUE(Run(f, "update " + t + " set x = x + 10; select x from " + t + " order by x; select 'a' as p, 'b' as q"));
  EXPECT_EQ(Status(f), "Query batch completed");
  EXPECT_EQ(Messages(f),
            "[2 row(s) affected]\n\n[2 row(s) returned (application specific)]\n\n"
            "[1 row(s) returned (application specific)]");
  ASSERT_EQ(f->GridCount(), 2);
  EXPECT_EQ(Grid(f, 1)->ColCount(), 2);
  EXPECT_EQ(Grid(f, 1)->CellText(2, 1), "12");
  EXPECT_EQ(Grid(f, 1)->RowCount(), 3);
  EXPECT_EQ(Grid(f, 2)->ColCount(), 3);
  EXPECT_EQ(Grid(f, 2)->CellText(0, 2), "q");
  EXPECT_EQ(Grid(f, 2)->CellText(1, 2), "b");
  // The first grid shows, with its caption.
  EXPECT_EQ(f->Panes()->ActiveGrid(), f->Panes()->Grid(1));
  EXPECT_TRUE(f->Panes()->Grid(1)->IsShown());
  EXPECT_EQ(f->Panes()->Caption(), "Results grid #1 of 2; 2 row(s); 1 col(s)");
}

TEST_P(GridRunInWindow, TheGridEndsWithExactlyItsRows) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(Run(f, Series(40000)));
  EXPECT_EQ(Status(f), "Query batch completed");
  ASSERT_EQ(f->GridCount(), 1);
  const GridStore& g = *Grid(f, 1);
  EXPECT_EQ(g.DataRows(), 40000);
  EXPECT_EQ(g.RowCount(), 40001);
  EXPECT_EQ(g.CellText(40000, 0), "40000");
  EXPECT_EQ(g.CellText(40000, 2), "row40000");
  EXPECT_EQ(g.CellText(7001, 1), "7001");
  EXPECT_EQ(f->Panes()->Grid(1)->ShownRows(), 40000);
  EXPECT_EQ(f->Panes()->Caption(), "Results grid #1 of 1; 40000 row(s); 2 col(s)");
  EXPECT_EQ(Messages(f), "[40000 row(s) returned (application specific)]");
}

TEST_P(GridRunInWindow, ARowLimitHoldsForOneRun) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  // The limit the explorer sets for the run it starts.
  auto limit = [&](int rows) {
    f->m_nRowLimit = rows;
    f->m_bRowLimit = true;
    f->RunData()->m_nRowLimit = rows;
    f->RunData()->m_bRowLimit = true;
  };
  limit(5);
  ASSERT_TRUE(Run(f, Series(1000)));
  ASSERT_EQ(f->GridCount(), 1);
  EXPECT_EQ(Grid(f, 1)->DataRows(), 5);
  EXPECT_EQ(Grid(f, 1)->RowCount(), 6);
  EXPECT_EQ(Messages(f), "[5 row(s) returned (application specific)]");

  // A limit of 0 asks for no row: the grid shows its header and a row numbered 0.
  limit(0);
  ASSERT_TRUE(Run(f, Series(1000)));
  ASSERT_EQ(f->GridCount(), 1);
  EXPECT_EQ(Grid(f, 1)->HasRows(), 0);
  EXPECT_EQ(Grid(f, 1)->CellText(1, 0), "0");
  EXPECT_EQ(Grid(f, 1)->CellText(0, 2), "t");
  EXPECT_EQ(Messages(f), "[0 row(s) returned (application specific)]");
  // The limit was for one run.
  ASSERT_TRUE(Run(f, Series(20)));
  EXPECT_EQ(Grid(f, 1)->DataRows(), 20);
}

TEST_P(GridRunInWindow, EmptyResultAndNoResultStatements) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(Run(f, IsMaria() ? "select 1 as one from dual where 1 = 0" : "select 1 as one where 1 = 0"));
  ASSERT_EQ(f->GridCount(), 1);
  const GridStore& g = *Grid(f, 1);
  EXPECT_EQ(g.HasRows(), 0);
  EXPECT_EQ(g.CellText(1, 0), "0");
  EXPECT_EQ(g.CellText(0, 1), "one");
  EXPECT_NE(g.ColWidthTwips(1), -1);  // finished: the header widths apply
  EXPECT_EQ(Messages(f), "[0 row(s) returned (application specific)]");
  EXPECT_EQ(Status(f), "Query batch completed");

  // A statement without a result set and without a count leaves the success text.
  const std::string t = Table("kv_empty");
  ASSERT_TRUE(Run(f, "create table " + t + " (x int)"));
  EXPECT_EQ(f->GridCount(), 0);
  EXPECT_THAT(Messages(f), testing::AnyOf("The command(s) completed successfully.", "[0 row(s) affected]"));
  EXPECT_EQ(f->Panes()->Text()->GetText().utf8_string(), Messages(f));
  ASSERT_TRUE(Run(f, "insert into " + t + " values (1)\nGO\ninsert into " + t + " values (2)"));
  EXPECT_EQ(Messages(f), "[1 row(s) affected]\n\n[1 row(s) affected]");
  // A batch of nothing but blanks completes without a worker.
  ASSERT_TRUE(Run(f, "select 1 as x\nGO\n  \t\nGO\n"));
  EXPECT_EQ(Status(f), "Query batch completed");
  EXPECT_EQ(f->GridCount(), 1);
  EXPECT_EQ(Messages(f), "[1 row(s) returned (application specific)]");
}

TEST_P(GridRunInWindow, LongValuesKeepTheirWholeText) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(Run(f, !IsSqlite() ? "select repeat('x', 43680) as a, repeat('y', 43681) as b"
                                 : "select printf('%.*c', 43680, 'x') as a, printf('%.*c', 43681, 'y') as b"));
  ASSERT_EQ(f->GridCount(), 1);
  CMSHFlexGrid* grid = f->Panes()->Grid(1);
  EXPECT_EQ(grid->GetCellText(1, 1).utf8_string(), std::string(43680, 'x'));
  const std::string shown = grid->GetCellText(1, 2).utf8_string();
  EXPECT_THAT(shown, StartsWith("(double-click to view the contents) | "));
  EXPECT_EQ(shown.size(), std::string("(double-click to view the contents) | ").size() + 36);
  EXPECT_EQ(grid->Store()->FullText(1, 2), std::string(43681, 'y'));
}

TEST_P(GridRunInWindow, CancelWhileFetchingKeepsTheRowsRead) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  Start(f, Series(200000));
  // Once two growths of the grid are in, this thread stops answering the worker, so the
  // worker cannot pass its next growth; the cancel is asked for and taken before the window
  // answers again. However loaded the machine, the cancel reaches a fetch that still has rows
  // to read.
  ASSERT_TRUE(PumpUntil([&] { return FillRows(f) >= 14002 || !f->RunData()->m_bExecuting.load(); }));
  ASSERT_TRUE(f->RunData()->m_bExecuting.load()) << "the run ended before its rows were in";
  wxCommandEvent cancel(wxEVT_MENU, qwid::kCancelQuery);
  f->ProcessWindowEvent(cancel);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!f->RunData()->m_bCanceled.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(f->RunData()->m_bCanceled.load());
  ASSERT_TRUE(WaitForRun(f));

  EXPECT_EQ(Status(f), "Query batch canceled");
  EXPECT_EQ(Messages(f), "Query canceled by user.");
  EXPECT_TRUE(f->RunData()->m_errorBatches.empty());
  ASSERT_EQ(f->GridCount(), 1);
  const GridStore& g = *Grid(f, 1);
  EXPECT_GE(g.DataRows(), 14001);
  EXPECT_LT(g.DataRows(), 200000);
  // The grid keeps exactly the rows read, plus its header, and every one of them whole.
  EXPECT_EQ(g.RowCount(), g.DataRows() + 1);
  EXPECT_EQ(f->Panes()->Grid(1)->ShownRows(), g.DataRows());
  EXPECT_EQ(g.CellText(g.DataRows() - 1, 1), std::to_string(g.DataRows() - 1));
  EXPECT_EQ(g.CellText(g.DataRows() - 1, 2), "row" + std::to_string(g.DataRows() - 1));
  EXPECT_EQ(g.CellText(g.DataRows(), 1), std::to_string(g.DataRows()));
  EXPECT_EQ(g.CellText(g.DataRows(), 2), "row" + std::to_string(g.DataRows()));
  // The window runs the next batch normally.
  ASSERT_TRUE(Run(f, "select 5 as five"));
  EXPECT_EQ(Status(f), "Query batch completed");
  EXPECT_EQ(Grid(f, 1)->CellText(1, 1), "5");
}

// A cancel lands at a random point of the fetch, now and then while a row is half read. Run
// again and again through the real window, each run must end with its grid holding, showing
// and counting whole rows alone: Ctrl+End reaches the last row read, with all its values, and
// the status bar counts exactly the rows there are. Every other run reads rows of 50 values,
// which the cancel catches half read far more often.
class CancelBetweenRows : public kvtest::LiveWindowFixture {};
INSTANTIATE_TEST_SUITE_P(Drivers, CancelBetweenRows, testing::Values("SQLite"));

TEST_P(CancelBetweenRows, OnlyTheRowsReadWholeAreShownAndCounted) {
  CChildFrame* f = ConnectThroughDialog(";StepAPI=1");
  ASSERT_NE(f, nullptr);
  const std::string series =
      "with recursive c(x) as (select 1 union all select x+1 from c where x < 5000000) select x, hex(x) as h";
  std::string wide;
  for (int k = 3; k <= 50; ++k) wide += ", x * " + std::to_string(k) + " as m" + std::to_string(k);
  // SQLite's hex() of a number is that of its decimal text.
  auto hex = [](const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
      char two[3];
      std::snprintf(two, sizeof two, "%02X", ch);
      out += two;
    }
    return out;
  };
  for (int attempt = 1; attempt <= 24 && !HasFailure(); ++attempt) {
    const bool isWide = attempt % 2 == 0;
    SCOPED_TRACE("attempt " + std::to_string(attempt) + (isWide ? ", wide rows" : ""));
    Start(f, series + (isWide ? wide : std::string()) + " from c");
    // Every attempt lets a different number of rows in before the cancel.
    const int before = 3000 + attempt * 1997;
    ASSERT_TRUE(PumpUntil([&] { return FillRows(f) > before || !f->RunData()->m_bExecuting.load(); }));
    ASSERT_TRUE(f->RunData()->m_bExecuting.load()) << "the run ended before the cancel";
    PressInEditor(f, WXK_PAUSE, wxMOD_ALT);
    ASSERT_TRUE(WaitForRun(f));
    ASSERT_EQ(Status(f), "Query batch canceled");
    ASSERT_EQ(f->GridCount(), 1);
    CMSHFlexGrid* grid = f->Panes()->Grid(1);
    const long columns = isWide ? 50 : 2;
    ASSERT_EQ(grid->GetColCount(), columns + 1);
    const std::int64_t rows = grid->Store()->DataRows();
    ASSERT_GE(rows, before);

    kvtest::ClickCell(grid, 0, 0);
    kvtest::Press(WXK_END, wxMOD_CONTROL);
    const long last = grid->GetCurrentRow();
    EXPECT_EQ(last, rows);
    EXPECT_EQ(grid->GetCellText(last, 0).utf8_string(), std::to_string(last));
    EXPECT_EQ(grid->GetCellText(last, 1).utf8_string(), std::to_string(last));
    EXPECT_EQ(grid->GetCellText(last, 2).utf8_string(), hex(std::to_string(last)));
    for (long k = 3; k <= columns; ++k)
      EXPECT_EQ(grid->GetCellText(last, k).utf8_string(), std::to_string(last * k)) << "column " << k;
    EXPECT_EQ(grid->GetRowCount(), rows + 1);
    EXPECT_EQ(grid->ShownRows(), rows);
    EXPECT_EQ(f->m_pStatusBar->GetStatusText(3).utf8_string(),
              "Results grid #1 of 1; " + std::to_string(rows) + " row(s); " + std::to_string(columns) +
                  " col(s)");
  }
}

TEST_P(GridRunInWindow, EscRightAtTheStartOfALongStatementIsNotLost) {
  // Esc right after F5 may come before the worker starts the statement or while it runs; in
  // grid and in text mode the run ends canceled, without waiting for the statement.
  CChildFrame* f = Connect(IsSqlite() ? ";StepAPI=1" : "");
  ASSERT_NE(f, nullptr);
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "results in text" : "grids");
    if (text) {
      PressInEditor(f, 'R', wxMOD_CONTROL);
      ASSERT_TRUE(f->m_bResultsInText);
    }
    Start(f, LongStatement(GetParam()));
    kvtest::Press(WXK_ESCAPE);
    ASSERT_TRUE(WaitForRun(f));
    EXPECT_EQ(Status(f), "Query batch canceled");
    if (text)
      EXPECT_EQ(f->Panes()->Text()->GetText().utf8_string(), "Query canceled by user.");
    else
      EXPECT_EQ(Messages(f), "Query canceled by user.");
    EXPECT_TRUE(f->RunData()->m_errorBatches.empty());
  }
}

TEST_P(GridRunInWindow, AGridRefusingItsRowsIsReportedOnceAndEndsTheRun) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  f->m_bStopOnError = false;
  // The page file is fuller than the window allows a fill (though not so full that a run is
  // refused): the grid's first rows are refused.
  kvtest::FakeMemory memory(95);
  ASSERT_TRUE(Run(f, Series(100) + "\nGO\nselect 2 as b"));
  EXPECT_EQ(Status(f), "Query batch completed with errors");
  const std::string m = Messages(f);
  EXPECT_THAT(m, StartsWith("<eb1>[Application specific] Page file usage exceeds 95%."));
  EXPECT_THAT(m, EndsWith("</eb1>"));
  EXPECT_THAT(m, Not(HasSubstr("<eb2>")));
  // A grid failure ends the run even with stop-on-error off: the second batch never ran.
  EXPECT_THAT(m, Not(HasSubstr("row(s) returned")));
  EXPECT_EQ(f->Panes()->Caption(), "Messages");
}

TEST_P(GridRunInWindow, ParseChecksEveryBatchAndFetchesNothing) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  Start(f, "select (1 as a\nGO\nselect 1 as a\nGO\nselect * from no_such_table_kv", 'Q', wxMOD_CONTROL | wxMOD_ALT);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(f->GridCount(), 0);
  if (IsSqlite()) {
    // SQLite's prepare is a real check; the server drivers may defer it to the execution.
    // Every batch is parsed whatever the errors before it.
    EXPECT_THAT(Messages(f), StartsWith("<eb1>"));
    EXPECT_THAT(Messages(f), HasSubstr("<eb2>"));
    ASSERT_EQ(f->RunData()->m_errorBatches.size(), 2u);
    EXPECT_EQ(f->RunData()->m_errorBatches.back().second,
              static_cast<int>(f->m_pQryView->GetText().utf8_string().find("select * from no_such_table_kv")));
    EXPECT_EQ(Status(f), "Query batch completed with errors");
  } else {
    EXPECT_THAT(Status(f), StartsWith("Query batch completed"));
  }
}

TEST_P(GridRunInWindow, ASecondConnectionPerBatchWhenTheDbmsNeedsOne) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  // What connecting finds out about a DBMS that takes one statement per connection.
  f->m_bDbmsFileMaker = true;
  f->RunData()->m_bDbmsFileMaker = true;
  ASSERT_TRUE(Run(f, "select 1 as a\nGO\nselect 2 as b"));
  EXPECT_EQ(Status(f), "Query batch completed");
  ASSERT_EQ(f->GridCount(), 2);
  EXPECT_EQ(Grid(f, 2)->CellText(1, 1), "2");
  EXPECT_FALSE(f->RunData()->CurrentStatement());  // the batch's own statement is gone with it
  EXPECT_FALSE(f->RunData()->m_database2->IsOpen());
}

class GridRunInWindowServers : public kvtest::LiveWindowFixture {};
INSTANTIATE_TEST_SUITE_P(Drivers, GridRunInWindowServers, testing::Values("SQLite", "PostgreSQL"));

TEST_P(GridRunInWindowServers, EscWhileAStatementRunsCancelsItAndTheBatchesAfterIt) {
  CChildFrame* f = Connect();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->RunData()->m_bHasSQLCancel);
  // The statement runs for minutes inside the driver before its one row arrives. PostgreSQL:
  // a second session sees it running before Esc is pressed; SQLite: Esc comes a moment after
  // the batch started, so the run ends only if the driver call was interrupted.
  const std::string sleep = IsPg() ? "select pg_sleep(60) as slept"
                                   : "with recursive s(n) as (select 1 union all select n + 1 from s "
                                     "where n < 2000000000) select count(*) as c from s";
  Start(f, "select 1 as before\nGO\n" + sleep + "\nGO\nselect 3 as after");
  CKVDatabase watcher;
  ASSERT_TRUE(watcher.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
  std::chrono::steady_clock::time_point second{};
  ASSERT_TRUE(PumpUntil([&] {
    if (!f->RunData()->m_bExecuting.load()) return true;
    if (f->RunData()->m_queryContext.strBatch != sleep) return false;
    if (!IsPg()) {
      if (second == std::chrono::steady_clock::time_point{}) second = std::chrono::steady_clock::now();
      return std::chrono::steady_clock::now() - second > std::chrono::milliseconds(300);
    }
    CRecordsetEx rs(&watcher);
    std::string state;
    rs.OpenQuery("select count(*) from pg_stat_activity where state = 'active' and query like 'select pg_sleep(60)%'", 0);
    rs.GetFieldValue(0, state);
    return state == "1";
  }));
  SafeCloseDatabase(watcher);
  ASSERT_TRUE(f->RunData()->m_bExecuting.load());
  PressInEditor(f, WXK_ESCAPE);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Status(f), "Query batch canceled");
  EXPECT_EQ(Messages(f), "[1 row(s) returned (application specific)]\n\nQuery canceled by user.");
  EXPECT_TRUE(f->RunData()->m_errorBatches.empty());
  ASSERT_EQ(f->GridCount(), 1);  // the third batch never ran
  EXPECT_EQ(Grid(f, 1)->CellText(1, 1), "1");
}
