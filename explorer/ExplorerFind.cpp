/*
 * Searches the explorer tree in up to two depth-first passes and keeps the cycle's first match and
 * starting node between calls. Search walks from the root but compares nothing until the selected
 * node is passed; if that finds nothing, it walks again from the top to the node where the cycle
 * began. SearchSubtree does the recursion and fills unread nodes as it meets them, and m_stop ends
 * all its levels at once.
 */
#include "explorer/ExplorerFind.h"

#include "common/StringHelpers.h"
#include "explorer/SchemaItems.h"

namespace {

bool IsColumnOrParameter(int kind) { return IsColumnKind(kind) || kind == kKindParameter; }

// Objects are opened only when their columns and parameters are searched too.
bool IsSearchableKind(int kind, bool includeColumns) {
  switch (kind) {
    case kKindTable:
    case kKindView:
    case kKindProcedure:
    case kKindSystemTable:
    case kKindSynonym:
    case kKindTempTable:
      return includeColumns;
    default:
      return true;
  }
}

}  // namespace

bool LabelMatches(const std::string& label, const ExplorerFindOptions& options) {
  const std::string& text = options.text;
  if (text.empty()) return false;
  int from = 0;
  while (from <= static_cast<int>(label.size())) {
    int at = -1;
    if (!options.matchCase) {
      at = FindNoCase(label, text, from);
    } else if (size_t found = label.find(text, static_cast<size_t>(from)); found != std::string::npos) {
      at = static_cast<int>(found);
    }
    if (at < 0) return false;
    if (!options.wholeWord || IsWholeWordAt(static_cast<int>(text.size()), at, label)) return true;
    // Going on by one position gives later occurrences their chance: as a whole word, "cat" in
    // "concat cat" fails at 3 and matches at 7.
    from = at + 1;
  }
  return false;
}

void ExplorerFinder::Reset() {
  m_firstMatch = nullptr;
  m_searchStart = nullptr;
}

ExplorerFinder::Node ExplorerFinder::Search(IExplorerFindTree& tree, Node selected, const ExplorerFindOptions& options,
                                            bool& fillFailed, Node& failedNode) {
  m_options = &options;
  m_stop = m_fillFailed = false;
  m_failedNode = nullptr;
  const Node root = tree.Root();
  if (m_searchStart == nullptr) m_searchStart = selected;
  bool passed = false;
  Node found = SearchSubtree(tree, root, selected, passed, nullptr);
  // From the top down to where this cycle began.
  if (found == nullptr && !m_stop && root != m_searchStart) {
    passed = false;
    found = SearchSubtree(tree, root, root, passed, m_searchStart);
  }
  fillFailed = m_fillFailed;
  failedNode = m_failedNode;
  m_options = nullptr;
  // Reaching the first match or the start again means the cycle is complete. This test has to
  // precede the next line, or a new first match would equal itself and be dropped.
  if (found != nullptr && (found == m_firstMatch || found == m_searchStart)) found = nullptr;
  if (m_firstMatch == nullptr) m_firstMatch = found;
  if (found == nullptr) Reset();
  return found;
}

ExplorerFinder::Node ExplorerFinder::SearchSubtree(IExplorerFindTree& tree, Node parent, Node start, bool& passed,
                                                   Node stopAt) {
  if (m_stop || parent == nullptr) return nullptr;
  if (parent == start && !passed) passed = true;
  for (Node child : tree.Children(parent)) {
    if (tree.Stopped()) {
      m_stop = true;
      break;
    }
    // The stop node is returned like a match so that the recursion unwinds at once; Search then
    // turns it into null.
    if (stopAt != nullptr && child == stopAt) return child;
    if (child == start) passed = true;
    const int kind = tree.Kind(child);
    // The start node isn't compared, but it is still filled and its children are searched.
    if (passed && child != start) {
      const std::string label = tree.Label(child);
      // A node whose fill failed before ends the search quietly.
      if (EqualsNoCase(label, kExceptionOccurredText)) {
        m_stop = true;
        break;
      }
      if ((m_options->includeColumns || !IsColumnOrParameter(kind)) && LabelMatches(label, *m_options)) return child;
    }
    if (passed && tree.NeedsFill(child) && IsSearchableKind(kind, m_options->includeColumns)) {
      if (!tree.Fill(child)) {
        m_fillFailed = true;
        m_failedNode = child;
        m_stop = true;
        break;
      }
    }
    if (Node found = SearchSubtree(tree, child, start, passed, stopAt)) return found;
    if (m_stop) break;
  }
  return nullptr;
}
