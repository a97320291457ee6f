#pragma once
// What the schema property sheet shows: the pages of each node kind, the General page's six
// label/value pairs and the sheet's title, and the catalog readings behind the Relationships,
// Indexes and Permissions pages (foreign keys, indexes and keys, table and column privileges)
// as plain records. The loaders run on the query window's own connection and throw what the
// catalog throws.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "connection/KVDatabase.h"
#include "explorer/ExplorerConnectionInfo.h"
#include "explorer/SchemaItems.h"

// ---- pages and the General page

enum class SchemaPage { General, ConnectionString, Relationships, Indexes, TablePermissions, ColumnPermissions };

// The pages after General that a node kind shows.
std::vector<SchemaPage> ExtraPagesForKind(int kind);
// The page an explorer command opens on (Properties: General).
SchemaPage PageOfCommand(int command);

// "Properties" of the menu bar and Alt+Enter: a node of a kind with properties is selected
// (exactly one among columns) on a connected window; while a batch runs, not on tables,
// views and columns, whose pages read the catalog.
bool PropertiesCommandEnabled(int kind, bool connected, bool executing, int selectedCount);

// The folder name of a folder kind (sorted folders too); empty for other kinds.
std::string FolderName(int kind);

struct PropertyPair {
  std::string label;
  std::string value;
  bool shown = false;
};
using GeneralPairs = std::array<PropertyPair, 6>;

// The General page of a node. object is the node's item (for columns and parameters: the
// item of the object they belong to), column the column or parameter item. False when the
// kind shows nothing of its own (the page keeps its texts).
bool FillGeneralPairs(int kind, const ExplorerConnectionInfo& info, const CSchemaObjectItem* object,
                      const CSchemaColumnItem* column, GeneralPairs& pairs);

// The sheet's caption for a node kind, from the first value of the General page.
std::string SheetTitle(int kind, const std::string& firstValue);

// The connection string the Connection String page shows: never with a password value.
std::string ConnectStringForPage(const ExplorerConnectionInfo& info);

// ---- shared by the catalog pages

inline constexpr const char* kNoDataComboText = "<No data>";

// The object's qualified name as generated SQL writes it, from a catalog row's parts.
std::string QualifiedCatalogName(const ExplorerConnectionInfo& info, const std::string& catalog,
                                 const std::string& schema, const std::string& table);

// ---- Relationships

struct RelationshipRecord {
  int direction = 0;  // 1: another table refers to this one; 0: this table's own foreign key
  std::string pkColumn;  // qualified primary-key table, ".", quoted column
  std::string pkName;
  std::string fkColumn;  // qualified foreign-key table, ".", quoted column
  std::string fkName;
  std::string updateRule;
  std::string deleteRule;
};

// "SQL_CASCADE", "SQL_RESTRICT", "SQL_SET_NULL", "SQL_NO_ACTION", "SQL_SET_DEFAULT" for 0 to
// 4; empty for any other value.
std::string ReferentialRuleText(int rule);

// SQLForeignKeys with the object as the primary-key table (direction 1) or as the
// foreign-key table (direction 0), appended to records. False when no statement could be
// made.
bool LoadRelationships(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                       int direction, std::vector<RelationshipRecord>& records);

// The combo text of a record: the foreign key's name, or its column when it has none.
std::string RelationshipComboText(const RelationshipRecord& record);
// The six property rows of a record, in display order.
std::vector<std::pair<std::string, std::string>> RelationshipRows(const RelationshipRecord& record);

// ---- Indexes

struct IndexColumn {
  std::string name;
  std::string order;  // "Asc", "Desc" or empty
};

struct IndexRecord {
  std::string name;
  std::string isPrimaryKey;  // "Yes" or "No"
  std::string isUnique;      // "Yes", "No" or empty
  std::string pages;         // a number or empty
  std::string type;          // "Statistic", "Clustered", "Hashed", "Other" or empty
  std::string cardinality;   // a number or empty
  std::vector<IndexColumn> columns;  // in result order
};

// catalog, ".", schema, "." and PK_NAME of every row of SQLPrimaryKeys, appended.
bool LoadPrimaryKeyNames(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                         std::vector<std::string>& names);
// The indexes of SQLStatistics by name; a multi-column index collects its columns in result
// order.
bool LoadIndexes(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                 const std::vector<std::string>& primaryKeyNames, std::map<std::string, IndexRecord>& indexes);

// ---- Permissions

enum PermissionColumn { kPermSelect, kPermInsert, kPermUpdate, kPermDelete, kPermReferences, kPermCount };

struct PermissionRow {
  std::string grantee;
  std::array<std::string, kPermCount> cells;  // "YES" or "NO"
  bool IsPublic() const;
};

// SQLTablePrivileges (column null) or SQLColumnPrivileges (for the column): one row per
// grantee in order of appearance; without allUsers only the rows of userName remain.
bool LoadPermissions(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                     const CSchemaColumnItem* column, bool allUsers, const std::string& userName,
                     std::vector<PermissionRow>& rows);
