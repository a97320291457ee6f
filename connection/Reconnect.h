#pragma once
// Disconnecting a query window (it keeps its editor and the database it was in) and
// connecting it again: with the stored string, with changed attributes through the driver's
// dialog, or through the connection-string dialog. The window's own steps (panes, explorer,
// status bar, questions) are reached through IReconnectHost; nothing here shows a window.
#include <string>

#include "connection/ConnectSession.h"

inline constexpr const char* kDisconnectedStatusText = "Disconnected";

// What Disconnect and Reconnect need of the window.
class IReconnectHost {
 public:
  virtual ~IReconnectHost() = default;
  virtual bool IsDisconnected() const = 0;
  virtual void SetDisconnected(bool disconnected) = 0;
  // Restores the window when minimised and brings it forward.
  virtual void RestoreWindow() = 0;
  // The commit question (false: cancelled); asks only when work is pending.
  virtual bool HasPendingTransaction() const = 0;
  virtual bool PromptCommitPending() = 0;
  // Pane 0 of the main status bar; an empty text clears it.
  virtual void SetMainStatusText(const std::string& text) = 0;
  // The catalog combo emptied and disabled, its selected text returned (empty when the bar
  // was not in use); the focus to the active pane; print preview closed.
  virtual std::string ReleaseCatalog() = 0;
  // The explorer rebuilt for the disconnected (or newly connected) window.
  virtual void RefreshObjectExplorer(bool disconnecting) = 0;
  // The window's work stopped, a transaction left open rolled back, both connections closed.
  virtual void ShutdownForDisconnect() = 0;
  // Status pane 0 shows the text; an empty tip for the autocommit pane.
  virtual void ShowStatusText(const std::string& text) = 0;
  virtual void UpdateConnectionCount() = 0;
  // The question before a change of attributes closes the connection (shown only while the
  // main frame's "Display Disconnect Prompt" setting is on); true to go on.
  virtual bool ConfirmDisconnectForChange() = 0;
  // The connection-string dialog in change mode, preset with the string; its OK connects.
  virtual bool ConnectWithStringDialog(const std::string& connect) = 0;
  // The window's connect (null string: the data-source dialog; null database: none).
  virtual bool Connect(const char* connect, const char* initialDatabase, bool reconnect, bool changeAttributes,
                       bool reconnectText) = 0;
  // After a successful reconnect: explorer type information loaded, the connection recorded in
  // the recent lists, and with rememberFile the document's file remembered with the string
  // without its password.
  virtual void Reconnected(bool rememberFile) = 0;
  // The pending messages of the connect shown in the messages pane.
  virtual void ShowPendingMessages(const std::string& messages) = 0;
  virtual void ShowStopBox(const std::string& text) = 0;
};

// How a reconnect connects: which string, which initial database, which dialog.
struct ReconnectPlan {
  enum class Way { ConnectionStringDialog, DataSourceDialog, Connect };
  Way way = Way::Connect;
  std::string connect;
  std::string initialDatabase;  // empty: none
  bool rememberFile = false;
};

// connect: the string of the last connect (with its password); connectNoPwd: without it;
// savedCatalog: the combo's text at the disconnect. A change of attributes starts from the
// string without the password, so the user enters it again, and not in the saved database.
ReconnectPlan PlanReconnect(const std::string& connect, const std::string& connectNoPwd,
                            const std::string& savedCatalog, bool changeAttributes, bool useConnectionStringDialog);

class ReconnectControl {
 public:
  ReconnectControl(ConnectSession& session, IReconnectHost& host) : m_session(session), m_host(host) {}

  // True when the window is disconnected at the end (also when it already was); false when
  // the commit question was cancelled or a step failed (shown in a stop box).
  bool Disconnect(bool quiet);
  // True when the window is connected at the end. A failed or cancelled connect leaves the
  // window disconnected with its strings unchanged, so it can be reconnected again.
  bool Reconnect(bool changeAttributes, bool reconnectText, bool useConnectionStringDialog);

  // The catalog combo's text at the last disconnect: the database of the next reconnect.
  // The strings come from the session's connection information, which keeps those of the
  // last successful connect until the next one succeeds.
  std::string m_strSavedCatalogText;

 private:
  ConnectSession& m_session;
  IReconnectHost& m_host;
};
