#pragma once
// Recordsets over the ODBC catalog functions. Each checks with SQLGetFunctions that the
// driver has its catalog function, then opens forward-only with one public member per result
// column, read by position in the order of the published result set, and stands on its
// first row (an empty result is at its beginning and end at once); MoveNext reads the next.
//
// Open returns FALSE when no statement could be allocated, throws CDBException on a driver
// error (the recordset closed), and throws the plain character string kDriverNotCapableText
// (type const char*, not a CDBException) when the driver lacks the catalog function.
//
// Name arguments that the catalog function takes as search patterns get their "_" and "%"
// escaped with the driver's search-pattern escape, and the escape itself doubled, so a name
// matches only itself; the PostgreSQL driver, whose reading of its escape no pattern can satisfy
// for every name, gets them as identifiers (SQL_ATTR_METADATA_ID), which it compares as they
// stand. An empty argument is passed as a null pointer (no restriction).
#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>

#include "connection/KVDatabase.h"
#include "platform/odbc/Recordset.h"

inline constexpr const char* kDriverNotCapableText = "Driver is not capable of performing requested operation.";

// Column groups that several catalog functions return in the same order. A recordset
// inherits the group's members and declares them where the group stands in its result.

// DATA_TYPE to REMARKS of SQLColumns and SQLProcedureColumns.
struct CColumnTypeFields {
  int m_nDataType = 0;
  std::string m_strTypeName;
  long m_nColumnSize = 0;
  long m_nBufferLength = 0;
  int m_nDecimalDigits = 0;
  int m_nNumPrecRadix = 0;
  int m_nNullable = 0;
  std::string m_strRemarks;
};

// The table a key, index or privilege row names.
struct CTableNameFields {
  std::string m_strTableQualifier;
  std::string m_strTableOwner;
  std::string m_strTableName;
};

// GRANTOR to IS_GRANTABLE of SQLTablePrivileges and SQLColumnPrivileges.
struct CGrantFields {
  std::string m_strGrantor;
  std::string m_strGrantee;
  std::string m_strPrivilege;
  std::string m_strIsGrantable;
};

class CCatalogRecordset : public CRecordset {
 public:
  explicit CCatalogRecordset(CKVDatabase* pDatabase);

 protected:
  // Declares a group's members as the next result columns.
  void DeclareColumnTypeFields(CColumnTypeFields& f);
  void DeclareTableNameFields(CTableNameFields& f);
  void DeclareGrantFields(CGrantFields& f);
  // The steps every catalog recordset opens with; call runs the catalog function on the
  // statement. namesOfAnObject: the call names one object by the names EscapePattern gave.
  bool OpenCatalog(SQLUSMALLINT functionId, unsigned dwOptions, const std::function<SQLRETURN(SQLHSTMT)>& call,
                   bool namesOfAnObject = false);
  // The name as the catalog call must get it to match only itself on this driver: a search
  // pattern, or the name as it stands where OpenCatalog passes names as identifiers.
  std::string EscapePattern(const std::string& name) const;
};

class CColumns : public CCatalogRecordset, public CColumnTypeFields {
 public:
  explicit CColumns(CKVDatabase* pDatabase);
  // SQLColumns(catalog filter, schema filter, table filter, all columns).
  bool Open();

  std::string m_strFilterCatalog;
  std::string m_strFilterSchema;
  std::string m_strFilterTable;

  std::string m_strTableCat;
  std::string m_strTableSchem;
  std::string m_strTableName;
  std::string m_strColumnName;
};

// The five columns of SQLTables, shared by the catalog list and the table list.
class CTableList : public CCatalogRecordset {
 public:
  explicit CTableList(CKVDatabase* pDatabase);

  std::string m_strTableCat;
  std::string m_strTableSchem;
  std::string m_strTableName;
  std::string m_strTableType;
  std::string m_strRemarks;
};

class CDatabases : public CTableList {
 public:
  explicit CDatabases(CKVDatabase* pDatabase);
  // SQLTables(pattern, "", "", no type list): "%" lists every catalog.
  bool Open(const std::string& catalogPattern);
};

class CTables : public CTableList {
 public:
  explicit CTables(CKVDatabase* pDatabase);
  // SQLTables(all catalogs, schemas and names, the table-type list such as "'TABLE','VIEW'").
  bool Open(const std::string& tableTypes);
};

class CStoredProcedures : public CCatalogRecordset {
 public:
  explicit CStoredProcedures(CKVDatabase* pDatabase);
  bool Open();

  std::string m_strProcedureCat;
  std::string m_strProcedureSchem;
  std::string m_strProcedureName;
  int m_nNumInputParams = 0;
  int m_nNumOutputParams = 0;
  int m_nNumResultSets = 0;
  std::string m_strRemarks;
  int m_nProcedureType = 0;
};

class CStoredProcedureColumns : public CCatalogRecordset, public CColumnTypeFields {
 public:
  explicit CStoredProcedureColumns(CKVDatabase* pDatabase);
  // SQLProcedureColumns(catalog filter, schema filter, procedure filter, all columns).
  bool Open();

  std::string m_strFilterCatalog;
  std::string m_strFilterSchema;
  std::string m_strFilterProcedure;

  std::string m_strProcedureCat;
  std::string m_strProcedureSchem;
  std::string m_strProcedureName;
  std::string m_strColumnName;
  int m_nColumnType = 0;
};

class CPrimaryKeys : public CCatalogRecordset, public CTableNameFields {
 public:
  explicit CPrimaryKeys(CKVDatabase* pDatabase);
  bool Open(const std::string& catalog, const std::string& schema, const std::string& table);

  std::string m_strColumnName;
  int m_nKeySeq = 0;
  std::string m_strPkName;
};

class CForeignKeys : public CCatalogRecordset {
 public:
  explicit CForeignKeys(CKVDatabase* pDatabase);
  bool Open(const std::string& pkCatalog, const std::string& pkSchema, const std::string& pkTable,
            const std::string& fkCatalog, const std::string& fkSchema, const std::string& fkTable);

  std::string m_strPkTableQualifier;
  std::string m_strPkTableOwner;
  std::string m_strPkTableName;
  std::string m_strPkColumnName;
  std::string m_strFkTableQualifier;
  std::string m_strFkTableOwner;
  std::string m_strFkTableName;
  std::string m_strFkColumnName;
  int m_nKeySeq = 0;
  int m_nUpdateRule = 0;
  int m_nDeleteRule = 0;
  std::string m_strFkName;
  std::string m_strPkName;
};

class CStatistics : public CCatalogRecordset, public CTableNameFields {
 public:
  explicit CStatistics(CKVDatabase* pDatabase);
  // SQLStatistics with every index (SQL_INDEX_ALL) and exact figures (SQL_ENSURE).
  bool Open(const std::string& catalog, const std::string& schema, const std::string& table);

  int m_nNonUnique = 0;
  std::string m_strIndexQualifier;
  std::string m_strIndexName;
  int m_nType = 0;
  int m_nSeqInIndex = 0;
  std::string m_strColumnName;
  std::string m_strCollation;
  long m_nCardinality = 0;
  long m_nPages = 0;
  std::string m_strFilterCondition;
};

class CTablePrivileges : public CCatalogRecordset, public CTableNameFields, public CGrantFields {
 public:
  explicit CTablePrivileges(CKVDatabase* pDatabase);
  bool Open(const std::string& catalog, const std::string& schema, const std::string& table);
};

class CColumnPrivileges : public CCatalogRecordset, public CTableNameFields, public CGrantFields {
 public:
  explicit CColumnPrivileges(CKVDatabase* pDatabase);
  bool Open(const std::string& catalog, const std::string& schema, const std::string& table,
            const std::string& column);

  std::string m_strColumnName;
};

class CGetTypeInfo : public CCatalogRecordset {
 public:
  explicit CGetTypeInfo(CKVDatabase* pDatabase);
  // SQLGetTypeInfo(SQL_ALL_TYPES). A driver that fails on LITERAL_PREFIX or LITERAL_SUFFIX
  // still lists its types; the member then keeps its previous value.
  bool Open();

  std::string m_strTypeName;
  int m_nDataType = 0;
  long m_nPrecision = 0;
  std::string m_strLiteralPrefix;
  std::string m_strLiteralSuffix;
  std::string m_strCreateParams;
  int m_nNullable = 0;
  int m_nCaseSensitive = 0;
  int m_nSearchable = 0;
  int m_nUnsignedAttribute = 0;
  int m_nMoney = 0;
  int m_nAutoIncrement = 0;
  std::string m_strLocalTypeName;
  int m_nMinimumScale = 0;
  int m_nMaximumScale = 0;
};
