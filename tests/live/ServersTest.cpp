// The servers and drivers the live tests stand on answer a query through the driver
// manager. When one of these fails, the other live failures are about the setup.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestEnv.h"

namespace {

// Gives the first column of the first row as text. A failed connect, statement, fetch or read, or
// a query without rows, gives an empty string, which no test here accepts as "42".
std::string QueryOne(const std::string& connect, const std::string& sql) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  std::string out;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The ODBC version has to be set before the driver manager will allocate a connection on this
  // environment.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  // With SQL_DRIVER_NOPROMPT an incomplete connection string fails here instead of opening a
  // dialog that would hang the run.
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0,
                                  nullptr, SQL_DRIVER_NOPROMPT);
  if (SQL_SUCCEEDED(rc)) {
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS)) &&
        SQL_SUCCEEDED(SQLFetch(stmt))) {
      char buf[256] = {};
      SQLLEN len = 0;
      // A value longer than 255 bytes still counts as success and comes back cut to fit the
      // buffer.
      if (SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, buf, sizeof buf, &len))) out = buf;
    }
    // Handles go child first: statement, disconnect, connection, environment.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return out;
}

}  // namespace

TEST(Servers, SqliteDriverAnswers) {
  std::string db = kvtest::MakeTempDir("sqlite") + "/a.db";
  EXPECT_EQ(QueryOne(kvtest::SqliteConnectString(db), "select 6*7"), "42");
}

TEST(Servers, PostgreSqlAnswers) {
  std::string c = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(c, "PostgreSQL");
  EXPECT_EQ(QueryOne(c, "select 6*7"), "42");
}

TEST(Servers, MariaDbAnswers) {
  std::string c = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(c, "MariaDB");
  EXPECT_EQ(QueryOne(c, "select 6*7"), "42");
}
