#include "querywin/UndoSteps.h"

#include <algorithm>

namespace kv {

void UndoSteps::SetLimit(int limit) {
  m_limit = std::max(limit, 1);
  m_undo = std::min(m_undo, m_limit);
}

void UndoSteps::Recorded() {
  m_undo = std::min(m_undo + 1, m_limit);
  m_redo = 0;
}

void UndoSteps::Undone() {
  // An undo the count did not allow (none is offered) still leaves a step to redo.
  if (m_undo > 0) --m_undo;
  ++m_redo;
}

void UndoSteps::Redone() {
  if (m_redo > 0) --m_redo;
  m_undo = std::min(m_undo + 1, m_limit);
}

}  // namespace kv
