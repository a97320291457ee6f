/*
 * Turns ODBC catalog rows into the children of tree nodes. ExpandSchemaNode hands a node's kind
 * and object to SchemaCatalogReader::Read, which picks one Fill method, and only a successful
 * result is committed to the model. The Fill methods that run inside Guarded build their entries
 * in a local result, so an exception drops the half-read rows and comes back as an error text.
 * Column and parameter labels also draw on the driver's type information, which LoadTypeInfo reads
 * once per key and shares through TypeInfoCache.
 */
#include "explorer/SchemaCatalog.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "connection/CatalogRecordsets.h"
#include "connection/RecordsetEx.h"
#include "connection/ServerCall.h"
#include "explorer/Quoting.h"
#include "explorer/RowSql.h"

namespace {

// Keeps a NULL apart from a real zero: the first gives empty text, the second "0".
std::string NumberOrEmpty(long value, bool isNull) { return isNull ? std::string() : std::to_string(value); }

// Values besides 0 and 1, such as ODBC's 2 for unknown nullability, give the caller's own text:
// FillColumns passes "<Unknown>", FillProcedureColumns an empty string.
std::string NullableText(int nullable, const char* other) {
  if (nullable == 0) return "No";
  if (nullable == 1) return "Yes";
  return other;
}

// The comparison is exact, case included, so a key column is recognized only when the key call and
// the column call spell its name alike.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Starts a successful result without entries. The folder fills pass true and the column and
// parameter fills false, because the latter keep the order the catalog gave.
SchemaFillResult Ok(bool sorted) {
  SchemaFillResult fill;
  fill.bOk = true;
  fill.bSorted = sorted;
  return fill;
}

}  // namespace

std::string CurrentCatalogErrorText() {
  try {
    // Rethrows the exception being handled so that the handlers below can sort it by type. Called
    // outside a catch block, this line would end the program through std::terminate.
    throw;
  } catch (CDBException& e) {
    TidyDBErrorText(&e);
    std::string text = Trim(FormatDBErrorMessage(e.m_strError, e.m_strStateNativeOrigin));
    return text.empty() ? kUnknownErrorText : text;
  } catch (const std::exception& e) {
    return e.what();
  } catch (const char* text) {
    return text != nullptr ? text : kUnknownErrorText;
  } catch (...) {
    std::string text = GetErrorText(0);
    return text.empty() ? kUnknownErrorText : text;
  }
}

TypeInfoCache& TypeInfoCache::Instance() {
  // The static is built on first use, and C++ makes that safe when several threads arrive at once.
  static TypeInfoCache cache;
  return cache;
}

bool TypeInfoCache::Find(const std::string& key, SchemaTypeInfo& out) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_byKey.find(key);
  if (it == m_byKey.end()) return false;
  // Copied while the lock is held, so a later Store or Clear on another thread can't change what
  // the caller works with.
  out = it->second;
  return true;
}

void TypeInfoCache::Store(const std::string& key, const SchemaTypeInfo& info) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Replaces an entry that is already there. Two threads that both missed in Find may both read
  // the driver and store under the same key; the later one wins.
  m_byKey[key] = info;
}

void TypeInfoCache::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_byKey.clear();
}

void LoadTypeInfo(CKVDatabase& db, const ExplorerConnectionInfo& info, SchemaTypeInfo& out) {
  const std::string key = info.TypeInfoKey();
  if (TypeInfoCache::Instance().Find(key, out)) return;
  try {
    CGetTypeInfo rs(&db);
    if (!rs.Open()) return;
    // The rows are gathered in a local, so an error halfway leaves both `out` and the cache
    // untouched and a later call with the same key reads again.
    SchemaTypeInfo read;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      auto& lit = read.binaryLiterals;
      // Each of the three binary types has affixes of its own. If the driver lists several types
      // with the same data type number, the last row read wins.
      if (rs.m_nDataType == SQL_BINARY) {
        lit.m_strBinaryPrefix = rs.m_strLiteralPrefix;
        lit.m_strBinarySuffix = rs.m_strLiteralSuffix;
      } else if (rs.m_nDataType == SQL_VARBINARY) {
        lit.m_strVarBinaryPrefix = rs.m_strLiteralPrefix;
        lit.m_strVarBinarySuffix = rs.m_strLiteralSuffix;
      } else if (rs.m_nDataType == SQL_LONGVARBINARY) {
        lit.m_strLongVarBinaryPrefix = rs.m_strLiteralPrefix;
        lit.m_strLongVarBinarySuffix = rs.m_strLiteralSuffix;
      }
      std::string params = Trim(rs.m_strCreateParams);
      // Types without creation parameters get no entry.
      if (!params.empty()) read.createParams.emplace(rs.m_strTypeName, params);
    }
    read.bLoaded = true;
    // Stored before the move on the next line, which would otherwise leave nothing to cache.
    TypeInfoCache::Instance().Store(key, read);
    out = std::move(read);
  } catch (...) {
  }
}

// The connection, the connection information and the type information are held by reference, so
// all three must outlive the reader. Only the filter is the reader's own.
SchemaCatalogReader::SchemaCatalogReader(CKVDatabase& db, const ExplorerConnectionInfo& info,
                                         const SchemaTypeInfo& types, SchemaFolderFilter filter)
    : m_db(db), m_info(info), m_types(types), m_filter(std::move(filter)) {}

// Runs one fill and turns whatever it throws into a result that carries just the error text.
// CurrentCatalogErrorText has to be called inside the catch block, since it rethrows the current
// exception.
template <class Fn>
SchemaFillResult SchemaCatalogReader::Guarded(Fn&& fn) {
  try {
    return fn();
  } catch (...) {
    SchemaFillResult failed;
    failed.error = CurrentCatalogErrorText();
    return failed;
  }
}

SchemaFillResult SchemaCatalogReader::Read(int kind, const CSchemaObjectItem* object) {
  switch (kind) {
    case kKindTablesFolder:
    case kKindTablesFolderAsc:
    case kKindTablesFolderDesc:
    case kKindViewsFolder:
    case kKindViewsFolderAsc:
    case kKindViewsFolderDesc:
    case kKindSystemTablesFolder:
    case kKindSystemTablesFolderAsc:
    case kKindSystemTablesFolderDesc:
    case kKindSynonymsFolder:
    case kKindSynonymsFolderAsc:
    case kKindSynonymsFolderDesc:
    case kKindTempTablesFolder:
    case kKindTempTablesFolderAsc:
    case kKindTempTablesFolderDesc:
      // Sorted folders are read like unsorted ones: kKindTablesFolderAsc (23) goes in as
      // kKindTablesFolder (2), the form FillTables compares each row's folder with.
      return FillTables(UnsortedFolderKind(kind));
    case kKindProceduresFolder:
    case kKindProceduresFolderAsc:
    case kKindProceduresFolderDesc:
      // A driver without SQLProcedures is not called at all; the node gets a placeholder that says
      // so.
      if (!m_info.m_bHasSQLProcedures) return PlaceholderFill(kDriverNotCapableNodeText, kKindNotCapable);
      return FillProcedures();
    case kKindTable:
    case kKindView:
    case kKindSystemTable:
    case kKindSynonym:
    case kKindTempTable:
      if (object == nullptr) return {};
      return FillColumns(*object);
    case kKindProcedure: {
      if (object == nullptr) return {};
      // These servers are asked directly first. When that fails, the code goes on to the driver's
      // catalog function, and only then does the driver's capability matter.
      if (m_info.m_bSybaseAse11Or12) {
        SchemaFillResult server = FillProcedureColumnsFromServer(*object);
        if (server.bOk) return server;
      }
      if (!m_info.m_bHasSQLProcedureColumns) return PlaceholderFill(kDriverNotCapableNodeText, kKindNotCapable);
      return FillProcedureColumns(*object);
    }
    // The root ends here as well, since ExpandSchemaNode gives it its folders without the reader.
    default:
      return {};
  }
}

SchemaFillResult SchemaCatalogReader::FillTables(int folderKind) {
  return Guarded([&] {
    CTables rs(&m_db);
    // Counted before Open, so a call that fails counts too.
    ++m_nCalls;
    if (!rs.Open(TableTypeListForFolder(folderKind))) return SchemaFillResult{};
    SchemaFillResult fill = Ok(true);
    const int objectKind = ObjectKindOfFolder(folderKind);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      // The type list given to Open is not relied on alone: a row whose own table type belongs to
      // another folder is dropped.
      if (FolderKindOfTableType(rs.m_strTableType) != folderKind) continue;
      std::string text = rs.m_strTableName.empty() ? kUnknownText : rs.m_strTableName;
      if (m_filter && !m_filter(folderKind, text, rs.m_strTableSchem)) continue;
      SchemaFillEntry entry;
      entry.label = ObjectNodeText(text, rs.m_strTableSchem);
      entry.kind = objectKind;
      entry.bHasChildren = true;
      // The item keeps the name as the driver reported it, even when empty; only the label and the
      // filter see "<Unknown>" in its place.
      entry.object.emplace(rs.m_strTableName, rs.m_strTableType, rs.m_strTableCat, rs.m_strTableSchem, rs.m_strRemarks,
                           objectKind);
      fill.entries.push_back(std::move(entry));
    }
    // Also reached when rows came back but the type check or the filter turned all of them away.
    if (fill.entries.empty()) return PlaceholderFill(kNoDataText, kKindPlaceholder);
    return fill;
  });
}

SchemaFillResult SchemaCatalogReader::FillProcedures() {
  return Guarded([&] {
    CStoredProcedures rs(&m_db);
    ++m_nCalls;
    if (!rs.Open()) return SchemaFillResult{};
    SchemaFillResult fill = Ok(true);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::string name = rs.m_strProcedureName.empty() ? kUnknownText : rs.m_strProcedureName;
      // The filter gets the unsorted folder kind here whatever the sorting of the node, as it does
      // in FillTables.
      if (m_filter && !m_filter(kKindProceduresFolder, name, rs.m_strProcedureSchem)) continue;
      SchemaFillEntry entry;
      entry.label = ObjectNodeText(name, rs.m_strProcedureSchem);
      entry.kind = kKindProcedure;
      entry.bHasChildren = true;
      entry.object.emplace(name, ProcedureTypeText(rs.m_nProcedureType, name, m_info.m_bDbmsOracle),
                           rs.m_strProcedureCat, rs.m_strProcedureSchem, rs.m_strRemarks, kKindProcedure);
      fill.entries.push_back(std::move(entry));
    }
    if (fill.entries.empty()) return PlaceholderFill(kNoDataText, kKindPlaceholder);
    return fill;
  });
}

// Collects the names behind the key marks. The two calls fail independently and silently: names
// read before an error are kept, and without any the columns still appear, only unmarked.
void SchemaCatalogReader::LoadKeyColumns(const CSchemaObjectItem& object, std::vector<std::string>& pk,
                                         std::vector<std::string>& fk) {
  const std::string name = object.m_strName;
  try {
    CPrimaryKeys rs(&m_db);
    ++m_nCalls;
    if (rs.Open(object.m_strCatalog, object.m_strSchema, name))
      for (; !rs.IsEOF(); rs.MoveNext()) pk.push_back(rs.m_strColumnName);
  } catch (...) {
  }
  // The key sets swallow their failures: a canceled call goes no further.
  if (ServerCallCancelAsked()) return;
  try {
    CForeignKeys rs(&m_db);
    ++m_nCalls;
    // The first three arguments describe the primary key table and stay empty. With the object on
    // the foreign key side, the rows are the keys it holds itself, not those that refer to it.
    if (rs.Open("", "", "", object.m_strCatalog, object.m_strSchema, name))
      for (; !rs.IsEOF(); rs.MoveNext()) fk.push_back(rs.m_strFkColumnName);
  } catch (...) {
  }
}

SchemaFillResult SchemaCatalogReader::FillColumns(const CSchemaObjectItem& object) {
  return Guarded([&] {
    std::vector<std::string> pk, fk;
    // The keys come first because each column's kind is decided as its row is read.
    LoadKeyColumns(object, pk, fk);
    // LoadKeyColumns returns quietly after a cancel. Throwing here makes Guarded report a failure,
    // where going on would start another call the user no longer wants.
    ThrowIfServerCallCanceled();
    CColumns rs(&m_db);
    rs.m_strFilterCatalog = object.m_strCatalog;
    rs.m_strFilterSchema = object.m_strSchema;
    rs.m_strFilterTable = object.m_strName;
    ++m_nCalls;
    if (!rs.Open()) return SchemaFillResult{};
    SchemaFillResult fill = Ok(false);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      CSchemaColumnItem item;
      item.m_strName = rs.m_strColumnName.empty() ? kUnknownText : rs.m_strColumnName;
      item.m_strLabel = item.m_strName;
      // The primary key is tested first, so a column that is in both sets becomes
      // kKindPrimaryKeyColumn (16), not kKindForeignKeyColumn (17).
      item.m_nKind = Contains(pk, item.m_strName) ? kKindPrimaryKeyColumn
                     : Contains(fk, item.m_strName) ? kKindForeignKeyColumn
                                                    : kKindColumn;
      item.m_strTypeName = rs.m_strTypeName;
      item.m_strLength = Trim(std::to_string(rs.m_nBufferLength));
      // IsFieldNull finds the column by the address of the bound member, so value and address must
      // name the same member.
      item.m_strPrecision = Trim(NumberOrEmpty(rs.m_nColumnSize, rs.IsFieldNull(&rs.m_nColumnSize)));
      item.m_strScale = Trim(NumberOrEmpty(rs.m_nDecimalDigits, rs.IsFieldNull(&rs.m_nDecimalDigits)));
      item.m_strRemarks = rs.m_strRemarks;
      item.m_strNullable = NullableText(rs.m_nNullable, kUnknownText);
      // Takes the item as a whole and therefore has to follow the type, length, precision and
      // scale above. With an empty result the label stays the bare name.
      const std::string typeText = FormatColumnTypeText(m_types.bLoaded, m_types.createParams, item, rs.m_nNullable);
      if (!typeText.empty()) item.m_strLabel += " [" + typeText + "]";
      SchemaFillEntry entry;
      // Label and kind are copied out before the item is moved into the entry.
      entry.label = item.m_strLabel;
      entry.kind = item.m_nKind;
      entry.column = std::move(item);
      fill.entries.push_back(std::move(entry));
    }
    if (fill.entries.empty()) return PlaceholderFill(kNoDataText, kKindPlaceholder);
    return fill;
  });
}

SchemaFillResult SchemaCatalogReader::FillProcedureColumns(const CSchemaObjectItem& object) {
  return Guarded([&] {
    CStoredProcedureColumns rs(&m_db);
    rs.m_strFilterCatalog = object.m_strCatalog;
    rs.m_strFilterSchema = object.m_strSchema;
    rs.m_strFilterProcedure = object.m_strName;
    ++m_nCalls;
    if (!rs.Open()) return SchemaFillResult{};
    SchemaFillResult fill = Ok(false);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      CSchemaColumnItem item;
      const std::string name = rs.m_strColumnName.empty() ? kUnknownText : rs.m_strColumnName;
      std::string suffix, direction;
      ParameterDirection(rs.m_nColumnType, suffix, direction);
      // Suffix and remarks become part of the stored name, so FillGeneralPairs shows a parameter's
      // name as it is and adds no remarks. The label below is built from the bare name instead.
      item.m_strName = name + suffix;
      item.m_strRemarks = rs.m_strRemarks;
      if (!item.m_strRemarks.empty()) item.m_strName += " (" + item.m_strRemarks + ")";
      item.m_nKind = kKindParameter;
      item.m_strTypeName = rs.m_strTypeName;
      item.m_strLength = std::to_string(rs.m_nBufferLength);
      item.m_strPrecision = NumberOrEmpty(rs.m_nColumnSize, rs.IsFieldNull(&rs.m_nColumnSize));
      item.m_strScale = NumberOrEmpty(rs.m_nDecimalDigits, rs.IsFieldNull(&rs.m_nDecimalDigits));
      item.m_strNullable = NullableText(rs.m_nNullable, "");
      const std::string typeText = FormatColumnTypeText(m_types.bLoaded, m_types.createParams, item, rs.m_nNullable);
      item.m_strLabel = ParameterLabel(name, typeText, direction);
      SchemaFillEntry entry;
      entry.label = item.m_strLabel;
      entry.kind = kKindParameter;
      entry.column = std::move(item);
      fill.entries.push_back(std::move(entry));
    }
    if (fill.entries.empty()) return PlaceholderFill(kNoDataText, kKindPlaceholder);
    return fill;
  });
}

SchemaFillResult SchemaCatalogReader::FillProcedureColumnsFromServer(const CSchemaObjectItem& object) {
  try {
    // The names go in as escaped string literals, never as raw text.
    std::string sql = "sp_sproc_columns " + QuoteLiteral(object.m_strName, false);
    // The schema is the second positional argument and is left out when empty, so the procedure
    // then gets the name alone.
    if (!object.m_strSchema.empty()) sql += ", " + QuoteLiteral(object.m_strSchema, false);
    std::vector<SchemaFillEntry> entries;
    bool opened = false;
    {
      CRecordsetEx rs(&m_db, nullptr);
      ++m_nCalls;
      opened = rs.OpenQuery(sql, 0);
      for (; opened && !rs.IsEOF(); rs.MoveNext()) {
        CSchemaColumnItem item;
        // One buffer serves several fields in turn, so each value is copied into the item before
        // the next read.
        std::string value;
        rs.GetFieldValueByName("column_name", value);
        item.m_strName = Trim(value);
        if (item.m_strName.empty()) item.m_strName = kUnknownText;
        item.m_strLabel = item.m_strName;
        item.m_nKind = kKindParameter;
        rs.GetFieldValueByName("type_name", item.m_strTypeName);
        rs.GetFieldValueByName("precision", value);
        item.m_strPrecision = Trim(value);
        rs.GetFieldValueByName("length", value);
        item.m_strLength = Trim(value);
        rs.GetFieldValueByName("scale", value);
        item.m_strScale = Trim(value);
        rs.GetFieldValueByName("is_nullable", value);
        item.m_strNullable = Trim(value);
        // Only "NO" counts as not nullable; an empty or unexpected value is taken as nullable (1).
        const int nullable = EqualsNoCase(item.m_strNullable, "NO") ? 0 : 1;
        const std::string typeText = FormatColumnTypeText(m_types.bLoaded, m_types.createParams, item, nullable);
        if (!typeText.empty()) item.m_strLabel += " [" + typeText + "]";
        SchemaFillEntry entry;
        entry.label = item.m_strLabel;
        entry.kind = kKindParameter;
        entry.column = std::move(item);
        entries.push_back(std::move(entry));
      }
    }
    if (!opened) return {};
    if (entries.empty()) return PlaceholderFill(kNoDataText, kKindPlaceholder);
    SchemaFillResult fill = Ok(false);
    fill.entries = std::move(entries);
    return fill;
  } catch (...) {
    // The error is dropped on purpose of the fallback: Read sees a result without success and
    // tries the driver's catalog function.
    return {};
  }
}

bool ExpandSchemaNode(SchemaTreeModel& model, SchemaNode* node, SchemaCatalogReader& reader, std::string* error) {
  if (node == nullptr) return false;
  if (node->kind == kKindRoot) {
    // The folders are fixed and need no server call; bFilled keeps a second expansion from
    // inserting them again.
    if (!node->bFilled) model.InsertFolders(node);
    return true;
  }
  if (!SchemaTreeModel::NeedsFill(node)) return true;
  SchemaFillResult fill = reader.Read(node->kind, node->pObject);
  if (!fill.bOk) {
    if (error != nullptr) *error = fill.error;
    return false;
  }
  // Reached only by a successful fill, placeholders included, so a failure puts nothing under the
  // node.
  model.Commit(node, std::move(fill));
  return true;
}

std::string FillWaitText(int kind, const std::string& label) {
  if (IsFolderKind(kind)) return "Reading the folder " + label + "...";
  if (kind == kKindProcedure) return "Reading the parameters of " + label + "...";
  if (IsRowSourceKind(kind)) return "Reading the columns of " + label + "...";
  return {};
}

// Runs outside Guarded, so the caller has to handle exceptions. An empty list can mean that the
// call did not open or that no named column came back; BuildSelectStatement's source treats both
// as unreadable columns and falls back to ".*".
std::vector<std::string> ReadColumnNames(CKVDatabase& db, const ExplorerConnectionInfo& info,
                                         const CSchemaObjectItem& object) {
  std::vector<std::string> names;
  CColumns rs(&db);
  rs.m_strFilterCatalog = object.m_strCatalog;
  rs.m_strFilterSchema = object.m_strSchema;
  rs.m_strFilterTable = object.m_strName;
  if (!rs.Open()) return names;
  for (; !rs.IsEOF(); rs.MoveNext())
    if (!rs.m_strColumnName.empty()) names.push_back(rs.m_strColumnName);
  return names;
}
