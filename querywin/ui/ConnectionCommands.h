#pragma once
// The commands of a connected query window that work on its connection session: Commit and
// Rollback, the catalog combo, Reconnect, Disconnect and the change of connection, the driver
// information, and the commit question before a close. The window creates one next to its connection session and
// keeps it as long as the session; it binds its commands on the window.
#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>

#include "connection/ConnectSession.h"
#include "connection/DatabaseContext.h"
#include "connection/Reconnect.h"
#include "connection/Transactions.h"

class CChildFrame;
class wxCommandEvent;
class wxUpdateUIEvent;

class CConnectionCommands : public ITransactionHost, public IDatabaseContextHost, public IReconnectHost {
 public:
  CConnectionCommands(CChildFrame& frame, ConnectSession& session);
  ~CConnectionCommands() override;
  CConnectionCommands(const CConnectionCommands&) = delete;
  CConnectionCommands& operator=(const CConnectionCommands&) = delete;

  // --- for the window's connect sequence
  // The combo filled when the connection opens (the connect's FillCatalogCombo).
  bool FillCatalogCombo(bool requireDatabase);
  // The connection is ready: the window takes the transaction state and the database.
  void Connected();

  // --- for the window's close
  bool PromptCommitPending() override { return m_txn.PromptCommitPending(); }
  // Commit or Rollback All: ends a pending transaction (reporting a failure) and begins the next.
  bool EndAndRestartTransaction(bool commit) { return m_txn.EndAndRestartTransaction(commit); }
  void ResumeTransactionAfterClose();
  void RollbackOpenTransaction();

  // --- for the runs
  // A batch starts: in manual-commit mode the transaction may now hold changes.
  void BatchStarted();
  // A batch of a run ended (before the next one starts, and at the run's end): the combo and
  // the window's database follow a database the SQL may have moved to. False with the
  // completion's error text when the new database cannot be shown.
  bool FollowDatabase(const std::string& sql, std::string& error);
  // SQL that ran without an error: quoted identifiers follow its SET statements (Transact-SQL
  // family).
  void FollowSetOptions(const std::string& sql);

  // Steps of other parts of the program; unset ones do nothing (or fail, for the dialog).
  std::function<bool(const std::string& connect)> m_connectionStringDialog;
  std::function<void(const std::string& messages)> m_showPendingMessages;
  std::function<void()> m_rebuildExplorer;

  TransactionControl m_txn;
  DatabaseContext m_context;
  ReconnectControl m_reconnect;

  // --- ITransactionHost
  bool IsDisconnected() const override;
  bool IsExecuting() const override;
  void SetMainStatusText(const std::string& text) override;
  void RestoreAndActivate() override;
  void ShowStopBox(const std::string& text) override;
  CommitAnswer AskCommitPending(const std::string& text) override;
  void TransactionStateChanged() override;

  // --- IDatabaseContextHost
  bool ConfirmDisconnect(const std::string& text) override;
  void ShutdownForDisconnect() override;
  bool Connect(const std::string& connect, const std::string& initialDatabase) override;
  void Disconnect() override;
  void UpdateConnectionCount() override;
  void DatabaseChanged() override;
  void CatalogComboChanged() override;
  void SetCatalogReconnectRunning(bool running) override;

  // --- IReconnectHost
  void SetDisconnected(bool disconnected) override;
  void RestoreWindow() override;
  bool HasPendingTransaction() const override { return m_txn.HasPendingTransaction(); }
  std::string ReleaseCatalog() override;
  void RefreshObjectExplorer(bool disconnecting) override;
  void ShowStatusText(const std::string& text) override;
  bool ConfirmDisconnectForChange() override;
  bool ConnectWithStringDialog(const std::string& connect) override;
  bool Connect(const char* connect, const char* initialDatabase, bool reconnect, bool changeAttributes,
               bool reconnectText) override;
  void Reconnected(bool rememberFile) override;
  void ShowPendingMessages(const std::string& messages) override;

 private:
  void OnCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  void OnCatalogSelected(wxCommandEvent& event);
  // Help > "ODBC Driver Information...": the driver-information component's sheet for this
  // window's connection, enabled while the window has a connection handle.
  void OnDriverInformation(wxCommandEvent& event);
  void OnUpdateDriverInformation(wxUpdateUIEvent& event);
  // Query > "Current Connection Options...": this window's time-out, separator, stop after a
  // failed batch, quoted identifiers and worker priority, enabled while connected and idle.
  void OnCurrentConnectionOptions(wxCommandEvent& event);
  void OnUpdateCurrentConnectionOptions(wxUpdateUIEvent& event);
  // Sends SET QUOTED_IDENTIFIER to the server; the error text, or empty.
  std::string SendQuotedIdentifiers(bool on);
  bool IsConnected() const;
  // The explorer built anew for the connection state, and the title with it.
  void RebuildExplorerAndTitle();

  CChildFrame& m_frame;
  ConnectSession& m_session;
};
