/*
 * One object plays host to a real session and to the transaction, database and reconnect controls
 * built on it, so that they run against a live server without a window. Their callbacks either
 * forward to one another, as when the session asks for the catalog list and the context fills it,
 * or end in public fields. A test sets the script fields, such as the autocommit option and the
 * answers, opens the connection, runs batches and then reads the recorded texts and counters. The
 * disconnected flag is shared by the transaction and reconnect sides.
 */
#pragma once
// A stand-in for a query window that owns a real connection session, its transaction control
// and its database context, answers their questions from a script and records what they
// showed. Used by the live tests of transactions and of the database context.
#include <deque>
#include <string>
#include <vector>

#include "OdbcLiveCases.h"
#include "connection/ConnectSession.h"
#include "connection/DatabaseContext.h"
#include "connection/Reconnect.h"
#include "connection/Transactions.h"
#include "support/OtherSession.h"

namespace kvlive {

class SessionStandIn : public IConnectHost,
                       public ITransactionHost,
                       public IDatabaseContextHost,
                       public IReconnectHost {
 public:
  // The session and the controls get this object as their host while it is still being built, and
  // the controls also get the session, so the declaration order of the members matters.
  SessionStandIn() : session(*this), txn(session, *this), context(session, *this), reconnect(session, *this) { owner.executing = false; }

  // Goes straight to the session, so the first connect leaves no entry in connectStrings; only
  // connects requested through the host do.
  bool Open(const std::string& connect) { return session.Connect(connect.c_str(), nullptr, false, false, false); }

  // --- IConnectHost
  bool NextConnectNoPrompt() const override { return true; }
  std::string RequestedConnect() const override { return {}; }
  bool ConnectNoPrompt() const override { return false; }
  void ClearConnectNoPrompt() override {}
  void SetConnectRetryFailed(bool) override {}
  bool KeepConnectOptions() const override { return false; }
  bool CatalogReconnectRunning() const override { return reconnectRunning; }
  int LoginTimeout() const override { return 20; }
  int QueryTimeout() const override { return 0; }
  int IsolationLevel() const override { return 0; }
  int ConfiguredIsolationLevel() const override { return 0; }
  bool AutoCommitOption() const override { return autoCommit; }
  std::string BatchSeparator() const override { return "GO"; }
  bool UseQuotedIdentifiers() const override { return true; }
  void SetMainStatusText(const std::string& text) override { status.push_back(text); }
  void BringWindowUp() override {}
  bool AskRetryConnect(const std::string& text) override {
    boxes.push_back(text);
    // A retry is declined, so a failed connect is recorded once and not repeated at the user's
    // wish.
    return false;
  }
  bool RecoverLostFocus() override { return false; }
  void ShowStopBox(const std::string& text) override { boxes.push_back(text); }
  void PostMainCloseOnce() override {}
  void ResetConnectionState(bool) override {}
  IRecordsetOwner* RecordsetOwner() override { return &owner; }
  bool FillCatalogCombo(bool requireDatabase) override { return context.FillCatalogCombo(requireDatabase); }
  void OnConnected() override { ++connects; }
  void SetAutoCommitTip(const std::string& tip) override { autoCommitTip = tip; }
  void ConnectionLeft(const std::string& what) override { boxes.push_back("left:" + what); }

  // --- ITransactionHost
  bool IsDisconnected() const override { return disconnected; }
  bool IsExecuting() const override { return false; }
  void RestoreAndActivate() override {}
  // Answers are used up from the front, and an empty queue means Cancel. With answers = {No}, the
  // first question gets No and a second one gets Cancel.
  CommitAnswer AskCommitPending(const std::string& text) override {
    questions.push_back(text);
    CommitAnswer a = answers.empty() ? CommitAnswer::Cancel : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  }
  void TransactionStateChanged() override {}

  // --- IDatabaseContextHost
  bool ConfirmDisconnect(const std::string& text) override {
    questions.push_back(text);
    return confirmDisconnect;
  }
  bool PromptCommitPending() override { return txn.PromptCommitPending(); }
  // The rollback needs the open connection, so it comes before the close.
  void ShutdownForDisconnect() override {
    txn.RollbackOpenTransaction();
    session.CloseConnections();
  }
  // The string is noted before the attempt, so connectStrings also holds connects that failed.
  bool Connect(const std::string& connect, const std::string& initialDatabase) override {
    connectStrings.push_back(connect);
    return session.Connect(connect.c_str(), initialDatabase.c_str(), false, false, false);
  }
  // Only sets the flag; the connections are closed in ShutdownForDisconnect.
  void Disconnect() override { disconnected = true; }
  void UpdateConnectionCount() override {}
  void DatabaseChanged() override { ++databaseChanges; }
  void CatalogComboChanged() override {}
  void SetCatalogReconnectRunning(bool running) override { reconnectRunning = running; }

  // --- IReconnectHost
  void SetDisconnected(bool d) override { disconnected = d; }
  void RestoreWindow() override {}
  bool HasPendingTransaction() const override { return txn.HasPendingTransaction(); }
  std::string ReleaseCatalog() override { return context.ReleaseForDisconnect(); }
  void RefreshObjectExplorer(bool) override {}
  void ShowStatusText(const std::string& text) override { statusText.push_back(text); }
  bool ConfirmDisconnectForChange() override {
    questions.push_back(kDisconnectQuestion);
    return confirmDisconnect;
  }
  bool ConnectWithStringDialog(const std::string& connect) override {
    stringDialogs.push_back(connect);
    // The dialog counts as cancelled: the string offered to it is kept, and no connection is made.
    return false;
  }
  bool Connect(const char* connect, const char* initialDatabase, bool isReconnect, bool changeAttributes,
               bool reconnectText) override {
    // A null string is recorded as empty, since a std::string cannot be built from null; the
    // session still receives the original pointer.
    connectStrings.push_back(connect ? connect : "");
    return session.Connect(connect, initialDatabase, isReconnect, changeAttributes, reconnectText);
  }
  void Reconnected(bool rememberFile) override {
    // What the window would store: the recent lists and the remembered file take the string
    // without its password.
    stored.push_back(session.m_info.m_strConnectNoPwd);
    if (rememberFile) ++remembered;
  }
  void ShowPendingMessages(const std::string& messages) override { shownMessages.push_back(messages); }

  // Runs a statement the way a batch does: marks the transaction, then executes.
  void RunBatch(const std::string& sql) {
    // Marking first means that a statement that throws still leaves its batch marked.
    txn.MarkBatchStarted();
    session.m_database.ExecuteSQL(sql.c_str());
  }
  // The first column of the first row, on the window's own connection.
  std::string Value(const std::string& sql) {
    // Unlike RunBatch this does not mark the transaction, so a test can look at its own
    // uncommitted rows without changing what HasPendingTransaction reports.
    CRecordsetEx rs(&session.m_database, nullptr);
    std::string v;
    // A failed open and a result without rows both give an empty string.
    if (rs.OpenQuery(sql, 0) && !rs.IsEOF()) rs.GetFieldValue(0, v);
    rs.Close();
    return v;
  }

  // Set this before Open, because the session asks for it through AutoCommitOption.
  bool autoCommit = true;
  bool disconnected = false;
  bool confirmDisconnect = true;
  bool reconnectRunning = false;
  std::deque<CommitAnswer> answers;
  // Commit and disconnect questions share this list in the order asked, so a count covers both
  // kinds.
  std::vector<std::string> questions;
  // Holds retry questions and stop boxes as they are, and lost connections with "left:" in front.
  std::vector<std::string> boxes;
  std::vector<std::string> status;
  std::vector<std::string> connectStrings;
  std::vector<std::string> statusText;
  std::vector<std::string> stringDialogs;
  std::vector<std::string> stored;
  std::vector<std::string> shownMessages;
  int remembered = 0;
  std::string autoCommitTip;
  int connects = 0;
  int databaseChanges = 0;
  TestOwner owner;

  // Declared after the script and record fields and before the controls: members are built in this
  // order and destroyed in reverse, so the fields outlive the session and the session outlives the
  // controls that refer to it.
  ConnectSession session;
  TransactionControl txn;
  DatabaseContext context;
  ReconnectControl reconnect;
};

}  // namespace kvlive
