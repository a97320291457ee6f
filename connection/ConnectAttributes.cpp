/*
 * Lists the data sources and drivers known to the ODBC driver manager, and turns a connection
 * string into editable rows and back. AttributesOfConnection reads the attributes of a named data
 * source and has AttributesForEditing merge them with the string's own entries;
 * ConnectStringFromAttributes writes the rows out again. The stored field ties the two directions
 * together: a row whose value still equals it stays out of the new string.
 */
#include "connection/ConnectAttributes.h"

#include <string>

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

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
  // The first direction also sets the scope: the SQL_FETCH_NEXT calls after it stay within the
  // system or the user data sources.
  SQLUSMALLINT direction = system ? SQL_FETCH_FIRST_SYSTEM : SQL_FETCH_FIRST_USER;
  for (;;) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1] = {};
    SQLCHAR description[1024] = {};
    SQLSMALLINT nameLen = 0, descriptionLen = 0;
    SQLRETURN rc = SQLDataSources(env, direction, name, sizeof name, &nameLen, description, sizeof description,
                                  &descriptionLen);
    // SQL_NO_DATA ends the loop normally. An error ends it too, and the caller gets the entries
    // gathered so far.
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

DataSourceAttributes ReadDataSourceAttributes(const std::string& dsn) {
  DataSourceAttributes out;
  if (dsn.empty()) return out;
  // The keys come as names each ended by a NUL; the list is grown until it fits.
  std::vector<char> keys(4096);
  for (;;) {
    int n = SQLGetPrivateProfileString(dsn.c_str(), nullptr, "", keys.data(), int(keys.size()), "odbc.ini");
    if (n <= 0) return out;
    // A list that comes within two bytes of the buffer size may have been cut. With 4096 bytes, n
    // = 4093 is accepted and n = 4094 leads to another read with 16384.
    if (size_t(n) + 2 < keys.size()) break;
    // Growth stops at 1 MiB, the fifth size tried, so that the loop ends whatever the call
    // returns.
    if (keys.size() >= (size_t(1) << 20)) break;
    keys.assign(keys.size() * 4, '\0');
  }
  // Two NULs at the end stop the walk below even when the list was cut in the middle of a name.
  keys.back() = keys[keys.size() - 2] = '\0';
  for (const char* key = keys.data(); *key; key += std::char_traits<char>::length(key) + 1) {
    std::vector<char> value(4096, '\0');
    if (SQLGetPrivateProfileString(dsn.c_str(), key, "", value.data(), int(value.size()), "odbc.ini") < 0) value[0] = 0;
    value.back() = '\0';
    out.emplace_back(key, std::string(value.data()));
  }
  return out;
}

namespace {

// Two keys name one attribute: the same key in any case, or two names of the user or of the
// password.
bool SameAttribute(std::string_view a, std::string_view b) {
  return IsConnectStringKey(a, b) || (IsUserKey(a) && IsUserKey(b)) || (IsPasswordKey(a) && IsPasswordKey(b));
}

}  // namespace

std::vector<ConnectAttribute> AttributesForEditing(const std::string& connect, const DataSourceAttributes& dataSource) {
  std::vector<ConnectAttribute> own;
  for (const ConnectStringEntry& e : ParseConnectString(connect))
    if (e.hasEquals) own.push_back({e.key, e.value, IsPasswordKey(e.key), std::nullopt});  // not the "ODBC" of "ODBC;"

  std::vector<ConnectAttribute> rows;
  // The DSN entry leads; the data source's attributes follow, each replaced by the string's entry
  // for it; the string's other entries come last.
  auto take = [&own](auto match) {
    for (auto it = own.begin(); it != own.end(); ++it)
      if (match(*it)) {
        // The entry is copied before erase invalidates the iterator. Taking it out of own keeps it
        // from showing up again among the leftover rows.
        ConnectAttribute a = *it;
        own.erase(it);
        return std::optional<ConnectAttribute>(a);
      }
    return std::optional<ConnectAttribute>();
  };
  if (!dataSource.empty())
    if (auto dsn = take([](const ConnectAttribute& a) { return IsConnectStringKey(a.key, "DSN"); })) rows.push_back(*dsn);
  for (const auto& [key, value] : dataSource) {
    if (IsConnectStringKey(key, "DSN")) continue;
    // A named copy, because before C++20 a lambda cannot capture a structured binding.
    const std::string k = key;
    if (auto given = take([&k](const ConnectAttribute& a) { return SameAttribute(a.key, k); })) {
      // The string's entry has no stored value, so it is written back even when it equals what the
      // data source holds.
      rows.push_back(*given);
    } else if (IsPasswordKey(key)) {
      rows.push_back({key, "", true, std::nullopt});
    } else {
      // With the value also kept as stored, the row is written to the string only after the user
      // changes it.
      rows.push_back({key, value, false, value});
    }
  }
  rows.insert(rows.end(), own.begin(), own.end());

  bool haveUser = false, havePassword = false;
  for (const ConnectAttribute& a : rows) {
    haveUser = haveUser || IsUserKey(a.key);
    havePassword = havePassword || a.password;
  }
  if (!haveUser) rows.push_back({"UID", "", false, std::nullopt});
  if (!havePassword) rows.push_back({"PWD", "", true, std::nullopt});
  return rows;
}

std::vector<ConnectAttribute> AttributesOfConnection(const std::string& connect) {
  if (IsDsnLessConnectString(connect)) return AttributesForEditing(connect);
  return AttributesForEditing(connect, ReadDataSourceAttributes(GetDsnFromConnectString(true, connect)));
}

std::string ConnectStringFromAttributes(const std::vector<ConnectAttribute>& rows) {
  std::string out;
  for (const ConnectAttribute& a : rows) {
    if (a.key.empty()) continue;
    if (a.value.empty() && (IsUserKey(a.key) || a.password)) continue;
    // A row stored as "5432" is skipped while it reads "5432". Changed to "5433" it is written,
    // and so is an emptied one, unless it is a user or password row, which the line above has
    // dropped.
    if (a.stored && *a.stored == a.value) continue;
    if (!out.empty()) out += ";";
    out += a.key + "=";
    // A driver name is always written in braces, as drivers expect it; a data source name never.
    out += ConnectStringValueFor(a.key, a.value);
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
