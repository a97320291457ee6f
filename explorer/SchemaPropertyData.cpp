/*
 * Gathers what the property sheet of an explorer node shows. The node's kind decides which pages
 * exist, whether the command is enabled and which label and value pairs the general page gets, all
 * from data already in memory. The Load functions query the catalog for relationships, indexes and
 * permissions; they return false when the recordset doesn't open and let exceptions pass to the
 * caller. They add to the containers they are given without clearing them, and LoadIndexes needs
 * the names from LoadPrimaryKeyNames first.
 */
#include "explorer/SchemaPropertyData.h"

#include <algorithm>

#include "common/ConnectString.h"
#include "common/StringHelpers.h"
#include "connection/CatalogRecordsets.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/RowSql.h"

namespace {

// The true sets such a pair apart from the default PropertyPair{} that FillGeneralPairs puts in an
// unused place.
PropertyPair Pair(std::string label, std::string value) { return {std::move(label), std::move(value), true}; }

// Leaves no stray blank when one part is missing, for example a DBMS name without a version.
std::string JoinBlank(const std::string& a, const std::string& b) {
  if (b.empty()) return a;
  return a.empty() ? b : a + " " + b;
}

}  // namespace

// Views get no relationships page. Folders, procedures and parameters get nothing beyond the
// general page.
std::vector<SchemaPage> ExtraPagesForKind(int kind) {
  if (kind == kKindRoot) return {SchemaPage::ConnectionString};
  if (IsTableLikeKind(kind)) return {SchemaPage::Relationships, SchemaPage::Indexes, SchemaPage::TablePermissions};
  if (IsViewKind(kind)) return {SchemaPage::Indexes, SchemaPage::TablePermissions};
  if (IsColumnKind(kind)) return {SchemaPage::ColumnPermissions};
  return {};
}

SchemaPage PageOfCommand(int command) {
  switch (command) {
    case explorercmd::kConnectionString: return SchemaPage::ConnectionString;
    case explorercmd::kRelationships: return SchemaPage::Relationships;
    case explorercmd::kIndexes: return SchemaPage::Indexes;
    case explorercmd::kTablePermissions: return SchemaPage::TablePermissions;
    case explorercmd::kColumnPermissions: return SchemaPage::ColumnPermissions;
    // Any other command opens the sheet on its general page.
    default: return SchemaPage::General;
  }
}

bool PropertiesCommandEnabled(int kind, bool connected, bool executing, int selectedCount) {
  if (!connected || kind <= kKindPlaceholder || kind == kKindNotCapable || kind >= kKindCount) return false;
  // The kinds refused during execution are those whose extra pages read the catalog. The root,
  // folders and procedures have no such page and stay available.
  if (executing && (IsTableLikeKind(kind) || IsViewKind(kind) || IsColumnKind(kind))) return false;
  // A column's sheet describes a single column, so a multiple selection disables it; other kinds
  // ignore the count.
  return !IsColumnKind(kind) || selectedCount == 1;
}

std::string FolderName(int kind) {
  if (!IsFolderKind(kind)) return {};
  switch (UnsortedFolderKind(kind)) {
    case kKindTablesFolder: return "Tables";
    case kKindViewsFolder: return "Views";
    case kKindProceduresFolder: return "Packages/Procedures/Functions";
    case kKindSystemTablesFolder: return "System Tables";
    case kKindSynonymsFolder: return "Aliases/Synonyms";
    case kKindTempTablesFolder: return "Temporary Tables";
    default: return {};
  }
}

bool FillGeneralPairs(int kind, const ExplorerConnectionInfo& info, const CSchemaObjectItem* object,
                      const CSchemaColumnItem* column, GeneralPairs& pairs) {
  if (kind == kKindRoot) {
    // The data source name falls back to the one from the connect string when the first is empty.
    const std::string& dsn = info.m_strDataSourceName.empty() ? info.m_strConnectStringDsn : info.m_strDataSourceName;
    pairs = {Pair("User ID:", info.m_strUserName),
             Pair("Data source:", dsn),
             Pair("Server:", info.m_strServerName),
             Pair("DBMS name:", JoinBlank(info.m_strDbmsName, info.m_strDbmsVersion)),
             Pair("Driver:", JoinBlank(info.m_strDriverName, info.m_strDriverVersion)),
             Pair("ODBC version:", info.m_strOdbcVersion)};
    return true;
  }
  if (IsRowSourceKind(kind) || kind == kKindProcedure) {
    if (object == nullptr) return false;
    // An object has five values, so the sixth place is filled with an empty pair.
    pairs = {Pair("Name:", QuoteObjectName(info, *object)), Pair("Type:", object->m_strType),
             Pair("Catalog:", object->m_strCatalog),        Pair("Schema:", object->m_strSchema),
             Pair("Remarks:", object->m_strRemarks),        PropertyPair{}};
    return true;
  }
  if (IsColumnKind(kind) || kind == kKindParameter) {
    if (object == nullptr || column == nullptr) return false;
    std::string name = column->m_strName;
    // A parameter's name is left alone: it is no identifier for SQL, and FillProcedureColumns has
    // already added direction suffix and remarks to it.
    if (kind != kKindParameter) {
      name = QuoteColumnName(info, column->m_strName);
      // The remarks go on before the object name is put in front. Where no quotes apply, column id
      // with remarks "key" in table orders gives "orders.id (key)".
      if (!column->m_strRemarks.empty()) name += " (" + column->m_strRemarks + ")";
      // The Text driver's tables are files: their names add nothing but length.
      if (!info.m_bDbmsText) name = QuoteObjectName(info, *object) + "." + name;
    }
    pairs = {Pair("Name:", name),
             Pair("Data type:", column->m_strTypeName),
             Pair("Length:", column->m_strLength),
             Pair("Precision:", column->m_strPrecision),
             Pair("Scale:", column->m_strScale),
             Pair("Is nullable:", column->m_strNullable)};
    return true;
  }
  if (IsFolderKind(kind)) {
    const std::string name = FolderName(kind);
    pairs = {Pair("Name:", name), Pair("Type:", "All " + name)};
    return true;
  }
  return false;
}

// Folders read like "Tables - Properties", everything else but the root like "orders - Object
// Properties".
std::string SheetTitle(int kind, const std::string& firstValue) {
  if (kind == kKindRoot) return "Connection Properties";
  return firstValue + " - " + (IsFolderKind(kind) ? "Properties" : "Object Properties");
}

std::string ConnectStringForPage(const ExplorerConnectionInfo& info) {
  // Emptied once more here: this page must never show a password, whatever it was handed.
  return RemovePasswordValues(info.m_strConnectNoPwdValue);
}

std::string QualifiedCatalogName(const ExplorerConnectionInfo& info, const std::string& catalog,
                                 const std::string& schema, const std::string& table) {
  // The temporary item only carries the name parts, so tables named in key rows are quoted by the
  // same rules as objects of the tree.
  return QuoteObjectName(info, CSchemaObjectItem(table, "", catalog, schema, "", kKindTable));
}

// ---- Relationships

std::string ReferentialRuleText(int rule) {
  // These are ODBC's numbers for the update and delete rules; an unknown number gives empty text.
  switch (rule) {
    case 0: return "SQL_CASCADE";
    case 1: return "SQL_RESTRICT";
    case 2: return "SQL_SET_NULL";
    case 3: return "SQL_NO_ACTION";
    case 4: return "SQL_SET_DEFAULT";
    default: return {};
  }
}

bool LoadRelationships(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                       int direction, std::vector<RelationshipRecord>& records) {
  CForeignKeys rs(&db);
  const std::string& name = object.m_strName;
  // Direction 1 puts the object on the primary key side and finds the keys that refer to it; any
  // other value puts it on the foreign key side and finds the keys it holds.
  const bool opened = direction == 1 ? rs.Open(object.m_strCatalog, object.m_strSchema, name, "", "", "")
                                     : rs.Open("", "", "", object.m_strCatalog, object.m_strSchema, name);
  if (!opened) return false;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    // The catalog returns one row per key column, so a foreign key over two columns makes two
    // records with the same fkName.
    RelationshipRecord r;
    r.direction = direction;
    r.pkColumn = QualifiedCatalogName(info, rs.m_strPkTableQualifier, rs.m_strPkTableOwner, rs.m_strPkTableName) +
                 "." + QuoteColumnName(info, rs.m_strPkColumnName);
    r.pkName = rs.m_strPkName;
    r.fkColumn = QualifiedCatalogName(info, rs.m_strFkTableQualifier, rs.m_strFkTableOwner, rs.m_strFkTableName) +
                 "." + QuoteColumnName(info, rs.m_strFkColumnName);
    r.fkName = rs.m_strFkName;
    // A NULL rule is kept away from ReferentialRuleText, where a 0 would read as SQL_CASCADE.
    r.updateRule = rs.IsFieldNull(&rs.m_nUpdateRule) ? std::string() : ReferentialRuleText(rs.m_nUpdateRule);
    r.deleteRule = rs.IsFieldNull(&rs.m_nDeleteRule) ? std::string() : ReferentialRuleText(rs.m_nDeleteRule);
    records.push_back(std::move(r));
  }
  return true;
}

std::string RelationshipComboText(const RelationshipRecord& record) {
  // Constraints without a name are shown by their qualified column.
  return record.fkName.empty() ? record.fkColumn : record.fkName;
}

std::vector<std::pair<std::string, std::string>> RelationshipRows(const RelationshipRecord& r) {
  return {{"FK column name", r.fkColumn}, {"PK column name", r.pkColumn}, {"PK constraint name", r.pkName},
          {"Update rule", r.updateRule},  {"Delete rule", r.deleteRule}, {"FK constraint name", r.fkName}};
}

// ---- Indexes

bool LoadPrimaryKeyNames(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                         std::vector<std::string>& names) {
  CPrimaryKeys rs(&db);
  if (!rs.Open(object.m_strCatalog, object.m_strSchema, object.m_strName)) return false;
  // LoadIndexes builds its search key from the same parts in the same order, so both must change
  // together. With "." as separator, catalog shop, schema public and key orders_pk give
  // "shop.public.orders_pk". A key over several columns enters its name once per column, which the
  // search tolerates.
  const std::string& sep = info.m_strDefaultCatalogSeparator;
  for (; !rs.IsEOF(); rs.MoveNext())
    names.push_back(object.m_strCatalog + sep + object.m_strSchema + sep + rs.m_strPkName);
  return true;
}

bool LoadIndexes(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                 const std::vector<std::string>& primaryKeyNames, std::map<std::string, IndexRecord>& indexes) {
  CStatistics rs(&db);
  if (!rs.Open(object.m_strCatalog, object.m_strSchema, object.m_strName)) return false;
  const std::string& sep = info.m_strDefaultCatalogSeparator;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    if (Trim(rs.m_strIndexName).empty()) continue;  // the table's own statistics row
    IndexRecord r;
    r.name = rs.m_strIndexName;
    IndexColumn column{rs.m_strColumnName, {}};
    // Any other value, including none, leaves the order empty.
    if (rs.m_strCollation == "A") column.order = "Asc";
    if (rs.m_strCollation == "D") column.order = "Desc";
    const std::string key = object.m_strCatalog + sep + object.m_strSchema + sep + rs.m_strIndexName;
    // An index counts as the primary key only if it bears the constraint's name.
    r.isPrimaryKey = std::find(primaryKeyNames.begin(), primaryKeyNames.end(), key) != primaryKeyNames.end() ? "Yes" : "No";
    // The catalog column says "not unique", so the answer is turned round: 1 gives "No", 0 gives
    // "Yes".
    if (!rs.IsFieldNull(&rs.m_nNonUnique)) r.isUnique = rs.m_nNonUnique == 1 ? "No" : rs.m_nNonUnique == 0 ? "Yes" : "";
    if (!rs.IsFieldNull(&rs.m_nPages)) r.pages = std::to_string(rs.m_nPages);
    if (!rs.IsFieldNull(&rs.m_nCardinality)) r.cardinality = std::to_string(rs.m_nCardinality);
    static const char* const kTypes[] = {"Statistic", "Clustered", "Hashed", "Other"};
    // The range check guards the array access; type 1, for example, gives "Clustered".
    if (!rs.IsFieldNull(&rs.m_nType) && rs.m_nType >= 0 && rs.m_nType <= 3) r.type = kTypes[rs.m_nType];
    auto it = indexes.find(r.name);
    // An index comes as one row per column. The record is built anew from each row and takes over
    // the columns gathered so far, so an index on customer_id and order_date ends as one record
    // with both, in the order of the rows.
    if (it != indexes.end()) r.columns = std::move(it->second.columns);
    r.columns.push_back(std::move(column));
    indexes[r.name] = std::move(r);
  }
  return true;
}

// ---- Permissions

bool PermissionRow::IsPublic() const { return EqualsNoCase(grantee, "PUBLIC"); }

bool LoadPermissions(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                     const CSchemaColumnItem* column, bool allUsers, const std::string& userName,
                     std::vector<PermissionRow>& rows) {
  const std::string& name = object.m_strName;
  // Folds the catalog's rows, one per grantee and privilege, into one row per grantee. Grantees
  // are matched by exact case.
  auto add = [&](const std::string& grantee, const std::string& privilege) {
    if (grantee.empty()) return;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const PermissionRow& r) { return r.grantee == grantee; });
    if (row == rows.end()) {
      rows.push_back(PermissionRow{grantee, {}});
      // push_back may move the vector's storage, so the iterator is taken again.
      row = rows.end() - 1;
    }
    static const char* const kPrivileges[kPermCount] = {"SELECT", "INSERT", "UPDATE", "DELETE", "REFERENCES"};
    // A privilege outside these five sets no cell, but its grantee is still listed.
    for (int c = 0; c < kPermCount; ++c)
      if (EqualsNoCase(Trim(privilege), kPrivileges[c])) row->cells[c] = "YES";
  };
  if (column == nullptr) {
    CTablePrivileges rs(&db);
    if (!rs.Open(object.m_strCatalog, object.m_strSchema, name)) return false;
    for (; !rs.IsEOF(); rs.MoveNext()) add(rs.m_strGrantee, rs.m_strPrivilege);
  } else {
    CColumnPrivileges rs(&db);
    if (!rs.Open(object.m_strCatalog, object.m_strSchema, name, column->m_strName)) return false;
    for (; !rs.IsEOF(); rs.MoveNext()) add(rs.m_strGrantee, rs.m_strPrivilege);
  }
  // "NO" can be filled in only after the last catalog row. A grantee with SELECT and UPDATE ends
  // as YES, NO, YES, NO, NO.
  for (PermissionRow& row : rows)
    for (std::string& cell : row.cells)
      if (cell.empty()) cell = "NO";
  // Keeps just the rows granted to the user by name, ignoring case; a PUBLIC row goes too, unless
  // that is the name asked for.
  if (!allUsers)
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const PermissionRow& r) { return !EqualsNoCase(r.grantee, userName); }),
               rows.end());
  return true;
}
