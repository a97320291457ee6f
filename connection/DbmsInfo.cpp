/*
 * Turns the driver's answers into flags by plain string tests, without a connection or any stored
 * state. DetectDbms has to run first: DeriveCapabilityFlags and ChooseIdentifierQuotes read the
 * flags it sets. It only turns flags on, so a DbmsFlags used for an earlier connection must be
 * reset before it is passed in. The procedure support flag, which the detection does not touch,
 * must also be in place before the capabilities are derived.
 */
#include "connection/DbmsInfo.h"

#include <cctype>

#include "common/ConnectString.h"

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // toupper is undefined for negative values other than EOF, which a plain char can hold for bytes
  // above 127; hence the cast.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool Contains(std::string_view upper, std::string_view what) { return upper.find(what) != std::string_view::npos; }

// The version's major number: the digits before the first "."; nothing without a ".".
bool MajorVersion(std::string_view version, int& major) {
  // "09.02.0010" gives 9; "12" has no dot and gives false, leaving major alone.
  size_t dot = version.find('.');
  if (version.empty() || dot == std::string_view::npos) return false;
  major = LeadingNumber(version.substr(0, dot));
  return true;
}

}  // namespace

// Stops at the first character that is no digit, so "12abc" gives 12 and " 7" gives 0.
int LeadingNumber(std::string_view text) {
  long long n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    n = n * 10 + (ch - '0');
    if (n > 1000000000) break;
  }
  return int(n);
}

std::string UpperDbmsName(std::string_view name) {
  std::string upper(name);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return upper;
}

void DetectDbms(DbmsFlags& f, std::string_view name, std::string_view version, std::string_view driverName,
                std::string_view connect) {
  bool fileDbms = false;
  int major = 0;
  if (EqualsNoCase(name, "TEXT")) {
    f.m_bDbmsText = fileDbms = true;
  } else if (EqualsNoCase(name, "ACCESS")) {
    f.m_bDbmsAccess = fileDbms = true;
  } else if (EqualsNoCase(name, "EXCEL")) {
    f.m_bDbmsExcel = fileDbms = true;
  } else if (EqualsNoCase(name, "PARADOX")) {
    f.m_bDbmsParadox = fileDbms = true;
  } else if (EqualsNoCase(name, "DBASE")) {
    f.m_bDbmsDBase = fileDbms = true;
  } else if (EqualsNoCase(name, "MICROSOFT SQL SERVER")) {
    f.m_bDbmsSqlServer = true;
    if (MajorVersion(version, major) && major >= 7) f.m_bSqlServer7OrLater = true;
  } else if (Contains(name, "ORACLE")) {
    f.m_bDbmsOracle = true;
    if (MajorVersion(version, major)) {
      if (major > 9) {
        f.m_bOracle92OrLater = true;
      } else if (major == 9) {
        // At most two characters after the first dot: "09.02.0010" gives "02", so 2, and the flag
        // is set; "9.2.0" gives "2.", also 2; "09.01" gives 1 and leaves it off.
        std::string_view minor = version.substr(version.find('.') + 1, 2);
        if (LeadingNumber(minor) >= 2) f.m_bOracle92OrLater = true;
      }
    }
  } else if (EqualsNoCase(name, "SQL SERVER") || EqualsNoCase(name, "ADAPTIVE SERVER ENTERPRISE")) {
    // Microsoft's server was matched above by its full name, so the bare "SQL SERVER" here means
    // Sybase.
    f.m_bDbmsSybaseAse = true;
    if (version.size() >= 2) {
      // No dot is needed here: "12.5" gives 12 and matches, "15.0" gives 15 and does not.
      int v = LeadingNumber(version.substr(0, 2));
      if (v == 11 || v == 12) f.m_bSybaseAse11Or12 = true;
    }
  } else if (EqualsNoCase(name, "SYBASE SQL ANYWHERE") || EqualsNoCase(name, "SQL ANYWHERE") ||
             EqualsNoCase(name, "ADAPTIVE SERVER ANYWHERE")) {
    f.m_bDbmsSqlAnywhere = true;
  } else if (EqualsNoCase(name, "MySQL") || EqualsNoCase(name, "MariaDB")) {
    // The MariaDB driver names its server MariaDB; it speaks the same dialect.
    f.m_bDbmsMySql = true;
  } else if (EqualsNoCase(name, "POSTGRESQL")) {
    f.m_bDbmsPostgreSql = true;
    // Switching by reconnect rewrites the DATABASE entry, so the flag needs one to be there.
    if (HasConnectStringKey(connect, "DATABASE")) f.m_bPostgreSqlDatabaseInString = true;
  } else if (EqualsNoCase(name, "PERVASIVE.SQL")) {
    f.m_bDbmsPervasive = true;
  } else if (EqualsNoCase(name, "FIREBIRD")) {
    f.m_bDbmsFirebird = true;
  } else if (EqualsNoCase(name, "MIMER SQL ENGINE")) {
    f.m_bDbmsMimer = true;
  } else if (EqualsNoCase(name, "INGRES")) {
    f.m_bDbmsIngres = true;
  } else if (EqualsNoCase(name, "INTERBASE")) {
    f.m_bDbmsInterBase = true;
  } else if (Contains(name, "INFORMIX")) {
    f.m_bDbmsInformix = true;
  } else if (Contains(name, "VISUAL FOXPRO")) {
    f.m_bDbmsVisualFoxPro = true;
  } else if (Contains(name, "DB2")) {
    f.m_bDbmsDb2 = true;
  } else if (Contains(name, "FILEMAKER PRO")) {
    f.m_bDbmsFileMaker = true;
  }
  if (fileDbms || EqualsNoCase(driverName, "ACEODBC.DLL") || EqualsNoCase(driverName, "ODBCJT32.DLL"))
    f.m_bFileDatabase = true;
}

void DeriveCapabilityFlags(DbmsFlags& f) {
  // Has to come before the object text test below, which reads this flag.
  if (!f.m_bDbmsMySql) f.m_bTransactSqlFamily = f.m_bDbmsSqlServer || f.m_bDbmsSybaseAse || f.m_bDbmsSqlAnywhere;
  if (f.m_bOracle92OrLater || f.m_bDbmsSqlServer || f.m_bDbmsSybaseAse || f.m_bDbmsMySql || f.m_bDbmsInformix ||
      f.m_bDbmsDb2 || f.m_bDbmsSqlAnywhere)
    f.m_bCanScriptTableDefinition = true;
  if (f.m_bDbmsSqlServer || f.m_bDbmsSybaseAse) {
    f.m_bUseSetParseOnly = true;
    f.m_bCanShowDependencies = true;
  }
  if (f.m_bDbmsSybaseAse) f.m_bCanShowProcDependencies = true;
  // MySQL counts only with procedure support; the other servers listed count by identity alone.
  if (f.m_bTransactSqlFamily || f.m_bDbmsOracle || f.m_bDbmsDb2 || f.m_bDbmsPervasive || f.m_bFileDatabase ||
      f.m_bDbmsPostgreSql || f.m_bDbmsInformix || (f.m_bDbmsMySql && f.m_bHasSQLProcedures))
    f.m_bCanShowObjectText = true;
}

bool MultipleResultSetsFromInfo(std::string_view multResultSets, std::string_view driverName) {
  if (multResultSets == "Y") return true;
  return EqualsNoCase(driverName, "MSORCL32.DLL");
}

std::string NormalizeBatchSeparator(std::string_view separator) {
  if (separator.empty() || separator.find_first_of(" \t\r\n") != std::string_view::npos) return "GO";
  // "<NULL>" holds no white space, so it gets past the test above; it is the only input that gives
  // an empty separator.
  if (EqualsNoCase(separator, "<NULL>")) return std::string();
  return std::string(separator);
}

IdentifierQuotes ChooseIdentifierQuotes(bool on, std::string_view quoteChar, const DbmsFlags& flags) {
  IdentifierQuotes q;
  if (on) {
    q.prefix = q.suffix = std::string(quoteChar);
    q.useQuotedIdentifiers = true;
  }
  // This applies with quoted identifiers off too: SQL Server 7 or later then gets [name] while
  // useQuotedIdentifiers stays false.
  if ((q.prefix.empty() || q.suffix.empty()) && (flags.m_bSqlServer7OrLater || flags.m_bFileDatabase)) {
    q.prefix = "[";
    q.suffix = "]";
  }
  return q;
}
