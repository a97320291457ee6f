#pragma once
// The node kinds of the object explorer and the item data its object, column and parameter
// nodes carry. A node's kind is also the index of its image, and every decision of the
// explorer is taken on it.
#include <string>

enum SchemaNodeKind : int {
  kKindPlaceholder = 0,  // "<No Data>" or "<Exception occurred>"
  kKindRoot = 1,
  kKindTablesFolder = 2,
  kKindTable = 3,
  kKindColumn = 4,
  kKindViewsFolder = 5,
  kKindView = 6,
  kKindProceduresFolder = 7,
  kKindProcedure = 8,
  kKindSystemTablesFolder = 9,
  kKindSystemTable = 10,
  kKindSynonymsFolder = 11,
  kKindSynonym = 12,
  kKindTempTablesFolder = 13,
  kKindTempTable = 14,
  kKindParameter = 15,
  kKindPrimaryKeyColumn = 16,
  kKindForeignKeyColumn = 17,
  kKindNotCapable = 18,
  kKindTableSortedAsc = 19,
  kKindTableSortedDesc = 20,
  kKindViewSortedAsc = 21,
  kKindViewSortedDesc = 22,
  kKindTablesFolderAsc = 23,
  kKindTablesFolderDesc = 24,
  kKindViewsFolderAsc = 25,
  kKindViewsFolderDesc = 26,
  kKindProceduresFolderAsc = 27,
  kKindProceduresFolderDesc = 28,
  kKindSystemTablesFolderAsc = 29,
  kKindSystemTablesFolderDesc = 30,
  kKindSynonymsFolderAsc = 31,
  kKindSynonymsFolderDesc = 32,
  kKindTempTablesFolderAsc = 33,
  kKindTempTablesFolderDesc = 34,
  kKindCount = 35
};

inline constexpr const char* kNoDataText = "<No Data>";
inline constexpr const char* kExceptionOccurredText = "<Exception occurred>";
inline constexpr const char* kDriverNotCapableNodeText = "<Driver not capable>";
inline constexpr const char* kUnknownText = "<Unknown>";

// Tables, system tables, synonyms, temporary tables and their sorted kinds 19 and 20.
bool IsTableLikeKind(int kind);
// Views and their sorted kinds 21 and 22.
bool IsViewKind(int kind);
// Every kind whose rows a SELECT can return: table-like kinds and views.
bool IsRowSourceKind(int kind);
// Columns: 4, 16 and 17.
bool IsColumnKind(int kind);
// The six folders and their sorted kinds.
bool IsFolderKind(int kind);
// A sorted folder kind (23 to 34) as its unsorted one; any other kind unchanged.
int UnsortedFolderKind(int kind);
// The kind of the objects a folder holds (3, 6, 8, 10, 12 or 14); 0 for other kinds.
int ObjectKindOfFolder(int folderKind);

class CSchemaObjectItem {
 public:
  CSchemaObjectItem() = default;
  CSchemaObjectItem(std::string name, std::string type, std::string catalog, std::string schema,
                    std::string remarks, int kind);
  virtual ~CSchemaObjectItem() = default;
  CSchemaObjectItem(const CSchemaObjectItem&) = default;
  CSchemaObjectItem& operator=(const CSchemaObjectItem&) = default;

  // Type, ".", schema, "." and name: the key of the object's saved column order.
  std::string GetDottedName() const;

  std::string m_strName;
  std::string m_strType;
  std::string m_strCatalog;
  std::string m_strSchema;
  std::string m_strRemarks;
  int m_nKind = 0;
};

class CSchemaColumnItem {
 public:
  CSchemaColumnItem() = default;
  virtual ~CSchemaColumnItem() = default;
  CSchemaColumnItem(const CSchemaColumnItem&) = default;
  CSchemaColumnItem& operator=(const CSchemaColumnItem&) = default;

  std::string m_strLabel;
  std::string m_strName;
  std::string m_strTypeName;
  std::string m_strLength;
  std::string m_strPrecision;
  std::string m_strScale;
  std::string m_strRemarks;
  std::string m_strNullable;
  int m_nKind = 0;
};
