/*
 * Tests the window lock helpers, the application log and the queries over open query windows, with
 * fakes in place of real windows and arrangers. The lock tests probe from a second thread, since
 * the owner may take the lock again. The log tests swap the one writer that WriteLog uses and must
 * leave it unset at the end. The window tests set flags on FakeWindow, run a query or a title
 * update over a list of pointers, and look at the result or at the count of caption writes.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/AppLog.h"
#include "common/Locking.h"
#include "common/WindowQueries.h"

TEST(Locking, SafeLockTakesTheWindowsLock) {
  CCriticalSectionHolder holder;
  ASSERT_TRUE(holder.m_pCriticalSection);
  ASSERT_TRUE(SafeLock(holder));
  // Held: another thread cannot take it; the holder's own thread can again.
  auto other = std::async(std::launch::async, [&] { return holder.m_pCriticalSection->try_lock(); });
  EXPECT_FALSE(other.get());
  ASSERT_TRUE(SafeLock(&holder));
  // Two successful locks need two unlocks; only after the second can another thread get in.
  EXPECT_TRUE(SafeUnlock(&holder));
  EXPECT_TRUE(SafeUnlock(holder));
  auto free = std::async(std::launch::async, [&] {
    bool got = holder.m_pCriticalSection->try_lock();
    // The probing thread must give back what it took, since a mutex may be unlocked only by its
    // owner and must not be destroyed while held.
    if (got) holder.m_pCriticalSection->unlock();
    return got;
  });
  EXPECT_TRUE(free.get());
}

TEST(Locking, AHolderWithoutALockRefusesAtOnce) {
  CCriticalSectionHolder holder;
  // A holder can lose its lock object; both calls then answer false without waiting, as they do
  // for a null pointer.
  holder.m_pCriticalSection.reset();
  EXPECT_FALSE(SafeLock(holder));
  EXPECT_FALSE(SafeUnlock(holder));
  EXPECT_FALSE(SafeLock(nullptr));
  EXPECT_FALSE(SafeUnlock(nullptr));
}

TEST(AppLog, WritesUnchangedOnlyWhileOpenAndNeverRaises) {
  std::string log;
  // Text written while no writer is set is dropped, not kept for later: it is missing from the log
  // compared below.
  WriteLog("lost\r\n");
  EXPECT_FALSE(IsLogOpen());
  // The writer holds a reference to the local log, so it must be replaced before this test
  // returns.
  SetLogWriter([&log](const std::string& t) { log += t; });
  EXPECT_TRUE(IsLogOpen());
  WriteLog("[Exception(s)]\n");
  WriteLog("a\r\nb");
  EXPECT_EQ(log, "[Exception(s)]\na\r\nb");
  // An exception from the writer must stop inside WriteLog, so that logging cannot break its
  // caller.
  SetLogWriter([](const std::string&) { throw std::runtime_error("disk full"); });
  EXPECT_NO_THROW(WriteLog("x"));
  SetLogWriter(nullptr);
  EXPECT_FALSE(IsLogOpen());
}

namespace {

struct FakeWindow : IQueryWindowState {
  bool executing = false, pending = false, fif = false, disconnected = false, minimised = false,
       canceled = false, destroying = false, maximised = false, throws = false;
  std::string title = "Query1.sql", caption;
  bool hasDoc = true;
  int captionWrites = 0;

  bool IsExecuting() const override {
    // Only this query raises, so a walk fails on this window only if it asks about executing.
    if (throws) throw std::runtime_error("gone");
    return executing;
  }
  bool HasPendingTransaction() const override { return pending; }
  bool HasFindInFilesResults() const override { return fif; }
  bool IsDisconnected() const override { return disconnected; }
  bool IsMinimised() const override { return minimised; }
  bool HasCanceledStatus() const override { return canceled; }
  bool IsDestroying() const override { return destroying; }
  bool IsMaximised() const override { return maximised; }
  bool GetActiveDocumentTitle(std::string& t) const override {
    // Without a document the caller's string is left untouched and only the result tells.
    if (hasDoc) t = title;
    return hasDoc;
  }
  std::string GetCaption() const override { return caption; }
  void SetCaption(const std::string& c) override {
    caption = c;
    // Counts calls, not changes, so that a needless write of the same caption shows up.
    ++captionWrites;
  }
};

}  // namespace

TEST(WindowQueries, AnyChildFrameMatchesOneOfTheRequestedConditions) {
  FakeWindow a, b;
  b.disconnected = true;
  b.pending = true;
  std::vector<IQueryWindowState*> windows{&a, &b};
  // Nothing asked: never a match, whatever the windows are.
  EXPECT_FALSE(AnyChildFrameMatches(windows, {}));

  // Builds a request with one condition set, picked by member pointer.
  auto only = [](auto member) {
    WindowConditions c;
    c.*member = true;
    return c;
  };
  EXPECT_TRUE(AnyChildFrameMatches(windows, only(&WindowConditions::disconnected)));
  EXPECT_TRUE(AnyChildFrameMatches(windows, only(&WindowConditions::pendingTransaction)));
  EXPECT_TRUE(AnyChildFrameMatches(windows, only(&WindowConditions::connected)));  // a
  EXPECT_FALSE(AnyChildFrameMatches(windows, only(&WindowConditions::executing)));
  EXPECT_FALSE(AnyChildFrameMatches(windows, only(&WindowConditions::minimised)));
  EXPECT_FALSE(AnyChildFrameMatches(windows, only(&WindowConditions::canceled)));
  EXPECT_FALSE(AnyChildFrameMatches(windows, only(&WindowConditions::findInFilesResults)));
  a.disconnected = true;
  EXPECT_FALSE(AnyChildFrameMatches(windows, only(&WindowConditions::connected)));
  EXPECT_FALSE(AnyChildFrameMatches({}, only(&WindowConditions::disconnected)));

  // A failure while walking ends the walk with false.
  a.throws = true;
  // Both windows are disconnected and would match, yet the answer is false: asking a whether it is
  // executing raises first, and the walk does not go on to b.
  WindowConditions c = only(&WindowConditions::executing);
  c.disconnected = true;
  EXPECT_FALSE(AnyChildFrameMatches(windows, c));
}

TEST(WindowQueries, CaptionsAreBlankInTheTransientStatesAndWrittenOnlyOnChange) {
  FakeWindow a, b, c;
  b.maximised = true;
  c.hasDoc = false;
  c.caption = "kept";
  std::vector<IQueryWindowState*> windows{&a, &b, &c};
  UpdateChildFrameTitles(windows, false, true);
  EXPECT_EQ(a.caption, "Query1.sql");
  EXPECT_EQ(b.caption, "");
  EXPECT_EQ(c.caption, "kept");
  EXPECT_EQ(b.captionWrites, 0);  // already empty
  UpdateChildFrameTitles(windows, false, true);
  EXPECT_EQ(a.captionWrites, 1);
  // Each round is one transient state: creating, not settled, or a being destroyed. Titles are
  // blanked, then a gets its own back. c has no document, so once blanked it stays blank.
  for (auto [creating, settled, destroying] : {std::tuple{true, true, false}, {false, false, false},
                                               {false, true, true}}) {
    a.destroying = destroying;
    UpdateChildFrameTitles(windows, creating, settled);
    EXPECT_EQ(a.caption, "");
    EXPECT_EQ(c.caption, "");
    a.destroying = false;
    UpdateChildFrameTitles(windows, false, true);
    EXPECT_EQ(a.caption, "Query1.sql");
  }
}

TEST(WindowQueries, ArrangementRunsAgainOnlyAfterARestore) {
  struct Arranger : IWindowArranger {
    int arranged = 0, cascaded = 0;
    int restoreOnCalls = 1;  // how many first calls report a restore
    void ArrangeMatchingWindows(const WindowConditions&, bool, bool& restored) override {
      // Counts first, then compares: with a limit of 1, call one reports a restore (1 <= 1) and
      // call two does not (2 <= 1), which makes two passes. A limit of 0 makes one.
      restored = ++arranged <= restoreOnCalls;
    }
    void RestoreAndCascadeAll(bool& restored) override { restored = ++cascaded <= restoreOnCalls; }
  };
  Arranger f;
  QuickArrangeWindows(f, WindowConditions{}, true);
  QuickArrangeAllWindows(f);
  EXPECT_EQ(f.arranged, 2);
  EXPECT_EQ(f.cascaded, 2);
  Arranger g;
  g.restoreOnCalls = 0;
  QuickArrangeWindows(g, WindowConditions{}, false);
  QuickArrangeAllWindows(g);
  EXPECT_EQ(g.arranged, 1);
  EXPECT_EQ(g.cascaded, 1);
  // Even when the second pass restores again, there is no third.
  Arranger h;
  h.restoreOnCalls = 5;
  QuickArrangeWindows(h, WindowConditions{}, false);
  EXPECT_EQ(h.arranged, 2);
}
