#pragma once
// Find in the object explorer: a depth-first walk of the tree from the selected node that
// fills unopened nodes on the way (so the whole database is searched, not only what the user
// opened), wraps around once to the top, and never reports the node it started from. Successive
// searches visit each match once and end, back at the first, with nothing found.
#include <string>
#include <vector>

struct ExplorerFindOptions {
  std::string text;
  bool matchCase = false;
  bool wholeWord = false;
  bool includeColumns = false;  // columns and parameters are compared (and objects filled)
};

// Whether a node's label holds the text (as a whole word when asked: every occurrence counts).
bool LabelMatches(const std::string& label, const ExplorerFindOptions& options);

// The tree as the search sees it. Nodes are opaque handles of the window's tree.
class IExplorerFindTree {
 public:
  using Node = const void*;
  virtual Node Root() = 0;
  virtual std::vector<Node> Children(Node node) = 0;  // in display order
  virtual std::string Label(Node node) = 0;
  virtual int Kind(Node node) = 0;
  // The node has children that were never read.
  virtual bool NeedsFill(Node node) = 0;
  // Reads them; false when the fill failed.
  virtual bool Fill(Node node) = 0;
  // Asked before each node: true once the user stopped the search (the window handles its
  // waiting events here now and then).
  virtual bool Stopped() = 0;

 protected:
  ~IExplorerFindTree() = default;
};

class ExplorerFinder {
 public:
  using Node = IExplorerFindTree::Node;

  // The next match after the selected node, else null (the cycle then starts afresh).
  // fillFailed is set when a fill failed on the way; failedNode is that node.
  Node Search(IExplorerFindTree& tree, Node selected, const ExplorerFindOptions& options, bool& fillFailed,
              Node& failedNode);
  // Forgets the cycle: the next search starts from the selection again.
  void Reset();
  Node FirstMatch() const { return m_firstMatch; }
  Node SearchStart() const { return m_searchStart; }

 private:
  Node SearchSubtree(IExplorerFindTree& tree, Node parent, Node start, bool& passed, Node stopAt);

  Node m_firstMatch = nullptr;
  Node m_searchStart = nullptr;
  // State of the running search.
  const ExplorerFindOptions* m_options = nullptr;
  bool m_stop = false;
  bool m_fillFailed = false;
  Node m_failedNode = nullptr;
};
