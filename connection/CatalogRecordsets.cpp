/*
 * Runs the ODBC catalog functions as recordsets. Each constructor ties members to result columns
 * by the order of its Declare calls, and each Open wraps its catalog call in a lambda for
 * OpenCatalog. OpenCatalog checks that the driver has the function, runs the lambda on the
 * statement, then describes the result and fetches the first row into the declared members. An
 * Open that uses EscapePattern also passes true as the last argument; the two belong together,
 * because both sides ask TakesNamesAsIdentifiers whether the driver gets a pattern or a plain
 * name.
 */
#include "connection/CatalogRecordsets.h"

#include <cctype>

namespace {

constexpr unsigned kListOptions = CRecordset::readOnly | CRecordset::noDirtyFieldCheck;  // 0x24
constexpr unsigned kKeyOptions = CRecordset::readOnly;                                  // 0x04

// The argument as the driver gets it: null for an empty one.
SQLCHAR* Arg(const std::string& s) { return s.empty() ? nullptr : (SQLCHAR*)s.c_str(); }
// Must be given the same string as Arg: an empty one pairs the null pointer with length 0, another
// pairs its characters with SQL_NTS, so the driver measures up to the terminating null.
SQLSMALLINT Len(const std::string& s) { return s.empty() ? 0 : SQL_NTS; }

// Whether the driver takes the name arguments of the catalog functions as identifiers, compared
// with "=" as they stand, when SQL_ATTR_METADATA_ID is set: the PostgreSQL driver does, and needs
// to. As a search pattern it takes its escape as one only in front of "_" or "%" (an escape before
// another ASCII character, another escape included, stands for itself), and an escape in front
// of a character beyond ASCII it moves behind that character, where it escapes the next one (or
// ends the pattern, which then matches nothing): no pattern it is given matches a name such as
// a backslash followed by "é" and nothing else.
bool TakesNamesAsIdentifiers(SQLHDBC hdbc) {
  char name[256] = {};
  SQLSMALLINT len = 0;
  // A driver that does not tell its name is treated as one that takes search patterns.
  if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DRIVER_NAME, name, sizeof name, &len))) return false;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: a
  // name such as "PSQLODBCW.DLL" matches after lower-casing.
  return lower.rfind("psqlodbc", 0) == 0;
}

// The name with the escape in front of every "_" and "%", and of every escape.
std::string EscapeSearchPattern(const std::string& name, const std::string& escape) {
  // An empty escape would match at every position in the loop without moving i forward, and the
  // loop would not end.
  if (escape.empty()) return name;
  std::string out;
  out.reserve(name.size() + 8);
  for (size_t i = 0; i < name.size();) {
    // The escape is tested before the wildcards and consumed whole, since it may be longer than
    // one character. With a backslash as the escape, my_tab\x becomes my\_tab\\x.
    if (name.compare(i, escape.size(), escape) == 0) {
      out += escape + escape;
      i += escape.size();
      continue;
    }
    if (name[i] == '_' || name[i] == '%') out += escape;
    out += name[i++];
  }
  return out;
}

}  // namespace

CCatalogRecordset::CCatalogRecordset(CKVDatabase* pDatabase) : CRecordset(pDatabase) {}

// The order of these calls is the column mapping. After the four names of CColumns the group takes
// columns 5 to 12; CStoredProcedureColumns declares m_nColumnType as well, so there it takes 6 to
// 13.
void CCatalogRecordset::DeclareColumnTypeFields(CColumnTypeFields& f) {
  DeclareIntField(&f.m_nDataType);
  DeclareTextField(&f.m_strTypeName);
  DeclareLongField(&f.m_nColumnSize);
  DeclareLongField(&f.m_nBufferLength);
  DeclareIntField(&f.m_nDecimalDigits);
  DeclareIntField(&f.m_nNumPrecRadix);
  DeclareIntField(&f.m_nNullable);
  DeclareTextField(&f.m_strRemarks);
}

// Each recordset that uses this group declares it first, so it takes columns 1 to 3.
void CCatalogRecordset::DeclareTableNameFields(CTableNameFields& f) {
  DeclareTextField(&f.m_strTableQualifier);
  DeclareTextField(&f.m_strTableOwner);
  DeclareTextField(&f.m_strTableName);
}

// Takes columns 4 to 7 in CTablePrivileges, but 5 to 8 in CColumnPrivileges, where the column name
// stands before the group.
void CCatalogRecordset::DeclareGrantFields(CGrantFields& f) {
  DeclareTextField(&f.m_strGrantor);
  DeclareTextField(&f.m_strGrantee);
  DeclareTextField(&f.m_strPrivilege);
  DeclareTextField(&f.m_strIsGrantable);
}

bool CCatalogRecordset::OpenCatalog(SQLUSMALLINT functionId, unsigned dwOptions,
                                    const std::function<SQLRETURN(SQLHSTMT)>& call, bool namesOfAnObject) {
  // Room for one answer only, so functionId must name a single function: the ids that ask for all
  // functions make SQLGetFunctions fill an array.
  SQLUSMALLINT supported = SQL_FALSE;
  SQLRETURN rc = SQLGetFunctions(Database()->m_hdbc, functionId, &supported);
  if (!Database()->Check(rc)) ThrowDBException(rc, m_hstmt);
  if (supported != SQL_TRUE) throw kDriverNotCapableText;
  // The callback holds rc, call and the other locals by reference, so it is valid only while this
  // function runs.
  return OpenWith(forwardOnly, nullptr, dwOptions, [&] {
    SQLHSTMT h = m_hstmt;
    OnSetOptions(h);
    // Set before the catalog call, because the attribute governs how that call reads its
    // arguments. The names must then be unescaped, which EscapePattern ensures by making the same
    // driver test.
    if (namesOfAnObject && TakesNamesAsIdentifiers(Database()->m_hdbc)) {
      rc = SQLSetStmtAttr(h, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
      if (!Check(rc)) ThrowDBException(rc, h);
    }
    // In asynchronous mode the driver answers SQL_STILL_EXECUTING until it is done, and repeating
    // the same call polls it. The call must therefore be repeatable with the same arguments, and
    // its strings must live until the loop ends.
    do {
      rc = call(h);
    } while (rc == SQL_STILL_EXECUTING);
    if (!Check(rc)) ThrowDBException(rc, h);
    DescribeResult();
    FetchDeclaredRow();
    // The first fetch decides both flags: with no row, beginning and end are both true; with a
    // row, both are false.
    m_bBOF = m_bEOF;
  });
}

// Gives the name back unchanged when it is empty, when the driver gets identifiers, or when the
// driver reports no escape, either by failing the query or by an empty string. Use the result only
// in an OpenCatalog call with namesOfAnObject true.
std::string CCatalogRecordset::EscapePattern(const std::string& name) const {
  char esc[16] = {};
  SQLSMALLINT len = 0;
  if (name.empty() || TakesNamesAsIdentifiers(Database()->m_hdbc) ||
      !SQL_SUCCEEDED(SQLGetInfo(Database()->m_hdbc, SQL_SEARCH_PATTERN_ESCAPE, esc, sizeof esc, &len)) || esc[0] == 0)
    return name;
  return EscapeSearchPattern(name, esc);
}

CColumns::CColumns(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTextField(&m_strTableCat);
  DeclareTextField(&m_strTableSchem);
  DeclareTextField(&m_strTableName);
  DeclareTextField(&m_strColumnName);
  DeclareColumnTypeFields(*this);
}

bool CColumns::Open() {
  // Named locals, because Arg hands the driver pointers into these strings and they must outlive
  // the call. The catalog is not escaped, as SQLColumns does not take it as a pattern.
  std::string schema = EscapePattern(m_strFilterSchema), table = EscapePattern(m_strFilterTable);
  return OpenCatalog(
      SQL_API_SQLCOLUMNS, kListOptions,
      [&](SQLHSTMT h) {
        return SQLColumns(h, Arg(m_strFilterCatalog), Len(m_strFilterCatalog), Arg(schema), Len(schema), Arg(table),
                          Len(table), nullptr, 0);
      },
      true);
}

CTableList::CTableList(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTextField(&m_strTableCat);
  DeclareTextField(&m_strTableSchem);
  DeclareTextField(&m_strTableName);
  DeclareTextField(&m_strTableType);
  DeclareTextField(&m_strRemarks);
}

CDatabases::CDatabases(CKVDatabase* pDatabase) : CTableList(pDatabase) {}

// Schema and table are non-null pointers with length 0, which SQLTables needs to list catalogs
// instead of tables. Arg would turn an empty name into a null pointer, which means no restriction.
bool CDatabases::Open(const std::string& catalogPattern) {
  return OpenCatalog(SQL_API_SQLTABLES, kListOptions, [&](SQLHSTMT h) {
    return SQLTables(h, Arg(catalogPattern), Len(catalogPattern), (SQLCHAR*)"", 0, (SQLCHAR*)"", 0, nullptr, 0);
  });
}

CTables::CTables(CKVDatabase* pDatabase) : CTableList(pDatabase) {}

// The null names restrict nothing, so tableTypes is the only filter; an empty one becomes null too
// and lets every type through.
bool CTables::Open(const std::string& tableTypes) {
  return OpenCatalog(SQL_API_SQLTABLES, kListOptions, [&](SQLHSTMT h) {
    return SQLTables(h, nullptr, 0, nullptr, 0, nullptr, 0, Arg(tableTypes), Len(tableTypes));
  });
}

CStoredProcedures::CStoredProcedures(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTextField(&m_strProcedureCat);
  DeclareTextField(&m_strProcedureSchem);
  DeclareTextField(&m_strProcedureName);
  DeclareIntField(&m_nNumInputParams);
  DeclareIntField(&m_nNumOutputParams);
  DeclareIntField(&m_nNumResultSets);
  DeclareTextField(&m_strRemarks);
  DeclareIntField(&m_nProcedureType);
}

bool CStoredProcedures::Open() {
  return OpenCatalog(SQL_API_SQLPROCEDURES, kListOptions,
                     [](SQLHSTMT h) { return SQLProcedures(h, nullptr, 0, nullptr, 0, nullptr, 0); });
}

CStoredProcedureColumns::CStoredProcedureColumns(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTextField(&m_strProcedureCat);
  DeclareTextField(&m_strProcedureSchem);
  DeclareTextField(&m_strProcedureName);
  DeclareTextField(&m_strColumnName);
  DeclareIntField(&m_nColumnType);
  DeclareColumnTypeFields(*this);
}

bool CStoredProcedureColumns::Open() {
  // Schema and procedure are pattern arguments of SQLProcedureColumns and the catalog is not, so
  // only these two are escaped.
  std::string schema = EscapePattern(m_strFilterSchema), proc = EscapePattern(m_strFilterProcedure);
  return OpenCatalog(
      SQL_API_SQLPROCEDURECOLUMNS, kListOptions,
      [&](SQLHSTMT h) {
        return SQLProcedureColumns(h, Arg(m_strFilterCatalog), Len(m_strFilterCatalog), Arg(schema), Len(schema),
                                   Arg(proc), Len(proc), nullptr, 0);
      },
      true);
}

CPrimaryKeys::CPrimaryKeys(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTableNameFields(*this);
  DeclareTextField(&m_strColumnName);
  DeclareIntField(&m_nKeySeq);
  DeclareTextField(&m_strPkName);
}

// SQLPrimaryKeys takes plain names, not patterns. Escaping would make the driver look for a table
// whose name contains the escape, so the names go in as they are and namesOfAnObject stays false.
bool CPrimaryKeys::Open(const std::string& catalog, const std::string& schema, const std::string& table) {
  return OpenCatalog(SQL_API_SQLPRIMARYKEYS, kKeyOptions, [&](SQLHSTMT h) {
    return SQLPrimaryKeys(h, Arg(catalog), Len(catalog), Arg(schema), Len(schema), Arg(table), Len(table));
  });
}

// A row names two tables, so the name members are spelled out for each side: columns 1 to 4 for
// the primary key, 5 to 8 for the foreign key.
CForeignKeys::CForeignKeys(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTextField(&m_strPkTableQualifier);
  DeclareTextField(&m_strPkTableOwner);
  DeclareTextField(&m_strPkTableName);
  DeclareTextField(&m_strPkColumnName);
  DeclareTextField(&m_strFkTableQualifier);
  DeclareTextField(&m_strFkTableOwner);
  DeclareTextField(&m_strFkTableName);
  DeclareTextField(&m_strFkColumnName);
  DeclareIntField(&m_nKeySeq);
  DeclareIntField(&m_nUpdateRule);
  DeclareIntField(&m_nDeleteRule);
  DeclareTextField(&m_strFkName);
  DeclareTextField(&m_strPkName);
}

// One side may be left empty: with only the primary-key table the result is the foreign keys that
// refer to it, with only the foreign-key table the keys it holds, and with both the keys between
// them.
bool CForeignKeys::Open(const std::string& pkCatalog, const std::string& pkSchema, const std::string& pkTable,
                        const std::string& fkCatalog, const std::string& fkSchema, const std::string& fkTable) {
  return OpenCatalog(SQL_API_SQLFOREIGNKEYS, kKeyOptions, [&](SQLHSTMT h) {
    return SQLForeignKeys(h, Arg(pkCatalog), Len(pkCatalog), Arg(pkSchema), Len(pkSchema), Arg(pkTable),
                          Len(pkTable), Arg(fkCatalog), Len(fkCatalog), Arg(fkSchema), Len(fkSchema), Arg(fkTable),
                          Len(fkTable));
  });
}

// SQLStatistics may also return a row about the table itself, with m_nType equal to SQL_TABLE_STAT
// and no index or column name, so readers should look at m_nType first.
CStatistics::CStatistics(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTableNameFields(*this);
  DeclareIntField(&m_nNonUnique);
  DeclareTextField(&m_strIndexQualifier);
  DeclareTextField(&m_strIndexName);
  DeclareIntField(&m_nType);
  DeclareIntField(&m_nSeqInIndex);
  DeclareTextField(&m_strColumnName);
  DeclareTextField(&m_strCollation);
  DeclareLongField(&m_nCardinality);
  DeclareLongField(&m_nPages);
  DeclareTextField(&m_strFilterCondition);
}

bool CStatistics::Open(const std::string& catalog, const std::string& schema, const std::string& table) {
  return OpenCatalog(SQL_API_SQLSTATISTICS, kKeyOptions, [&](SQLHSTMT h) {
    return SQLStatistics(h, Arg(catalog), Len(catalog), Arg(schema), Len(schema), Arg(table), Len(table),
                         SQL_INDEX_ALL, SQL_ENSURE);
  });
}

CTablePrivileges::CTablePrivileges(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTableNameFields(*this);
  DeclareGrantFields(*this);
}

bool CTablePrivileges::Open(const std::string& catalog, const std::string& schema, const std::string& table) {
  // Unlike in SQLStatistics, schema and table are patterns here: unescaped, the "_" in my_tab
  // would also match myXtab.
  std::string s = EscapePattern(schema), t = EscapePattern(table);
  return OpenCatalog(
      SQL_API_SQLTABLEPRIVILEGES, kKeyOptions,
      [&](SQLHSTMT h) { return SQLTablePrivileges(h, Arg(catalog), Len(catalog), Arg(s), Len(s), Arg(t), Len(t)); },
      true);
}

CColumnPrivileges::CColumnPrivileges(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTableNameFields(*this);
  DeclareTextField(&m_strColumnName);
  DeclareGrantFields(*this);
}

bool CColumnPrivileges::Open(const std::string& catalog, const std::string& schema, const std::string& table,
                             const std::string& column) {
  // Only the column is a pattern in SQLColumnPrivileges; schema and table are plain names and must
  // stay unescaped.
  std::string c = EscapePattern(column);
  return OpenCatalog(
      SQL_API_SQLCOLUMNPRIVILEGES, kKeyOptions,
      [&](SQLHSTMT h) {
        return SQLColumnPrivileges(h, Arg(catalog), Len(catalog), Arg(schema), Len(schema), Arg(table), Len(table),
                                   Arg(c), Len(c));
      },
      true);
}

CGetTypeInfo::CGetTypeInfo(CKVDatabase* pDatabase) : CCatalogRecordset(pDatabase) {
  DeclareTextField(&m_strTypeName);
  DeclareIntField(&m_nDataType);
  DeclareLongField(&m_nPrecision);
  // Since a failed read of either literal keeps the member's previous value, after MoveNext it may
  // still hold the text of an earlier row.
  DeclareTextField(&m_strLiteralPrefix, 255, true);
  DeclareTextField(&m_strLiteralSuffix, 255, true);
  DeclareTextField(&m_strCreateParams);
  DeclareIntField(&m_nNullable);
  DeclareIntField(&m_nCaseSensitive);
  DeclareIntField(&m_nSearchable);
  DeclareIntField(&m_nUnsignedAttribute);
  DeclareIntField(&m_nMoney);
  DeclareIntField(&m_nAutoIncrement);
  DeclareTextField(&m_strLocalTypeName);
  DeclareIntField(&m_nMinimumScale);
  DeclareIntField(&m_nMaximumScale);
}

// There are no name arguments, so neither Arg nor EscapePattern is needed.
bool CGetTypeInfo::Open() {
  return OpenCatalog(SQL_API_SQLGETTYPEINFO, kKeyOptions, [](SQLHSTMT h) { return SQLGetTypeInfo(h, SQL_ALL_TYPES); });
}
