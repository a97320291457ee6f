/*
 * Takes a query window off its connection and puts it back, driving the window only through the
 * host interface. Disconnect saves the catalog text that a later Reconnect feeds to PlanReconnect,
 * a pure function that picks the dialog or string to connect with. Reconnect first disconnects a
 * window that is still connected, then carries out the plan and reports the outcome. Exceptions
 * from the steps become a text, shown in a stop box once the handler is left.
 */
#include "connection/Reconnect.h"

#include <exception>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"

namespace {

// Both callers take a non-empty text as the sign of failure, so a blank message is replaced;
// otherwise the stop box would be skipped.
std::string FailureText(std::exception_ptr error) {
  bool foreign = false;
  std::string text = Trim(ConnectErrorText(error, foreign));
  return text.empty() ? std::string(kUnknownErrorText) : text;
}

}  // namespace

ReconnectPlan PlanReconnect(const std::string& connect, const std::string& connectNoPwd,
                            const std::string& savedCatalog, bool changeAttributes, bool useConnectionStringDialog) {
  ReconnectPlan plan;
  plan.rememberFile = connect.empty() || changeAttributes;
  // With "DSN=a;PWD=x", "DSN=a" and saved catalog "sales", a plain reconnect uses the full string
  // and "sales"; a change of attributes uses "DSN=a" and no initial database. Without a
  // password-free string the full one serves.
  const std::string s = changeAttributes && !connectNoPwd.empty() ? connectNoPwd : connect;
  if (useConnectionStringDialog) {
    plan.way = ReconnectPlan::Way::ConnectionStringDialog;
    plan.connect = s;
  } else if (connect.empty()) {
    plan.way = ReconnectPlan::Way::DataSourceDialog;
  } else if (!savedCatalog.empty() && !changeAttributes) {
    plan.connect = connect;
    plan.initialDatabase = savedCatalog;
  } else {
    plan.connect = s;
  }
  return plan;
}

bool ReconnectControl::Disconnect(bool quiet) {
  bool result = false;
  std::string error;
  try {
    if (m_host.IsDisconnected()) return true;
    if (m_host.HasPendingTransaction()) m_host.RestoreWindow();
    if (!m_host.PromptCommitPending()) return false;
    m_host.SetDisconnected(true);
    if (!quiet) m_host.SetMainStatusText("Disconnecting...");
    // Read before the shutdown, while the combo still holds the selection; the next reconnect
    // returns to this database.
    m_strSavedCatalogText = m_host.ReleaseCatalog();
    m_host.RefreshObjectExplorer(true);
    if (!quiet) m_host.SetMainStatusText("Disconnecting...");
    m_host.ShutdownForDisconnect();
    m_session.m_strConnectionSummary.clear();
    m_session.m_strPendingMessages.clear();
    m_host.ShowStatusText(kDisconnectedStatusText);
    m_host.UpdateConnectionCount();
    if (!quiet) m_host.SetMainStatusText("");
    result = true;
  } catch (...) {
    error = FailureText(std::current_exception());
  }
  if (!error.empty()) {
    m_host.RestoreWindow();
    m_host.ShowStopBox(error);
  }
  return result;
}

bool ReconnectControl::Reconnect(bool changeAttributes, bool reconnectText, bool useConnectionStringDialog) {
  bool result = true;
  std::string error;
  try {
    if (!m_host.IsDisconnected() && m_session.IsOpen()) {
      if (changeAttributes) {
        m_host.RestoreWindow();
        result = m_host.ConfirmDisconnectForChange();
      }
      if (result) result = Disconnect(true);
    }
    if (!result) return false;
    if (changeAttributes) m_host.RestoreWindow();

    // Planned only after the disconnect above, which may just have replaced the saved catalog
    // text.
    const ReconnectPlan plan = PlanReconnect(m_session.m_info.m_strConnect, m_session.m_info.m_strConnectNoPwd,
                                             m_strSavedCatalogText, changeAttributes, useConnectionStringDialog);
    switch (plan.way) {
      case ReconnectPlan::Way::ConnectionStringDialog:
        m_host.ConnectWithStringDialog(plan.connect);
        break;
      case ReconnectPlan::Way::DataSourceDialog:
        m_host.Connect(nullptr, nullptr, false, false, false);
        break;
      case ReconnectPlan::Way::Connect:
        m_host.Connect(plan.connect.c_str(), plan.initialDatabase.empty() ? nullptr : plan.initialDatabase.c_str(),
                       true, changeAttributes, reconnectText);
        break;
    }
    // The host's return values are ignored: a cancelled dialog shows only as a session that is not
    // open, and ends without a stop box.
    if (!m_session.IsOpen()) {
      result = false;
    } else {
      m_host.SetDisconnected(false);
      m_host.Reconnected(plan.rememberFile);
      std::string status;
      if (!reconnectText && !m_session.m_strPendingMessages.empty()) {
        m_session.m_strPendingMessages =
            (changeAttributes ? "[Connection attributes change] " : "[Reconnect] ") + m_session.m_strPendingMessages;
        status = changeAttributes ? "Connection attributes change completed with messages"
                                  : "Reconnect completed with messages";
        m_host.ShowPendingMessages(m_session.m_strPendingMessages);
      }
      // Without messages the status is empty, which replaces the text left by the disconnect.
      m_host.ShowStatusText(status);
      m_host.UpdateConnectionCount();
      m_host.SetMainStatusText("");
    }
  } catch (...) {
    result = false;
    error = FailureText(std::current_exception());
  }
  if (!error.empty()) {
    m_host.RestoreWindow();
    m_host.ShowStopBox(error);
  }
  return result;
}
