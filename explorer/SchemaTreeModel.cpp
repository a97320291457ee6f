/*
 * Builds and changes the explorer's node tree, while the items its nodes refer to live in the
 * model's lists. BuildRoot starts over, InsertFolders puts the folders below the root, and Commit
 * turns a fill into children of a node that NeedsFill reported as unread. Nodes hold plain
 * pointers into the lists: std::list keeps an element's address while others are added, but
 * clearing a list leaves the pointers to its elements dangling, so nodes have to go before their
 * items. SortChildren reorders nodes that are already there and reads nothing.
 */
#include "explorer/SchemaTreeModel.h"

#include <algorithm>

#include "common/StringHelpers.h"

// The result counts as successful, so Commit marks the node filled and opening it again does not
// repeat the read.
SchemaFillResult PlaceholderFill(const char* text, int kind) {
  SchemaFillResult fill;
  fill.bOk = true;
  fill.bSorted = true;
  SchemaFillEntry entry;
  entry.label = text;
  entry.kind = kind;
  fill.entries.push_back(std::move(entry));
  return fill;
}

SchemaNode* SchemaTreeModel::BuildRoot(const std::string& caption) {
  // The nodes go first because they point into the lists emptied next.
  m_root.reset();
  ClearItemData();
  m_root = std::make_unique<SchemaNode>();
  m_root->kind = kKindRoot;
  m_root->label = caption;
  m_root->bHasChildren = true;
  return m_root.get();
}

void SchemaTreeModel::InsertFolders(SchemaNode* root) {
  static const std::pair<const char*, int> kFolders[] = {
      {"Tables", kKindTablesFolder},          {"Views", kKindViewsFolder},
      {"System Tables", kKindSystemTablesFolder}, {"Aliases/Synonyms", kKindSynonymsFolder},
      {"Temporary Tables", kKindTempTablesFolder}, {"Packages/Procedures/Functions", kKindProceduresFolder},
  };
  root->children.clear();
  for (const auto& [text, kind] : kFolders) {
    auto folder = std::make_unique<SchemaNode>();
    folder->kind = kind;
    folder->label = text;
    folder->bHasChildren = true;
    folder->parent = root;
    root->children.push_back(std::move(folder));
  }
  root->bFilled = true;
}

bool SchemaTreeModel::NeedsFill(const SchemaNode* node) {
  return node != nullptr && !node->bFilled && node->kind != kKindRoot && node->bHasChildren;
}

std::list<CSchemaObjectItem>& SchemaTreeModel::ListOfObjectKind(int kind) {
  switch (kind) {
    case kKindView:
      return m_views;
    case kKindSystemTable:
      return m_systemTables;
    case kKindSynonym:
      return m_aliasesSynonyms;
    case kKindTempTable:
      return m_temporaryTables;
    case kKindProcedure:
      return m_procedures;
    // Any other kind lands in the table list, so callers rule out kinds without a list themselves.
    default:
      return m_tables;
  }
}

// Children are appended and positions start at 0 again, so a node that is filled anew needs
// ClearChildren first. A successful fill without entries still marks the node filled.
std::vector<SchemaNode*> SchemaTreeModel::Commit(SchemaNode* node, SchemaFillResult&& fill) {
  std::vector<SchemaNode*> added;
  if (node == nullptr || !fill.bOk) return added;
  if (fill.bSorted) {
    std::stable_sort(fill.entries.begin(), fill.entries.end(), [](const SchemaFillEntry& a, const SchemaFillEntry& b) {
      return ToLowerAscii(a.label) < ToLowerAscii(b.label);
    });
  }
  // Positions are counted after the sort: a sorted fill of "B", "a" gives a 0 and B 1, so
  // ChildOrder::Fill brings back the text order there.
  int position = 0;
  for (auto& entry : fill.entries) {
    auto child = std::make_unique<SchemaNode>();
    child->position = position++;
    child->kind = entry.kind;
    child->label = std::move(entry.label);
    child->bHasChildren = entry.bHasChildren;
    child->parent = node;
    if (entry.object) {
      auto& list = ListOfObjectKind(entry.object->m_nKind);
      list.push_back(std::move(*entry.object));
      child->pObject = &list.back();
    } else if (entry.column) {
      m_columns.push_back(std::move(*entry.column));
      child->pColumn = &m_columns.back();
    }
    added.push_back(child.get());
    node->children.push_back(std::move(child));
  }
  node->bFilled = true;
  return added;
}

SchemaNode* SchemaTreeModel::InsertExceptionItem(SchemaNode* node) {
  if (node == nullptr) return nullptr;
  auto added = Commit(node, PlaceholderFill(kExceptionOccurredText, kKindPlaceholder));
  return added.empty() ? nullptr : added.front();
}

void SchemaTreeModel::ClearChildren(SchemaNode* node) {
  if (node == nullptr) return;
  node->children.clear();
  node->bFilled = false;
}

void SchemaTreeModel::ClearItemData() {
  m_columns.clear();
  m_tables.clear();
  m_views.clear();
  m_systemTables.clear();
  m_aliasesSynonyms.clear();
  m_temporaryTables.clear();
  m_procedures.clear();
}

void SchemaTreeModel::ClearObjectsOfFolder(int folderKind) {
  const int objectKind = ObjectKindOfFolder(UnsortedFolderKind(folderKind));
  // Without the test for 0, the default of ListOfObjectKind would empty the table list.
  if (objectKind != 0) ListOfObjectKind(objectKind).clear();
}

namespace {

// The name a node sorts by: the object's or column's name, else its text.
const std::string& SortName(const SchemaNode& n) {
  if (n.pObject != nullptr) return n.pObject->m_strName;
  if (n.pColumn != nullptr) return n.pColumn->m_strName;
  return n.label;
}

}  // namespace

bool SchemaTreeModel::Precedes(const SchemaNode& a, const SchemaNode& b, ChildOrder order) {
  switch (order) {
    case ChildOrder::Text:
      return ToLowerAscii(a.label) < ToLowerAscii(b.label);
    case ChildOrder::NameDescending:
      // The operands are swapped rather than the result negated, so equal names give false both
      // ways, as std::stable_sort requires of its comparison.
      return ToLowerAscii(SortName(b)) < ToLowerAscii(SortName(a));
    case ChildOrder::Fill:
      return a.position < b.position;
  }
  return false;
}

void SchemaTreeModel::SortChildren(SchemaNode* node, ChildOrder order) {
  if (node == nullptr) return;
  // Only the owning pointers move: node addresses, parents and positions stay as they are, and
  // siblings that compare equal keep their present order.
  std::stable_sort(node->children.begin(), node->children.end(),
                   [order](const auto& a, const auto& b) { return Precedes(*a, *b, order); });
}

std::string DumpSchemaTree(const SchemaNode* node, int depth) {
  if (node == nullptr) return {};
  // Two blanks per level: a node at depth 2 starts after four.
  std::string out(static_cast<size_t>(depth) * 2, ' ');
  out += std::to_string(node->kind) + " " + node->label + "\n";
  for (const auto& child : node->children) out += DumpSchemaTree(child.get(), depth + 1);
  return out;
}
