// The labels and commands of the items that name query windows.
#include <gtest/gtest.h>

#include "querywin/WindowMenuLabels.h"

using namespace kv::windowmenu;

TEST(WindowMenuLabels, CancelingOutranksExecuting) {
  EXPECT_EQ(StateMark(true, true), "[Canceling...] ");
  EXPECT_EQ(StateMark(false, true), "[Executing...] ");
  EXPECT_EQ(StateMark(false, false), "");
  EXPECT_EQ(ItemLabel(3, {"db - a.sql", true, false, false}), "&3 [Executing...] db - a.sql");
}

namespace {
std::vector<WindowFacts> Windows(int n) {
  std::vector<WindowFacts> w;
  for (int i = 1; i <= n; ++i) w.push_back({"w" + std::to_string(i)});
  return w;
}
}  // namespace

// The ninth item stands for the active window beyond the ninth, else for the one left last
// there, else for the ninth window; the other eight keep their windows.
TEST(WindowMenuLabels, TheNinthItemStandsForTheWindowBeyond) {
  struct Case {
    int active, overflow, shown;
    bool checked;
  } cases[] = {{11, 0, 11, true}, {2, 11, 11, false}, {2, 0, 9, false}, {9, 12, 9, true}, {12, 10, 12, true}};
  for (const Case& c : cases) {
    const std::vector<MenuEntry> e = WindowMenuEntries(Windows(12), c.active, c.overflow);
    ASSERT_EQ(e.size(), 9u);
    for (int n = 1; n <= 8; ++n) {
      EXPECT_EQ(e[n - 1].position, n);
      EXPECT_EQ(e[n - 1].checked, n == c.active);
    }
    EXPECT_EQ(e[8].position, c.shown) << c.active << "/" << c.overflow;
    EXPECT_EQ(e[8].label, "&9 w" + std::to_string(c.shown));
    EXPECT_EQ(e[8].checked, c.checked);
  }
  EXPECT_EQ(WindowMenuEntries(Windows(3), 2, 0).size(), 3u);
}

// Only connected windows are listed, numbered among themselves, each with the command of its own
// position; nothing to list greys the submenu.
TEST(WindowMenuLabels, OpenConnectionsSkipDisconnectedWindowsButKeepTheirPositions) {
  std::vector<WindowFacts> w = Windows(3);
  w[1].disconnected = true;
  OpenConnections list = OpenConnectionsEntries(w, 3, true);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0].label, "&1 w1");
  EXPECT_EQ(list.items[0].position, 1);
  EXPECT_EQ(list.items[1].label, "&2 w3");
  EXPECT_EQ(list.items[1].position, 3);
  EXPECT_TRUE(list.items[1].checked);
  EXPECT_FALSE(list.greyed);
  EXPECT_EQ(OpenConnectionsEntries(w, 1, false).items.size(), 3u);

  for (WindowFacts& f : w) f.disconnected = true;
  EXPECT_TRUE(OpenConnectionsEntries(w, 1, true).greyed);
  EXPECT_TRUE(OpenConnectionsEntries({}, 0, false).greyed);

  // Beyond the last id the Windows dialog names the rest.
  list = OpenConnectionsEntries(Windows(5), 0, false, 4);
  EXPECT_EQ(list.items.size(), 4u);
  EXPECT_TRUE(list.more);
  EXPECT_FALSE(OpenConnectionsEntries(Windows(4), 0, false, 4).more);
}

TEST(WindowMenuLabels, WindowTitlesSplitIntoDataSourceAndFile) {
  struct Case {
    const char *title, *path, *dataSource, *file;
  } cases[] = {
      {"pg - Untitled_1 - (New Query)", "", "pg", "Untitled_1 - (New Query)"},
      {"pg -- x - a.sql - (select 1)", "/q/a.sql", "pg -- x", "/q/a.sql - (select 1)"},
      {"pg - a.sql", "/q/a.sql", "pg", "a.sql"},
      {"no dash", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string ds, file;
    SplitWindowTitle(c.title, c.path, ds, file);
    EXPECT_EQ(ds, c.dataSource) << c.title;
    EXPECT_EQ(file, c.file) << c.title;
  }
}
