#include "connection/ConnectAttributes.h"

#include <sql.h>
#include <sqlext.h>

#include "common/ConnectString.h"
#include "platform/odbc/OdbcEnvironment.h"

namespace {

bool IsUserKey(std::string_view key) {
  for (const char* k : {"UID", "User", "Username", "User ID", "UserName"})
    if (IsConnectStringKey(key, k)) return true;
  return false;
}

}  // namespace

std::vector<DataSourceEntry> ListDataSources(bool system) {
  std::vector<DataSourceEntry> out;
  SQLHENV env = kvodbc::GetEnvironment();
  if (env == SQL_NULL_HENV) return out;
  SQLUSMALLINT direction = system ? SQL_FETCH_FIRST_SYSTEM : SQL_FETCH_FIRST_USER;
  for (;;) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1] = {};
    SQLCHAR description[1024] = {};
    SQLSMALLINT nameLen = 0, descriptionLen = 0;
    SQLRETURN rc = SQLDataSources(env, direction, name, sizeof name, &nameLen, description, sizeof description,
                                  &descriptionLen);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    out.push_back({reinterpret_cast<char*>(name), reinterpret_cast<char*>(description)});
    direction = SQL_FETCH_NEXT;
  }
  return out;
}

std::vector<std::string> ListDrivers() {
  std::vector<std::string> out;
  SQLHENV env = kvodbc::GetEnvironment();
  if (env == SQL_NULL_HENV) return out;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[1024] = {};
    SQLCHAR attributes[4096] = {};
    SQLSMALLINT nameLen = 0, attributesLen = 0;
    SQLRETURN rc = SQLDrivers(env, direction, name, sizeof name, &nameLen, attributes, sizeof attributes, &attributesLen);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    out.emplace_back(reinterpret_cast<char*>(name));
    direction = SQL_FETCH_NEXT;
  }
  return out;
}

std::vector<ConnectAttribute> AttributesForEditing(const std::string& connect) {
  std::vector<ConnectAttribute> rows;
  bool haveUser = false, havePassword = false;
  for (const ConnectStringEntry& e : ParseConnectString(connect)) {
    if (!e.hasEquals) continue;  // the "ODBC" of "ODBC;"
    ConnectAttribute a{e.key, e.value, IsPasswordKey(e.key)};
    haveUser = haveUser || IsUserKey(e.key);
    havePassword = havePassword || a.password;
    rows.push_back(a);
  }
  if (!haveUser) rows.push_back({"UID", "", false});
  if (!havePassword) rows.push_back({"PWD", "", true});
  return rows;
}

std::string ConnectStringFromAttributes(const std::vector<ConnectAttribute>& rows) {
  std::string out;
  for (const ConnectAttribute& a : rows) {
    if (a.key.empty()) continue;
    if (a.value.empty() && (IsUserKey(a.key) || a.password)) continue;
    if (!out.empty()) out += ";";
    out += a.key + "=";
    // A driver name is always written in braces, as drivers expect it.
    out += IsConnectStringKey(a.key, "DRIVER") ? BraceConnectStringValue(a.value) : QuoteConnectStringValue(a.value);
  }
  return out;
}

std::string ConnectAttributesTitle(const std::string& connect) {
  std::string dsn = GetDsnFromConnectString(true, connect);
  if (!dsn.empty()) return dsn;
  std::string file = GetDsnFromConnectString(false, connect);
  if (!file.empty()) return file;
  std::optional<std::string> driver = GetConnectStringValue(connect, "DRIVER");
  return driver ? *driver : std::string();
}
