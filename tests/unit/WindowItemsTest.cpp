/*
 * Checks the menu text of a window: number, state mark, title.
 */
#include <gtest/gtest.h>

#include "querywin/WindowItems.h"

// From 10 up the ampersand goes before the second digit, so 123 gives "1&23". An ampersand in the
// title is doubled to show as itself.
TEST(WindowItems, NumbersMarksAndTitles) {
  struct Case {
    int number;
    bool canceling, executing;
    const char* title;
    const char* label;
  } cases[] = {
      {1, false, false, "a.sql", "&1 a.sql"},
      {9, false, true, "q", "&9 [Executing...] q"},
      {10, false, false, "q", "1&0 q"},
      {11, false, false, "q", "1&1 q"},
      {123, false, false, "q", "1&23 q"},
      {2, true, true, "q", "&2 [Canceling...] q"},
      {3, false, false, "R&D - q", "&3 R&&D - q"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::WindowItemLabel(c.number, c.canceling, c.executing, c.title), c.label) << c.number;
}
