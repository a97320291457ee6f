// Find in a result grid: the cell test, the walk by rows and by columns with its wrap-around and
// the origin that ends a cycle, and the context menu's selection and item rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/GridFind.h"
#include "results/GridMenuRules.h"

namespace {

// A grid of rows x cols data cells, each holding the given text ("" elsewhere).
struct Cells {
  std::vector<std::vector<std::string>> rows;
  std::string_view operator()(std::int64_t r, int c) const {
    return rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
  }
};

}  // namespace

TEST(GridFind, CellTest) {
  struct Case {
    const char* cell;
    const char* text;
    bool whole, matchCase, match;
  } cases[] = {
      {"Hello World", "world", false, false, true},  {"Hello World", "world", false, true, false},
      {"Hello World", "World", false, true, true},   {"Hello World", "world", true, false, false},
      {"WORLD", "world", true, false, true},         {"WORLD", "world", true, true, false},
      {"", "x", false, false, false},
  };
  for (const Case& c : cases) {
    GridFindOptions o{c.text, c.whole, c.matchCase, true};
    EXPECT_EQ(c.match, GridCellMatches(c.cell, o)) << c.cell << " / " << c.text;
  }
}

TEST(GridFind, WalkOrderWrapsAndStopsAtTheOrigin) {
  // Two hits A and B after the current cell (1,1) when walking by rows; by columns B comes
  // first (column 1 is walked down before column 2).
  Cells cells{{{"", "xA"}, {"xB", ""}}};
  GridFindOptions byRows{"x", false, false, true};
  GridFindHit hit = SearchGridCells(cells, 2, 2, 1, 1, 1, 1, byRows);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(1, hit.row);
  EXPECT_EQ(2, hit.col);
  hit = SearchGridCells(cells, 2, 2, hit.row, hit.col, 1, 1, byRows);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(2, hit.row);
  EXPECT_EQ(1, hit.col);
  // From B the walk wraps and reaches the origin (1,1) before A: the cycle ends.
  EXPECT_FALSE(SearchGridCells(cells, 2, 2, 2, 1, 1, 1, byRows).found);
  // A new cycle from B finds A.
  hit = SearchGridCells(cells, 2, 2, 2, 1, 2, 1, byRows);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(1, hit.row);

  GridFindOptions byCols = byRows;
  byCols.byRows = false;
  hit = SearchGridCells(cells, 2, 2, 1, 1, 1, 1, byCols);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(2, hit.row);
  EXPECT_EQ(1, hit.col);
}

TEST(GridFind, TheOnlyMatchInTheOriginIsNeverReported) {
  Cells cells{{{"x", ""}, {"", ""}}};
  EXPECT_FALSE(SearchGridCells(cells, 2, 2, 1, 1, 1, 1, GridFindOptions{"x", false, false, true}).found);
}

TEST(GridFind, ReportCutsLongTextsAtACharacter) {
  EXPECT_EQ("abc", GridFindReportText("abc"));
  const std::string text700(700, 'a');
  EXPECT_EQ(text700, GridFindReportText(text700));
  EXPECT_EQ(std::string(699, 'a') + "ä...", GridFindReportText(std::string(699, 'a') + "äb"));
}

TEST(GridMenu, RightClickMovesTheSelection) {
  GridMenuInput base;
  base.rowCount = 11;  // 10 data rows
  base.colCount = 4;   // 3 data columns
  base.hasRows = true;
  struct Case {
    const char* what;
    std::int64_t mouseRow;
    int mouseCol;
    GridSelection before, after;
  } cases[] = {
      {"corner selects every data cell", 0, 0, {2, 2, 2, 2}, {1, 10, 1, 3}},
      {"row number selects its row", 4, 0, {2, 2, 2, 2}, {4, 4, 1, 3}},
      {"header selects its column", 0, 2, {2, 2, 3, 3}, {1, 10, 2, 2}},
      {"cell outside a selection becomes the cell", 7, 3, {1, 3, 1, 2}, {7, 7, 3, 3}},
      {"cell inside a multi-cell selection keeps it", 2, 2, {1, 3, 1, 2}, {1, 3, 1, 2}},
      {"outside the cells keeps it", -1, -1, {2, 2, 2, 2}, {2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    GridMenuInput in = base;
    in.mouseRow = c.mouseRow;
    in.mouseCol = c.mouseCol;
    in.curRow = c.before.curRow;
    in.selEndRow = c.before.selEndRow;
    in.curCol = c.before.curCol;
    in.selEndCol = c.before.selEndCol;
    EXPECT_EQ(c.after, ContextMenuSelection(in)) << c.what;
  }
}

TEST(GridMenu, SortItemsNameTheColumnAndFollowItsMark) {
  GridMenuInput in;
  in.rowCount = 4;
  in.colCount = 3;
  in.hasRows = true;
  in.mouseRow = 0;
  in.mouseCol = 1;
  in.curRow = 1;
  in.selEndRow = 3;
  const std::string name31(31, 'n');
  GridMenuItems items = ContextMenuItems(in, name31, "", name31);
  EXPECT_EQ("Sort '" + std::string(30, 'n') + "...' &Ascending", items.sortAscending);
  EXPECT_TRUE(items.sortAscendingEnabled);
  EXPECT_TRUE(items.sortDescendingEnabled);
  items = ContextMenuItems(in, "a&b", " >", "a&b");
  EXPECT_EQ("Sort 'a&&b' &Descending", items.sortDescending);
  EXPECT_FALSE(items.sortAscendingEnabled);
  EXPECT_TRUE(items.sortDescendingEnabled);
  items = ContextMenuItems(in, "a", " <", "a");
  EXPECT_TRUE(items.sortAscendingEnabled);
  EXPECT_FALSE(items.sortDescendingEnabled);
  // A grid being filled, or with fewer than two data rows, offers neither.
  in.filling = true;
  EXPECT_FALSE(ContextMenuItems(in, "a", "", "a").sortAscendingEnabled);
  in.filling = false;
  in.rowCount = 2;
  EXPECT_FALSE(ContextMenuItems(in, "a", "", "a").sortDescendingEnabled);
  EXPECT_EQ("Sort &Ascending", ContextMenuItems(in, "a", "", "a").sortAscending);
}

TEST(GridMenu, SelectionSortAndViewContents) {
  GridMenuInput in;
  in.rowCount = 6;
  in.colCount = 3;
  in.hasRows = true;
  in.mouseRow = 2;
  in.mouseCol = 1;
  in.curRow = 1;
  in.selEndRow = 3;
  GridMenuItems items = ContextMenuItems(in, "a", "", "b");
  EXPECT_TRUE(items.sortSelectionEnabled);
  EXPECT_EQ("Sort Se&lection by 'b' Ascending", items.sortSelectionAscending);
  EXPECT_EQ("Sort Selec&tion by 'b' Descending", items.sortSelectionDescending);
  EXPECT_FALSE(items.viewContentsEnabled);
  in.selEndRow = 1;
  items = ContextMenuItems(in, "a", "", "b");
  EXPECT_FALSE(items.sortSelectionEnabled);
  EXPECT_TRUE(items.viewContentsEnabled);
  EXPECT_TRUE(items.copyEnabled);
  in.hasRows = false;
  EXPECT_FALSE(ContextMenuItems(in, "a", "", "b").copyEnabled);
}
