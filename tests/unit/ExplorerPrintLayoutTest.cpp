// Pages of the printed explorer: how a tree longer and wider than a page is cut, that every
// item lands on exactly one page row and every pixel column on one page column, and the header
// and footer texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "explorer/TreePrintLayout.h"

namespace {

TreePrintMetrics Metrics(int width, int items, int pageWidth = 800, int pageHeight = 1000) {
  TreePrintMetrics m;
  m.pictureWidth = width;
  m.itemHeight = 20;
  m.itemCount = items;
  m.pageWidth = pageWidth;
  m.pageHeight = pageHeight;
  m.charWidth = 10;  // bands are 800 - 80 = 720 wide; 1000 / 20 - 6 = 44 lines a page
  return m;
}

TEST(ExplorerPrintLayout, PageCountsAcrossAndDown) {
  struct Case {
    int width, items;
    int columns, rows;
  } cases[] = {
      {300, 1, 1, 1},     // a tree that fits: one page
      {300, 0, 1, 1},     // nothing to print still prints the header and footer
      {300, 44, 1, 1},    // exactly one page of lines
      {300, 45, 1, 2},    // one line more starts a page
      {300, 1601, 1, 37}, // long trees print whole: no cut after 1601 items
      {720, 10, 1, 1},    // exactly the band's width
      {721, 10, 2, 1},    // a pixel wider: a second column
      {1440, 10, 2, 1},   // exactly two bands: no blank third column
      {1500, 100, 3, 3},
  };
  for (const Case& c : cases) {
    TreePrintLayout layout(Metrics(c.width, c.items));
    EXPECT_EQ(layout.Columns(), c.columns) << c.width << " x " << c.items;
    EXPECT_EQ(layout.Rows(), c.rows) << c.width << " x " << c.items;
    EXPECT_EQ(layout.PageCount(), c.columns * c.rows) << c.width << " x " << c.items;
  }
}

TEST(ExplorerPrintLayout, WideTreePagesRunAcrossThenDown) {
  TreePrintLayout layout(Metrics(1000, 50));
  ASSERT_EQ(layout.Columns(), 2);
  ASSERT_EQ(layout.Rows(), 2);
  struct Expect {
    int page, firstItem, itemCount, left, width;
  } pages[] = {
      {1, 0, 44, 0, 720},    // left part of the first band
      {2, 0, 44, 720, 280},  // the rest of the first band, as wide as what is left
      {3, 44, 6, 0, 720},    // left part of the second band
      {4, 44, 6, 720, 280},
  };
  for (const Expect& e : pages) {
    const TreePrintLayout::Band b = layout.PageBand(e.page);
    EXPECT_EQ(b.firstItem, e.firstItem) << "page " << e.page;
    EXPECT_EQ(b.itemCount, e.itemCount) << "page " << e.page;
    EXPECT_EQ(b.left, e.left) << "page " << e.page;
    EXPECT_EQ(b.width, e.width) << "page " << e.page;
  }
  EXPECT_EQ(layout.PageBand(0).itemCount, 0);
  EXPECT_EQ(layout.PageBand(5).itemCount, 0);
}

TEST(ExplorerPrintLayout, EveryItemAndColumnPrintedOnce) {
  for (int width : {1, 500, 720, 721, 2000, 2161}) {
    for (int items : {1, 43, 44, 45, 2000}) {
      TreePrintLayout layout(Metrics(width, items));
      std::vector<int> itemSeen(items, 0), pixelSeen(width, 0);
      for (int page = 1; page <= layout.PageCount(); ++page) {
        const TreePrintLayout::Band b = layout.PageBand(page);
        ASSERT_GE(b.itemCount, 1);
        ASSERT_GE(b.width, 1);
        if (b.left == 0) {
          for (int i = b.firstItem; i < b.firstItem + b.itemCount; ++i) ++itemSeen.at(i);
        }
        if (b.firstItem == 0) {
          for (int x = b.left; x < b.left + b.width && x < width; ++x) ++pixelSeen.at(x);
        }
      }
      EXPECT_EQ(std::count(itemSeen.begin(), itemSeen.end(), 1), items) << width << " x " << items;
      EXPECT_EQ(std::count(pixelSeen.begin(), pixelSeen.end(), 1), width) << width << " x " << items;
    }
  }
}

TEST(ExplorerPrintLayout, TinyPagesStillCarryALine) {
  // Paper smaller than the header and footer bands, narrower than the margins.
  TreePrintLayout layout(Metrics(300, 5, 50, 60));
  EXPECT_EQ(layout.LinesPerPage(), 1);
  EXPECT_EQ(layout.Rows(), 5);
  EXPECT_GE(layout.BandWidth(), 1);
  EXPECT_EQ(layout.PageCount(), layout.Columns() * 5);
}

TEST(ExplorerPrintLayout, HeaderAndPageTexts) {
  struct Case {
    const char* title;
    const char* header;
  } cases[] = {
      {"Query1 - sales (sa)", "Query1"},
      {"Query1 - a - b", "Query1"},
      {"Query1", "Query1"},
      {"C:-dir-file.sql", "C:-dir-file.sql"},  // a dash without spaces is part of the title
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TreePrintHeader(c.title), c.header) << c.title;
  EXPECT_EQ(TreePrintPageText(3, 8), "3 of 8");
}

}  // namespace
