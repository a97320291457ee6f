// F4 and Shift+F4 over a run's errors: order, wrap-around and its report, and the error picked
// in the messages as the start of the walk.
#include <gtest/gtest.h>

#include "exec/ErrorNavigation.h"

TEST(ErrorNavigation, F4WalksForwardAndReportsTheWrapWithTheFirstEntry) {
  NavigationCycle cycle;
  std::vector<std::pair<int, bool>> steps;
  for (int i = 0; i < 7; ++i) {
    const int at = cycle.Next(3);
    steps.push_back({at, cycle.CheckWrap()});
  }
  EXPECT_EQ((std::vector<std::pair<int, bool>>{
                {0, false}, {1, false}, {2, false}, {0, true}, {1, false}, {2, false}, {0, true}}),
            steps);
}

TEST(ErrorNavigation, ShiftF4StartsAtTheLastEntry) {
  NavigationCycle cycle;
  EXPECT_EQ(2, cycle.Previous(3));
  EXPECT_FALSE(cycle.CheckWrap());
  EXPECT_EQ(1, cycle.Previous(3));
  EXPECT_FALSE(cycle.CheckWrap());
  EXPECT_EQ(0, cycle.Previous(3));
  EXPECT_FALSE(cycle.CheckWrap());
  EXPECT_EQ(2, cycle.Previous(3));
  EXPECT_TRUE(cycle.CheckWrap());
  // Mixed directions keep the same start.
  EXPECT_EQ(0, cycle.Next(3));
  EXPECT_FALSE(cycle.CheckWrap());
  EXPECT_EQ(-1, NavigationCycle{}.Next(0));
  cycle.Reset();
  EXPECT_EQ(-1, cycle.current);
  EXPECT_EQ(-1, cycle.start);
}

TEST(ErrorNavigation, PickedErrorBecomesTheStartAndIdenticalTextsStayApart) {
  const std::list<std::pair<std::string, int>> errors = {
      {"<eb1>no such table</eb1>", 0}, {"<eb2>no such table</eb2>", 40}, {"<eb3>x</eb3>", 90}};
  NavigationCycle cycle;
  EXPECT_EQ(40, FindErrorBatchByText(errors, "<eb2>no such table</eb2>", cycle));
  EXPECT_EQ(1, cycle.current);
  EXPECT_EQ(1, cycle.start);
  EXPECT_EQ(2, cycle.Next(3));
  EXPECT_FALSE(cycle.CheckWrap());
  EXPECT_EQ(0, cycle.Next(3));
  EXPECT_FALSE(cycle.CheckWrap());
  EXPECT_EQ(1, cycle.Next(3));
  EXPECT_TRUE(cycle.CheckWrap());
  EXPECT_EQ(-1, FindErrorBatchByText(errors, "<eb9>none</eb9>", cycle));
  EXPECT_EQ(-1, cycle.current);
  EXPECT_EQ("/src/a.sql (12): ", FormatTagPrefix("/src/a.sql", 12, false));
  EXPECT_EQ("/src/a.sql", FormatTagPrefix("/src/a.sql", 12, true));
}

// A found line opened from the messages becomes the current tag, and the start of the walk when
// the user picked it; a line listed twice stays where the walk is.
TEST(ErrorNavigation, AnOpenedFoundLineBecomesTheCurrentTag) {
  const std::list<std::string> tags = {"/a.sql (1): ", "/b.sql (4): ", "/a.sql (1): ", "/c.sql (2): "};
  NavigationCycle cycle;
  SelectTag(tags, "/b.sql (4): ", true, cycle);
  EXPECT_EQ(1, cycle.current);
  EXPECT_EQ(1, cycle.start);
  EXPECT_EQ(2, cycle.Next(4));
  SelectTag(tags, "/a.sql (1): ", false, cycle);
  EXPECT_EQ(2, cycle.current) << "the walk stays on the second listing of the line";
  EXPECT_EQ(1, cycle.start);
  SelectTag(tags, "/c.sql (2): ", false, cycle);
  EXPECT_EQ(3, cycle.current);
  EXPECT_EQ(1, cycle.start);
  SelectTag(tags, "/gone.sql (2): ", true, cycle);
  EXPECT_EQ(-1, cycle.current);
  EXPECT_EQ(-1, cycle.start);
}
