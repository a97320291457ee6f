/*
 * Fills a ConnectionInfo from an open connection by asking the driver for texts and supported
 * functions, one guarded step after another. Later steps build on earlier ones: the connect string
 * and the DBMS texts feed the detection of the DBMS, whose flags then steer the data source name,
 * the catalog separator and the final capability flags. The ODBC version is the exception, as it
 * lives in a process-wide string behind a mutex.
 */
#include "connection/ConnectionInfo.h"

#include <mutex>

#include "common/ConnectString.h"
#include "common/StringHelpers.h"

namespace {

std::mutex g_odbcVersionLock;
std::string g_strOdbcVersion;

// Runs one step; any exception ends that step only.
template <class F>
void Step(F&& f) noexcept {
  try {
    f();
  } catch (...) {
  }
}

// The return code is not looked at: the zero start value makes a failed call count as "not
// supported".
bool HasFunction(CDatabase& db, SQLUSMALLINT function) {
  SQLUSMALLINT supported = 0;
  SQLGetFunctions(db.m_hdbc, function, &supported);
  return supported != 0;
}

}  // namespace

std::string GetInfoText(CDatabase& db, SQLUSMALLINT infoType) {
  char buf[260] = {};
  SQLSMALLINT len = 0;
  SQLRETURN rc = SQLGetInfo(db.m_hdbc, infoType, buf, sizeof buf, &len);
  // SQL_SUCCESS_WITH_INFO is accepted too, so a text too long for the buffer comes back cut to 259
  // characters instead of empty.
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return std::string();
  buf[sizeof buf - 1] = 0;
  return std::string(buf);
}

std::string GetOdbcVersionText() {
  std::lock_guard<std::mutex> lock(g_odbcVersionLock);
  return g_strOdbcVersion;
}

// The lock is not held during the driver call, so a slow driver does not block readers of the
// text. Two connections may therefore both ask; the second emptiness check keeps the value stored
// first.
void FillOdbcVersionText(CDatabase& db) noexcept {
  Step([&] {
    {
      std::lock_guard<std::mutex> lock(g_odbcVersionLock);
      if (!g_strOdbcVersion.empty()) return;
    }
    std::string v = GetInfoText(db, SQL_ODBC_VER);
    std::lock_guard<std::mutex> lock(g_odbcVersionLock);
    if (g_strOdbcVersion.empty()) g_strOdbcVersion = v;
  });
}

// The switch stored in `info` is the one the choice returns, which need not equal `on`.
void SetIdentifierQuotes(ConnectionInfo& info, bool on) {
  IdentifierQuotes q = ChooseIdentifierQuotes(on, info.m_strIdentifierQuoteChar, info);
  info.m_strQuotePrefix = q.prefix;
  info.m_strQuoteSuffix = q.suffix;
  info.m_bUseQuotedIdentifiers = q.useQuotedIdentifiers;
}

void ReadConnectionInfo(CKVDatabase& db, ConnectionInfo& info) noexcept {
  Step([&] {
    info.m_strConnect = db.GetConnect();
    SplitPasswordFromConnectString(info.m_strConnect, info.m_strConnectNoPwdValue, info.m_strConnectNoPwd,
                                   info.m_strPassword);
  });
  Step([&] {
    std::string name = GetInfoText(db, SQL_DBMS_NAME);
    info.m_strDbmsName = Trim(name);
    info.m_strDbmsNameUpper = UpperDbmsName(name);
  });
  Step([&] { info.m_strDbmsVersion = GetInfoText(db, SQL_DBMS_VER); });
  Step([&] {
    info.m_strDataSourceName = GetInfoText(db, SQL_DATA_SOURCE_NAME);
    info.m_strDsn = Trim(info.m_strDataSourceName);
  });
  Step([&] { info.m_strConnectStringDsn = GetDsnFromConnectString(false, info.m_strConnect); });
  Step([&] {
    info.m_strUserName = GetInfoText(db, SQL_USER_NAME);
    // The connect string stands in when the driver reports no user; "User ID" is tried only when
    // "UID" gives no value.
    if (info.m_strUserName.empty()) {
      std::optional<std::string> user = GetConnectStringValue(info.m_strConnect, "UID");
      if (!user) user = GetConnectStringValue(info.m_strConnect, "User ID");
      if (user) info.m_strUserName = *user;
    }
  });
  Step([&] {
    info.m_strDriverName = GetInfoText(db, SQL_DRIVER_NAME);
    info.m_strDriverVersion = GetInfoText(db, SQL_DRIVER_VER);
  });
  FillOdbcVersionText(db);
  Step([&] { info.m_strCatalogSeparator = GetInfoText(db, SQL_CATALOG_NAME_SEPARATOR); });
  Step([&] {
    info.m_strDefaultCatalogSeparator = ".";
    info.m_strBatchSeparator = NormalizeBatchSeparator(info.m_strBatchSeparator);
  });
  // Must follow the steps that read the name, version, driver and connect string, and precede the
  // tests of the DBMS flags below.
  Step([&] {
    DetectDbms(info, info.m_strDbmsNameUpper, info.m_strDbmsVersion, info.m_strDriverName, info.m_strConnect);
  });
  // A data source name reported for a connection whose string names none is dropped, except for
  // DB2, where it is kept.
  Step([&] {
    if (!info.m_bDbmsDb2 && !info.m_strDsn.empty() && IsDsnLessConnectString(info.m_strConnectNoPwd))
      info.m_strDsn.clear();
  });
  if (info.m_bDbmsMySql && info.m_strCatalogSeparator.empty()) info.m_strCatalogSeparator = ".";
  // Only ever raises the flag: a blank catalog or a failed call leaves what was set before.
  Step([&] {
    if (!Trim(db.GetCurrentCatalog()).empty()) info.m_bHasCurrentCatalog = true;
  });
  Step([&] { info.m_strIdentifierQuoteChar = Trim(GetInfoText(db, SQL_IDENTIFIER_QUOTE_CHAR)); });
  // Needs the quote character read just above; the switch goes in as the window's wish and comes
  // out as the choice made.
  Step([&] { SetIdentifierQuotes(info, info.m_bUseQuotedIdentifiers); });
  Step([&] {
    info.m_bMultipleResultSets =
        MultipleResultSetsFromInfo(GetInfoText(db, SQL_MULT_RESULT_SETS), info.m_strDriverName);
  });
  Step([&] { info.m_bHasSQLProcedures = HasFunction(db, SQL_API_SQLPROCEDURES); });
  Step([&] { info.m_bHasSQLProcedureColumns = HasFunction(db, SQL_API_SQLPROCEDURECOLUMNS); });
  info.m_bTransactionsSupported = db.CanTransact();
  Step([&] { info.m_bHasSQLCancel = HasFunction(db, SQL_API_SQLCANCEL); });
  Step([&] { info.m_bHasSQLRowCount = HasFunction(db, SQL_API_SQLROWCOUNT); });
  Step([&] { info.m_bHasSQLNativeSql = HasFunction(db, SQL_API_SQLNATIVESQL); });
  // Stays last, so that it sees the flags and function answers gathered above.
  DeriveCapabilityFlags(info);
}
