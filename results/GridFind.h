#pragma once
// Find in a result grid: a walk over the data cells from the current cell, by rows or by
// columns, to the end of the grid and round again from the first data cell, that stops at the
// first cell matching the sought text. A cycle of finds remembers the cell where it began (its
// origin) and ends, reporting nothing found, when it comes back there; the origin itself never
// counts as a hit.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct GridFindOptions {
  std::string text;
  bool wholeCell = false;
  bool matchCase = false;
  bool byRows = true;
};

// Whole cell: the cell equals the text (in any case unless matchCase); otherwise the cell
// contains it.
bool GridCellMatches(std::string_view cell, const GridFindOptions& options);

struct GridFindHit {
  bool found = false;
  std::int64_t row = 0;
  int col = 0;
};

// Searches the data cells of a grid with lastRow data rows and lastCol data columns, starting
// just after (startRow, startCol) and ending just before it or at the origin cell. `cell` gives
// a data cell's whole value.
GridFindHit SearchGridCells(const std::function<std::string_view(std::int64_t, int)>& cell,
                            std::int64_t lastRow, int lastCol, std::int64_t startRow, int startCol,
                            std::int64_t originRow, int originCol, const GridFindOptions& options);

// The not-found text of a grid find: a sought text longer than 700 characters shows its first
// 700 followed by "...".
std::string GridFindReportText(const std::string& sought);
