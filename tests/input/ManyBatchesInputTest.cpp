// Runs of hundreds of one-row batches into grids in a real query window (F5): every batch's
// grid is kept and reached by the grid keys, the result pane does not fill up with a window
// per grid, each grid counts once against the window quota, and a run that reaches the quota
// says so instead of ending as completed with its batches left unrun.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/ResourceGuard.h"
#include "platform/sysinfo/SystemResources.h"
#include "platform/sysinfo/ui/WindowCounter.h"
#include "support/LiveWindowFixture.h"

using testing::HasSubstr;

namespace {

std::string Batches(int count) {
  std::string sql;
  for (int i = 1; i <= count; ++i) sql += "select " + std::to_string(i) + " as n\nGO\n";
  return sql;
}

class ManyBatches : public kvtest::LiveWindowFixture {
 protected:
  void SetUp() override {
    kvtest::LiveWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // As at the program's start: the guards count the live windows.
    kv::sysinfo::ui::InstallWindowCounter();
    m_quotas = GetGuiHandleQuotas();
    f = Connect();
    ASSERT_NE(f, nullptr);
  }
  void TearDown() override {
    SetGuiHandleQuotas(m_quotas);
    kv::sysinfo::SetLiveWindowCounter(nullptr);
    kvtest::LiveWindowFixture::TearDown();
  }
  // A window quota that leaves room for `windows` more windows than there are now.
  static void RoomFor(uint32_t windows) {
    const uint32_t now = kv::sysinfo::LiveWindowCount();
    // The guard fails at 99 per cent of the quota.
    SetGuiHandleQuotas(GuiHandleQuotas{0, (now + windows) * 100 / 99 + 1});
  }
  // The grid shown in the result pane (the one the pane's caption names), or null.
  CMSHFlexGrid* Shown() const {
    CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
    return grid && grid->IsShownOnScreen() ? grid : nullptr;
  }

  CChildFrame* f = nullptr;

 private:
  GuiHandleQuotas m_quotas;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, ManyBatches, testing::Values("SQLite"));

TEST_P(ManyBatches, EveryGridIsKeptAndReachedWhileThePaneHoldsFewWindows) {
  ASSERT_TRUE(Run(f, Batches(400)));
  EXPECT_EQ(Status(f), "Query batch completed");
  ASSERT_EQ(f->GridCount(), 400);
  // The grids not shown yet do not stand in the result pane one by one: its every layout,
  // tab-order update and paint would go through all of them, batch after batch.
  EXPECT_LE(f->m_pResultView->GetChildren().size(), 10u);

  // The first grid shows at the end of the run; Ctrl+4 shows the last, Ctrl+1 the one before,
  // Ctrl+3 the first again, each filling the pane with its own row.
  ASSERT_TRUE(kvtest::WaitFor([&] { return Shown() != nullptr; }));
  EXPECT_EQ(Shown()->GetCellText(1, 1).utf8_string(), "1");
  const struct {
    int key;
    int grid;
  } steps[] = {{'4', 400}, {'1', 399}, {'3', 1}, {'2', 2}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.grid);
    PressInEditor(f, step.key, wxMOD_CONTROL);
    ASSERT_TRUE(kvtest::WaitFor([&] { return f->Panes()->CurrentGrid() == step.grid; }));
    ASSERT_TRUE(kvtest::WaitFor([&] { return Shown() == f->Panes()->Grid(step.grid); }));
    EXPECT_EQ(Shown()->GetCellText(1, 1).utf8_string(), std::to_string(step.grid));
    EXPECT_EQ(Shown()->GetSize(), f->m_pResultView->GetClientSize());
    EXPECT_EQ(f->Panes()->Caption(), ResultPanes::GridCaption(step.grid, 400, 1, 1));
  }

  // The next run starts afresh.
  ASSERT_TRUE(Run(f, Batches(2)));
  EXPECT_EQ(f->GridCount(), 2);
  EXPECT_LE(f->m_pResultView->GetChildren().size(), 4u);
}

TEST_P(ManyBatches, EachGridCountsOnceAgainstTheWindowQuota) {
  // Room for 250 windows: 200 grids fit.
  RoomFor(250);
  ASSERT_TRUE(Run(f, Batches(200)));
  EXPECT_EQ(Status(f), "Query batch completed");
  EXPECT_EQ(f->GridCount(), 200);
}

TEST_P(ManyBatches, ARunThatReachesTheWindowQuotaSaysSo) {
  // Room for 40 windows: the run stops after about 40 grids and says why.
  RoomFor(40);
  ASSERT_TRUE(Run(f, Batches(100)));
  EXPECT_EQ(Status(f), "Query batch completed with errors");
  EXPECT_LT(f->GridCount(), 100);
  EXPECT_THAT(Messages(f), HasSubstr(kUserUsageWarning));
}
