// Sorting and sizing a result grid the way a user does it in a real query window: clicks on the
// column headers, the sort and Size to Fit items of the grid's context menu, and a double-click
// on a header's border.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/GridWindowFixture.h"
#include "support/UiActions.h"

namespace {

using kvtest::ClickCell;
using kvtest::ClickColumnLabel;
using kvtest::Later;
using kvtest::Press;
using kvtest::Pump;
using kvtest::PumpFor;

class ResultSortSize : public kvtest::GridWindowFixture {
 protected:
  // The shown texts of a column, top to bottom.
  static std::vector<std::string> Column(CMSHFlexGrid* grid, int col) {
    std::vector<std::string> out;
    for (int r = 1; r <= grid->ShownRows(); ++r) out.push_back(grid->CellText(r, col));
    return out;
  }
  void MenuOnLabel(CMSHFlexGrid* grid, int col, std::vector<int> keys) {
    kvtest::WaitOutDoubleClick();
    Later(400, [keys] {
      for (int key : keys) Press(key);
    });
    ClickColumnLabel(grid, col, wxMOUSE_BTN_RIGHT);
    PumpFor(700);
  }
};

const char* kRows =
    "select '10' as n, '9:05:00' as t, 'b' as s union all select '9', '10:00:00', 'B' union all "
    "select '100', '23:59:59', 'a' union all select '-1', '0:00:01', 'c' union all select '0', '9:04:59.5', 'A'";

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, ResultSortSize, testing::Values("SQLite", "PostgreSQL"));

TEST_P(ResultSortSize, HeaderClicksSortAndAlternateTheMark) {
  CMSHFlexGrid* grid = RunGrid(kRows);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(5, grid->ShownRows());
  // An unsorted column sorts descending first, then ascending: numbers as numbers.
  ClickColumnLabel(grid, 0);
  EXPECT_EQ("n <", grid->CellText(0, 1));
  EXPECT_EQ((std::vector<std::string>{"100", "10", "9", "0", "-1"}), Column(grid, 1));
  ClickColumnLabel(grid, 0);
  EXPECT_EQ("n >", grid->CellText(0, 1));
  EXPECT_EQ((std::vector<std::string>{"-1", "0", "9", "10", "100"}), Column(grid, 1));
  // Another header: the mark moves there and the direction stays; times as times, their texts
  // as they were.
  ClickColumnLabel(grid, 1);
  EXPECT_EQ("n", grid->CellText(0, 1));
  EXPECT_EQ("t >", grid->CellText(0, 2));
  EXPECT_EQ((std::vector<std::string>{"0:00:01", "9:04:59.5", "9:05:00", "10:00:00", "23:59:59"}), Column(grid, 2));
  // Text ignoring case (equal texts keep their order); rows stay whole.
  ClickColumnLabel(grid, 2);
  ClickColumnLabel(grid, 2);
  EXPECT_EQ("s <", grid->CellText(0, 3));
  EXPECT_EQ((std::vector<std::string>{"c", "b", "B", "A", "a"}), Column(grid, 3));
  EXPECT_EQ((std::vector<std::string>{"-1", "10", "9", "0", "100"}), Column(grid, 1));
  // Copy never carries the mark; the store itself never changed.
  EXPECT_EQ("s", grid->Store()->HeaderName(3));
  EXPECT_EQ("10", grid->Store()->CellText(1, 1));

  // With "Sort Column" off, a header click does not sort.
  kv::WriteProfileInt("Options\\Results\\Grid", "Sort Column", 0);
  ClickColumnLabel(grid, 0);
  EXPECT_EQ("n", grid->CellText(0, 1));
  kv::WriteProfileInt("Options\\Results\\Grid", "Sort Column", 1);
}

TEST_P(ResultSortSize, ContextMenuSortsTheColumnOrTheSelectedRows) {
  CMSHFlexGrid* grid = RunGrid(kRows);
  ASSERT_NE(grid, nullptr);
  MenuOnLabel(grid, 0, {'a'});  // "Sort 'n' &Ascending"
  EXPECT_EQ("n >", grid->CellText(0, 1));
  EXPECT_EQ((std::vector<std::string>{"-1", "0", "9", "10", "100"}), Column(grid, 1));
  // Rows 2 to 4 chosen with the mouse and sorted descending by their first column: the other
  // rows stay, and the mark goes.
  ClickCell(grid, 1, 0);
  ClickCell(grid, 3, 0, wxMOUSE_BTN_LEFT, wxMOD_SHIFT);
  MenuOnCell(grid, 2, 0, {'t'});  // "Sort Selec&tion by 'n' Descending"
  EXPECT_EQ("n", grid->CellText(0, 1));
  EXPECT_EQ((std::vector<std::string>{"-1", "10", "9", "0", "100"}), Column(grid, 1));
}

TEST_P(ResultSortSize, SizeToFitAndTheBorderDoubleClickWidenColumns) {
  CMSHFlexGrid* grid = RunGrid("select 'a rather long value for a narrow column' as x, 'y' as y");
  ASSERT_NE(grid, nullptr);
  grid->SetColWidthPx(1, 20);
  grid->SetColWidthPx(2, 200);
  Pump();
  MenuOnCell(grid, 0, 0, {'z', 'a'});  // "Si&ze to Fit" > "&All Columns"
  const int fitted = grid->ColWidthPx(1);
  EXPECT_GT(fitted, 150);
  EXPECT_LT(grid->ColWidthPx(2), 100);

  // A double-click on the border right of the first column's header sizes it again.
  grid->SetColWidthPx(1, 30);
  Pump();
  const int x = grid->GetRowLabelSize() + grid->ColRightPx(1) - 1;
  wxUIActionSimulator sim;
  sim.MouseMove(grid->ClientToScreen(wxPoint(x, grid->GetColLabelSize() / 2)));
  PumpFor(50);
  sim.MouseDblClick();
  PumpFor(300);
  EXPECT_EQ(fitted, grid->ColWidthPx(1));
}
