/*
 * Works out the names a connection is shown under, asking the live connection first and falling
 * back on entries of its connection string. GetDatabaseAndServerNames fills its result in steps,
 * each in its own try block, so a step that throws leaves its name as it stood and the later steps
 * still run. The port is added last, because it needs the final server name. BuildDataSourceNames
 * uses only the strings passed in and makes no driver call.
 */
#include "connection/DataSourceNames.h"

#include "common/ConnectString.h"
#include "common/StringHelpers.h"
#include "connection/ConnectionInfo.h"

bool ProbeDatabaseNameFunction(CDatabase& db) noexcept {
  SQLUINTEGER mask = 0;
  SQLRETURN rc = SQLGetInfo(db.m_hdbc, SQL_SYSTEM_FUNCTIONS, &mask, sizeof mask, nullptr);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return false;
  return (mask & SQL_FN_SYS_DBNAME) != 0;
}

std::string DatabaseNameFromConnectString(std::string_view connect) {
  std::optional<std::string> name = GetConnectStringValue(connect, "DATABASE");
  if (!name) name = GetConnectStringValue(connect, "DB");
  return name ? *name : std::string();
}

std::string AppendPortFromConnectString(const std::string& server, std::string_view connect) {
  // Without a server the port is dropped too, so a lone ":5432" never appears as a name.
  if (server.empty()) return server;
  std::optional<std::string> port = GetConnectStringValue(connect, "Port");
  std::string p = port ? Trim(*port) : std::string();
  return p.empty() ? server : server + ":" + p;
}

DatabaseServerNames GetDatabaseAndServerNames(CDatabase& db, const std::function<std::string()>& currentDatabase,
                                              bool serverAnswerIsFinal) {
  DatabaseServerNames n;
  bool fn = ProbeDatabaseNameFunction(db);
  n.dbNameFnChecked = n.dbNameFnSupported = n.dbNameFnUsed = fn;
  const std::string& connect = db.GetConnect();
  try {
    if (currentDatabase) n.database = currentDatabase();
  } catch (...) {
  }
  try {
    // An exception in the callback leaves the name empty, so it counts as no answer here; with
    // serverAnswerIsFinal the name then stays empty.
    if (n.database.empty() && !serverAnswerIsFinal) n.database = GetInfoText(db, SQL_DATABASE_NAME);
    if (n.database.empty() && !serverAnswerIsFinal) n.database = DatabaseNameFromConnectString(connect);
    n.database = Trim(n.database);
  } catch (...) {
  }
  try {
    n.serverName = GetInfoText(db, SQL_SERVER_NAME);
  } catch (...) {
  }
  try {
    if (n.serverName.empty()) {
      std::optional<std::string> server = GetConnectStringValue(connect, "Server");
      if (!server) server = GetConnectStringValue(connect, "SRVR");
      if (server) n.serverName = *server;
    }
  } catch (...) {
  }
  try {
    n.serverName = AppendPortFromConnectString(n.serverName, connect);
  } catch (...) {
  }
  return n;
}

bool IsDb2DsnWithoutAlias(bool dbmsDb2, std::string_view dsn, std::string_view connect) {
  if (!dbmsDb2 || dsn.empty() || connect.empty()) return false;
  std::optional<std::string> named = GetConnectStringValue(connect, "DSN");
  // Found at 0 with equal length means equal apart from letter case: DSN=SalesEU against "sales"
  // is found at 0 but has 7 characters, not 5.
  if (!named || FindNoCase(*named, dsn) != 0 || named->size() != dsn.size()) return false;
  return !HasConnectStringKey(connect, "DBALIAS");
}

DataSourceNames BuildDataSourceNames(bool dbmsDb2, std::string_view connectNoPwd, std::string_view dsn,
                                     std::string_view connectStringDsn) {
  DataSourceNames n;
  if (dbmsDb2 && IsDsnLessConnectString(connectNoPwd)) return n;
  // A DSN given here rules out the file DSN, even when the DB2 test leaves both names empty.
  if (!dsn.empty()) {
    if (!IsDb2DsnWithoutAlias(dbmsDb2, dsn, connectNoPwd)) {
      n.captionDsn = "\\" + std::string(dsn);
      n.captionDsnShort = std::string(dsn);
    }
  } else if (!connectStringDsn.empty()) {
    std::string path(connectStringDsn);
    n.captionDsn = path + "FILEDSN=";
    size_t slash = path.find_last_of("/\\");
    // "C:\dsn\sales.dsn" gives "sales.dsn"; a path without a separator is kept whole.
    n.captionDsnShort = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  n.captionDsn = Trim(n.captionDsn);
  n.captionDsnShort = Trim(n.captionDsnShort);
  return n;
}
