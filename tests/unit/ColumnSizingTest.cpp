// How wide Size to Fit makes a column: measured from the store in the grid font's character
// widths (every character 10 px here), with room for a header's sort mark, one character more
// for short texts, a limit that ends the measuring, and the cell's margins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "results/ColumnSizing.h"

namespace {

// Pixels a cell takes beside its text, which the widths carry as their padding.
constexpr int kMargins = 8;

CharWidths TenPixels() {
  CharWidths w;
  w.ascii.fill(10);
  w.other = 10;
  w.padding = kMargins;
  return w;
}

GridCells OneColumn(const std::string& header, const std::vector<std::string>& values) {
  auto store = std::make_shared<GridStore>(2);
  store->SetColumnHeader(1, header, 12, GridColumnKind::Text);
  for (const std::string& v : values) {
    store->BeginRow();
    store->AppendCell(v);
    store->EndRow();
  }
  store->SetRowCount(static_cast<std::int64_t>(values.size()) + 1);
  return GridCells(store, static_cast<std::int64_t>(values.size()));
}

}  // namespace

TEST(ColumnSizing, WidestTextWithItsRoomAndTheCellMargins) {
  const CharWidths widths = TenPixels();
  // Header "name" (4) with two characters for the mark; "abcdefghij" (10) as it is; "é" (1 character
  // of two bytes) with one character more.
  const GridCells cells = OneColumn("name", {"é", "abcdefghij", "xyz"});
  struct Case {
    const char* what;
    int col;
    std::int64_t lastRow;
    std::int64_t rowCount;
    int limit;
    int width;
    bool clipped;
  } cases[] = {
      {"all rows", 1, -1, 4, 1000, 100 + kMargins, false},
      {"the header and the first row only", 1, 1, 4, 1000, 60 + kMargins, false},
      {"a limit ends the measuring", 1, -1, 4, 80, 80, true},
      {"row numbers: at least three", 0, -1, 4, 1000, 30 + kMargins, false},
      {"row numbers: the digits of the last row", 0, -1, 12346, 1000, 50 + kMargins, false},
  };
  for (const Case& c : cases) {
    const ColumnFit fit = FitColumn(cells, c.col, c.lastRow, c.rowCount, widths, c.limit, false);
    EXPECT_EQ(c.width, fit.widthPx) << c.what;
    EXPECT_EQ(c.clipped, fit.clipped) << c.what;
  }
  // A high-resolution display gives short headers and every cell one character more.
  EXPECT_EQ(110 + kMargins, FitColumn(cells, 1, -1, 4, widths, 1000, true).widthPx);
  EXPECT_EQ(70 + kMargins, FitColumn(OneColumn("name", {"é"}), 1, -1, 2, widths, 1000, true).widthPx);
}
