// The editor's reach into its undo history under the undo limit: which steps can still be taken
// back and made again after steps are recorded, undone, redone, cleared, and the limit changes.
#include <gtest/gtest.h>

#include "querywin/UndoSteps.h"

TEST(UndoSteps, ReachAfterASequence) {
  // r: a step recorded, u: one undone, y: one redone, c: history emptied, digit: new limit.
  struct Case {
    int limit;
    const char* ops;
    int undo, redo;
  } cases[] = {
      {3, "rrrr", 3, 0},          // the oldest of four steps is out of reach
      {3, "rrrruuu", 0, 3},
      {3, "rrrruuuyyy", 3, 0},
      {3, "rruur", 1, 0},         // a new step leaves nothing to redo
      {5, "rrrrr2", 2, 0},        // a lower limit drops the oldest steps at once ...
      {5, "rrrrru2", 2, 1},       // ... and keeps what can be redone
      {2, "rr5rrr", 5, 0},        // a higher one keeps more from then on
      {3, "rrcr", 1, 0},
      {1, "rrruy", 1, 0},
      {0, "rr", 1, 0},            // at least one step
  };
  for (const auto& c : cases) {
    kv::UndoSteps steps(c.limit);
    for (const char* op = c.ops; *op; ++op) {
      switch (*op) {
        case 'r': steps.Recorded(); break;
        case 'u': steps.Undone(); break;
        case 'y': steps.Redone(); break;
        case 'c': steps.Cleared(); break;
        default: steps.SetLimit(*op - '0');
      }
    }
    EXPECT_EQ(steps.UndoCount(), c.undo) << c.limit << " " << c.ops;
    EXPECT_EQ(steps.RedoCount(), c.redo) << c.limit << " " << c.ops;
  }
}

TEST(UndoSteps, StoredLimitOutOfRangeIsTheMostSteps) {
  struct Case { int stored, limit; } cases[] = {{0, 700}, {-3, 700}, {701, 700}, {5000, 700}, {1, 1}, {700, 700}, {99, 99}};
  for (const auto& c : cases) EXPECT_EQ(kv::UndoSteps::LimitFromSetting(c.stored), c.limit) << c.stored;
}
