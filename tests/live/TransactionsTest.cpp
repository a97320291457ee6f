// Manual-commit mode against the real drivers: the connect begins a transaction, a batch
// marks it, Rollback removes and Commit keeps a row, the commit question appears only with
// work pending and its answers do what they say, and a failing commit keeps the transaction.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "OdbcLiveCases.h"
#include "SessionStandIn.h"

namespace {

using kvlive::DriverCase;
using kvlive::SessionStandIn;

class TransactionsLive : public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override {
    connect = GetParam().connect();
    KV_REQUIRE_SERVER(connect, GetParam().name);
    table = "kv_txn_" + std::to_string(getpid());
    Exec("create table " + table + " (i integer)" + GetParam().tableOptions);
  }
  void TearDown() override {
    if (!table.empty() && !connect.empty()) Exec("drop table " + table);
  }
  void Exec(const std::string& sql) {
    CKVDatabase db;
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    db.ExecuteSQL(sql.c_str());
    SafeCloseDatabase(db);
  }
  // Rows another session sees: only committed work.
  std::string Committed() { return kvtest::OtherValue(connect, "select count(*) from " + table); }
  bool OtherSessionsCanRead() const { return std::string(GetParam().name) != "SQLite"; }

  std::string connect;
  std::string table;
};

TEST_P(TransactionsLive, RollbackRemovesCommitKeepsAndEachBeginsTheNext) {
  SessionStandIn w;
  w.autoCommit = false;
  ASSERT_TRUE(w.Open(connect));
  ASSERT_TRUE(w.session.m_info.m_bTransactionsSupported);
  EXPECT_FALSE(w.session.m_bAutoCommit);
  EXPECT_TRUE(w.session.m_bTransactionOpen);
  EXPECT_EQ(w.session.m_strConnectionSummary, "Connection was established with autocommit mode off.");
  // Open and clean: nothing to commit, nothing asked.
  EXPECT_FALSE(w.txn.HasPendingTransaction());
  EXPECT_TRUE(w.txn.PromptCommitPending());
  EXPECT_TRUE(w.questions.empty());

  w.RunBatch("insert into " + table + " values (1)");
  EXPECT_TRUE(w.txn.HasPendingTransaction());
  EXPECT_EQ(w.Value("select count(*) from " + table), "1");
  if (OtherSessionsCanRead()) {
    EXPECT_EQ(Committed(), "0");
  }
  ASSERT_TRUE(w.txn.EndAndRestartTransaction(false));
  EXPECT_EQ(w.Value("select count(*) from " + table), "0");
  EXPECT_TRUE(w.session.m_bTransactionOpen);
  EXPECT_FALSE(w.session.m_bTransactionDirty);

  // The next transaction was begun at once: this row is held back until Commit.
  w.RunBatch("insert into " + table + " values (2)");
  if (OtherSessionsCanRead()) {
    EXPECT_EQ(Committed(), "0");
  }
  ASSERT_TRUE(w.txn.EndAndRestartTransaction(true));
  EXPECT_TRUE(w.session.m_bTransactionOpen);
  EXPECT_FALSE(w.txn.HasPendingTransaction());
  EXPECT_TRUE(w.boxes.empty()) << w.boxes.front();
  if (OtherSessionsCanRead()) {
    EXPECT_EQ(Committed(), "1");
  }
  // Still manual commit after the restart: another row is not committed by itself.
  w.RunBatch("insert into " + table + " values (3)");
  ASSERT_TRUE(w.txn.EndAndRestartTransaction(false));
  EXPECT_EQ(w.Value("select count(*) from " + table), "1");
}

TEST_P(TransactionsLive, CommitQuestionOnlyWithWorkPendingAndItsAnswers) {
  SessionStandIn w;
  w.autoCommit = false;
  ASSERT_TRUE(w.Open(connect));
  const std::string count = "select count(*) from " + table;

  w.RunBatch("insert into " + table + " values (1)");
  w.answers = {CommitAnswer::Cancel};
  EXPECT_FALSE(w.txn.PromptCommitPending());  // the operation that asked is abandoned
  ASSERT_EQ(w.questions.size(), 1u);
  EXPECT_EQ(w.questions[0], kCommitPendingQuestion);
  EXPECT_TRUE(w.txn.HasPendingTransaction());

  w.answers = {CommitAnswer::No};
  EXPECT_TRUE(w.txn.PromptCommitPending());
  EXPECT_EQ(w.Value(count), "0");
  EXPECT_FALSE(w.session.m_bTransactionOpen);  // the operation that asked closes the connection next
  // A close that was refused afterwards goes on in manual commit.
  w.txn.ResumeTransactionAfterClose(false);
  EXPECT_TRUE(w.session.m_bTransactionOpen);

  w.RunBatch("insert into " + table + " values (2)");
  w.answers = {CommitAnswer::Yes};
  EXPECT_TRUE(w.txn.PromptCommitPending());
  EXPECT_EQ(w.questions.size(), 3u);
  if (OtherSessionsCanRead()) {
    EXPECT_EQ(Committed(), "1");
  }

  // The teardown rolls back whatever is still open instead of leaving it to the disconnect.
  w.txn.ResumeTransactionAfterClose(false);
  w.RunBatch("insert into " + table + " values (3)");
  w.txn.RollbackOpenTransaction();
  EXPECT_FALSE(w.session.m_bTransactionOpen);
  w.session.CloseConnections();
  EXPECT_EQ(Committed(), "1");

  // Autocommit: every batch is committed by itself and nothing is ever asked.
  SessionStandIn a;
  ASSERT_TRUE(a.Open(connect));
  EXPECT_TRUE(a.session.m_bAutoCommit);
  EXPECT_FALSE(a.session.m_bTransactionOpen);
  a.RunBatch("insert into " + table + " values (4)");
  EXPECT_FALSE(a.txn.HasPendingTransaction());
  EXPECT_TRUE(a.txn.PromptCommitPending());
  EXPECT_TRUE(a.questions.empty());
  a.session.CloseConnections();
  EXPECT_EQ(Committed(), "2");
}

INSTANTIATE_TEST_SUITE_P(Drivers, TransactionsLive, ::testing::ValuesIn(kvlive::kDrivers),
                         [](const auto& info) { return std::string(info.param.name); });

// A commit on a connection the server has dropped fails with the driver's texts; the
// transaction stays open and dirty, so Commit and Rollback stay available.
TEST(TransactionsLivePg, FailedCommitKeepsTheTransactionMarked) {
  std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  SessionStandIn w;
  w.autoCommit = false;
  ASSERT_TRUE(w.Open(connect));
  std::string pid = w.Value("select pg_backend_pid()");
  ASSERT_FALSE(pid.empty());
  w.RunBatch("create temporary table kv_txn_lost (i integer)");
  EXPECT_EQ(kvtest::OtherValue(connect, "select pg_terminate_backend(" + pid + ")"), "1");

  EXPECT_FALSE(w.txn.EndAndRestartTransaction(true));
  ASSERT_EQ(w.boxes.size(), 1u);
  EXPECT_FALSE(w.boxes[0].empty());
  EXPECT_EQ(w.boxes[0].find("An unknown error"), std::string::npos) << w.boxes[0];
  EXPECT_TRUE(w.session.m_bTransactionOpen);
  EXPECT_TRUE(w.session.m_bTransactionDirty);
  EXPECT_TRUE(w.txn.HasPendingTransaction());
  EXPECT_FALSE(w.session.m_bAutoCommit);
}

// The next transaction cannot begin (the server dropped the connection after the commit):
// the window says so and shows autocommit, which is what the connection is in now.
TEST(TransactionsLiveMariaDb, FailedBeginAfterCommitShowsAutocommit) {
  std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  SessionStandIn w;
  w.autoCommit = false;
  ASSERT_TRUE(w.Open(connect));
  std::string id = w.Value("select connection_id()");
  ASSERT_FALSE(id.empty());
  w.RunBatch("select 1");
  ASSERT_TRUE(w.txn.EndTransaction(true, true));
  kvtest::OtherValue(connect, "kill " + id);

  EXPECT_FALSE(w.txn.BeginTransaction(true));
  ASSERT_EQ(w.boxes.size(), 1u);
  const std::string& box = w.boxes[0];
  EXPECT_NE(box.find("Autocommit mode is on."), std::string::npos) << box;
  EXPECT_GT(box.size(), std::string("\n\nAutocommit mode is on.").size()) << box;
  EXPECT_TRUE(w.session.m_bAutoCommit);
  EXPECT_FALSE(w.session.m_bTransactionOpen);
  EXPECT_EQ(w.session.m_strConnectionSummary, box);
  // Commit and Rollback are off until a reconnect begins manual commit again.
  w.txn.MarkBatchStarted();
  EXPECT_FALSE(w.txn.HasPendingTransaction());
}

}  // namespace
