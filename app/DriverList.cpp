#include "app/DriverList.h"

#include <sql.h>
#include <sqlext.h>

#include <set>

namespace kv {

std::vector<std::string> ListOdbcDriverNames() {
  SQLHENV env = SQL_NULL_HENV;
  if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env) != SQL_SUCCESS) return {};
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  // Ordered as the menus list them: std::string compares bytes as unsigned characters.
  std::set<std::string> names;
  SQLCHAR description[780];
  SQLCHAR attributes[780];
  int returned = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (returned < kMaxDriverMenuItems) {
    SQLSMALLINT descLen = 0, attrLen = 0;
    SQLRETURN rc = SQLDrivers(env, direction, description, sizeof description, &descLen, attributes,
                              sizeof attributes, &attrLen);
    direction = SQL_FETCH_NEXT;
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    ++returned;
    names.insert(reinterpret_cast<const char*>(description));
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  names.erase(std::string());
  return {names.begin(), names.end()};
}

}  // namespace kv
