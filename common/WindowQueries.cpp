/*
 * Tests windows against a set of conditions, refreshes their captions and runs the frame's
 * arrangement passes. AnyChildFrameMatches applies QueryWindowMatches to one window after another,
 * while the caption walk and the arrangement functions work independently of it. Null entries in a
 * window list are skipped.
 */
#include "common/WindowQueries.h"

bool QueryWindowMatches(const IQueryWindowState& w, const WindowConditions& c) {
  return (c.executing && w.IsExecuting()) || (c.pendingTransaction && w.HasPendingTransaction()) ||
         (c.findInFilesResults && w.HasFindInFilesResults()) ||
         (c.disconnected && w.IsDisconnected()) || (c.minimised && w.IsMinimised()) ||
         (c.canceled && w.HasCanceledStatus()) || (c.connected && !w.IsDisconnected());
}

bool AnyChildFrameMatches(const std::vector<IQueryWindowState*>& windows,
                          const WindowConditions& conditions) noexcept {
  try {
    // A match found ahead of a window that throws still gives true, since the loop returns at
    // once.
    for (const IQueryWindowState* w : windows)
      if (w && QueryWindowMatches(*w, conditions)) return true;
  } catch (...) {
  }
  return false;
}

void UpdateChildFrameTitles(const std::vector<IQueryWindowState*>& windows, bool creatingWindow,
                            bool activationSettled) {
  for (IQueryWindowState* w : windows) {
    if (!w) continue;
    std::string caption;
    if (w->IsMaximised() || creatingWindow || w->IsDestroying() || !activationSettled) {
      caption.clear();
    } else if (!w->GetActiveDocumentTitle(caption)) {
      continue;
    }
    if (w->GetCaption() != caption) w->SetCaption(caption);
  }
}

void QuickArrangeWindows(IWindowArranger& frame, const WindowConditions& conditions, bool cascade) {
  bool restored = false;
  frame.ArrangeMatchingWindows(conditions, cascade, restored);
  if (restored) {
    // This second result is not looked at, so there are at most two passes, even if the second
    // restores a window too.
    bool again = false;
    frame.ArrangeMatchingWindows(conditions, cascade, again);
  }
}

void QuickArrangeAllWindows(IWindowArranger& frame) {
  bool restored = false;
  frame.RestoreAndCascadeAll(restored);
  if (restored) {
    bool again = false;
    frame.RestoreAndCascadeAll(again);
  }
}
