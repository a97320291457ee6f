// Running SQL in real query windows under the main frame: F5, the grids in the result pane,
// the status panes, Ctrl+1..4 and the Messages toggle, and closing while a batch runs.
//
// The windows are given an open connection directly (SetRunDatabase); connecting a window is
// the connection code's business.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"
#include "support/QueryWindowFixture.h"
#include "support/TestEnv.h"

namespace {

using kvtest::Pump;
using kvtest::PumpUntil;
class QueryWindowRun : public kvtest::QueryWindowFixture {};

}  // namespace

TEST_P(QueryWindowRun, F5GivesAGridPerResultSetWithCaptionsStatusAndNavigation) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->IsConnected());
  f->m_strBatchSeparator = "GO";  // the option "Batch Separator"
  f->m_pQryView->SetText("select 1 as a");
  EXPECT_TRUE(Enabled(f, qwid::kExecute));
  EXPECT_FALSE(Enabled(f, qwid::kCancelQuery));
  F5(f, "select 1 as a, 'one' as b\nGO\nselect 2 as a union all select 3\nGO\nselect 4 as x, 5 as y, 6 as z");
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Pane(f, 0), "Query batch completed") << f->RunData()->MessagesCopy();
  EXPECT_EQ(Pane(f, 3), "Results grid #1 of 3; 1 row(s); 2 col(s)");
  EXPECT_EQ(Pane(f, 2).rfind("Exec time: 00:00:", 0), 0u);
  ResultPanes* panes = f->Panes();
  ASSERT_EQ(panes->GridCount(), 3);
  CMSHFlexGrid* first = panes->Grid(1);
  EXPECT_TRUE(first->IsShown());
  EXPECT_EQ(first->GetParent(), f->GetResultView());
  EXPECT_EQ(first->GetSize(), f->GetResultView()->GetClientSize());

  // Ctrl+2 (Next), Ctrl+4 (Last), Ctrl+1 (Previous), Ctrl+3 (First).
  EXPECT_TRUE(Enabled(f, qwid::kNextGrid));
  EXPECT_FALSE(Enabled(f, qwid::kPreviousGrid));
  Key(f, '2', true);
  EXPECT_EQ(Pane(f, 3), "Results grid #2 of 3; 2 row(s); 1 col(s)");
  Key(f, '4', true);
  EXPECT_EQ(Pane(f, 3), "Results grid #3 of 3; 1 row(s); 3 col(s)");
  EXPECT_FALSE(Enabled(f, qwid::kNextGrid));
  Key(f, '1', true);
  EXPECT_EQ(panes->CurrentGrid(), 2);
  Key(f, '3', true);
  EXPECT_EQ(Pane(f, 3), "Results grid #1 of 3; 1 row(s); 2 col(s)");

  // The Messages toggle and back.
  ASSERT_TRUE(Enabled(f, qwid::kMessagesOrGrid));
  Command(f, qwid::kMessagesOrGrid);
  EXPECT_EQ(Pane(f, 3), "Messages");
  EXPECT_FALSE(first->IsShown());
  EXPECT_NE(panes->Text()->GetText().Find("row(s) returned"), wxNOT_FOUND);
  Command(f, qwid::kMessagesOrGrid);
  EXPECT_EQ(Pane(f, 3), "Results grid #1 of 3; 1 row(s); 2 col(s)");
  EXPECT_TRUE(first->IsShown());

  // An error shows the messages with the run's status.
  F5(f, "select * from kv_no_such_table_at_all");
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Pane(f, 0), "Query batch completed with errors");
  EXPECT_EQ(Pane(f, 3), "Messages");
  EXPECT_EQ(panes->GridCount(), 0);
}

TEST_P(QueryWindowRun, RetrieveNativeSqlRunsInTextOnceAndLeavesGridMode) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  if (!f->m_bHasSQLNativeSql) GTEST_SKIP() << "the driver has no SQLNativeSql";
  f->m_pQryView->SetText("select {fn ucase('abc')} as u");
  ASSERT_TRUE(Enabled(f, qwid::kRetrieveNativeSql));
  Command(f, qwid::kRetrieveNativeSql);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Pane(f, 0), "Query batch completed");
  EXPECT_EQ(Pane(f, 3).rfind("Number of lines of text: ", 0), 0u);
  EXPECT_NE(f->Panes()->Text()->GetText().Find("abc"), wxNOT_FOUND)
      << f->Panes()->Text()->GetText();
  EXPECT_EQ(f->Panes()->GridCount(), 0);
  // Grid mode again for the next run.
  EXPECT_FALSE(f->m_bResultsInText);
  EXPECT_FALSE(f->RunData()->m_bResultsInText.load());
  F5(f, "select 1 as a");
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(f->Panes()->GridCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, QueryWindowRun, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

class QueryWindowRunPg : public QueryWindowRun {};

TEST_P(QueryWindowRunPg, EscAndClosingDuringALongQuery) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  F5(f, "select pg_sleep(60) as s");
  ASSERT_TRUE(PumpUntil([&] { return !f->RunData()->m_queryContext.strBatch.empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(Enabled(f, qwid::kCancelQuery));
  Key(f, WXK_ESCAPE, false);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Pane(f, 0), "Query batch canceled");
  EXPECT_EQ(f->RunData()->MessagesCopy(), "Query canceled by user.");
  EXPECT_FALSE(f->m_bExecuting.load());

  // Closing while a batch runs asks whether to cancel; yes cancels, the window stays.
  F5(f, "select pg_sleep(60) as s");
  ASSERT_TRUE(PumpUntil([&] { return !f->RunData()->m_queryContext.strBatch.empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  answers = {wxYES};
  EXPECT_FALSE(f->Close());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].Find("Do you want to cancel the query batch?"), wxNOT_FOUND);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Pane(f, 0), "Query batch canceled");

  // A window torn down with a batch still running neither hangs nor hears from it again.
  CChildFrame* g = NewConnectedWindow();
  ASSERT_NE(g, nullptr);
  F5(g, "select pg_sleep(60) as s");
  ASSERT_TRUE(PumpUntil([&] { return !g->RunData()->m_queryContext.strBatch.empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::shared_ptr<QueryRunData> data = g->RunData();
  g->m_pDocument->View()->SetSavePoint();
  g->m_bExecuting = false;  // past the prompt: the main frame is going away
  frame->Destroy();
  frame = nullptr;
  Pump();
  EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(30)));
  EXPECT_TRUE(data->m_bCanceled.load());
  for (int i = 0; i < 10; ++i) Pump();
}

INSTANTIATE_TEST_SUITE_P(Server, QueryWindowRunPg, ::testing::Values("PostgreSQL"),
                         [](const auto& info) { return info.param; });
