#pragma once
// A query window fixture with one connected window, for the input tests of the result grid:
// a run that leaves its grid focused, and the grid's context menu chosen from by keys.
#include <string>
#include <vector>

#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/QueryWindowFixture.h"
#include "support/UiActions.h"

namespace kvtest {

class GridWindowFixture : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    if (IsSkipped()) return;
    f = NewConnectedWindow();
    ASSERT_NE(f, nullptr);
  }
  // Runs the SQL with F5's command and focuses the grid shown afterwards (null when none).
  CMSHFlexGrid* RunGrid(const std::string& sql) {
    F5(f, sql);
    EXPECT_TRUE(WaitForRun(f));
    Pump();
    CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
    if (grid) {
      grid->SetFocus();
      PumpFor(50);
    }
    return grid;
  }
  // Right-clicks a cell (wx coordinates) and chooses items of the menu by their keys.
  void MenuOnCell(CMSHFlexGrid* grid, int row, int col, std::vector<int> keys) {
    WaitOutDoubleClick();
    Later(400, [keys] {
      for (int key : keys) Press(key);
    });
    ClickCell(grid, row, col, wxMOUSE_BTN_RIGHT);
    PumpFor(700);
  }

  CChildFrame* f = nullptr;
};

}  // namespace kvtest
