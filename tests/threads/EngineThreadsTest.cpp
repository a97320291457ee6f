// A whole run on the SQLite driver while the UI side reads what the worker writes: the grid
// being filled, the filled-rows counter and the messages, then a cancel. Under ThreadSanitizer
// (scripts/tsan) this shows the worker, the cancel thread and the UI sharing the run data
// without a race.
#include <gtest/gtest.h>

#include <string>

#include "support/ExecTestWindow.h"
#include "support/TestEnv.h"

TEST(EngineThreads, UiReadsTheRunWhileTheWorkerFillsAndCancels) {
  kvtest::ExecTestWindow w(kvtest::SqliteConnectString(kvtest::MakeTempDir("threads") + "/t.db") +
                           ";StepAPI=1");
  ASSERT_TRUE(w.connected);
  const std::string series =
      "with recursive s(n) as (select 1 union all select n + 1 from s where n < 300000) "
      "select n, 'row' || n as t from s";
  long long checked = 0;
  bool asked = false;
  w.onSetRows = [&](std::int64_t rows) {
    if (rows == 37004) {
      w.Cancel();
      asked = true;
    }
  };
  ASSERT_TRUE(w.Execute("select 1 as a\nGO\n" + series + "\nGO\nselect 2 as b", false, [&] {
    // What a UI thread does while a run goes on: paint the newest rows, show the counter and
    // the messages. Esc comes during the third growth.
    for (const auto& grid : w.created) {
      const std::int64_t rows = grid->DataRows();
      if (rows > 1) {
        EXPECT_EQ(grid->CellText(rows - 1, 0), std::to_string(rows - 1));
        (void)grid->CellText(rows, 2);
        (void)grid->HeaderName(1);
        (void)grid->ColWidthTwips(1);
        ++checked;
      }
    }
    (void)w.GridRowsCounter();
    (void)w.Messages();
  }));
  EXPECT_TRUE(asked);
  EXPECT_GT(checked, 0);
  EXPECT_EQ(w.status, "Query batch canceled");
  ASSERT_EQ(w.registered.size(), 2u);
  EXPECT_EQ(w.registered[1]->RowCount(), w.registered[1]->DataRows() + 1);
}
