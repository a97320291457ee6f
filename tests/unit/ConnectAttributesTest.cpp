// The rows the attribute dialog shows for a connection (a data source's own attributes read as
// the driver manager reads them, the string's entries over them, no stored password), the string
// the rows give back, and which failed connects the dialog completes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/ConnectString.h"
#include "connection/ConnectAttributes.h"
#include "connection/ConnectPrompts.h"
#include "support/TestEnv.h"

namespace {

std::string Rows(const std::vector<ConnectAttribute>& rows) {
  std::string out;
  for (const ConnectAttribute& a : rows) {
    out += a.key + "=" + (a.password ? "*" + a.value + "*" : a.value);
    if (a.stored) out += "(ds)";
    out += ";";
  }
  return out;
}

const DataSourceAttributes kMaria = {{"Driver", "MariaDB Unicode"}, {"Server", "127.0.0.1"}, {"Port", "3306"},
                                     {"Database", "kvtest"}, {"User", "kv"}, {"Password", "stored;pw"}};

}  // namespace

TEST(ConnectAttributes, ADataSourceShowsItsOwnAttributesUnderTheStringsEntries) {
  struct Case {
    std::string connect;
    DataSourceAttributes dataSource;
    std::string rows;
  } cases[] = {
      // The data source's attributes after its DSN row; the stored password is not shown.
      {"DSN=KvMaria", kMaria,
       "DSN=KvMaria;Driver=MariaDB Unicode(ds);Server=127.0.0.1(ds);Port=3306(ds);Database=kvtest(ds);User=kv(ds);"
       "Password=**;"},
      // The string's entries take the data source's place (a user or password under another name
      // too); what the data source lacks follows.
      {"DSN=KvMaria;UID=other;PORT=3307;PWD=typed;Option=3", kMaria,
       "DSN=KvMaria;Driver=MariaDB Unicode(ds);Server=127.0.0.1(ds);PORT=3307;Database=kvtest(ds);UID=other;"
       "PWD=*typed*;Option=3;"},
      // A data source without user and password gets rows for both.
      {"ODBC;DSN=KvLite", {{"Driver", "SQLite3"}, {"Database", "/tmp/a.db"}},
       "DSN=KvLite;Driver=SQLite3(ds);Database=/tmp/a.db(ds);UID=;PWD=**;"},
      // A string without a data source: its entries only.
      {"DRIVER={PostgreSQL Unicode};Servername=h", {}, "DRIVER=PostgreSQL Unicode;Servername=h;UID=;PWD=**;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(AttributesForEditing(c.connect, c.dataSource)), c.rows) << c.connect;
}

TEST(ConnectAttributes, UnchangedDataSourceValuesAreLeftToTheDataSource) {
  std::vector<ConnectAttribute> rows = AttributesForEditing("DSN=KvMaria", kMaria);
  // Only what the user gave goes into the string: the DSN and the password; the driver, server
  // and the rest come from the data source as the driver manager reads it.
  rows[6].value = "p;w}";
  EXPECT_EQ(ConnectStringFromAttributes(rows), "DSN=KvMaria;Password={p;w}}}");
  // A changed value of the data source goes in, overriding it; an emptied user row does not.
  rows[3].value = "3307";
  rows[5].value = "";
  rows.push_back({"Timeout", "5", false, std::nullopt});
  EXPECT_EQ(ConnectStringFromAttributes(rows), "DSN=KvMaria;Port=3307;Password={p;w}}};Timeout=5");
  // Left empty, the password row leaves the data source's own.
  rows[6].value = "";
  EXPECT_EQ(ConnectStringFromAttributes(rows), "DSN=KvMaria;Port=3307;Timeout=5");
}

TEST(ConnectAttributes, ADataSourceIsReadAsTheDriverManagerReadsIt) {
  const std::string ini = kvtest::MakeTempDir("odbcini") + "/odbc.ini";
  std::ofstream(ini) << "[KvUnitRead]\nDriver = SQLite3\nDatabase=/tmp/x y.db\nDescription=\n\n"
                        "[KvUnitOther]\nDriver=PostgreSQL Unicode\n";
  setenv("ODBCINI", ini.c_str(), 1);
  const DataSourceAttributes read = ReadDataSourceAttributes("KvUnitRead");
  EXPECT_EQ(read, (DataSourceAttributes{{"Driver", "SQLite3"}, {"Database", "/tmp/x y.db"}, {"Description", ""}}));
  EXPECT_TRUE(ReadDataSourceAttributes("KvUnitMissing").empty());
  EXPECT_EQ(Rows(AttributesOfConnection("DSN=KvUnitRead;UID=u")),
            "DSN=KvUnitRead;Driver=SQLite3(ds);Database=/tmp/x y.db(ds);Description=(ds);UID=u;PWD=**;");
  // A string that names a driver is not mixed with a data source of the same name.
  EXPECT_EQ(Rows(AttributesOfConnection("DRIVER={SQLite3};DSN=;Database=/d")), "DRIVER=SQLite3;DSN=;Database=/d;UID=;PWD=**;");
  unsetenv("ODBCINI");
}

TEST(ConnectAttributes, OnlyFailuresForWantOfALoginOrPasswordAreCompleted) {
  const std::string ini = kvtest::MakeTempDir("odbcini") + "/odbc.ini";
  std::ofstream(ini) << "[KvUnitNoPw]\nDriver=MariaDB Unicode\nUser=kv\n\n"
                        "[KvUnitPw]\nDriver=MariaDB Unicode\nUser=kv\nPWD=stored\n";
  setenv("ODBCINI", ini.c_str(), 1);
  struct Case {
    std::string connect;
    std::string states;
    std::string message;
    bool completed;
  } cases[] = {
      // The server refused the login: always, with or without a password.
      {"DSN=KvUnitPw", "State:28000,Native:1045,Origin:[ma-3.1.15]\n", "Access denied", true},
      {"DRIVER={x};PWD=a", "State:28000,Native:1045,Origin:[ma]\n", "Access denied", true},
      // PostgreSQL's refusal of a password comes as a failed connection.
      {"DRIVER={x};PWD=a", "State:08001,Native:101,Origin:[unixODBC]\n",
       "connection to server failed: FATAL:  password authentication failed for user \"kvpg\"", true},
      // A failed connection without a password in the string or the data source.
      {"DSN=KvUnitNoPw", "State:08001,Native:101,Origin:[unixODBC]\n", "fe_sendauth: no password supplied", true},
      {"DRIVER={x};Port=1", "State:08S01,Native:0,Origin:[x]\n", "Connection refused", true},
      // With a password somewhere, a failed connection is not the user's to complete.
      {"DRIVER={x};Port=1;PWD=a", "State:08001,Native:0,Origin:[x]\n", "Connection refused", false},
      {"DSN=KvUnitPw", "State:08001,Native:0,Origin:[x]\n", "Connection refused", false},
      // Other failures: a missing data source or driver, a driver's own error.
      {"DSN=KvUnitNoPw", "State:IM002,Native:0,Origin:[unixODBC]\n", "Data source name not found", false},
      {"DRIVER={x}", "State:HY000,Native:14,Origin:[SQLite]\n", "unable to open database file", false},
  };
  for (const Case& c : cases) {
    CDBException e(SQL_ERROR);
    e.m_strStateNativeOrigin = c.states;
    e.m_strError = c.message;
    EXPECT_EQ(ConnectNeedsCompletion(c.connect, e), c.completed) << c.connect << " " << c.states;
  }
  unsetenv("ODBCINI");
}
