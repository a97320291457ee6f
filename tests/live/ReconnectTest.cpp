// Disconnecting and reconnecting a window against the real servers: the window keeps the
// database it was in, a change of attributes starts from the string without the password,
// a cancelled or failed connect leaves the window disconnected and able to reconnect, the
// commit question can stop a disconnect, and nothing stored carries the password.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "OdbcLiveCases.h"
#include "SessionStandIn.h"
#include "common/ConnectString.h"
#include "connection/ConnectPrompts.h"

namespace {

using kvlive::SessionStandIn;

// The attribute dialog that stands in for the driver's: records the string it was shown and
// answers with a scripted edit (nothing: the user cancelled).
class AttributePrompt : public IConnectPrompts {
 public:
  std::optional<std::string> ChooseDataSource() override { return std::nullopt; }
  std::optional<std::string> ChooseFileDataSource() override { return std::nullopt; }
  std::optional<std::string> EditConnectAttributes(const std::string& connect) override {
    shown.push_back(connect);
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::vector<std::string> shown;
  std::vector<std::optional<std::string>> answers;
};

class ReconnectLive : public ::testing::Test {
 protected:
  void SetUp() override {
    prompts = std::make_shared<AttributePrompt>();
    SetConnectPrompts(prompts);
  }
  void TearDown() override { SetConnectPrompts(nullptr); }
  std::shared_ptr<AttributePrompt> prompts;
};

using kvtest::Exec;

bool HasPassword(const std::string& connect) { return GetPasswordValue(connect).has_value(); }

TEST_F(ReconnectLive, DisconnectAndReconnectKeepTheDatabaseAndStoreNoPassword) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  ASSERT_TRUE(HasPassword(connect));
  const std::string other = "kv_rc_" + std::to_string(getpid());
  Exec(connect, "create database " + other);
  {
    SessionStandIn w;
    ASSERT_TRUE(w.Open(connect));
    ASSERT_EQ(w.context.SelectCatalog(other), "");

    ASSERT_TRUE(w.reconnect.Disconnect(false));
    EXPECT_TRUE(w.disconnected);
    EXPECT_FALSE(w.session.IsOpen());
    EXPECT_EQ(w.reconnect.m_strSavedCatalogText, other);
    EXPECT_TRUE(w.context.m_combo.items.empty());
    EXPECT_FALSE(w.context.m_combo.enabled);
    ASSERT_FALSE(w.statusText.empty());
    EXPECT_EQ(w.statusText.back(), kDisconnectedStatusText);
    EXPECT_TRUE(w.session.m_strConnectionSummary.empty());
    // Already disconnected: nothing happens.
    const size_t shown = w.statusText.size();
    EXPECT_TRUE(w.reconnect.Disconnect(false));
    EXPECT_EQ(w.statusText.size(), shown);

    // F9: the stored string, back in the database the combo showed, without any question.
    ASSERT_TRUE(w.reconnect.Reconnect(false, false, false));
    EXPECT_FALSE(w.disconnected);
    EXPECT_TRUE(w.questions.empty());
    EXPECT_EQ(w.Value("select database()"), other);
    EXPECT_EQ(w.context.m_strDatabase, other);
    EXPECT_EQ(w.context.m_combo.SelectedText(), other);
    EXPECT_EQ(w.remembered, 0);

    // F9 on a connected window reconnects as well.
    ASSERT_TRUE(w.reconnect.Reconnect(false, false, false));
    EXPECT_EQ(w.Value("select database()"), other);

    // Change of attributes: declining the question keeps the connection.
    w.confirmDisconnect = false;
    EXPECT_FALSE(w.reconnect.Reconnect(true, false, false));
    EXPECT_TRUE(w.session.IsOpen());
    EXPECT_FALSE(w.disconnected);
    EXPECT_TRUE(prompts->shown.empty());

    // Going on: the dialog gets the string without the password; cancelling it leaves the
    // window disconnected with its strings, so F9 still reconnects.
    w.confirmDisconnect = true;
    EXPECT_FALSE(w.reconnect.Reconnect(true, false, false));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_FALSE(HasPassword(prompts->shown[0])) << prompts->shown[0];
    EXPECT_FALSE(w.session.IsOpen());
    EXPECT_TRUE(w.disconnected);
    ASSERT_TRUE(w.reconnect.Reconnect(false, false, false));
    EXPECT_FALSE(w.disconnected);

    // The user types the password again in the dialog: connected, and the file is remembered.
    const std::string password = GetPasswordValue(connect).value_or("");
    prompts->answers = {SetConnectStringValue(StripOdbcPrefix(connect), "PWD", password)};
    ASSERT_TRUE(w.reconnect.Reconnect(true, false, false));
    EXPECT_EQ(prompts->shown.size(), 2u);
    EXPECT_FALSE(HasPassword(prompts->shown[1]));
    EXPECT_EQ(w.remembered, 1);
    EXPECT_EQ(w.Value("select 1"), "1");

    // Connection String... gets the string without the password as well.
    EXPECT_FALSE(w.reconnect.Reconnect(true, false, true));
    ASSERT_EQ(w.stringDialogs.size(), 1u);
    EXPECT_FALSE(HasPassword(w.stringDialogs[0]));
    EXPECT_TRUE(w.disconnected);

    ASSERT_FALSE(w.stored.empty());
    for (const std::string& s : w.stored) EXPECT_FALSE(HasPassword(s)) << s;
    for (const std::string& s : w.stored) EXPECT_EQ(s.find(password), std::string::npos) << s;
  }
  Exec(connect, "drop database " + other);
}

TEST_F(ReconnectLive, PendingWorkCanStopTheDisconnect) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  const std::string table = "kv_rc_txn_" + std::to_string(getpid());
  Exec(connect, "create table " + table + " (i integer)");
  {
    SessionStandIn w;
    w.autoCommit = false;
    ASSERT_TRUE(w.Open(connect));
    w.RunBatch("insert into " + table + " values (1)");
    w.answers = {CommitAnswer::Cancel};
    EXPECT_FALSE(w.reconnect.Disconnect(false));
    EXPECT_TRUE(w.session.IsOpen());
    EXPECT_FALSE(w.disconnected);
    EXPECT_TRUE(w.txn.HasPendingTransaction());
    // Yes commits; the reconnect is in manual commit again with a clean transaction.
    w.answers = {CommitAnswer::Yes};
    ASSERT_TRUE(w.reconnect.Reconnect(false, false, false));
    EXPECT_EQ(kvtest::OtherValue(connect, "select count(*) from " + table), "1");
    EXPECT_FALSE(w.session.m_bAutoCommit);
    EXPECT_TRUE(w.session.m_bTransactionOpen);
    EXPECT_FALSE(w.txn.HasPendingTransaction());
  }
  Exec(connect, "drop table " + table);
}

}  // namespace
