#pragma once
// The connection of one query window and the sequence that opens it: how much to prompt,
// the fall-back from a silent attempt to a prompted one, the error texts with their Retry,
// and, once connected, the connection information, a fresh statement recordset, the names
// and the transaction mode. The window owns one session and answers its questions through
// IConnectHost; nothing here shows a window.
#include <memory>
#include <string>

#include "connection/ConnectPrompts.h"
#include "connection/ConnectionInfo.h"
#include "connection/DataSourceNames.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "connection/ServerCall.h"

// What the connect sequence needs of its window, the main frame and the application.
class IConnectHost {
 public:
  virtual ~IConnectHost() = default;

  // The flags that steer prompting (main frame, application and window).
  virtual bool NextConnectNoPrompt() const = 0;     // a copied string is opened silently
  virtual std::string RequestedConnect() const = 0; // a requested string forces the dialog
  virtual bool ConnectNoPrompt() const = 0;         // try silently first, then prompt
  virtual void ClearConnectNoPrompt() = 0;
  virtual void SetConnectRetryFailed(bool failed) = 0;
  virtual bool KeepConnectOptions() const = 0;
  virtual bool CatalogReconnectRunning() const = 0;
  virtual int LoginTimeout() const = 0;
  virtual int QueryTimeout() const = 0;
  virtual int IsolationLevel() const = 0;
  // The isolation level option read again for the summary text.
  virtual int ConfiguredIsolationLevel() const = 0;
  // The autocommit option a new window starts with.
  virtual bool AutoCommitOption() const = 0;
  // The window's batch separator and quoted-identifier switch before the connect.
  virtual std::string BatchSeparator() const = 0;
  virtual bool UseQuotedIdentifiers() const = 0;

  // Pane 0 of the main status bar.
  virtual void SetMainStatusText(const std::string& text) = 0;
  // Restores the window when minimised and activates it.
  virtual void BringWindowUp() = 0;
  // The failure box with Retry and Cancel; true for Retry.
  virtual bool AskRetryConnect(const std::string& text) = 0;
  // After a failure the program cannot account for: true when the focus is lost (no focus
  // window, or an invisible one); the host then makes the main frame usable again.
  virtual bool RecoverLostFocus() = 0;
  virtual void ShowStopBox(const std::string& text) = 0;
  // Command-line mode: asks the main frame to close once.
  virtual void PostMainCloseOnce() = 0;

  // The window's part of the reset; loadOptions as the session's own.
  virtual void ResetConnectionState(bool loadOptions) = 0;
  // The owner of the window's statement recordset.
  virtual IRecordsetOwner* RecordsetOwner() = 0;
  // The catalog combo box: filled and in use.
  virtual bool FillCatalogCombo(bool requireDatabase) = 0;
  // The window's connected state is complete: it takes the session's state into its view.
  virtual void OnConnected() = 0;
  // The autocommit pane's tip.
  virtual void SetAutoCommitTip(const std::string& tip) = 0;
  // A call that waited on the server was canceled and did not end: its connection went with it
  // and the session is closed. The window goes on disconnected, with its SQL, and says so;
  // `what` is what was waited for.
  virtual void ConnectionLeft(const std::string& what) = 0;
  // A connect the user canceled: the box that says so, without Retry.
  virtual void ShowConnectCanceled(const std::string& text) { ShowStopBox(text); }
};

// Raised with a text of its own where a connect fails with nothing from the driver.
struct ConnectFailure {
  std::string text;
};

class ConnectSession {
 public:
  explicit ConnectSession(IConnectHost& host) : m_host(host) {}
  ~ConnectSession();
  ConnectSession(const ConnectSession&) = delete;
  ConnectSession& operator=(const ConnectSession&) = delete;

  // Connects the window. connect null: the data-source dialog. initialDatabase null: none.
  // reconnect: the window had a connection (closed first when a string is given);
  // changeAttributes: the user changes the attributes (the dialog is shown); reconnectText only
  // chooses the progress text. TRUE when the connection is open at the end.
  bool Connect(const char* connect, const char* initialDatabase, bool reconnect, bool changeAttributes,
               bool reconnectText);
  // The prompted fall-back: the string without its password, the dialog forced.
  bool ConnectWithPrompt(std::string connect);
  void ShowConnectProgress(bool reconnect, bool changeAttributes, bool reconnectText);
  // The session's part of the reset (the window's part goes to the host).
  void ResetConnectionState(bool loadOptions);
  void ReportAutoCommitMode();
  // The tip of the status bar's autocommit light for a mode.
  static const char* AutoCommitTip(bool autoCommit) {
    return autoCommit ? "Autocommit mode is on" : "Autocommit mode is off";
  }
  // Closes the statement and both connections; the disconnects run off the UI thread, waited
  // for a few seconds at most (not at all without `wait`).
  void CloseConnections(bool wait = true);
  // Lets go of the connection without a single driver call, for when a worker is held inside
  // the driver on it (any call on the connection would wait for that worker): the session is
  // left closed, and the returned object holds the connection and the session's statement on
  // it, and closes both (the statement first) when the last holder lets it go. Null when the
  // session had no connection open.
  std::shared_ptr<CKVDatabase> ReleaseConnection();

  // Runs body(connection) off the UI thread on the session's connection (CallOnConnection):
  // ServerCallCanceled when the user canceled; when the call did not end, its connection went
  // with it, the session is closed and the host has been told.
  template <class Fn>
  auto CallServer(const std::string& what, Fn body) {
    return CallOnConnectionFor(m_database, what, std::move(body), LeaveToCall(what));
  }
  // The same, given up (as a canceled call) when it has not ended by the deadline: for the steps
  // of closing, which never hold the user for longer than that.
  template <class Fn>
  auto CallServerWithin(const std::string& what, std::chrono::milliseconds deadline, Fn body) {
    return CallOnConnectionFor(m_database, what, std::move(body), LeaveToCall(what), deadline);
  }

  // The current database as the server reports it; empty when nothing tells.
  std::string GetCurrentDatabase(bool verify);
  // Manual commit: begins the transaction; false (with the driver's reason in `error`, empty
  // when there is none) when it did not begin.
  bool BeginTransaction(std::string& error);

  bool IsOpen() const { return m_database.IsOpen(); }

  // The switch of the current database: a quoted USE where the DBMS has one, then the
  // connection's current catalog. UseDatabase throws on failure; TryUseDatabase says false.
  void UseDatabase(const std::string& name);
  bool TryUseDatabase(const std::string& name);
  // Sets SQL_ATTR_CURRENT_CATALOG (nothing for PostgreSQL, whose database is in the string);
  // throws on failure.
  void SetCurrentCatalog(const std::string& name);

  CKVDatabase m_database;
  CKVDatabase m_database2;  // the second connection some file databases need per run
  std::unique_ptr<CRecordsetEx> m_pRecordset;
  ConnectionInfo m_info;
  DatabaseServerNames m_names;
  DataSourceNames m_dataSourceNames;
  bool m_bAutoCommit = true;
  bool m_bAutoCommitConfigured = true;
  bool m_bTransactionOpen = false;
  bool m_bTransactionDirty = false;
  bool m_bCatalogBarInUse = false;
  std::string m_strPendingMessages;
  std::string m_strConnectionSummary;  // shown when the user clicks the autocommit pane

 private:
  bool Attempt(const char* connect, bool reconnect, bool changeAttributes, bool retry);
  std::function<void(kv::wait::Call&)> LeaveToCall(const std::string& what);
  // Says that the connect was canceled, as its failures are said; false.
  bool ConnectCanceled(const std::string& text);
  void ConnectedSequence(const char* initialDatabase, bool reconnect, bool changeAttributes,
                         bool reconnectText);

  IConnectHost& m_host;
  // What the user typed into the attribute dialog during the connect that runs, for its Retry.
  ConnectTyping m_typing;
  bool m_bRetrying = false;
};

// The steps that ask the server, on a connection given to them, with the connection's facts:
// they run off the UI thread on a lent connection, so they touch nothing of the session. What
// the server tells of the connection is written into `info` and `names`.
std::string CurrentDatabaseOn(CKVDatabase& db, ConnectionInfo& info, DatabaseServerNames& names, bool verify);
void SetCurrentCatalogOn(CKVDatabase& db, const ConnectionInfo& info, const std::string& name);
void UseDatabaseOn(CKVDatabase& db, const ConnectionInfo& info, const std::string& name);
// The first column of the first row of the SQL, trimmed; empty on any failure.
std::string FirstValueOn(CKVDatabase& db, const std::string& sql);

// The texts a failed connect or driver step shows, from the exception in flight: a database
// exception's tidied texts, the memory text, another exception's message, a ConnectFailure's
// text; `foreign` is set for anything else. Never empty.
std::string ConnectErrorText(std::exception_ptr error, bool& foreign);

// Prepares a string of the IBM DB2 driver for its own dialog: the DSN and DBALIAS values are
// emptied. TRUE when the string changed; never when connectNoPrompt is set.
bool FixDb2ConnectString(std::string& connect, bool connectNoPrompt);

// Opens the connection with the dialog that fits the string: the driver's dialog filled from
// a string without a data source, the file data source dialog for a file DSN, the driver's
// dialog for a data source, else the data-source dialog. Nothing for a null string.
void OpenDatabaseWithPrompt(CKVDatabase& db, const char* connect, const char* fileDsn, const char* dsn,
                            ConnectTyping* typing = nullptr);

// The isolation level option (0-3) as the driver's constant; 0 for any other value.
SQLUINTEGER IsolationLevelConstant(int option);
const char* IsolationLevelName(int option);
