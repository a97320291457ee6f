#include "app/TileLayout.h"

#include <algorithm>
#include <cmath>

namespace kv {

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
  for (int tiles = count; tiles > 1; --tiles) {
    const std::vector<int> columns = TileColumns(tiles, horizontal);
    const int most = *std::max_element(columns.begin(), columns.end());
    const int tileWidth = width / static_cast<int>(columns.size());
    const int tileHeight = height / most;
    if (usable(tileWidth, tileHeight)) return columns;
  }
  return {1};
}

std::vector<int> AssignToTiles(int count, int tiles) {
  std::vector<int> tileOf;
  if (count <= 0 || tiles <= 0) return tileOf;
  tiles = std::min(tiles, count);
  const int base = count / tiles, extra = count % tiles;
  for (int t = 0; t < tiles; ++t)
    for (int i = 0; i < base + (t < extra ? 1 : 0); ++i) tileOf.push_back(t);
  return tileOf;
}

}  // namespace kv
