/*
 * Builds the one-line caption of a connection from its trimmed server, database, data source, user
 * and DBMS texts. The name part is chosen first; user, short DSN caption and DBMS are then wrapped
 * around it in that order, and the disconnected mark goes in front last. A null connection gives
 * an empty caption.
 */
#include "explorer/ConnectionCaption.h"

#include "common/StringHelpers.h"
#include "explorer/ExplorerConnectionInfo.h"

namespace {

constexpr size_t kLongPathLimit = 115;

std::string ShortenIfPath(const std::string& database, bool bLong) {
  if (IsPathName(database) && (!bLong || database.size() > kLongPathLimit)) {
    std::string shortened;
    if (ShortenFolderPath(database, shortened, 0)) return shortened;
  }
  return database;
}

std::string QuotedPair(const std::string& server, const std::string& database) {
  return "\"" + server + "\"" + "." + "\"" + database + "\"";
}

}  // namespace

// The length test comes first so that the index 2 below exists. "C:\data" and "\\host\share" pass,
// "C:/data" does not.
bool IsPathName(std::string_view text) {
  if (text.size() <= 2) return false;
  if (text[1] == ':' && text[2] == '\\') return true;
  return text[0] == '\\' && text[1] == '\\';
}

bool ShortenFolderPath(const std::string&, std::string&, int) { return false; }

std::string FormatConnectionCaption(const ExplorerConnectionInfo* window, bool bLong, bool bDbms) {
  std::string result;
  if (window != nullptr) {
    const std::string database = Trim(window->m_strDatabase);
    const std::string server = Trim(window->m_strServerName);
    const std::string dataSource = Trim(window->m_strDataSourceName);
    const std::string user = Trim(window->m_strUserName);
    const std::string dbmsName = Trim(window->m_strDbmsName);
    const std::string dbmsVersion = Trim(window->m_strDbmsVersion);
    const std::string& dsnPart = window->m_strCaptionDsnShort;

    if (!database.empty() && !server.empty()) {
      result = QuotedPair(server, ShortenIfPath(database, bLong));
    } else if (!database.empty()) {
      result = ShortenIfPath(database, bLong);
    } else if (!server.empty()) {
      // Without a database, a DB2 connection shows the data source in the database's place.
      if (window->m_bDbmsDb2) result = QuotedPair(server, dataSource);
      if (result.empty()) result = server;
    } else {
      result = dataSource;
      // A disconnected window keeps the empty name, so the mark added at the end can stand alone.
      if (result.empty() && !window->m_bDisconnected) result = "<Unknown>";
    }

    if (!user.empty()) result += " (" + user + ")";

    if (!dsnPart.empty()) {
      // Square brackets avoid nested round ones: "SRV (sa)" becomes "dsn [SRV (sa)]", plain "SRV"
      // becomes "dsn (SRV)".
      if (result.find_first_of("()") != std::string::npos)
        result = dsnPart + " [" + result + "]";
      else
        result = dsnPart + " (" + result + ")";
    }

    if (bLong || bDbms) {
      std::string dbms = dbmsName;
      // The version is shown only behind a DBMS name, never by itself.
      if (!dbmsName.empty() && !dbmsVersion.empty()) dbms += " " + dbmsVersion;
      if (!dbms.empty()) result += " {" + dbms + "}";
    }

    // Any part may carry line breaks, so they are replaced once everything is joined.
    for (char& c : result)
      if (c == '\n' || c == '\r') c = ' ';
  }

  result = Trim(result);
  if (window == nullptr) return result;
  if (result.empty() && !window->m_bDisconnected) result = "<Unknown>";
  if (window->m_bDisconnected) result = result.empty() ? "[Disconnected]" : "[Disconnected] " + result;
  return result;
}
