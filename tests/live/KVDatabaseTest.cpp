// The connection class on the three live drivers: the completed connect string, the current
// catalog, native SQL, transactions and isolation, failures and the safe close.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "OdbcLiveCases.h"
#include "common/ConnectString.h"

using namespace kvlive;

namespace {

class ConnectionLive : public ::testing::TestWithParam<DriverCase> {
 protected:
  void TearDown() override { SafeCloseDatabase(db); }
  CKVDatabase db;
};

struct CountingScope : CKVDatabase::ConnectScope {
  static inline int open = 0, made = 0;
  CountingScope() { ++open, ++made; }
  ~CountingScope() override { --open; }
};

}  // namespace

TEST_P(ConnectionLive, CompletedStringConnectsAgain) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  ASSERT_TRUE(db.IsOpen());
  EXPECT_EQ(db.GetConnect().rfind("ODBC;", 0), 0u) << db.GetConnect();
  // SQLite leaves DRIVER= out of its completed string; the input's is kept.
  EXPECT_TRUE(HasConnectStringKey(StripOdbcPrefix(db.GetConnect()), "DRIVER")) << db.GetConnect();
  EXPECT_TRUE(db.CanTransact());

  CKVDatabase again;
  ASSERT_TRUE(again.OpenEx(StripOdbcPrefix(db.GetConnect()).c_str(), CDatabase::noOdbcDialog));
  EXPECT_EQ(Column0(again, "select 6*7"), std::vector<std::string>{"42"});
  SafeCloseDatabase(again);
}

TEST_P(ConnectionLive, CurrentCatalogAndNativeSql) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  EXPECT_EQ(db.GetCurrentCatalog(), d.catalogName ? d.catalogName : "");
  std::string native = "untouched";
  ASSERT_TRUE(db.GetNativeSql("select 'abc' as v  \n", native));
  EXPECT_EQ(native, "select 'abc' as v");

  // The driver never writes into the caller's text, however long the buffers it is given: the
  // bytes after the text, inside the string's own allocation, keep what they held (a NUL written
  // there would land past the text of a shorter allocation).
  for (std::size_t length : {20u, 300u}) {
    std::string text = "select 'abc' as v";
    text += std::string(length - text.size(), ' ');
    std::string sql(4096, '#');
    sql.replace(0, text.size(), text);
    sql.resize(text.size());
    ASSERT_TRUE(db.GetNativeSql(sql, native));
    EXPECT_EQ(native, "select 'abc' as v");
    EXPECT_EQ(sql, text);
    const std::string_view spare(sql.data() + sql.size() + 1, 4096 - sql.size() - 1);
    EXPECT_EQ(spare.find_first_not_of('#'), std::string_view::npos)
        << "written at " << sql.size() + 1 + spare.find_first_not_of('#');
  }
}

TEST_P(ConnectionLive, RollbackDropsAndCommitKeeps) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  std::string t = UniqueName("txn");
  Exec(db, "create table " + t + " (a int)" + d.tableOptions);
  ASSERT_TRUE(db.BeginTrans());
  Exec(db, "insert into " + t + " values (1)");
  ASSERT_TRUE(db.Rollback());
  EXPECT_EQ(Column0(db, "select count(*) from " + t), std::vector<std::string>{"0"});
  ASSERT_TRUE(db.BeginTrans());
  Exec(db, "insert into " + t + " values (2)");
  ASSERT_TRUE(db.CommitTrans());
  // Autocommit is back on: a second connection sees the row and the next insert at once.
  Exec(db, "insert into " + t + " values (3)");
  CKVDatabase other;
  ASSERT_TRUE(other.OpenEx(StripOdbcPrefix(db.GetConnect()).c_str(), CDatabase::noOdbcDialog));
  EXPECT_EQ(Column0(other, "select a from " + t + " order by a"), (std::vector<std::string>{"2", "3"}));
  SafeCloseDatabase(other);

  // The isolation levels the driver offers are accepted.
  SQLUINTEGER levels = 0;
  SQLGetInfo(db.m_hdbc, SQL_TXN_ISOLATION_OPTION, &levels, sizeof levels, nullptr);
  for (SQLUINTEGER level : {SQL_TXN_READ_COMMITTED, SQL_TXN_SERIALIZABLE})
    if (levels & level) EXPECT_TRUE(db.SetIsolationLevel(level));

  Exec(db, "drop table " + t);
  // A connection without transactions refuses them without a driver call.
  db.m_bTransactions = false;
  EXPECT_FALSE(db.BeginTrans());
  EXPECT_FALSE(db.CommitTrans());
  EXPECT_FALSE(db.Rollback());
}

TEST_P(ConnectionLive, SafeCloseResetsEverything) {
  KV_CONNECT_CASE(db, GetParam());
  db.m_dwQueryTimeout = 99;
  db.m_dwLoginTimeout = 7;
  SafeCloseDatabase(db);
  EXPECT_FALSE(db.IsOpen());
  EXPECT_TRUE(db.GetConnect().empty());
  EXPECT_FALSE(db.CanTransact());
  EXPECT_FALSE(db.CanUpdate());
  EXPECT_EQ(db.m_dwQueryTimeout, 15);
  EXPECT_EQ(db.m_dwLoginTimeout, 15);
  SafeCloseDatabase(db);  // a closed object only resets
  EXPECT_FALSE(db.IsOpen());
  // The object connects again.
  KV_CONNECT_CASE(db, GetParam());
  EXPECT_EQ(Column0(db, "select 1"), std::vector<std::string>{"1"});
}

TEST_P(ConnectionLive, CloseWithAnOpenTransactionLeavesNothingLocked) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  std::string t = UniqueName("closing");
  Exec(db, "create table " + t + " (a int)" + d.tableOptions);
  ASSERT_TRUE(db.BeginTrans());
  Exec(db, "insert into " + t + " values (1)");
  SafeCloseDatabase(db);  // SQLite refuses to disconnect with the transaction open
  EXPECT_FALSE(db.IsOpen());
  // The work was not kept, and the table takes writes from a new connection at once.
  KV_CONNECT_CASE(db, d);
  EXPECT_EQ(Column0(db, "select count(*) from " + t), std::vector<std::string>{"0"});
  Exec(db, "insert into " + t + " values (2)");
  Exec(db, "drop table " + t);
}

// A user data source whose name holds "}" and a letter beyond ASCII, named as the program writes
// it and braced as a user may type it or a driver complete it: both reach the data source's own
// database, never the driver's defaults. A name that holds ";" is refused before any call.
TEST_P(ConnectionLive, ADataSourceNamedWithABraceReachesItsOwnDatabase) {
  const DriverCase& d = GetParam();
  std::string connect = d.connect();
  KV_REQUIRE_SERVER(connect, d.name);
  const bool sqlite = std::string_view(d.name) == "SQLite";
  if (sqlite) {
    // A database of its own, which an empty one in its place would lack.
    connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("dsnname") + "/own.db");
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    Exec(db, "create table own_marker (i int)");
    SafeCloseDatabase(db);
  }
  const std::string ini = kvtest::MakeTempDir("odbcini") + "/odbc.ini";
  {
    std::ofstream out(ini);
    for (const char* name : {"kv é}x", "kv;x"}) {
      out << "[" << name << "]\n";
      for (const ConnectStringEntry& e : ParseConnectString(connect))
        if (e.hasEquals) out << e.key << "=" << e.value << "\n";
      out << "\n";
    }
  }
  setenv("ODBCINI", ini.c_str(), 1);
  for (const std::string& s : {DataSourceConnectString("kv é}x"), std::string("DSN={kv é}}x}")}) {
    SCOPED_TRACE(s);
    CKVDatabase named;
    ASSERT_TRUE(named.OpenEx(s.c_str(), CDatabase::noOdbcDialog));
    if (sqlite) EXPECT_EQ(Column0(named, "select name from sqlite_master"), std::vector<std::string>{"own_marker"});
    else EXPECT_EQ(Column0(named, "select 6*7"), std::vector<std::string>{"42"});
    SafeCloseDatabase(named);
  }
  CKVDatabase refused;
  try {
    refused.OpenEx(DataSourceConnectString("kv;x").c_str(), CDatabase::noOdbcDialog);
    ADD_FAILURE() << "connected";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(e.what(), DataSourceNameRefusal("kv;x"));
  }
  EXPECT_FALSE(refused.IsOpen());
  unsetenv("ODBCINI");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ConnectionLive, ::testing::ValuesIn(kDrivers), CaseName);

TEST(ConnectionFailures, FailedConnectLeavesNoHandleAndReleasesTheScope) {
  CKVDatabase::SetConnectScopeFactory([] { return std::make_unique<CountingScope>(); });
  CKVDatabase db;
  try {
    db.OpenEx("DRIVER={No Such Driver Here};Database=x", CDatabase::noOdbcDialog);
    ADD_FAILURE() << "no exception";
  } catch (CDBException& e) {
    EXPECT_EQ(e.m_strStateNativeOrigin.rfind("State:", 0), 0u) << e.m_strStateNativeOrigin;
    EXPECT_NE(e.m_strError.find("No Such Driver Here"), std::string::npos) << e.m_strError;
    EXPECT_FALSE(e.m_strError.empty());
  }
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(CountingScope::made, 1);
  EXPECT_EQ(CountingScope::open, 0);

  // A connect that succeeds holds the scope only around the driver manager's call.
  ASSERT_TRUE(db.OpenEx(SqliteConnect().c_str(), CDatabase::noOdbcDialog));
  EXPECT_EQ(CountingScope::made, 2);
  EXPECT_EQ(CountingScope::open, 0);
  CKVDatabase::SetConnectScopeFactory(nullptr);
  SafeCloseDatabase(db);

  // Contradicting options are refused before any driver call.
  EXPECT_THROW(db.OpenEx(SqliteConnect().c_str(), CDatabase::noOdbcDialog | CDatabase::forceOdbcDialog),
               std::invalid_argument);
  EXPECT_FALSE(db.IsOpen());
}
