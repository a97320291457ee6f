#pragma once
// The main frame's walks over its query windows: whether any window meets a condition,
// the captions the windows show, and the arrangement passes that repeat once after
// restoring a minimised window. The query window implements IQueryWindowState and the
// main frame IWindowArranger, so these helpers need neither.
#include <string>
#include <vector>

// What the walks read of one query window (UI thread).
class IQueryWindowState {
 public:
  virtual ~IQueryWindowState() = default;
  virtual bool IsExecuting() const = 0;
  virtual bool HasPendingTransaction() const = 0;
  virtual bool HasFindInFilesResults() const = 0;
  virtual bool IsDisconnected() const = 0;
  virtual bool IsMinimised() const = 0;
  virtual bool HasCanceledStatus() const = 0;
  virtual bool IsDestroying() const = 0;
  // Maximised in the sense that its caption would join the main frame's title. A tab
  // that fills the frame's notebook answers false: its caption is its tab label.
  virtual bool IsMaximised() const = 0;
  // The title of the window's active document; false when it has none.
  virtual bool GetActiveDocumentTitle(std::string& title) const = 0;
  virtual std::string GetCaption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

// Conditions a walk looks for; a window matches when it meets any one that is set.
struct WindowConditions {
  bool executing = false;
  bool pendingTransaction = false;
  bool findInFilesResults = false;
  bool disconnected = false;
  bool minimised = false;
  bool canceled = false;
  bool connected = false;
};

bool QueryWindowMatches(const IQueryWindowState& window, const WindowConditions& conditions);

// True as soon as one window matches; false when none does, when no condition is set,
// or when reading a window fails.
bool AnyChildFrameMatches(const std::vector<IQueryWindowState*>& windows,
                          const WindowConditions& conditions) noexcept;

// Gives each window its own caption: empty while it is maximised, while a query window
// is being created, while it is being destroyed or while an activation change is under
// way (activationSettled false); otherwise its active document's title (unchanged when
// it has none). A caption is written only when it differs.
void UpdateChildFrameTitles(const std::vector<IQueryWindowState*>& windows, bool creatingWindow,
                            bool activationSettled);

// The main frame's arrangement passes (UI thread).
class IWindowArranger {
 public:
  virtual ~IWindowArranger() = default;
  // Keeps shown the windows that meet the condition, minimises the others; sets
  // `restoredMinimised` when it had to restore a minimised window.
  virtual void ArrangeMatchingWindows(const WindowConditions& conditions, bool cascade,
                                      bool& restoredMinimised) = 0;
  // Shows every minimised window and cascades them all.
  virtual void RestoreAndCascadeAll(bool& restoredMinimised) = 0;
};

// Each pass runs a second time when the first restored a minimised window, since the
// restore changes the layout the first pass arranged.
void QuickArrangeWindows(IWindowArranger& frame, const WindowConditions& conditions, bool cascade);
void QuickArrangeAllWindows(IWindowArranger& frame);
