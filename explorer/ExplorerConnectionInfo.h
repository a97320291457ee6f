#pragma once
// What the object explorer reads of its query window's connection: the DBMS flags, the
// identifier quotes and separators, the driver's function and capability flags and the names
// that make up the connection caption. The query window fills it after every connect (member
// names follow the window's own); tests set it by hand.
#include <string>

struct ExplorerConnectionInfo {
  // DBMS flags. The MySQL flag is set for MariaDB as well.
  bool m_bDbmsOracle = false;
  bool m_bDbmsDb2 = false;
  bool m_bFileDatabase = false;
  bool m_bDbmsVisualFoxPro = false;
  bool m_bSqlServer7OrLater = false;
  bool m_bDbmsIngres = false;
  bool m_bDbmsPervasive = false;
  bool m_bDbmsInformix = false;
  bool m_bDbmsMySql = false;
  bool m_bDbmsPostgreSql = false;
  bool m_bDbmsInterBase = false;
  bool m_bDbmsMimer = false;
  bool m_bDbmsText = false;
  bool m_bTransactSqlFamily = false;
  bool m_bSybaseAse11Or12 = false;
  bool m_bOracle92OrLater = false;
  bool m_bDbmsSqlAnywhere = false;
  bool m_bMultipleResultSets = false;

  // Catalog functions the driver has.
  bool m_bHasSQLProcedures = true;
  bool m_bHasSQLProcedureColumns = true;

  // Capabilities derived from the DBMS flags (they gray menu items).
  bool m_bCanScriptTableDefinition = false;
  bool m_bCanShowObjectText = false;
  bool m_bCanShowDependencies = false;
  bool m_bCanShowProcDependencies = false;

  // Identifier quotes ("" when quoting is off), the driver's own quote character (used when
  // quoting is off and a name could not stand unquoted), and the separators.
  std::string m_strQuotePrefix;
  std::string m_strQuoteSuffix;
  std::string m_strIdentifierQuoteChar;
  std::string m_strCatalogSeparator = ".";
  std::string m_strDefaultCatalogSeparator = ".";

  // The connection's current catalog: objects of another catalog are qualified with theirs in
  // generated SQL of the MySQL family, whose schema part is always empty.
  std::string m_strCurrentCatalog;

  // Names.
  std::string m_strDatabase;
  std::string m_strServerName;
  std::string m_strDataSourceName;
  std::string m_strUserName;
  std::string m_strDbmsName;
  std::string m_strDbmsNameUpper;
  std::string m_strDbmsVersion;
  std::string m_strDriverName;
  std::string m_strDriverVersion;
  std::string m_strCaptionDsnShort;
  std::string m_strConnectStringDsn;
  std::string m_strOdbcVersion;
  // The connection string with every password value emptied.
  std::string m_strConnectNoPwdValue;

  bool m_bDisconnected = false;

  // The key under which a driver's type information is kept for the whole program.
  std::string TypeInfoKey() const {
    return m_strDbmsNameUpper + "_" + m_strDbmsVersion + "_" + m_strDriverName + "_" + m_strDriverVersion;
  }
};
