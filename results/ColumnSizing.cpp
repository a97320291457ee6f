#include "results/ColumnSizing.h"

#include <algorithm>
#include <string>

#include "exec/GridExecutor.h"

namespace {
// From this length a value shows a shorter text in the grid, which is what is measured.
constexpr std::size_t kLongValueChars = 43681;
}  // namespace

ColumnFit FitColumn(const GridCells& cells, int col, std::int64_t lastRow, std::int64_t rowCount,
                    const CharWidths& widths, int limitPx, bool highDpi) {
  ColumnFit fit;
  int widest = 0;
  auto take = [&](int px) {
    if (px >= limitPx) {
      widest = limitPx;
      fit.clipped = true;
      return false;
    }
    widest = std::max(widest, px);
    return true;
  };
  if (col == 0) {
    const int digits = static_cast<int>(std::to_string(std::max<std::int64_t>(rowCount - 1, 0)).size());
    const int n = std::max(digits, 3) + (highDpi ? 1 : 0);
    take(MeasureWithCharWidths(widths, std::string(static_cast<std::size_t>(n), 'X'), n));
  } else if (cells.IsValid()) {
    // The header's name with room for a sort mark after it.
    const std::string name = cells.Header(col);
    const std::string measured = name + "xx";
    if (take(MeasureWithCharWidths(widths, measured, HeaderMeasureChars(CountChars(name), 1 << 30, highDpi)))) {
      const std::int64_t last = lastRow < 0 ? cells.DataRows() : std::min(lastRow, cells.DataRows());
      for (std::int64_t r = 1; r <= last; ++r) {
        std::string_view text = cells.Value(r, col);
        std::string shown;
        if (text.size() >= kLongValueChars) {
          shown = cells.Store().CellText(cells.StoreRow(r), col);
          text = shown;
        }
        if (!take(MeasureWithCharWidths(widths, text, CellMeasureChars(CountChars(text), 1 << 30, highDpi)))) break;
      }
    }
  }
  // The measure holds the cell's margins (the widths' padding): the widest text shows whole.
  fit.widthPx = widest;
  return fit;
}
