// How a grid falls onto printed pages: every row on some page, at least one row a page, column
// strips for a grid wider than a page, in the order of each band's strips.
#include <gtest/gtest.h>

#include "results/GridPrintLayout.h"

TEST(GridPrintLayout, EveryRowOnExactlyOnePageBand) {
  GridPrintInput in;
  in.rows = 5001;  // 5,000 rows and the header
  in.rowHeight = 20;
  in.colWidths = {40, 100, 200};
  in.pageHeight = 1000;  // 50 rows of room, 44 for grid rows
  const GridPrintLayout l = LayOutGridPages(in);
  EXPECT_EQ(44, l.rowsPerPage);
  EXPECT_EQ(1, l.strips);
  EXPECT_EQ(114, l.Pages());  // ceil(5001 / 44)
  std::int64_t next = 0;
  for (int p = 1; p <= l.Pages(); ++p) {
    const GridPage page = l.Page(p);
    EXPECT_EQ(next, page.firstRow) << p;
    next = page.lastRow + 1;
  }
  EXPECT_EQ(5001, next);
}

TEST(GridPrintLayout, AtLeastOneRowAPageAndStripsAcrossWideGrids) {
  GridPrintInput in;
  in.rows = 3;
  in.rowHeight = 50;
  in.pageHeight = 100;  // no room beside heading and footing: still one row a page
  in.aveCharWidth = 5;
  in.pageWidth = 540;   // 500 printable
  in.colWidths = {100, 450, 450};  // exactly two printable widths
  const GridPrintLayout l = LayOutGridPages(in);
  EXPECT_EQ(1, l.rowsPerPage);
  EXPECT_EQ(2, l.strips);
  EXPECT_EQ(6, l.Pages());
  // Each band's strips from left to right, then the next band.
  const GridPage p1 = l.Page(1), p2 = l.Page(2), p3 = l.Page(3);
  EXPECT_EQ(0, p1.firstRow);
  EXPECT_EQ(0, p1.left);
  EXPECT_EQ(500, p1.right);
  EXPECT_EQ(0, p2.firstRow);
  EXPECT_EQ(500, p2.left);
  EXPECT_EQ(1000, p2.right);
  EXPECT_EQ(1, p3.firstRow);
  EXPECT_EQ(0, p3.left);
}
