#pragma once
// The object explorer's tree without a window: the root with the connection caption, the six
// folders, and below them the nodes the catalog fills when a node is first opened. The window
// mirrors this model; everything decided about nodes (kinds, labels, item data, whether a
// node was filled) lives here, so it is tested against real drivers without a display.
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explorer/SchemaItems.h"

// One node. Object nodes point at an element of the model's object lists, column and
// parameter nodes at an element of its column list.
struct SchemaNode {
  int kind = kKindPlaceholder;
  std::string label;
  bool bHasChildren = false;  // shows an expand button before it is filled
  bool bFilled = false;       // was filled once; opening it again reads nothing
  int position = 0;           // place among its siblings as the fill gave them (catalog order)
  CSchemaObjectItem* pObject = nullptr;
  CSchemaColumnItem* pColumn = nullptr;
  SchemaNode* parent = nullptr;
  std::vector<std::unique_ptr<SchemaNode>> children;
};

// What one fill found: the children to insert, or the error that refused the expansion.
struct SchemaFillEntry {
  std::string label;
  int kind = kKindPlaceholder;
  bool bHasChildren = false;
  std::optional<CSchemaObjectItem> object;
  std::optional<CSchemaColumnItem> column;
};

struct SchemaFillResult {
  bool bOk = false;
  std::string error;  // shown to the user when not ok and not empty
  bool bSorted = false;  // siblings ordered by text (folders), else in catalog order
  std::vector<SchemaFillEntry> entries;
};

// One placeholder child ("<No Data>", "<Driver not capable>").
SchemaFillResult PlaceholderFill(const char* text, int kind);

class SchemaTreeModel {
 public:
  // Empties the tree and the item data and makes the root: the caption, bold in the window.
  SchemaNode* BuildRoot(const std::string& caption);
  SchemaNode* Root() const { return m_root.get(); }

  // The six folders under the root, in their fixed order; the root counts as filled.
  void InsertFolders(SchemaNode* root);

  // Whether opening the node reads the catalog: it was never filled and is not the root.
  static bool NeedsFill(const SchemaNode* node);

  // Applies a successful fill: the items are copied into the model's lists and the children
  // made (ordered by text ignoring case when the fill is sorted); the node counts as filled.
  // Returns the new children in order. A failed fill changes nothing.
  std::vector<SchemaNode*> Commit(SchemaNode* node, SchemaFillResult&& fill);

  // A failed fill that must not be retried: one "<Exception occurred>" child, node filled.
  SchemaNode* InsertExceptionItem(SchemaNode* node);

  // Removes a node's children (their item data stays until ClearItemData) and its filled mark.
  void ClearChildren(SchemaNode* node);

  // The saved orders, the column list and the six object lists.
  void ClearItemData();
  // The object list of one folder (before the folder is filled again).
  void ClearObjectsOfFolder(int folderKind);

  // Orders a node's children: by text ignoring case (the order of a fill), by name descending
  // ignoring case, or back in the order the fill gave them.
  enum class ChildOrder { Text, NameDescending, Fill };
  static bool Precedes(const SchemaNode& a, const SchemaNode& b, ChildOrder order);
  static void SortChildren(SchemaNode* node, ChildOrder order);

  // Item data lists, per folder, in the order of filling.
  std::list<CSchemaObjectItem> m_tables, m_views, m_systemTables, m_aliasesSynonyms, m_temporaryTables,
      m_procedures;
  std::list<CSchemaColumnItem> m_columns;

 private:
  std::list<CSchemaObjectItem>& ListOfObjectKind(int kind);
  std::unique_ptr<SchemaNode> m_root;
};

// Labels and kinds of a subtree, one node a line, indented two blanks per level:
// "<kind> <label>". The golden text of tests and a readable dump.
std::string DumpSchemaTree(const SchemaNode* node, int depth = 0);
