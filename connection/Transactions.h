#pragma once
// Manual-commit mode of a query window. The window keeps one transaction open on its
// connection at all times: the connect begins it, every batch marks it as holding changes,
// Commit and Rollback end it and begin the next one at once, and before anything closes or
// replaces the connection while changes may be pending the window asks whether to commit.
// The flags live in the window's connection session; nothing here shows a window.
#include <string>

#include "connection/ConnectSession.h"

enum class CommitAnswer { Yes, No, Cancel };

inline constexpr const char* kCommitPendingQuestion =
    "Do you want to commit pending transactions (if any) before performing the requested operation?";

// What the transaction steps need of their window.
class ITransactionHost {
 public:
  virtual ~ITransactionHost() = default;
  virtual bool IsDisconnected() const = 0;
  virtual bool IsExecuting() const = 0;
  // Pane 0 of the main status bar; an empty text clears it.
  virtual void SetMainStatusText(const std::string& text) = 0;
  // Restores the window when minimised and brings it forward.
  virtual void RestoreAndActivate() = 0;
  virtual void ShowStopBox(const std::string& text) = 0;
  // The question with Yes, No and Cancel.
  virtual CommitAnswer AskCommitPending(const std::string& text) = 0;
  // The flags or the autocommit mode changed: the window takes them into its view (the
  // autocommit pane's tip, the command states).
  virtual void TransactionStateChanged() = 0;
};

class TransactionControl {
 public:
  TransactionControl(ConnectSession& session, ITransactionHost& host) : m_session(session), m_host(host) {}

  // Manual commit with an open transaction that a batch has run in: what Commit and Rollback
  // need to be enabled, and what makes the window ask before it closes the connection.
  bool HasPendingTransaction() const;
  // The start of a batch: in manual-commit mode the transaction may now hold changes.
  void MarkBatchStarted();

  // Commit or Rollback: ends the transaction and at once begins the next one.
  bool EndAndRestartTransaction(bool commit);
  // The question before a disconnect, a database switch by reconnect or a close. False only
  // when the user chose Cancel; a failed commit or rollback has been reported and does not
  // change the answer.
  bool PromptCommitPending();
  // Commits or rolls back. A failure leaves the flags as they were (so Commit and Rollback
  // stay available) and, with reportError, is shown in a stop box.
  bool EndTransaction(bool commit, bool reportError);
  // Begins a transaction unless one is open; true when one is open afterwards. With
  // showStatus a failure is shown in a stop box and the window changes to autocommit mode
  // visibly (the connection autocommits after the end of the last transaction); without it
  // (the connect sequence) the text joins the pending messages.
  bool BeginTransaction(bool showStatus);
  // A close that was refused or cancelled after the commit prompt: manual commit goes on.
  void ResumeTransactionAfterClose(bool destroying);
  // Teardown: a transaction still open is rolled back silently, never left to the driver's
  // disconnect.
  void RollbackOpenTransaction();

 private:
  bool InManualCommit() const;
  void ShowStatus(const std::string& text);

  ConnectSession& m_session;
  ITransactionHost& m_host;
};
