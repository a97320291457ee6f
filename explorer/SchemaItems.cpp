/*
 * Sorts node kinds into the groups the explorer decides by. The sorted folder kinds are first
 * reduced to their unsorted ones by UnsortedFolderKind, and the other folder functions build on
 * that, so a new folder kind has to be added there and in each switch that follows.
 */
#include "explorer/SchemaItems.h"

#include <utility>

bool IsTableLikeKind(int kind) {
  switch (kind) {
    case kKindTable:
    case kKindSystemTable:
    case kKindSynonym:
    case kKindTempTable:
    case kKindTableSortedAsc:
    case kKindTableSortedDesc:
      return true;
    default:
      return false;
  }
}

bool IsViewKind(int kind) {
  return kind == kKindView || kind == kKindViewSortedAsc || kind == kKindViewSortedDesc;
}

bool IsRowSourceKind(int kind) { return IsTableLikeKind(kind) || IsViewKind(kind); }

// Parameters (15) are not columns here, although both carry a CSchemaColumnItem.
bool IsColumnKind(int kind) {
  return kind == kKindColumn || kind == kKindPrimaryKeyColumn || kind == kKindForeignKeyColumn;
}

int UnsortedFolderKind(int kind) {
  switch (kind) {
    case kKindTablesFolderAsc:
    case kKindTablesFolderDesc:
      return kKindTablesFolder;
    case kKindViewsFolderAsc:
    case kKindViewsFolderDesc:
      return kKindViewsFolder;
    case kKindProceduresFolderAsc:
    case kKindProceduresFolderDesc:
      return kKindProceduresFolder;
    case kKindSystemTablesFolderAsc:
    case kKindSystemTablesFolderDesc:
      return kKindSystemTablesFolder;
    case kKindSynonymsFolderAsc:
    case kKindSynonymsFolderDesc:
      return kKindSynonymsFolder;
    case kKindTempTablesFolderAsc:
    case kKindTempTablesFolderDesc:
      return kKindTempTablesFolder;
    default:
      return kind;
  }
}

bool IsFolderKind(int kind) {
  // One case per folder is enough, since the sorted kinds have been reduced: 24 becomes 2 and
  // matches the tables folder.
  switch (UnsortedFolderKind(kind)) {
    case kKindTablesFolder:
    case kKindViewsFolder:
    case kKindProceduresFolder:
    case kKindSystemTablesFolder:
    case kKindSynonymsFolder:
    case kKindTempTablesFolder:
      return true;
    default:
      return false;
  }
}

int ObjectKindOfFolder(int folderKind) {
  switch (UnsortedFolderKind(folderKind)) {
    case kKindTablesFolder:
      return kKindTable;
    case kKindViewsFolder:
      return kKindView;
    case kKindProceduresFolder:
      return kKindProcedure;
    case kKindSystemTablesFolder:
      return kKindSystemTable;
    case kKindSynonymsFolder:
      return kKindSynonym;
    case kKindTempTablesFolder:
      return kKindTempTable;
    default:
      // 0 is also the value of kKindPlaceholder, so it never stands for a real object kind.
      return 0;
  }
}

CSchemaObjectItem::CSchemaObjectItem(std::string name, std::string type, std::string catalog,
                                     std::string schema, std::string remarks, int kind)
    : m_strName(std::move(name)),
      m_strType(std::move(type)),
      m_strCatalog(std::move(catalog)),
      m_strSchema(std::move(schema)),
      m_strRemarks(std::move(remarks)),
      m_nKind(kind) {}

// Both dots stay when the schema is empty: type TABLE and name orders give "TABLE..orders". Orders
// are saved under this text, so another format would no longer find them.
std::string CSchemaObjectItem::GetDottedName() const {
  return m_strType + "." + m_strSchema + "." + m_strName;
}
