// Where tiling puts windows: the desktop's columns of windows, fewer tiles where tiles would be
// too small, and runs of neighbouring windows sharing a tile.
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

TEST(TileLayout, FewerTilesWhereTilesWouldBeTooSmall) {
  // A tile is usable from 373 x 280 on.
  auto usable = [](int w, int h) { return w >= 373 && h >= 280; };
  // Ten windows in 1400 x 953: ten tiles would be 238 high; nine are 317.
  EXPECT_EQ(kv::PlanTiles(10, true, 1400, 953, usable), (Columns{3, 3, 3}));
  // In 1000 x 650 four tiles of 500 x 325 are the most.
  EXPECT_EQ(kv::PlanTiles(10, true, 1000, 650, usable), (Columns{2, 2}));
  // Where the tiles fit, every window has one.
  EXPECT_EQ(kv::PlanTiles(3, false, 1400, 953, usable), (Columns{1, 1, 1}));
  // No room for two: one tab set.
  EXPECT_EQ(kv::PlanTiles(10, false, 500, 300, usable), (Columns{1}));
}

TEST(TileLayout, NeighboursShareATile) {
  EXPECT_EQ(kv::AssignToTiles(10, 9), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(kv::AssignToTiles(5, 2), (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(kv::AssignToTiles(3, 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(kv::AssignToTiles(2, 5), (std::vector<int>{0, 1}));
}

}  // namespace
