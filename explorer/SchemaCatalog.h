#pragma once
// Reading the catalog for the object explorer: one catalog call fills one node (a folder with
// SQLTables or SQLProcedures, a table or view with its columns and key marks, a procedure
// with its parameters), and the driver's type information gives the type text behind every
// column name. All calls run on the query window's own connection.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "connection/KVDatabase.h"
#include "connection/RecordsetOwner.h"
#include "explorer/CatalogText.h"
#include "explorer/ExplorerConnectionInfo.h"
#include "explorer/SchemaTreeModel.h"

// The type information of one driver: TYPE_NAME to CREATE_PARAMS and the binary literal
// affixes.
struct SchemaTypeInfo {
  bool bLoaded = false;
  TypeCreateParams createParams;
  BinaryLiteralAffixes binaryLiterals;
};

// Type information is read once per driver (DBMS name, versions and driver name) and kept for
// the whole program.
class TypeInfoCache {
 public:
  static TypeInfoCache& Instance();
  bool Find(const std::string& key, SchemaTypeInfo& out) const;
  void Store(const std::string& key, const SchemaTypeInfo& info);
  void Clear();

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, SchemaTypeInfo> m_byKey;
};

// Fills `out` from the cache, or else reads SQLGetTypeInfo and caches it. Errors end the
// reading silently (the labels then show no type text).
void LoadTypeInfo(CKVDatabase& db, const ExplorerConnectionInfo& info, SchemaTypeInfo& out);

// Folder filters: whether a row of the folder passes, given its name and schema. Absent means
// everything passes.
using SchemaFolderFilter = std::function<bool(int folderKind, const std::string& name, const std::string& schema)>;

class SchemaCatalogReader {
 public:
  SchemaCatalogReader(CKVDatabase& db, const ExplorerConnectionInfo& info, const SchemaTypeInfo& types,
                      SchemaFolderFilter filter = {});

  // The children of a node of the given kind (and object for objects). Errors come back as
  // a failed result with the text to show; nothing throws.
  SchemaFillResult Read(int kind, const CSchemaObjectItem* object);

  SchemaFillResult FillTables(int folderKind);
  SchemaFillResult FillProcedures();
  SchemaFillResult FillColumns(const CSchemaObjectItem& object);
  SchemaFillResult FillProcedureColumns(const CSchemaObjectItem& object);
  SchemaFillResult FillProcedureColumnsFromServer(const CSchemaObjectItem& object);

  // How many catalog functions and statements this reader has opened.
  int CatalogCalls() const { return m_nCalls; }

 private:
  template <class Fn>
  SchemaFillResult Guarded(Fn&& fn);
  void LoadKeyColumns(const CSchemaObjectItem& object, std::vector<std::string>& pk, std::vector<std::string>& fk);

  CKVDatabase& m_db;
  const ExplorerConnectionInfo& m_info;
  const SchemaTypeInfo& m_types;
  SchemaFolderFilter m_filter;
  int m_nCalls = 0;
};

// Expands a node of the model synchronously: the root gets its folders; a node that was
// filled reads nothing; else the reader fills it. False when the fill failed (error gets its
// text) or nothing could be filled.
bool ExpandSchemaNode(SchemaTreeModel& model, SchemaNode* node, SchemaCatalogReader& reader, std::string* error);

// The column names of an object in catalog order (SQLColumns alone), empty names skipped.
// Throws what the catalog throws.
std::vector<std::string> ReadColumnNames(CKVDatabase& db, const ExplorerConnectionInfo& info,
                                         const CSchemaObjectItem& object);

// What the user waits for while a node of the kind, shown with the label, is filled
// ("Reading the columns of orders (public)..."); empty for kinds that are never filled.
std::string FillWaitText(int kind, const std::string& label);

// The text shown for a failure caught while reading the catalog (exception in flight).
std::string CurrentCatalogErrorText();
