// Find in the explorer over a small tree of the explorer's node kinds: the F3 cycle, the
// wrap-around pass, nodes filled on the way only when their kind is searched, whole words,
// and the ends of a search (stopped, a failed fill, an exception node).
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "explorer/ExplorerFind.h"
#include "explorer/SchemaItems.h"

namespace {

struct FakeNode {
  std::string label;
  int kind = 0;
  std::vector<std::unique_ptr<FakeNode>> children;
  // Children the fill adds (never read until then).
  std::vector<std::pair<std::string, int>> unread;
  bool fillFails = false;
};

class FakeTree : public IExplorerFindTree {
 public:
  FakeNode root{"caption", kKindRoot, {}, {}, false};

  FakeNode* Add(FakeNode* parent, const std::string& label, int kind) {
    parent->children.push_back(std::make_unique<FakeNode>());
    FakeNode* n = parent->children.back().get();
    n->label = label;
    n->kind = kind;
    return n;
  }
  FakeNode* Find(const std::string& label, FakeNode* from = nullptr) {
    from = from ? from : &root;
    if (from->label == label) return from;
    for (auto& c : from->children)
      if (FakeNode* f = Find(label, c.get())) return f;
    return nullptr;
  }

  Node Root() override { return &root; }
  std::vector<Node> Children(Node node) override {
    std::vector<Node> out;
    for (auto& c : static_cast<const FakeNode*>(node)->children) out.push_back(c.get());
    return out;
  }
  std::string Label(Node node) override { return static_cast<const FakeNode*>(node)->label; }
  int Kind(Node node) override { return static_cast<const FakeNode*>(node)->kind; }
  bool NeedsFill(Node node) override { return !static_cast<const FakeNode*>(node)->unread.empty(); }
  bool Fill(Node node) override {
    auto* n = const_cast<FakeNode*>(static_cast<const FakeNode*>(node));
    ++fills[n->label];
    if (n->fillFails) return false;
    for (auto& [label, kind] : n->unread) Add(n, label, kind);
    n->unread.clear();
    return true;
  }
  bool Stopped() override { return ++asked > stopAfter; }

  std::map<std::string, int> fills;
  int asked = 0;
  int stopAfter = 1000000;
};

std::string LabelOf(IExplorerFindTree::Node n) { return n ? static_cast<const FakeNode*>(n)->label : "-"; }

class ExplorerFind : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeNode* tables = tree.Add(&tree.root, "Tables", kKindTablesFolder);
    FakeNode* orders = tree.Add(tables, "Orders", kKindTable);
    orders->unread = {{"order_id [int]", kKindPrimaryKeyColumn}, {"customer [int]", kKindColumn}};
    tree.Add(tables, "Customers", kKindTable)->unread = {{"name [text]", kKindColumn}};
    tree.Add(tables, "Order Lines", kKindTable);
    FakeNode* views = tree.Add(&tree.root, "Views", kKindViewsFolder);
    views->unread = {{"Big Orders", kKindView}, {"customer_list", kKindView}};
  }
  // One F3: the found node becomes the selection, as in the window.
  std::string Next() {
    bool failed = false;
    IExplorerFindTree::Node failedNode = nullptr;
    IExplorerFindTree::Node found = finder.Search(tree, selected, options, failed, failedNode);
    if (found) selected = found;
    return LabelOf(found);
  }

  FakeTree tree;
  ExplorerFinder finder;
  ExplorerFindOptions options;
  IExplorerFindTree::Node selected = nullptr;
};

TEST_F(ExplorerFind, F3VisitsEveryMatchOnceThenReportsAndStartsAgain) {
  options.text = "order";
  selected = tree.Find("Tables");
  // The Views folder is filled on the way; the tables are not (columns are not searched).
  EXPECT_EQ(Next(), "Orders");
  EXPECT_EQ(Next(), "Order Lines");
  EXPECT_EQ(Next(), "Big Orders");
  EXPECT_EQ(tree.fills, (std::map<std::string, int>{{"Views", 1}}));
  EXPECT_EQ(Next(), "-");  // back at the first match: nothing found, the cycle ends
  EXPECT_EQ(Next(), "Orders");  // from the selection (Big Orders) around the top
}

TEST_F(ExplorerFind, WrapAroundFindsWhatLiesBeforeTheSelectionButNeverTheSelectionItself) {
  options.text = "customer";
  selected = tree.Find("Customers");
  EXPECT_EQ(Next(), "customer_list");
  EXPECT_EQ(Next(), "-");  // Customers itself is where the cycle began
  selected = tree.Find("Order Lines");
  EXPECT_EQ(Next(), "customer_list");
  EXPECT_EQ(Next(), "Customers");  // found by the pass from the top
}

TEST_F(ExplorerFind, ColumnsOnlyWhenAskedAndWholeWords) {
  options.text = "customer";
  options.includeColumns = true;
  selected = tree.Find("Tables");
  EXPECT_EQ(Next(), "customer [int]");  // the table was filled to reach it
  EXPECT_EQ(tree.fills["Orders"], 1);
  options.includeColumns = false;
  finder.Reset();
  selected = tree.Find("Tables");
  EXPECT_EQ(Next(), "Customers");

  ExplorerFindOptions word;
  word.text = "Order";
  word.wholeWord = true;
  EXPECT_FALSE(LabelMatches("Orders", word));
  EXPECT_TRUE(LabelMatches("Order Lines", word));
  EXPECT_TRUE(LabelMatches("Orders Order", word));
  word.matchCase = true;
  EXPECT_FALSE(LabelMatches("order lines", word));
}

TEST_F(ExplorerFind, StopAFailedFillAndAnExceptionNodeEndTheSearch) {
  options.text = "list";
  selected = tree.Find("Tables");
  tree.Find("Views")->fillFails = true;
  bool failed = false;
  IExplorerFindTree::Node failedNode = nullptr;
  EXPECT_EQ(finder.Search(tree, selected, options, failed, failedNode), nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(LabelOf(failedNode), "Views");

  tree.Find("Views")->fillFails = false;
  tree.Add(tree.Find("Tables"), kExceptionOccurredText, kKindPlaceholder);
  EXPECT_EQ(finder.Search(tree, selected, options, failed, failedNode), nullptr);
  EXPECT_FALSE(failed);
  EXPECT_EQ(tree.fills["Views"], 1);  // never reached past the exception node

  tree.stopAfter = 2;
  tree.asked = 0;
  EXPECT_EQ(finder.Search(tree, selected, options, failed, failedNode), nullptr);
  EXPECT_LE(tree.asked, 3);
}

}  // namespace
