// The connect sequence of a query window against the real drivers: by data source, by
// driver and by connection string; what it learns of each DBMS; the silent attempt that
// falls back to the prompt; failures with Retry, in command-line mode and cancelled dialogs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OdbcLiveCases.h"
#include "common/AppLog.h"
#include "common/ConnectString.h"
#include "connection/ConnectPrompts.h"
#include "connection/ConnectSession.h"
#include "support/ConnectTestHost.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

using kvtest::ScriptedPrompts;
using kvtest::TestHost;

// Fixture that runs a connect with scripted dialogs in place of real ones. The ScriptedPrompts
// object is installed globally for ConnectSession to use, while the test keeps a shared pointer to
// script the answers and read what was shown. TestHost plays the query window and records status
// texts, message boxes, resets and connected sequences.
class ConnectSessionLive : public ::testing::TestWithParam<kvlive::DriverCase> {
 protected:
  void SetUp() override {
    prompts = std::make_shared<ScriptedPrompts>();
    SetConnectPrompts(prompts);
  }
  void TearDown() override {
    // The prompts and the log writer are global, so they are taken out again to keep one test's
    // script from answering in the next.
    SetConnectPrompts(nullptr);
    SetLogWriter(nullptr);
  }
  std::string CaseString() {
    std::string s = GetParam().connect();
    return s;
  }
  // What the driver's check of the DBMS gives each of the three.
  void ExpectIdentity(const ConnectSession& session) {
    const ConnectionInfo& i = session.m_info;
    std::string name = GetParam().name;
    // These first checks hold for the three drivers alike; the branches below cover what differs
    // between them.
    EXPECT_FALSE(i.m_strDriverName.empty());
    EXPECT_FALSE(i.m_strDbmsVersion.empty());
    EXPECT_TRUE(i.m_bHasSQLRowCount);
    EXPECT_EQ(i.m_strDefaultCatalogSeparator, ".");
    EXPECT_EQ(i.m_strBatchSeparator, "GO");
    EXPECT_TRUE(i.m_bUseQuotedIdentifiers);
    EXPECT_FALSE(i.m_bTransactSqlFamily);
    EXPECT_FALSE(i.m_bFileDatabase);
    // SQLite is the case without several result sets in one batch and without object text to show.
    if (name == "SQLite") {
      EXPECT_EQ(i.m_strDbmsName, "SQLite");
      EXPECT_EQ(i.m_strQuotePrefix, "\"");
      EXPECT_EQ(i.m_strQuoteSuffix, "\"");
      EXPECT_FALSE(i.m_bDbmsMySql);
      EXPECT_FALSE(i.m_bDbmsPostgreSql);
      EXPECT_FALSE(i.m_bMultipleResultSets);
      EXPECT_FALSE(i.m_bCanShowObjectText);
    } else if (name == "PostgreSQL") {
      // The upper-case form is compared, so the letter case in which the driver reports the name
      // does not matter.
      EXPECT_EQ(i.m_strDbmsNameUpper, "POSTGRESQL");
      EXPECT_TRUE(i.m_bDbmsPostgreSql);
      EXPECT_TRUE(i.m_bPostgreSqlDatabaseInString);
      EXPECT_EQ(i.m_strQuotePrefix, "\"");
      EXPECT_EQ(i.m_strQuoteSuffix, "\"");
      EXPECT_TRUE(i.m_bMultipleResultSets);
      EXPECT_TRUE(i.m_bCanShowObjectText);
      EXPECT_FALSE(i.m_bCanScriptTableDefinition);
      EXPECT_TRUE(i.m_bTransactionsSupported);
      EXPECT_EQ(session.m_names.database, "postgres");
      EXPECT_FALSE(session.m_names.serverName.empty());
    } else {
      // The remaining case is MariaDB, which sets the MySQL flag and quotes names with backticks
      // instead of double quotes.
      EXPECT_EQ(i.m_strDbmsName, "MariaDB");
      EXPECT_TRUE(i.m_bDbmsMySql);
      EXPECT_EQ(i.m_strQuotePrefix, "`");
      EXPECT_EQ(i.m_strQuoteSuffix, "`");
      EXPECT_EQ(i.m_strCatalogSeparator, ".");
      EXPECT_TRUE(i.m_bMultipleResultSets);
      EXPECT_TRUE(i.m_bCanScriptTableDefinition);
      EXPECT_TRUE(i.m_bTransactionsSupported);
      EXPECT_EQ(session.m_names.database, "kvtest");
      EXPECT_TRUE(session.m_names.dbNameFnSupported);
    }
  }

  TestHost host;
  std::shared_ptr<ScriptedPrompts> prompts;
};

// Gives the expected dialog text in the password tests: the same connection string with its
// password entries removed.
std::string WithoutPassword(const std::string& s) { return RemovePasswordEntries(s); }

}  // namespace

TEST_P(ConnectSessionLive, ConnectsByStringSilentlyAndReadsTheDbms) {
  std::string connect = CaseString();
  KV_REQUIRE_SERVER(connect, GetParam().name);
  // Asks for a silent connect. With a complete and correct string the attempt succeeds, so neither
  // a dialog nor a box may appear.
  host.appNoPrompt = true;
  ConnectSession session(host);
  ASSERT_TRUE(session.Connect(connect.c_str(), nullptr, false, false, false)) << ::testing::PrintToString(host.boxes);
  EXPECT_TRUE(prompts->shown.empty());
  EXPECT_TRUE(host.boxes.empty());
  // front and back on an empty vector are undefined, so this has to stop the test first. The
  // status line must open with the progress text and end cleared.
  ASSERT_FALSE(host.status.empty());
  EXPECT_EQ(host.status.front(), "Establishing new connection...");
  EXPECT_EQ(host.status.back(), "");
  EXPECT_EQ(host.connectedSequences, 1);
  // The recorded flag is true for a new connection and false for a reconnect, which is why the
  // list becomes {true, false} further down.
  EXPECT_EQ(host.resets, std::vector<bool>{true});
  ExpectIdentity(session);
  EXPECT_EQ(session.m_info.m_strDsn, "");
  EXPECT_EQ(session.m_dataSourceNames.captionDsn, "");
  // rfind with position 0 matches only at the start, so this tests for the prefix "ODBC;".
  EXPECT_TRUE(session.m_info.m_strConnect.rfind("ODBC;", 0) == 0);
  EXPECT_TRUE(GetPasswordValue(session.m_info.m_strConnectNoPwd) == std::nullopt);
  EXPECT_EQ(session.m_strConnectionSummary, "Connection was established with autocommit mode on.");
  EXPECT_EQ(host.autoCommitTip, "Autocommit mode is on");
  ASSERT_TRUE(session.m_pRecordset);
  EXPECT_EQ(kvlive::Column0(session.m_database, "select 1").at(0), "1");

  // A reconnect opens the stored completed string silently and clears the old state.
  host.status.clear();
  // The third argument marks a reconnect. The string passed in belongs to the session's own
  // m_info, so Connect has to copy it, or be done with it, before that member is cleared or
  // rewritten.
  ASSERT_TRUE(session.Connect(session.m_info.m_strConnect.c_str(), nullptr, true, false, false));
  EXPECT_EQ(host.status.front(), "Reconnecting...");
  EXPECT_EQ(host.resets, (std::vector<bool>{true, false}));
  EXPECT_TRUE(prompts->shown.empty());
  ExpectIdentity(session);
}

TEST_P(ConnectSessionLive, ConnectsByDataSourceFromTheDataSourceDialog) {
  std::string connect = CaseString();
  KV_REQUIRE_SERVER(connect, GetParam().name);
  // A name of its own per driver: the driver manager keeps what it read of a data source for
  // a while, so a name used by an earlier case would find that case's data source.
  const std::string dsn = "KvLive" + std::string(GetParam().name);
  kvtest::WriteDataSource(connect, dsn);
  // This is the scripted answer of the data source dialog, in the form of a connection string that
  // holds only the DSN.
  prompts->source = "DSN=" + dsn;
  ConnectSession session(host);
  // Without a connection string the session has to ask, and the data source dialog must be the
  // only one shown.
  ASSERT_TRUE(session.Connect(nullptr, nullptr, false, false, false)) << ::testing::PrintToString(host.boxes);
  EXPECT_EQ(prompts->shown, std::vector<std::string>{"sources"});
  EXPECT_EQ(session.m_info.m_strDsn, dsn);
  // The long caption puts a backslash before the name and the short one does not: for SQLite they
  // are "\KvLiveSQLite" and "KvLiveSQLite".
  EXPECT_EQ(session.m_dataSourceNames.captionDsn, "\\" + dsn);
  EXPECT_EQ(session.m_dataSourceNames.captionDsnShort, dsn);
  ExpectIdentity(session);
  // The recent key and the string without password never carry the password.
  EXPECT_EQ(session.m_info.m_strConnectNoPwd.find("kvpw"), std::string::npos);
}

TEST_P(ConnectSessionLive, ConnectsByDriverThroughTheAttributeDialog) {
  std::string connect = CaseString();
  KV_REQUIRE_SERVER(connect, GetParam().name);
  // The result is dereferenced unchecked, so the case's connection string must contain a DRIVER
  // entry.
  std::string driver = *GetConnectStringValue(connect, "DRIVER");
  std::string requested = MakeDriverConnectString(driver);
  // The host's requested string and the one given to Connect are the same and name only the
  // driver, which brings up the attribute dialog instead of a direct attempt.
  host.requested = requested;
  // Plays a user filling in the dialog: it starts from the text shown and sets the key and value
  // entries of the full string, except DRIVER, which is already there. The lambda refers to the
  // local connect, so it may run only while this test does.
  prompts->edit = [&](const std::string& shown) -> std::optional<std::string> {
    std::string s = shown;
    for (const ConnectStringEntry& e : ParseConnectString(connect))
      if (e.hasEquals && !IsConnectStringKey(e.key, "DRIVER")) s = SetConnectStringValue(s, e.key, e.value);
    return s;
  };
  ConnectSession session(host);
  ASSERT_TRUE(session.Connect(requested.c_str(), nullptr, false, false, false)) << ::testing::PrintToString(host.boxes);
  ASSERT_EQ(prompts->edited.size(), 1u);
  // The dialog must start from the bare request, with nothing added to it.
  EXPECT_EQ(prompts->edited[0], requested);
  ExpectIdentity(session);
  // The completed string names the driver, so it reconnects on its own.
  EXPECT_TRUE(IsDsnLessConnectString(session.m_info.m_strConnect));
}

INSTANTIATE_TEST_SUITE_P(Drivers, ConnectSessionLive, ::testing::ValuesIn(kvlive::kDrivers), kvlive::CaseName);

TEST(ConnectSessionDialogs, CancelledDialogsLeaveTheWindowDisconnectedWithoutABox) {
  TestHost host;
  auto prompts = std::make_shared<ScriptedPrompts>();
  SetConnectPrompts(prompts);
  ConnectSession session(host);
  // An empty optional stands for a cancelled data source dialog. No edit function is set either,
  // so the attribute dialog in the second attempt ends as cancelled too.
  prompts->source.reset();
  EXPECT_FALSE(session.Connect(nullptr, nullptr, false, false, false));
  host.requested = "DRIVER={SQLite3}";
  EXPECT_FALSE(session.Connect("DRIVER={SQLite3}", nullptr, false, false, false));
  EXPECT_EQ(prompts->shown, (std::vector<std::string>{"sources", "attributes"}));
  EXPECT_FALSE(session.IsOpen());
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(host.status.back(), "");
  EXPECT_EQ(host.connectedSequences, 0);
  // This test has no fixture to clean up after it, so it removes its prompts itself.
  SetConnectPrompts(nullptr);
}

// Wrong passwords: only MariaDB's test server checks them.
class ConnectPasswordLive : public ::testing::Test {
 protected:
  void SetUp() override {
    connect = kvtest::MariaDbConnectString();
    prompts = std::make_shared<ScriptedPrompts>();
    SetConnectPrompts(prompts);
    // A braced wrong password with a ";" inside: stripping by substring would leave part of it.
    wrong = SetConnectStringValue(connect, "Password", "wr;ong}pw");
  }
  void TearDown() override {
    SetConnectPrompts(nullptr);
    // The command-line test's writer holds a reference to a string local to that test, which is
    // gone by now, so the writer must not stay installed.
    SetLogWriter(nullptr);
  }
  std::string connect, wrong;
  TestHost host;
  std::shared_ptr<ScriptedPrompts> prompts;
};

TEST_F(ConnectPasswordLive, SilentConnectFallsBackToThePromptWithoutThePassword) {
  KV_REQUIRE_SERVER(connect, "MariaDB");
  // Confirms that the password was quoted the ODBC way: braces because of the ";" and a doubled
  // "}", so "wr;ong}pw" becomes "{wr;ong}}pw}". Cutting such a value at its first ";" would leave
  // "ong}}pw}", which is why the tests search for "ong".
  ASSERT_NE(wrong.find("{wr;ong}}pw}"), std::string::npos);
  host.appNoPrompt = true;
  // The scripted user adds the right password, so the second attempt succeeds. It goes in under
  // PWD although the original entry was called Password; both keys count as password entries.
  prompts->edit = [](const std::string& shown) -> std::optional<std::string> {
    return SetConnectStringValue(shown, "PWD", "kvpw");
  };
  ConnectSession session(host);
  ASSERT_TRUE(session.Connect(wrong.c_str(), nullptr, false, false, false)) << ::testing::PrintToString(host.boxes);
  ASSERT_EQ(prompts->edited.size(), 1u);
  const std::string& shown = prompts->edited[0];
  EXPECT_FALSE(GetPasswordValue(shown).has_value()) << shown;
  EXPECT_EQ(shown.find("ong"), std::string::npos) << shown;
  EXPECT_EQ(shown, WithoutPassword(wrong));
  EXPECT_FALSE(host.appNoPrompt);  // the fall-back clears the silent request
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(session.m_info.m_bDbmsMySql);
  EXPECT_EQ(session.m_info.m_strConnectNoPwd.find("kvpw"), std::string::npos);
  // The session keeps two forms without the password, and the one typed into the dialog must be
  // missing from both.
  EXPECT_EQ(session.m_info.m_strConnectNoPwdValue.find("kvpw"), std::string::npos);
}

TEST_F(ConnectPasswordLive, CommandLineModeLogsTheFailureAndClosesWithoutAPrompt) {
  KV_REQUIRE_SERVER(connect, "MariaDB");
  std::string log;
  // The installed log writer is what makes this command-line mode: with appNoPrompt alone, as in
  // the test before, the failed attempt would lead to the attribute dialog.
  SetLogWriter([&](const std::string& text) { log += text; });
  host.appNoPrompt = true;
  ConnectSession session(host);
  EXPECT_FALSE(session.Connect(wrong.c_str(), nullptr, false, false, false));
  EXPECT_TRUE(prompts->shown.empty());
  EXPECT_TRUE(host.boxes.empty());
  // With nobody there to answer, the window is asked to close exactly once.
  EXPECT_EQ(host.closeRequests, 1);
  // An assertion, because the substr call below needs a log of at least two characters.
  ASSERT_EQ(log.rfind("[Exception(s)]\n", 0), 0u) << log;
  // 28000 is the standard SQLSTATE for a refused login, which shows that the password caused the
  // failure and not an unreachable server.
  EXPECT_NE(log.find("State: 28000"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n");
  EXPECT_EQ(log.find("ong"), std::string::npos) << log;
  EXPECT_EQ(log.find("kvpw"), std::string::npos) << log;
  EXPECT_EQ(host.status.back(), "");
}

// A refused login asks for the password in the attribute dialog; a Retry after what was typed
// there failed shows the dialog again with it; Cancel at last leaves the window disconnected.
TEST_F(ConnectPasswordLive, RefusedLoginAsksAndItsRetryShowsWhatWasTyped) {
  KV_REQUIRE_SERVER(connect, "MariaDB");
  // Answers the message box with Retry whenever one appears.
  host.onRetry = [](int) { return true; };
  prompts->edit = [this](const std::string& shown) -> std::optional<std::string> {
    // The shown string is already recorded when this function runs, so a size of 1 means the first
    // dialog. The first answer is a second wrong password, the next one a cancel.
    if (prompts->edited.size() == 1) return SetConnectStringValue(shown, "PWD", "typo");
    return std::nullopt;  // cancelled the second time
  };
  ConnectSession session(host);
  EXPECT_FALSE(session.Connect(wrong.c_str(), nullptr, false, false, false));
  ASSERT_EQ(prompts->edited.size(), 2u);
  // The refused password is not offered again, but the rest of the string is kept.
  EXPECT_EQ(prompts->edited[0], WithoutPassword(wrong));
  // After Retry the dialog keeps the user's own entry, so a slip can be corrected without typing
  // the whole password again.
  EXPECT_EQ(GetPasswordValue(prompts->edited[1]), "typo");
  EXPECT_EQ(RemovePasswordEntries(prompts->edited[1]), WithoutPassword(wrong));
  // The first refusal leads straight to the dialog; only the failure of the typed password raises
  // a box, hence one box for two failed logins.
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].find("Access denied"), std::string::npos) << host.boxes[0];
  EXPECT_EQ(host.boxes[0].find("ong"), std::string::npos);
  EXPECT_TRUE(host.retryFailed);  // still failing: the recent lists may offer removal
  EXPECT_EQ(host.connectedSequences, 0);
  EXPECT_FALSE(session.IsOpen());

  // The next connect of its own starts afresh: nothing typed before is shown.
  prompts->edited.clear();
  prompts->edit = [](const std::string& shown) -> std::optional<std::string> {
    return SetConnectStringValue(shown, "PWD", "kvpw");
  };
  // The same session is used again on purpose: the "typo" kept for the retry must be gone, so the
  // dialog shows the string without a password, as it did the first time.
  ASSERT_TRUE(session.Connect(wrong.c_str(), nullptr, false, false, false)) << ::testing::PrintToString(host.boxes);
  ASSERT_EQ(prompts->edited.size(), 1u);
  EXPECT_EQ(prompts->edited[0], WithoutPassword(wrong));
  EXPECT_EQ(host.connectedSequences, 1);
}

TEST(ConnectSessionRetry, RetryThatSucceedsRunsTheConnectedSequenceOnce) {
  // The directory "later" does not exist yet, and SQLite does not create missing directories for a
  // database file, so opening it fails at first.
  std::string dir = kvtest::MakeTempDir("retry") + "/later";
  std::string connect = kvtest::SqliteConnectString(dir + "/db.sqlite");
  TestHost host;
  host.appNoPrompt = true;
  SetConnectPrompts(nullptr);  // no dialogs: the prompted fall-back tries the string as it is
  // The callback runs between the failure and the retry. Creating the directory there removes the
  // cause, so the same string then connects.
  host.onRetry = [&](int) {
    fs::create_directories(dir);
    return true;
  };
  ConnectSession session(host);
  EXPECT_TRUE(session.Connect(connect.c_str(), nullptr, false, false, false));
  // The silent attempt and its fall-back both fail before the retry, yet the user sees a single
  // box.
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.connectedSequences, 1);
  EXPECT_FALSE(host.retryFailed);
  EXPECT_EQ(session.m_info.m_strDbmsName, "SQLite");
}

TEST(ConnectSessionTransactions, ManualCommitBeginsATransactionAtTheRequestedLevel) {
  std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  TestHost host;
  host.autoCommit = false;
  // Level 3 has to reach the server as serializable, which the query at the end reads back from
  // the session itself.
  host.isolation = 3;
  ConnectSession session(host);
  ASSERT_TRUE(session.Connect(connect.c_str(), nullptr, false, false, false));
  EXPECT_FALSE(session.m_bAutoCommit);
  EXPECT_FALSE(session.m_bAutoCommitConfigured);
  // With autocommit off the transaction counts as open right after the connect, before a statement
  // of the user has run.
  EXPECT_TRUE(session.m_bTransactionOpen);
  EXPECT_EQ(session.m_strConnectionSummary, "Connection was established with autocommit mode off.");
  EXPECT_EQ(host.autoCommitTip, "Autocommit mode is off");
  EXPECT_EQ(kvlive::Column0(session.m_database, "show transaction_isolation").at(0), "serializable");
}

TEST(ConnectSessionInitialDatabase, InitialDatabaseBecomesCurrent) {
  std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  TestHost host;
  ConnectSession session(host);
  // The second argument takes precedence over the database in the connection string: that string
  // names kvtest, yet information_schema must be current afterwards.
  ASSERT_TRUE(session.Connect(connect.c_str(), "information_schema", false, false, false));
  EXPECT_EQ(session.m_names.database, "information_schema");
}

// A MariaDB session opened without a database has none: the driver's answer for the current
// catalog of such a session is not the name of a database to switch to.
TEST(ConnectSessionInitialDatabase, SessionWithoutADatabaseStaysWithoutOne) {
  std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  const std::size_t at = connect.find("Database=");
  ASSERT_NE(at, std::string::npos);
  // Removes the entry together with its semicolon. In "A=1;Database=kvtest;B=2" the entry starts
  // at 4 and its semicolon is at 19, so 16 characters go and "A=1;B=2" remains. Without a
  // following semicolon npos + 1 wraps to 0, the count becomes huge, and erase removes everything
  // up to the end.
  connect.erase(at, connect.find(';', at) + 1 - at);
  TestHost host;
  ConnectSession session(host);
  ASSERT_TRUE(session.Connect(connect.c_str(), nullptr, false, false, false));
  EXPECT_EQ(session.m_names.database, "");
  // Both forms of the call must agree that there is no current database.
  EXPECT_EQ(session.GetCurrentDatabase(false), "");
  EXPECT_EQ(session.GetCurrentDatabase(true), "");
  // The server answers NULL here, which Column0 hands back as an empty string; this confirms that
  // the session really has no database and that the name was not merely lost.
  EXPECT_EQ(kvlive::Column0(session.m_database, "SELECT DATABASE()").at(0), "");
}
