// Where tiling puts windows: each in a tile of its own, in one line or a grid as the tiles'
// size allows, and the desktop's grid where no grid gives usable tiles.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "app/TileLayout.h"

namespace {

using Columns = std::vector<int>;

TEST(TileLayout, ColumnsFollowTheDesktopsTiling) {
  struct Case {
    int count;
    bool horizontal;
    Columns columns;
  };
  const Case cases[] = {
      {1, false, {1}},          {1, true, {1}},
      {2, false, {1, 1}},       {2, true, {2}},
      {3, false, {1, 1, 1}},    {3, true, {3}},
      {4, false, {2, 2}},       {4, true, {2, 2}},
      {5, false, {2, 3}},       {5, true, {2, 3}},
      {10, false, {3, 3, 4}},   {10, true, {3, 3, 4}},
      {12, false, {3, 3, 3, 3}}, {12, true, {4, 4, 4}},
      {17, false, {4, 4, 4, 5}}, {17, true, {4, 4, 4, 5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::TileColumns(c.count, c.horizontal), c.columns) << c.count << (c.horizontal ? " horizontal" : "");
  EXPECT_TRUE(kv::TileColumns(0, false).empty());
  // Every window gets a tile, whatever the count.
  for (int n = 1; n <= 600; ++n)
    for (bool horizontal : {false, true}) {
      const Columns columns = kv::TileColumns(n, horizontal);
      ASSERT_EQ(std::accumulate(columns.begin(), columns.end(), 0), n) << n;
      ASSERT_GT(*std::min_element(columns.begin(), columns.end()), 0) << n;
    }
}

// Every window gets a tile of its own: in one line while the tiles are usable (a column of
// windows one above the other for Tile Horizontally, a row side by side for Tile Vertically),
// else in a grid of as few columns (Horizontally) or rows (Vertically) as give usable tiles,
// else in the desktop's grid.
TEST(TileLayout, EveryWindowGetsATileOfItsOwn) {
  // A tile is usable from 373 x 280 on; the notebook is 1400 x 953.
  auto usable = [](int w, int h) { return w >= 373 && h >= 280; };
  struct Case {
    int count;
    Columns horizontal, vertical;
  };
  const Case cases[] = {
      {1, {1}, {1}},
      {2, {2}, {1, 1}},
      {3, {3}, {1, 1, 1}},
      {4, {2, 2}, {2, 2}},
      {5, {2, 3}, {1, 2, 2}},
      {6, {3, 3}, {2, 2, 2}},
      {7, {2, 2, 3}, {2, 2, 3}},
      {8, {2, 3, 3}, {2, 3, 3}},
      {9, {3, 3, 3}, {3, 3, 3}},
      {10, {3, 3, 4}, {3, 3, 4}},  // no grid of usable tiles: the desktop's grid
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kv::PlanTiles(c.count, true, 1400, 953, usable), c.horizontal) << c.count << " horizontal";
    EXPECT_EQ(kv::PlanTiles(c.count, false, 1400, 953, usable), c.vertical) << c.count << " vertical";
  }
  // A tall narrow notebook: Tile Vertically needs rows where Tile Horizontally still has room.
  EXPECT_EQ(kv::PlanTiles(3, true, 500, 1200, usable), (Columns{3}));
  EXPECT_EQ(kv::PlanTiles(3, false, 500, 1200, usable), (Columns{3}));
  // Without a limit every window stays in one line; with no room at all each still has a tile.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(kv::PlanTiles(n, true, 1400, 953, nullptr), Columns{n});
    EXPECT_EQ(kv::PlanTiles(n, false, 1400, 953, nullptr), Columns(static_cast<size_t>(n), 1));
    const Columns cramped = kv::PlanTiles(n, false, 300, 200, usable);
    EXPECT_EQ(std::accumulate(cramped.begin(), cramped.end(), 0), n);
    EXPECT_EQ(cramped, kv::TileColumns(n, false));
  }
}

}  // namespace
