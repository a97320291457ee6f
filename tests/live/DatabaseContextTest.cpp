// The current database of a window against the real servers: the catalog combo's list, the
// switch by reconnecting on PostgreSQL and by a quoted USE on MariaDB (names with quote
// characters and ";" included), refusals and failures, and the combo kept in step after a
// batch that ran USE.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "OdbcLiveCases.h"
#include "SessionStandIn.h"
#include "common/ConnectString.h"

namespace {

using kvlive::SessionStandIn;

bool Listed(const CatalogComboModel& m, const std::string& name) {
  return std::find(m.items.begin(), m.items.end(), name) != m.items.end();
}

using kvtest::Exec;

std::string Pid() { return std::to_string(getpid()); }

TEST(DatabaseContextPg, ComboListsDatabasesAndASwitchReconnects) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  const std::string plain = "kv_ctx_" + Pid();
  const std::string odd = "kv ctx'" + Pid();        // a blank and a quote: a plain value
  const std::string braced = "kv;ctx{" + Pid() + "}";  // the driver would take braces literally
  Exec(connect, "create database " + plain);
  Exec(connect, "create database \"" + odd + "\"");
  Exec(connect, "create database \"" + braced + "\"");
  {
    SessionStandIn w;
    ASSERT_TRUE(w.Open(connect));
    ASSERT_TRUE(w.session.m_bCatalogBarInUse);
    const CatalogComboModel& combo = w.context.m_combo;
    EXPECT_TRUE(combo.enabled);
    EXPECT_TRUE(Listed(combo, "postgres"));
    EXPECT_TRUE(Listed(combo, plain));
    EXPECT_TRUE(Listed(combo, odd));
    EXPECT_FALSE(Listed(combo, "template0"));  // takes no connections
    EXPECT_EQ(combo.items.back(), kRefreshCatalogItem);
    EXPECT_EQ(combo.SelectedText(), "postgres");
    EXPECT_EQ(w.context.m_strDatabase, "postgres");

    // The switch closes the connection and opens one on the chosen database.
    EXPECT_EQ(w.context.SelectCatalog(plain), "");
    ASSERT_EQ(w.connectStrings.size(), 1u);
    EXPECT_EQ(GetConnectStringValue(w.connectStrings[0], "DATABASE").value_or(""), plain);
    EXPECT_EQ(w.Value("select current_database()"), plain);
    EXPECT_EQ(w.context.m_strDatabase, plain);
    EXPECT_EQ(w.context.m_combo.SelectedText(), plain);
    EXPECT_TRUE(w.session.m_bCatalogBarInUse);
    EXPECT_FALSE(w.reconnectRunning);

    // A name with a blank and a quote character is one plain value of the string.
    EXPECT_EQ(w.context.SelectCatalog(odd), "");
    EXPECT_EQ(GetConnectStringValue(w.connectStrings.back(), "DATABASE").value_or(""), odd);
    EXPECT_EQ(w.Value("select current_database()"), odd) << ::testing::PrintToString(w.boxes);
    EXPECT_EQ(w.context.m_combo.SelectedText(), odd);

    // A name that would need braces is refused with a text before anything is closed.
    EXPECT_TRUE(Listed(w.context.m_combo, braced));
    EXPECT_NE(w.context.SelectCatalog(braced), "");
    EXPECT_EQ(w.connectStrings.size(), 2u);
    EXPECT_EQ(w.Value("select current_database()"), odd);
    EXPECT_EQ(w.context.m_combo.SelectedText(), odd);

    // Declining the disconnect question keeps the connection and the selection.
    w.confirmDisconnect = false;
    EXPECT_EQ(w.context.SelectCatalog("postgres"), "");
    EXPECT_EQ(w.connectStrings.size(), 2u);
    EXPECT_EQ(w.Value("select current_database()"), odd);
    EXPECT_EQ(w.context.m_strDatabase, odd);
    EXPECT_EQ(w.context.m_combo.SelectedText(), odd);

    // "<Refresh>" lists again.
    w.confirmDisconnect = true;
    EXPECT_EQ(w.context.SelectCatalog(kRefreshCatalogItem), "");
    EXPECT_TRUE(Listed(w.context.m_combo, plain));
    EXPECT_EQ(w.context.m_combo.SelectedText(), odd);
  }
  Exec(connect, "drop database " + plain);
  Exec(connect, "drop database \"" + odd + "\"");
  Exec(connect, "drop database \"" + braced + "\"");
}

TEST(DatabaseContextPg, PendingWorkIsAskedAboutBeforeTheSwitch) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  const std::string other = "kv_ctx_txn_" + Pid();
  const std::string table = "kv_ctx_txn_" + Pid();
  Exec(connect, "create database " + other);
  Exec(connect, "create table " + table + " (i integer)");
  {
    SessionStandIn w;
    w.autoCommit = false;
    ASSERT_TRUE(w.Open(connect));
    w.RunBatch("insert into " + table + " values (1)");
    w.answers = {CommitAnswer::Cancel};
    EXPECT_EQ(w.context.SelectCatalog(other), "");
    EXPECT_TRUE(w.connectStrings.empty());
    EXPECT_EQ(w.context.m_strDatabase, "postgres");
    EXPECT_TRUE(w.txn.HasPendingTransaction());

    w.answers = {CommitAnswer::Yes};
    EXPECT_EQ(w.context.SelectCatalog(other), "");
    EXPECT_EQ(w.Value("select current_database()"), other);
    EXPECT_EQ(kvtest::OtherValue(connect, "select count(*) from " + table), "1");
    // The new connection is in manual commit again, with a clean transaction.
    EXPECT_TRUE(w.session.m_bTransactionOpen);
    EXPECT_FALSE(w.txn.HasPendingTransaction());
  }
  Exec(connect, "drop table " + table);
  Exec(connect, "drop database " + other);
}

TEST(DatabaseContextPg, StringWithoutTheDatabaseIsReported) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  EXPECT_EQ(ConnectStringForDatabase("DRIVER={x};SERVER=h", "a"), "");
  EXPECT_EQ(ConnectStringForDatabase("DRIVER={x};database=old;SERVER=h", "a;b"),
            "DRIVER={x};database={a;b};SERVER=h");
  SessionStandIn w;
  ASSERT_TRUE(w.Open(connect));
  w.session.m_info.m_strConnect = RemoveConnectStringKey(w.session.m_info.m_strConnect, "DATABASE");
  std::string error;
  EXPECT_FALSE(w.context.SwitchDatabaseByReconnect("template1", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(w.connectStrings.empty());
  EXPECT_TRUE(w.session.IsOpen());
}

TEST(DatabaseContextMariaDb, QuotedUseSwitchesAlsoToANameWithABackquote) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  const std::string odd = "kv`ctx " + Pid();
  const std::string quoted = "`kv``ctx " + Pid() + "`";
  Exec(connect, "create database " + quoted);
  {
    SessionStandIn w;
    ASSERT_TRUE(w.Open(connect));
    ASSERT_TRUE(w.session.m_bCatalogBarInUse);
    EXPECT_TRUE(Listed(w.context.m_combo, "kvtest"));
    EXPECT_TRUE(Listed(w.context.m_combo, odd));
    EXPECT_EQ(w.context.m_combo.SelectedText(), "kvtest");

    EXPECT_EQ(w.context.SelectCatalog(odd), "");
    EXPECT_TRUE(w.connectStrings.empty());  // no reconnect: a USE on the same connection
    EXPECT_EQ(w.Value("select database()"), odd);
    EXPECT_EQ(w.context.m_strDatabase, odd);
    EXPECT_EQ(w.context.m_combo.SelectedText(), odd);

    // A database that does not exist: the server's text, and the window stays where it was.
    std::string error = w.context.SelectCatalog("kv_missing_" + Pid());
    EXPECT_NE(error.find("kv_missing_"), std::string::npos) << error;
    EXPECT_EQ(w.Value("select database()"), odd);
    EXPECT_EQ(w.context.m_strDatabase, odd);
    EXPECT_EQ(w.context.m_combo.SelectedText(), odd);

    // A batch that ran USE: the combo follows.
    error = "x";
    w.RunBatch("use kvtest");
    EXPECT_TRUE(w.context.SyncCatalogAfterBatch(error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(w.context.m_strDatabase, "kvtest");
    EXPECT_EQ(w.context.m_combo.SelectedText(), "kvtest");

    // ... also into a database created after the list was filled.
    const std::string later = "kv_ctx_later_" + Pid();
    w.RunBatch("create database " + later);
    w.RunBatch("use " + later);
    EXPECT_TRUE(w.context.SyncCatalogAfterBatch(error));
    EXPECT_TRUE(Listed(w.context.m_combo, later));
    EXPECT_EQ(w.context.m_combo.SelectedText(), later);
    w.RunBatch("drop database " + later);

    // Disconnect keeps the selected text for the next connect and empties the combo.
    EXPECT_EQ(w.context.ReleaseForDisconnect(), later);
    EXPECT_TRUE(w.context.m_combo.items.empty());
    EXPECT_FALSE(w.session.m_bCatalogBarInUse);
  }
  Exec(connect, "drop database " + quoted);
}

TEST(DatabaseContextSqlite, NoCurrentDatabaseLeavesTheComboOff) {
  SessionStandIn w;
  ASSERT_TRUE(w.Open(kvlive::SqliteConnect()));
  EXPECT_FALSE(w.session.m_bCatalogBarInUse);
  EXPECT_FALSE(w.context.m_combo.enabled);
  // "<Refresh>" on a driver without any listing: only "<Refresh>" and the error text.
  EXPECT_EQ(w.context.SelectCatalog(kRefreshCatalogItem), kCatalogRefreshFailedText);
  EXPECT_EQ(w.context.m_combo.items, std::vector<std::string>{kRefreshCatalogItem});
}

}  // namespace
