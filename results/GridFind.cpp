/*
 * Finds the next matching cell by two passes over the grid, one from the start cell to the end and
 * one from the first data cell back to the start. Rows and columns trade the roles of outer and
 * inner index, so both directions share the same loops. With 3 rows and 2 columns, by rows from
 * (2, 1), the order is (2, 2), (3, 1), (3, 2), (1, 1), (1, 2).
 */
#include "results/GridFind.h"

#include "common/LogFont.h"
#include "common/StringHelpers.h"

bool GridCellMatches(std::string_view cell, const GridFindOptions& o) {
  const std::string_view text(o.text);
  if (o.wholeCell) {
    if (cell.size() != text.size()) return false;
    // With equal sizes, a match at position 0 covers the whole cell.
    return o.matchCase ? cell == text : FindNoCase(cell, text) == 0;
  }
  return o.matchCase ? cell.find(text) != std::string_view::npos : FindNoCase(cell, text) >= 0;
}

GridFindHit SearchGridCells(const std::function<std::string_view(std::int64_t, int)>& cell,
                            std::int64_t lastRow, int lastCol, std::int64_t startRow, int startCol,
                            std::int64_t originRow, int originCol, const GridFindOptions& o) {
  GridFindHit hit;
  if (lastRow < 1 || lastCol < 1) return hit;
  // Outer and inner indexes: rows then columns when searching by rows, else the other way.
  const std::int64_t lastOuter = o.byRows ? lastRow : lastCol;
  const std::int64_t lastInner = o.byRows ? lastCol : lastRow;
  const std::int64_t startOuter = o.byRows ? startRow : startCol;
  const std::int64_t startInner = o.byRows ? startCol : startRow;
  auto at = [&](std::int64_t outer, std::int64_t inner, std::int64_t& row, int& col) {
    row = o.byRows ? outer : inner;
    col = static_cast<int>(o.byRows ? inner : outer);
  };
  auto isOrigin = [&](std::int64_t row, int col) { return row == originRow && col == originCol; };

  // From just after the start cell to the end of the grid.
  for (std::int64_t outer = startOuter; outer <= lastOuter; ++outer) {
    for (std::int64_t inner = outer == startOuter ? startInner : 1; inner <= lastInner; ++inner) {
      // Skipped before the origin test: the first find of a cycle starts on its origin and would
      // otherwise end at once.
      if (outer == startOuter && inner == startInner) continue;
      std::int64_t row = 0;
      int col = 0;
      at(outer, inner, row, col);
      // Tested before the text, so that the origin ends the search even when it matches.
      if (isOrigin(row, col)) return hit;
      if (GridCellMatches(cell(row, col), o)) return {true, row, col};
    }
  }
  // Round again from the first data cell up to the start cell.
  for (std::int64_t outer = 1; outer <= startOuter && outer <= lastOuter; ++outer) {
    for (std::int64_t inner = 1; inner <= lastInner; ++inner) {
      if (outer == startOuter && inner == startInner) return hit;
      std::int64_t row = 0;
      int col = 0;
      at(outer, inner, row, col);
      if (isOrigin(row, col)) return hit;
      if (GridCellMatches(cell(row, col), o)) return {true, row, col};
    }
  }
  return hit;
}

std::string GridFindReportText(const std::string& sought) {
  const std::string cut = kv::TruncateCodePoints(sought, 700);
  // Only a text that was really cut is smaller in bytes than the one sought.
  return cut.size() < sought.size() ? cut + "..." : sought;
}
