#pragma once
// Which DBMS a connection talks to and what it can do: the identity flags found from the
// driver's DBMS name, the capability flags derived from them, the identifier quotes and the
// small rules around them. Pure functions: the driver's answers go in, flags come out.
#include <string>
#include <string_view>

// The DBMS flags of a connection, named as the query window keeps them. A default-constructed
// value is the state right after a connection is reset.
struct DbmsFlags {
  bool m_bDbmsText = false;
  bool m_bDbmsAccess = false;
  bool m_bDbmsExcel = false;
  bool m_bDbmsParadox = false;
  bool m_bDbmsDBase = false;
  bool m_bDbmsFirebird = false;
  bool m_bDbmsPervasive = false;
  bool m_bDbmsIngres = false;
  bool m_bDbmsMimer = false;
  bool m_bDbmsInterBase = false;
  bool m_bDbmsInformix = false;
  bool m_bDbmsPostgreSql = false;
  bool m_bPostgreSqlDatabaseInString = false;
  bool m_bHasCurrentCatalog = false;
  bool m_bUseSetParseOnly = false;
  bool m_bCanScriptTableDefinition = false;
  bool m_bCanShowObjectText = false;
  bool m_bCanShowDependencies = false;
  bool m_bCanShowProcDependencies = false;
  bool m_bFileDatabase = false;
  bool m_bDbmsSqlServer = false;
  bool m_bSqlServer7OrLater = false;
  bool m_bDbmsVisualFoxPro = false;
  bool m_bDbmsDb2 = false;
  bool m_bDbmsOracle = false;
  bool m_bOracle92OrLater = false;
  bool m_bDbmsMySql = false;  // MySQL and MariaDB
  bool m_bDbmsSybaseAse = false;
  bool m_bSybaseAse11Or12 = false;
  bool m_bDbmsSqlAnywhere = false;
  bool m_bDbmsFileMaker = false;  // such a connection always runs in autocommit mode
  bool m_bTransactSqlFamily = false;
  bool m_bMultipleResultSets = false;
  bool m_bHasSQLProcedures = true;
  bool m_bHasSQLProcedureColumns = false;
  bool m_bHasSQLRowCount = false;
  bool m_bHasSQLCancel = false;
  bool m_bHasSQLNativeSql = false;
};

// The integer value of the text's leading decimal digits; 0 when there are none.
int LeadingNumber(std::string_view text);

// Sets the identity flags of `flags` from the DBMS name as the driver gave it and upper-cased
// (not trimmed: a name with a trailing blank matches no equality test), the DBMS version, the
// driver's file name and the connection string. The first matching test wins; the
// file-database flag also follows the driver's file name. Flags no test matches are left.
void DetectDbms(DbmsFlags& flags, std::string_view dbmsNameUpper, std::string_view dbmsVersion,
                std::string_view driverName, std::string_view connect);

// Upper case as the name is compared: ASCII letters only, so multibyte names keep their bytes.
std::string UpperDbmsName(std::string_view name);

// The capability flags that follow from the identity flags and the procedure support; the
// Transact-SQL family too (never for the MySQL family).
void DeriveCapabilityFlags(DbmsFlags& flags);

// 1 when the driver answers SQL_MULT_RESULT_SETS with exactly "Y", or is the one driver file
// known to return several result sets without saying so.
bool MultipleResultSetsFromInfo(std::string_view multResultSets, std::string_view driverName);

// The window's batch separator after a connect: empty or holding white space gives "GO";
// "<NULL>" in any case gives empty (batches are not split); anything else stays.
std::string NormalizeBatchSeparator(std::string_view separator);

struct IdentifierQuotes {
  std::string prefix;
  std::string suffix;
  bool useQuotedIdentifiers = false;
};

// The quotes a window puts around identifiers: the driver's quote character when quoted
// identifiers are on; brackets when that leaves them empty on SQL Server 7 or later or a file
// database.
IdentifierQuotes ChooseIdentifierQuotes(bool on, std::string_view quoteChar, const DbmsFlags& flags);
