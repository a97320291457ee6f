#include "app/TileLayout.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// `count` tiles spread over `columns` columns as evenly as they go.
std::vector<int> Spread(int count, int columns) {
  std::vector<int> result(static_cast<size_t>(columns), count / columns);
  const int extra = count % columns;
  for (int c = columns - extra; c < columns; ++c) ++result[static_cast<size_t>(c)];
  return result;
}

}  // namespace

std::vector<int> TileColumns(int count, bool horizontal) {
  if (count <= 0) return {};
  int rows = static_cast<int>(std::sqrt(static_cast<double>(count)));
  // sqrt of a perfect square may come out just below it.
  while ((rows + 1) * (rows + 1) <= count) ++rows;
  while (rows * rows > count) --rows;
  int columns = count / rows;
  if (horizontal) std::swap(rows, columns);
  std::vector<int> result(static_cast<size_t>(columns), rows);
  result.back() = count - rows * (columns - 1);
  return result;
}

std::vector<int> PlanTiles(int count, bool horizontal, int width, int height,
                           const std::function<bool(int, int)>& usable) {
  if (count <= 0) return {};
  // One line of tiles first (a column for Tile Horizontally, a row for Tile Vertically), then
  // two, three... lines of at most `across` tiles, until the tiles are usable.
  for (int lines = 1; lines <= count; ++lines) {
    const int across = (count + lines - 1) / lines;  // tiles in the longest line
    const int columns = horizontal ? lines : across;
    const int rows = horizontal ? across : lines;
    if (!usable || usable(width / columns, height / rows)) return Spread(count, columns);
  }
  return TileColumns(count, horizontal);
}

}  // namespace kv
