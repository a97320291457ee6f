#pragma once
// How wide a result grid's column must be for its widest text: the row numbers as "X"s (at least
// three), a header as its name with room for a sort mark, a cell as its text (short texts with
// one character of room more), measured in the grid's font from a table of character widths, up
// to a limit that ends the measuring. The column gets the widest, so that each text shows whole.
#include <cstdint>

#include "exec/ExecWindowHost.h"
#include "platform/grid/GridCells.h"

struct ColumnFit {
  int widthPx = 0;       // the width to give the column
  bool clipped = false;  // a text reached the limit
};

// Column `col` of the grid's cells (0: the row numbers) over the header and the data rows up to
// `lastRow` (-1: all of them). `rowCount` counts the header row.
ColumnFit FitColumn(const GridCells& cells, int col, std::int64_t lastRow, std::int64_t rowCount,
                    const CharWidths& widths, int limitPx, bool highDpi);
