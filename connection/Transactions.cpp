/*
 * Ends and begins transactions through the session's server calls and keeps the session's
 * autocommit, open and dirty flags in step with the outcome. Exceptions from those calls are
 * caught here and turned into text for a stop box or the pending messages, so callers see only a
 * bool. Ending a transaction does not begin another by itself: EndAndRestartTransaction does so at
 * once, while the prompt before a close leaves that to ResumeTransactionAfterClose.
 */
#include "connection/Transactions.h"

#include <exception>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"

namespace {

constexpr const char* kAutoCommitOnText = "Autocommit mode is on.";
constexpr const char* kCommitCanceledText = "The commit was canceled.";
constexpr const char* kRollbackCanceledText = "The rollback was canceled.";
constexpr const char* kBeginCanceledText = "Beginning the transaction was canceled.";

std::string FailureText(std::exception_ptr error) {
  bool foreign = false;
  return Trim(ConnectErrorText(error, foreign));
}

}  // namespace

// False during a run, so PromptCommitPending then lets the operation proceed without asking.
bool TransactionControl::InManualCommit() const {
  return m_session.IsOpen() && !m_host.IsDisconnected() && !m_host.IsExecuting() && !m_session.m_bAutoCommit &&
         m_session.m_info.m_bTransactionsSupported;
}

bool TransactionControl::HasPendingTransaction() const {
  return InManualCommit() && m_session.m_bTransactionOpen && m_session.m_bTransactionDirty;
}

// Only the first batch of a transaction changes the flag and notifies the host; later ones find it
// already set.
void TransactionControl::MarkBatchStarted() {
  if (!m_session.m_bAutoCommit && !m_session.m_bTransactionDirty) {
    m_session.m_bTransactionDirty = true;
    m_host.TransactionStateChanged();
  }
}

// A failing status bar must not break off a transaction step, so its exceptions end here.
void TransactionControl::ShowStatus(const std::string& text) {
  try {
    m_host.SetMainStatusText(text);
  } catch (...) {
  }
}

// After a failed end nothing new is begun, and the old transaction's state stands.
bool TransactionControl::EndAndRestartTransaction(bool commit) {
  if (!EndTransaction(commit, true)) return false;
  return BeginTransaction(true);
}

// Yes and No end the transaction without beginning the next, since the connection is about to be
// closed or replaced.
bool TransactionControl::PromptCommitPending() {
  if (!HasPendingTransaction()) return true;
  m_host.RestoreAndActivate();
  switch (m_host.AskCommitPending(kCommitPendingQuestion)) {
    case CommitAnswer::Yes:
      EndTransaction(true, true);
      break;
    case CommitAnswer::No:
      EndTransaction(false, true);
      break;
    case CommitAnswer::Cancel:
      return false;
  }
  return true;
}

bool TransactionControl::EndTransaction(bool commit, bool reportError) {
  ShowStatus("Please wait...");
  bool result = false;
  std::string error;
  bool left = false;
  try {
    result = m_session.CallServer(commit ? "Committing the transaction..." : "Rolling back the transaction...",
                                  [commit](CKVDatabase& db) { return commit ? db.CommitTrans() : db.Rollback(); });
    // A throw from the server call skips both resets, so the transaction still counts as open.
    m_session.m_bTransactionOpen = false;
    m_session.m_bTransactionDirty = false;
  } catch (const ServerCallCanceled& c) {
    // A connection left to the call is gone, and the window says so itself.
    result = false;
    left = c.connectionLeft;
    error = commit ? kCommitCanceledText : kRollbackCanceledText;
  } catch (...) {
    result = false;
    error = FailureText(std::current_exception());
  }
  // A driver call that returns false without throwing brings no text of its own.
  if (!result && error.empty()) error = kUnknownErrorText;
  ShowStatus("");
  m_host.TransactionStateChanged();
  if (!result && reportError && !left) {
    m_host.RestoreAndActivate();
    m_host.ShowStopBox(error);
  }
  return result;
}

bool TransactionControl::BeginTransaction(bool showStatus) {
  if (showStatus) ShowStatus("Please wait...");
  bool result = false;
  std::string error;
  // An open transaction counts as success without a driver call, so calling this again is
  // harmless.
  if (m_session.m_bTransactionOpen) {
    result = true;
  } else {
    try {
      result = m_session.CallServer("Beginning a transaction...", [](CKVDatabase& db) { return db.BeginTrans(); });
      m_session.m_bTransactionOpen = result;
      m_session.m_bTransactionDirty = false;
    } catch (const ServerCallCanceled& c) {
      result = false;
      // With the connection gone there is nothing to switch to autocommit, so this leaves before
      // the fallback below and shows no error.
      if (c.connectionLeft) {
        if (showStatus) ShowStatus("");
        m_host.TransactionStateChanged();
        return false;
      }
      error = kBeginCanceledText;
    } catch (...) {
      result = false;
      error = FailureText(std::current_exception());
    }
    if (!result && error.empty()) error = kUnknownErrorText;
  }
  if (!result) {
    if (showStatus) {
      // The end of the last transaction put the connection back into autocommit mode, so the
      // window says so instead of showing a manual-commit mode that is no longer in force.
      if (m_session.IsOpen()) {
        try {
          m_session.CallServer("Switching to autocommit mode...", [](CKVDatabase& db) {
            SQLSetConnectAttr(db.m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
          });
        } catch (...) {
        }
      }
      // With this set, InManualCommit turns false and ResumeTransactionAfterClose no longer begins
      // a transaction.
      m_session.m_bAutoCommit = true;
      m_session.m_bTransactionOpen = false;
      m_session.m_bTransactionDirty = false;
      // After a canceled begin the box reads "Beginning the transaction was canceled.", a blank
      // line, then "Autocommit mode is on."
      error += std::string("\n\n") + kAutoCommitOnText;
      m_session.m_strConnectionSummary = error;
      m_host.TransactionStateChanged();
      m_host.RestoreAndActivate();
      m_host.ShowStopBox(error);
    } else if (m_session.m_strConnectionSummary.empty()) {
      if (!m_session.m_strPendingMessages.empty()) m_session.m_strPendingMessages += "\n\n";
      m_session.m_strPendingMessages += error;
    }
  } else {
    m_host.TransactionStateChanged();
  }
  if (showStatus) ShowStatus("");
  return result;
}

// If the user answered Cancel, the transaction is still open and BeginTransaction returns at once;
// after Yes or No it begins a fresh one.
void TransactionControl::ResumeTransactionAfterClose(bool destroying) {
  if (destroying) return;
  try {
    if (!m_session.m_bAutoCommit && m_session.m_info.m_bTransactionsSupported && m_session.IsOpen())
      BeginTransaction(true);
  } catch (...) {
  }
}

void TransactionControl::RollbackOpenTransaction() {
  if (!m_session.m_bTransactionOpen) return;
  try {
    // Closing never holds the user for long: a server that does not answer is left to it.
    if (m_session.IsOpen())
      m_session.CallServerWithin("Rolling back the transaction...", std::chrono::seconds(5),
                                 [](CKVDatabase& db) { db.Rollback(); });
  } catch (...) {
  }
  // Cleared even when the rollback failed or timed out, so a repeated teardown returns at the
  // first line.
  m_session.m_bTransactionOpen = false;
  m_session.m_bTransactionDirty = false;
}
