// The grid store keeps every value whole and in place while rows are appended, reads cells in
// the grid's coordinates (header row 0, row numbers in column 0) and stays compact.
#include <gtest/gtest.h>

#include <string>

#include "platform/grid/GridStore.h"

namespace {

std::string ValueFor(std::int64_t row, int col) {
  // Lengths vary from 0 to a few hundred bytes so that rows straddle page ends.
  std::string s = "r" + std::to_string(row) + "c" + std::to_string(col);
  s.append(static_cast<std::size_t>((row * 7 + col * 13) % 300), static_cast<char>('a' + col));
  if ((row + col) % 11 == 0) s.clear();
  return s;
}

}  // namespace

TEST(GridStore, CoordinatesHeaderRowNumbersAndUnwrittenRows) {
  GridStore g(3);
  EXPECT_EQ(g.ColCount(), 3);
  EXPECT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.HasRows(), -1);
  g.SetColumnHeader(1, "id", 4, GridColumnKind::Integer);
  g.SetColumnHeader(2, "name", 12, GridColumnKind::Text);
  g.SetRowCount(7001);

  g.BeginRow();
  g.AppendCell("1");
  g.AppendCell("ä€😀");
  g.EndRow();
  g.BeginRow();
  g.AppendCell("2");  // the row ends before its second value: that cell is empty
  g.EndRow();

  EXPECT_EQ(g.CellText(0, 0), "");
  EXPECT_EQ(g.CellText(0, 1), "id");
  EXPECT_EQ(g.CellText(0, 2), "name");
  EXPECT_EQ(g.ColumnKind(1), GridColumnKind::Integer);
  EXPECT_EQ(g.ColumnSqlType(2), 12);
  EXPECT_EQ(g.CellText(1, 0), "1");
  EXPECT_EQ(g.CellText(2, 0), "2");
  EXPECT_EQ(g.CellText(1, 2), "ä€😀");
  EXPECT_EQ(g.CellText(2, 2), "");
  // Rows the grid has but the writer has not reached, and cells outside the grid, are empty.
  EXPECT_EQ(g.CellText(3, 0), "");
  EXPECT_EQ(g.CellText(3, 1), "");
  EXPECT_EQ(g.CellText(1, 3), "");
  EXPECT_EQ(g.CellText(-1, 1), "");
  EXPECT_EQ(g.DataRows(), 2);
  EXPECT_EQ(g.RowCount(), 7001);
}

TEST(GridStore, EmptyResultShowsZeroInTheFirstRowNumber) {
  GridStore g(2);
  g.SetColumnHeader(1, "x", 12, GridColumnKind::Text);
  g.SetHasRows(0);
  EXPECT_EQ(g.CellText(1, 0), "0");
  EXPECT_EQ(g.CellText(1, 1), "");
  EXPECT_EQ(g.CellText(2, 0), "");
  // A grid asked for with no column still has one data column.
  EXPECT_EQ(GridStore(0).ColCount(), 2);
}

TEST(GridStore, ManyRowsAndLongValuesReadBackWhole) {
  GridStore g(5);
  const std::int64_t rows = 20000;  // several row blocks and byte pages
  const std::string big(700000, 'Z');  // larger than a page
  for (std::int64_t r = 1; r <= rows; ++r) {
    g.BeginRow();
    for (int c = 1; c <= 4; ++c) {
      if (r == 777 && c == 3) {
        g.AppendCell(big, "(double-click to view the contents) | key");
      } else {
        g.AppendCell(ValueFor(r, c));
      }
    }
    g.EndRow();
  }
  ASSERT_EQ(g.DataRows(), rows);
  for (std::int64_t r = 1; r <= rows; ++r) {
    for (int c = 1; c <= 4; ++c) {
      if (r == 777 && c == 3) continue;
      ASSERT_EQ(g.FullText(r, c), ValueFor(r, c)) << r << "," << c;
    }
  }
  EXPECT_EQ(g.FullText(777, 3), big);
  EXPECT_EQ(g.CellText(777, 3), "(double-click to view the contents) | key");
  EXPECT_EQ(g.CellText(777, 4), ValueFor(777, 4));
  EXPECT_EQ(g.CellText(rows, 0), std::to_string(rows));
}

TEST(GridStore, AbandonedRowLeavesNoTrace) {
  GridStore g(3);
  g.BeginRow();
  g.AppendCell("kept");
  g.AppendCell("too");
  g.EndRow();
  g.BeginRow();
  g.AppendCell(std::string(400000, 'x'));  // forces a fresh page for the open row
  g.AbandonRow();
  g.BeginRow();
  g.AppendCell("next");
  g.EndRow();
  ASSERT_EQ(g.DataRows(), 2);
  EXPECT_EQ(g.FullText(1, 1), "kept");
  EXPECT_EQ(g.FullText(1, 2), "too");
  EXPECT_EQ(g.FullText(2, 1), "next");
  EXPECT_EQ(g.FullText(2, 2), "");
}

TEST(GridStore, CompactAgainstOneStringPerCell) {
  GridStore g(6);
  const std::int64_t rows = 100000;
  std::size_t textBytes = 0;
  for (std::int64_t r = 1; r <= rows; ++r) {
    g.BeginRow();
    for (int c = 1; c <= 5; ++c) {
      std::string v = std::to_string(r * 31 + c);
      textBytes += v.size();
      g.AppendCell(v);
    }
    g.EndRow();
  }
  // One std::string per cell would cost 32 bytes each before any heap text; the store pays
  // its text, a 4-byte offset per cell and a pointer per row, plus one partly used page.
  const std::size_t cells = static_cast<std::size_t>(rows) * 5;
  EXPECT_LT(g.MemoryBytes(), textBytes + cells * 4 + rows * 8 + 1024 * 1024);
  EXPECT_LT(g.MemoryBytes(), cells * 32);
}

TEST(GridStore, ClearEmptiesCellsButKeepsShape) {
  GridStore g(3);
  g.SetColumnHeader(1, "a", 93, GridColumnKind::DateTime);
  g.SetColWidthTwips(1, 1425);
  g.SetRowCount(4);
  g.BeginRow();
  g.AppendCell("1", "shown");
  g.AppendCell("2");
  g.EndRow();
  g.Clear();
  EXPECT_EQ(g.DataRows(), 0);
  EXPECT_EQ(g.CellText(0, 1), "");
  EXPECT_EQ(g.CellText(1, 1), "");
  EXPECT_EQ(g.CellText(1, 0), "");
  EXPECT_EQ(g.ColumnKind(1), GridColumnKind::DateTime);
  EXPECT_EQ(g.ColWidthTwips(1), 1425);
  EXPECT_EQ(g.RowCount(), 4);
  // The store can be filled again afterwards.
  g.BeginRow();
  g.AppendCell("again");
  g.EndRow();
  EXPECT_EQ(g.CellText(1, 1), "again");
}
