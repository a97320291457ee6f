#pragma once
// How far the user may undo and redo in an editor that keeps at most `limit` undo steps.
//
// The editor control records every step and cannot forget the oldest ones, so the editor counts
// the steps itself and refuses an undo beyond the limit: the steps older than the last `limit`
// are out of reach as if they had been dropped. A step is what one undo takes back (a run of
// typing, one command's edits), as the control groups them.
namespace kv {

class UndoSteps {
 public:
  // Out of 1..kMaxLimit, as a stored setting may be, a new editor keeps kMaxLimit steps.
  static constexpr int kMaxLimit = 700;
  static int LimitFromSetting(int stored) { return stored >= 1 && stored <= kMaxLimit ? stored : kMaxLimit; }

  explicit UndoSteps(int limit = kMaxLimit) { SetLimit(limit); }

  // Any positive limit (Replace All raises it past kMaxLimit). A lower one drops the oldest
  // undo steps beyond it at once; the steps that can be redone stay.
  void SetLimit(int limit);
  int Limit() const { return m_limit; }

  // A new step was recorded: nothing is left to redo, and the oldest step goes when the limit
  // is reached.
  void Recorded();
  // A step was taken back, or made again.
  void Undone();
  void Redone();
  // The control's undo history was emptied.
  void Cleared() { m_undo = m_redo = 0; }

  int UndoCount() const { return m_undo; }
  int RedoCount() const { return m_redo; }

 private:
  int m_limit = kMaxLimit;
  int m_undo = 0;
  int m_redo = 0;
};

}  // namespace kv
