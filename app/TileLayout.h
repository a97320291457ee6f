#pragma once
// Where tiling puts the query windows. Every window gets a tile of its own, so that all show at
// once: Tile Horizontally puts them one above the other, Tile Vertically side by side. Where that
// many would make tiles too thin to use, they go into a grid: Tile Horizontally keeps as few
// columns as give usable tiles (favouring rows), Tile Vertically as few rows (favouring
// columns); where no grid gives usable tiles, the desktop's near-square grid holds them.
#include <functional>
#include <vector>

namespace kv {

// The desktop's grid of `count` tiles: with r = floor(sqrt(count)) rows and count / r columns
// (the two swapped when `horizontal`), the last column taking the tiles left over. How many
// tiles each column holds, left to right.
std::vector<int> TileColumns(int count, bool horizontal);

// The tiles of `count` windows in an area of `width` x `height`, one per window: how many tiles
// each column holds, left to right (the later columns taking one more where they do not share
// evenly). `usable` says whether a tile of a size is usable; none: every size is.
std::vector<int> PlanTiles(int count, bool horizontal, int width, int height,
                           const std::function<bool(int tileWidth, int tileHeight)>& usable);

}  // namespace kv
