#pragma once
// Where tiling puts the query windows. Tile Horizontally and Tile Vertically arrange the windows
// in columns as the desktop's window tiling does: with n windows, r = floor(sqrt(n)) rows and
// n / r columns (the two swapped for Tile Horizontally), the last column taking the windows
// left over. A tile must keep a usable size; where the area is too small for that many tiles,
// fewer tiles are made and the other windows become tabs in them.
#include <functional>
#include <vector>

namespace kv {

// The tiles of `count` windows: how many tiles each column holds, left to right.
std::vector<int> TileColumns(int count, bool horizontal);

// The columns of the most tiles (at most `count`) whose smallest tile, in an area of
// `width` x `height`, is still usable; one tile when none is.
std::vector<int> PlanTiles(int count, bool horizontal, int width, int height,
                           const std::function<bool(int tileWidth, int tileHeight)>& usable);

// Which tile each of `count` windows goes to, in order: runs of neighbours share a tile, the
// tiles early in the order taking one window more when they do not share evenly.
std::vector<int> AssignToTiles(int count, int tiles);

}  // namespace kv
