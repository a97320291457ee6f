/*
 * Ties the connection commands of a query window to the helpers that carry them out: m_txn for
 * transactions, m_context for the current database and the catalog combo, m_reconnect for
 * disconnecting and connecting again. The helpers call back into this class for what touches the
 * window. The session holds the connection's state and the frame carries copies that the enable
 * rules read, so a path that changes the session has to refresh them through Connected or
 * TransactionStateChanged. The shell functions at the end run the same commands over all query
 * windows, through each window's command object.
 */
#include "common/WindowQueries.h"
#include "querywin/ui/ConnectionCommands.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include "common/ConnectString.h"
#include "common/ErrorText.h"
#include "common/ui/MessageBox.h"
#include "connection/ConnectionInfo.h"
#include "connection/CurrentConnOptions.h"
#include "connection/DataSourceNames.h"
#include "connection/ui/CurrentConnOptionsDlg.h"
#include "exec/QueryRunData.h"
#include "connection/DriverInfoCommand.h"
#include "connection/SetOptionTracking.h"
#include "platform/paths/UserFolders.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ConnectionQuestions.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QueryWindowIds.h"

namespace {

// The constructor and the destructor both walk this list. An id added here also needs a branch in
// OnCommand, or choosing it does nothing; without a branch in OnUpdateCommand it is enabled
// whenever no batch runs.
constexpr int kCommands[] = {qwid::kCommit,         qwid::kRollback,         qwid::kCommitAll,
                             qwid::kRollbackAll,    qwid::kReconnectAll,     qwid::kDisconnectAll,
                             qwid::kReconnect,      qwid::kDisconnect,
                             qwid::kChangeConnection, qwid::kChangeConnectionString};


}  // namespace

// The three helpers share the one session and get this object as their host. The update handler
// for the catalog combo is bound apart from the list because the combo sends a selection event,
// not a menu event.
CConnectionCommands::CConnectionCommands(CChildFrame& frame, ConnectSession& session)
    : m_txn(session, *this), m_context(session, *this), m_reconnect(session, *this), m_frame(frame), m_session(session) {
  for (int id : kCommands) {
    m_frame.Bind(wxEVT_MENU, &CConnectionCommands::OnCommand, this, id);
    m_frame.Bind(wxEVT_UPDATE_UI, &CConnectionCommands::OnUpdateCommand, this, id);
  }
  m_frame.Bind(wxEVT_UPDATE_UI, &CConnectionCommands::OnUpdateCommand, this, qwid::kCatalogCombo);
  m_frame.Bind(wxEVT_COMBOBOX, &CConnectionCommands::OnCatalogSelected, this, qwid::kCatalogCombo);
  m_frame.Bind(wxEVT_MENU, &CConnectionCommands::OnDriverInformation, this, qwid::kOdbcDriverInformation);
  m_frame.Bind(wxEVT_UPDATE_UI, &CConnectionCommands::OnUpdateDriverInformation, this, qwid::kOdbcDriverInformation);
  m_frame.Bind(wxEVT_MENU, &CConnectionCommands::OnCurrentConnectionOptions, this, qwid::kCurrentConnectionOptions);
  m_frame.Bind(wxEVT_UPDATE_UI, &CConnectionCommands::OnUpdateCurrentConnectionOptions, this,
               qwid::kCurrentConnectionOptions);
}

// Each Unbind repeats the method, object and id of its Bind, since only an exact match is removed.
// A binding left over would call into this destroyed object at the next event. The frame must
// therefore still exist when this runs.
CConnectionCommands::~CConnectionCommands() {
  for (int id : kCommands) {
    m_frame.Unbind(wxEVT_MENU, &CConnectionCommands::OnCommand, this, id);
    m_frame.Unbind(wxEVT_UPDATE_UI, &CConnectionCommands::OnUpdateCommand, this, id);
  }
  m_frame.Unbind(wxEVT_UPDATE_UI, &CConnectionCommands::OnUpdateCommand, this, qwid::kCatalogCombo);
  m_frame.Unbind(wxEVT_COMBOBOX, &CConnectionCommands::OnCatalogSelected, this, qwid::kCatalogCombo);
  m_frame.Unbind(wxEVT_MENU, &CConnectionCommands::OnDriverInformation, this, qwid::kOdbcDriverInformation);
  m_frame.Unbind(wxEVT_UPDATE_UI, &CConnectionCommands::OnUpdateDriverInformation, this, qwid::kOdbcDriverInformation);
  m_frame.Unbind(wxEVT_MENU, &CConnectionCommands::OnCurrentConnectionOptions, this, qwid::kCurrentConnectionOptions);
  m_frame.Unbind(wxEVT_UPDATE_UI, &CConnectionCommands::OnUpdateCurrentConnectionOptions, this,
                 qwid::kCurrentConnectionOptions);
}

// An open session is not enough: the window must not be marked as disconnected either.
bool CConnectionCommands::IsConnected() const { return m_session.IsOpen() && !m_frame.m_bDisconnected; }

// --- connect sequence, close and runs

bool CConnectionCommands::FillCatalogCombo(bool requireDatabase) {
  const bool filled = m_context.FillCatalogCombo(requireDatabase);
  // The frame's flag and the bar's visibility follow the same result, so the frame never counts a
  // hidden bar as in use here.
  m_frame.m_bCatalogBarInUse = filled;
  // A driver without catalogs (or one that names no current database) has nothing to choose
  // from: its window shows no catalog bar at all.
  m_frame.ShowCatalogBar(filled);
  return filled;
}

// Brings the frame's copies up to date after a connect. It reads the session and the context, so
// both must have their new values before the call; the transaction flags follow through
// TransactionStateChanged.
void CConnectionCommands::Connected() {
  m_frame.m_bHasConnectionHandle = m_session.IsOpen();
  m_frame.m_bCatalogBarInUse = m_session.m_bCatalogBarInUse;
  m_frame.m_strDatabase = m_context.m_strDatabase;
  TransactionStateChanged();
}

void CConnectionCommands::ResumeTransactionAfterClose() { m_txn.ResumeTransactionAfterClose(m_frame.m_bDestroying); }

void CConnectionCommands::RollbackOpenTransaction() {
  m_txn.RollbackOpenTransaction();
  // The rollback changes the session's flags; without this call the frame and the status bar would
  // go on showing the transaction.
  TransactionStateChanged();
}

void CConnectionCommands::BatchStarted() { m_txn.MarkBatchStarted(); }

bool CConnectionCommands::FollowDatabase(const std::string& sql, std::string& error) {
  return m_context.FollowDatabaseAfterBatch(sql, error);
}

void CConnectionCommands::FollowSetOptions(const std::string& sql) {
  // Other servers keep their quotes as they are: the SQL text is looked at for SET options only in
  // the Transact-SQL family. The frame then takes over the quote characters from m_info.
  if (!m_session.m_info.m_bTransactSqlFamily) return;
  TrackSessionSetOptions(sql, m_session.m_info);
  m_frame.m_strQuotePrefix = m_session.m_info.m_strQuotePrefix;
  m_frame.m_strQuoteSuffix = m_session.m_info.m_strQuoteSuffix;
  m_frame.m_bUseQuotedIdentifiers = m_session.m_info.m_bUseQuotedIdentifiers;
}

// --- ITransactionHost

bool CConnectionCommands::IsDisconnected() const { return m_frame.m_bDisconnected; }
bool CConnectionCommands::IsExecuting() const { return m_frame.m_bExecuting; }

void CConnectionCommands::SetMainStatusText(const std::string& text) {
  m_frame.SetMainStatus(wxString::FromUTF8(text));
}

void CConnectionCommands::RestoreAndActivate() { m_frame.RestoreAndActivate(); }

void CConnectionCommands::ShowStopBox(const std::string& text) {
  KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_STOP, &m_frame);
}

CommitAnswer CConnectionCommands::AskCommitPending(const std::string&) { return kvui::AskCommitPending(&m_frame); }

// Copies the session's transaction flags to the frame and redraws the status bar. It is safe to
// call at any time: nothing is derived from the old values, and a frame without a status bar gets
// the flags alone.
void CConnectionCommands::TransactionStateChanged() {
  m_frame.m_bAutoCommit = m_session.m_bAutoCommit;
  m_frame.m_bTransactionOpen = m_session.m_bTransactionOpen;
  m_frame.m_bTransactionDirty = m_session.m_bTransactionDirty;
  m_frame.m_bTransactionsSupported = m_session.m_info.m_bTransactionsSupported;
  if (m_frame.m_pStatusBar) {
    m_frame.m_pStatusBar->m_strAutoCommitInfo = wxString::FromUTF8(m_session.m_strConnectionSummary);
    // The tip follows the mode the light shows, also when a failed begin has put the
    // connection back into autocommit mode.
    if (!m_frame.m_pStatusBar->AutoCommitTip().empty())
      m_frame.m_pStatusBar->SetAutoCommitTip(ConnectSession::AutoCommitTip(m_frame.m_bAutoCommit));
    m_frame.m_pStatusBar->Refresh();
  }
}

// --- IDatabaseContextHost

bool CConnectionCommands::ConfirmDisconnect(const std::string&) {
  return kvui::ConfirmDisconnectForSwitch(m_frame.Shell(), &m_frame);
}

void CConnectionCommands::ShutdownForDisconnect() {
  // No batch runs here (the commands that lead here are disabled while one does); the
  // window's runs stay ready for the next connection, they only let go of this one.
  m_frame.SetRunDatabase(nullptr);
  // A transaction still open is rolled back, never left to the driver's disconnect.
  m_txn.RollbackOpenTransaction();
  // The order matters: the runs let go of the database first, the rollback still needs the open
  // connection, and only then is it closed. The flags are copied last so that they show the closed
  // state.
  m_session.CloseConnections();
  m_frame.m_bHasConnectionHandle = false;
  TransactionStateChanged();
}

bool CConnectionCommands::Connect(const std::string& connect, const std::string& initialDatabase) {
  // An empty database name is passed on as a null pointer, which stands for no initial database.
  // The pointers stay valid for the whole call because the caller's strings outlive it.
  return Connect(connect.c_str(), initialDatabase.empty() ? nullptr : initialDatabase.c_str(), false, false, false);
}

void CConnectionCommands::Disconnect() { m_reconnect.Disconnect(false); }

void CConnectionCommands::UpdateConnectionCount() {
  if (m_frame.Shell()) m_frame.Shell()->UpdateConnectionCount();
}

void CConnectionCommands::DatabaseChanged() {
  // The frame's name is set before the rebuild so that whatever the rebuild reads from the frame
  // is already the new database.
  m_frame.m_strDatabase = m_context.m_strDatabase;
  RebuildExplorerAndTitle();
}

void CConnectionCommands::RebuildExplorerAndTitle() {
  // The explorer callback is optional; the title is refreshed whether or not one is set.
  if (m_rebuildExplorer) m_rebuildExplorer();
  // The title names the connection as the explorer's root does ("[Disconnected]" in front
  // once it is closed), the document keeping its name. A window still being made has no
  // title yet: its creator names it.
  if (m_frame.m_pDocument && !m_frame.m_pDocument->GetTitle().empty())
    m_frame.m_pDocument->SetTitle(static_cast<const wxString*>(nullptr));
}

void CConnectionCommands::CatalogComboChanged() {
  // A window without a combo has nothing to show; the model in m_context keeps its contents.
  if (!m_frame.m_wndCatalogCombo) return;
  kvui::ShowCatalogModel(*m_frame.m_wndCatalogCombo, m_context.m_combo);
  // Refilled between two batches of a run: it shows the database but takes no choice until
  // the run ends.
  if (m_frame.m_bExecuting) m_frame.m_wndCatalogCombo->Enable(false);
}

void CConnectionCommands::SetCatalogReconnectRunning(bool running) { m_frame.m_bCatalogReconnectRunning = running; }

// --- IReconnectHost

void CConnectionCommands::SetDisconnected(bool disconnected) { m_frame.m_bDisconnected = disconnected; }

void CConnectionCommands::RestoreWindow() { m_frame.RestoreAndActivate(); }

std::string CConnectionCommands::ReleaseCatalog() {
  // The context gives back the text it saved, which goes to the caller unchanged. The bar is
  // marked as out of use and the focus goes to the active pane, away from the combo.
  std::string saved = m_context.ReleaseForDisconnect();
  m_frame.m_bCatalogBarInUse = false;
  m_frame.FocusActivePane();
  return saved;
}

void CConnectionCommands::RefreshObjectExplorer(bool disconnecting) {
  // Root and title are rebuilt before the pane is updated, so the pane works on the new state;
  // `disconnecting` tells it which way the change went.
  RebuildExplorerAndTitle();
  m_frame.UpdateObjectExplorerPane(disconnecting);
}

void CConnectionCommands::ShowStatusText(const std::string& text) {
  // This one text doubles as the signal that the connection is gone: it also drops the pending
  // messages and empties the autocommit display. The empty tip matters later, because
  // TransactionStateChanged replaces a tip only when there is one and so does not bring it back on
  // a closed window.
  if (text == kDisconnectedStatusText) {
    m_frame.m_strPendingMessages.clear();
    if (m_frame.m_pStatusBar) {
      m_frame.m_pStatusBar->m_strAutoCommitInfo.clear();
      m_frame.m_pStatusBar->SetAutoCommitTip({});
    }
  }
  m_frame.SetStatusText(wxString::FromUTF8(text));
  // Paints the bar at once, since the caller may keep the thread busy before the next paint event
  // is handled.
  if (m_frame.m_pStatusBar) m_frame.m_pStatusBar->Update();
}

bool CConnectionCommands::ConfirmDisconnectForChange() {
  return kvui::ConfirmDisconnectForChange(m_frame.Shell(), &m_frame);
}

bool CConnectionCommands::ConnectWithStringDialog(const std::string& connect) {
  // With no dialog callback set the answer is false, the same as a connect that did not come
  // about.
  return m_connectionStringDialog ? m_connectionStringDialog(connect) : false;
}

bool CConnectionCommands::Connect(const char* connect, const char* initialDatabase, bool reconnect,
                                  bool changeAttributes, bool reconnectText) {
  // The window's connect: the runs let go of a connection that is being replaced and take
  // the new one with the rest of the connected state.
  m_frame.Connect(connect, initialDatabase, reconnect, changeAttributes, reconnectText);
  // Success is read from the session after the frame's connect, not from a return value. The
  // handle flag is set on both outcomes, so a failed attempt that leaves the session closed also
  // disables the commands that need a handle.
  m_frame.m_bHasConnectionHandle = m_session.IsOpen();
  return m_session.IsOpen();
}

void CConnectionCommands::Reconnected(bool rememberFile) {
  // State first, then the explorer and the title, which show it. The shell comes last, and a
  // window without one is finished at that point.
  Connected();
  RefreshObjectExplorer(false);
  IQueryWindowShell* shell = m_frame.Shell();
  if (!shell) return;
  shell->RecordRecentConnection(&m_frame);
  const wxString path = m_frame.GetDocumentPath();
  // The shell remembers the file with the window's string without its password.
  if (rememberFile && !path.empty() && wxFileName::FileExists(path)) shell->RememberFileConnection(&m_frame, path);
}

void CConnectionCommands::ShowPendingMessages(const std::string& messages) {
  // The frame keeps the messages even when no callback is there to show them; the disconnected
  // status text clears them again.
  m_frame.m_strPendingMessages = messages;
  if (m_showPendingMessages) m_showPendingMessages(messages);
}

// --- commands

void CConnectionCommands::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  // An exception from any branch ends in this handler and does not reach the event loop.
  try {
    if (id == qwid::kCommit || id == qwid::kRollback) {
      m_txn.EndAndRestartTransaction(id == qwid::kCommit);
    } else if (id == qwid::kReconnectAll || id == qwid::kDisconnectAll) {
      wxBusyCursor wait;
      // The commands for all windows go to the shell, which walks the windows; the others act on
      // this window's helpers alone.
      if (IQueryWindowShell* shell = m_frame.Shell()) shell->DisconnectOrReconnectAll(id == qwid::kReconnectAll);
    } else if (id == qwid::kCommitAll || id == qwid::kRollbackAll) {
      if (IQueryWindowShell* shell = m_frame.Shell()) shell->EndAllTransactions(id == qwid::kCommitAll);
    } else if (id == qwid::kReconnect) {
      wxBusyCursor wait;
      m_reconnect.Reconnect(false, false, false);
    } else if (id == qwid::kChangeConnection || id == qwid::kChangeConnectionString) {
      wxBusyCursor wait;
      // Both change commands pass true as the first argument, where a plain reconnect passes
      // false; the third is true only for the connection string command. The window is brought to
      // the front only when the reconnect succeeded.
      if (m_reconnect.Reconnect(true, false, id == qwid::kChangeConnectionString)) m_frame.RestoreAndActivate();
    } else if (id == qwid::kDisconnect) {
      wxBusyCursor wait;
      m_reconnect.Disconnect(false);
    }
  } catch (...) {
  }
}

void CConnectionCommands::OnDriverInformation(wxCommandEvent&) {
  wxBusyCursor wait;
  // Refresh only marks the frame for painting and Update does it now, so the area the menu covered
  // is redrawn before the work below starts.
  m_frame.Refresh(true);
  m_frame.Update();
  std::string error;
  try {
    // The component opens its own connection from the window's string (a DB2 data source
    // without an alias cannot be reused that way: the component asks for one instead).
    std::optional<std::string> connect = StripOdbcPrefix(m_session.m_database.GetConnect());
    // The test reads the string, so it comes before the reset; afterwards `connect` is empty and
    // no string is handed over.
    if (IsDb2DsnWithoutAlias(m_session.m_info.m_bDbmsDb2, m_session.m_info.m_strDsn, *connect)) connect.reset();
    std::optional<std::string> catalog;
    // A catalog is passed on only when the bar is in use and an entry is selected; otherwise the
    // optional stays empty, which differs from an empty name.
    if (m_frame.m_bCatalogBarInUse && m_frame.m_wndCatalogCombo) {
      const int selected = m_frame.m_wndCatalogCombo->GetSelection();
      if (selected != wxNOT_FOUND) catalog = m_frame.m_wndCatalogCombo->GetItemText(selected).utf8_string();
    }
    ShowDriverInformation(connect, catalog, kv::paths::ProgramFolder());
  } catch (const CComError& e) {
    // The handlers only collect a text, and the single box below shows it once the exception is
    // done with. Each fallback ends in a fixed text, since an empty `error` means success and
    // would show nothing.
    error = GetComErrorMessage(e);
  } catch (const std::bad_alloc&) {
    error = kMemoryExceptionText;
  } catch (const std::exception& e) {
    error = e.what() != nullptr && *e.what() != '\0' ? e.what() : kUnknownErrorText;
  } catch (...) {
    error = GetLastErrorMessage();
    if (error.empty()) error = kUnknownErrorText;
  }
  if (!error.empty()) KvMessageBox(wxString::FromUTF8(error), wxOK | wxICON_STOP, &m_frame);
}

void CConnectionCommands::OnUpdateDriverInformation(wxUpdateUIEvent& event) {
  // Needs only the handle and not an idle window, unlike the connection options below.
  event.Enable(m_frame.m_bHasConnectionHandle);
}

void CConnectionCommands::OnCurrentConnectionOptions(wxCommandEvent&) {
  wxBusyCursor wait;
  // The dialog works on a copy of the window's settings; the frame's fields are written only after
  // OK, so a cancelled dialog leaves them alone.
  kvconn::CurrentConnOptions o;
  o.queryTimeout = m_frame.m_nQueryTimeout;
  o.batchSeparator = m_frame.m_strBatchSeparator;
  o.stopOnError = m_frame.m_bStopOnError;
  o.quotedIdentifiersEnabled = !m_frame.m_strIdentifierQuoteChar.empty();
  // The setting counts only where the data source has a quote character: with an empty one the box
  // is off even if the frame's flag is true.
  o.useQuotedIdentifiers = o.quotedIdentifiersEnabled && m_frame.m_bUseQuotedIdentifiers;
  o.threadPriority = m_frame.m_nThreadPriority;
  std::function<std::string(bool)> send;
  // For other servers `send` stays an empty function, so the dialog has no statement to send.
  if (m_session.m_info.m_bTransactSqlFamily) send = [this](bool on) { return SendQuotedIdentifiers(on); };
  CCurrentConnOptionsDlg dlg(&m_frame, o, send);
  if (dlg.ShowModal() != wxID_OK) return;

  const kvconn::CurrentConnOptions& chosen = dlg.m_options;
  // The timeout is kept in two places, the frame and the open database, and both change together
  // or not at all.
  if (m_frame.m_bHasConnectionHandle) {
    m_frame.m_nQueryTimeout = chosen.queryTimeout;
    m_session.m_database.SetQueryTimeout(chosen.queryTimeout);
  }
  m_frame.m_strBatchSeparator = chosen.batchSeparator;
  // The run data has its own copy of the separator, so changing the frame's alone would not reach
  // it. A window may have no run data yet.
  if (std::shared_ptr<QueryRunData> data = m_frame.RunData()) data->m_strBatchSeparator = chosen.batchSeparator;
  if (chosen.quotedIdentifiersEnabled) {
    // SetIdentifierQuotes changes m_info, and the frame's three fields are then copied from it.
    // Setting them separately could leave the prefix and suffix at odds with the flag.
    SetIdentifierQuotes(m_session.m_info, chosen.useQuotedIdentifiers);
    m_frame.m_strQuotePrefix = m_session.m_info.m_strQuotePrefix;
    m_frame.m_strQuoteSuffix = m_session.m_info.m_strQuoteSuffix;
    m_frame.m_bUseQuotedIdentifiers = m_session.m_info.m_bUseQuotedIdentifiers;
  }
  m_frame.m_bStopOnError = chosen.stopOnError;
  m_frame.m_nThreadPriority = chosen.threadPriority;
}

// Returns an empty string on success and the error text otherwise, so no exception reaches the
// dialog that calls it through `send`.
std::string CConnectionCommands::SendQuotedIdentifiers(bool on) {
  std::shared_ptr<QueryRunData> data = m_frame.RunData();
  try {
    if (data) data->CloseStatement();
    // The lambda holds its own copy of the statement text. The run's statement is closed before
    // the call and again after it, provided the window has run data.
    m_session.CallServer("Setting quoted identifiers...", [sql = kvconn::QuotedIdentifierStatement(on)](CKVDatabase& db) {
      db.ExecuteSQL(sql.c_str());
    });
    if (data) data->CloseStatement();
    return {};
  } catch (...) {
    bool foreign = false;
    // Must be called inside the handler, where std::current_exception still holds the error. The
    // `foreign` result is required by the signature and not used here.
    return ConnectErrorText(std::current_exception(), foreign);
  }
}

void CConnectionCommands::OnUpdateCurrentConnectionOptions(wxUpdateUIEvent& event) {
  event.Enable(m_frame.m_bHasConnectionHandle && !m_frame.m_bDisconnected && !m_frame.m_bExecuting);
}

void CConnectionCommands::OnUpdateCommand(wxUpdateUIEvent& event) {
  // The last branch serves the reconnect and change commands and the two for all windows except
  // commit and rollback: they need no open connection, so a disconnected window can still
  // reconnect. Commit and rollback leave the decision to the transaction helper.
  const int id = event.GetId();
  const bool executing = m_frame.m_bExecuting;
  if (id == qwid::kCommit || id == qwid::kRollback)
    event.Enable(m_txn.HasPendingTransaction());
  else if (id == qwid::kCommitAll || id == qwid::kRollbackAll)
    event.Enable(m_frame.Shell() && m_frame.Shell()->AnyPendingTransaction());
  else if (id == qwid::kDisconnect)
    event.Enable(IsConnected() && !executing);
  else if (id == qwid::kCatalogCombo)
    event.Enable(IsConnected() && m_session.m_bCatalogBarInUse && !executing && !m_frame.m_bPrintPreview);
  else
    event.Enable(!executing);
}

void CConnectionCommands::OnCatalogSelected(wxCommandEvent& event) {
  (void)event;
  if (!m_frame.m_wndCatalogCombo) return;
  wxBusyCursor wait;
  const std::string text = m_frame.m_wndCatalogCombo->GetStringSelection().utf8_string();
  // The answer is an error text, empty when the switch worked or there is nothing to report.
  const std::string error = m_context.SelectCatalog(text);
  if (!error.empty()) ShowStopBox(error);
  // The choice was made in the combo, by a click or a key, and the combo keeps the focus for
  // the next one: a switch by reconnect, its question and its disabled windows took it away.
  m_frame.m_wndCatalogCombo->SetFocus();
}

// Ends the transactions window by window and stops at the first failure, which is not undone for
// the windows before it. With three pending windows and a failure in the second, the first is
// already ended, the second is activated, the third keeps its transaction and the result is false.
// With nothing pending the result is true.
bool IQueryWindowShell::EndAllTransactions(bool commit) {
  wxBusyCursor wait;
  SetMainStatusText("Please wait...");
  bool ok = true;
  try {
    // A copy: a failing window may be activated (and the list reordered) during the walk.
    const std::vector<IQueryWindow*> windows = m_childFrames;
    for (IQueryWindow* w : windows) {
      CChildFrame* f = w->GetChildFrame();
      CConnectionCommands* c = f ? f->ConnectionCommands() : nullptr;
      // Windows without a frame, without a command object or without a transaction are passed over
      // and do not count as failures.
      if (c == nullptr || !c->HasPendingTransaction()) continue;
      if (!c->EndAndRestartTransaction(commit)) {
        ActivateChildFrame(w);
        ok = false;
        break;
      }
    }
  } catch (...) {
    ok = false;
  }
  // The shell is an interface, so the notebook is reached by a cast; a shell that is no such frame
  // skips the focus step.
  if (auto* parent = dynamic_cast<wxAuiMDIParentFrame*>(this))
    if (auto* active = dynamic_cast<CChildFrame*>(parent->GetActiveChild())) active->FocusActivePane();
  SetMainStatusText("");
  return ok;
}

// Stops at the first window with a pending transaction. It also runs from an update handler, that
// is, often, so it must stay cheap and change nothing.
bool IQueryWindowShell::AnyPendingTransaction() const {
  for (IQueryWindow* w : m_childFrames)
    if (CChildFrame* f = w->GetChildFrame())
      if (CConnectionCommands* c = f->ConnectionCommands(); c && c->HasPendingTransaction()) return true;
  return false;
}

// Settles pending transactions first, then disconnects or reconnects the windows one after
// another, stopping at the first that fails and bringing it to the front.
void IQueryWindowShell::DisconnectOrReconnectAll(bool reconnect) {
  wxBusyCursor wait;
  SetMainStatusText(reconnect ? "Reconnecting..." : "Disconnecting...");
  try {
    if (AnyPendingTransaction()) {
      // The windows that hold the transactions are shown before the question.
      if (auto* arranger = dynamic_cast<IWindowArranger*>(this)) {
        WindowConditions pending;
        pending.pendingTransaction = true;
        // The condition picks the windows with a pending transaction; the last argument is true
        // only when there is more than one window.
        QuickArrangeWindows(*arranger, pending, m_childFrames.size() > 1);
      }
      auto* parent = dynamic_cast<wxWindow*>(this);
      const int answer = KvMessageBox(
          "Do you want to commit all pending transactions (if there are any) before performing the requested "
          "operation?",
          wxYES_NO | wxCANCEL | wxICON_QUESTION, parent);
      // Cancel leaves before any window is touched and clears the status text itself, because the
      // end of the function is not reached. Yes commits and No rolls back.
      if (answer == wxCANCEL) {
        SetMainStatusText("");
        return;
      }
      EndAllTransactions(answer == wxYES);
    }
    // Copied for the same reason as in EndAllTransactions: the walk may activate windows and
    // reorder the list.
    const std::vector<IQueryWindow*> windows = m_childFrames;
    IQueryWindow* failed = nullptr;
    bool stopped = false;
    // `withString` matters only for a reconnect: true takes the windows that have a connect
    // string, false those without one. In the test below, an empty string gives true == true in
    // the first walk and is skipped, then true == false in the second and is handled. A disconnect
    // ignores the argument, so one walk covers all windows.
    auto walk = [&](bool withString) {
      for (IQueryWindow* w : windows) {
        CChildFrame* f = w->GetChildFrame();
        CConnectionCommands* c = f ? f->ConnectionCommands() : nullptr;
        if (c == nullptr) continue;
        bool ok = true;
        if (!reconnect) {
          // Only a connected window that is idle: no run, no search, no cancel under way.
          const bool idle = !f->m_bExecuting && !f->m_bFindInFilesRunning && !f->m_bCancelPending && !f->m_bCanceled;
          if (f->m_bDisconnected || !f->IsConnected() || !idle) continue;
          ok = c->m_reconnect.Disconnect(false);
        } else {
          if (f->m_bExecuting || f->m_strConnect.empty() == withString) continue;
          ok = c->m_reconnect.Reconnect(false, false, false);
        }
        if (!ok) {
          // The return leaves the whole walk, not just this window, and `stopped` keeps the second
          // walk from starting.
          failed = w;
          stopped = true;
          return;
        }
      }
    };
    walk(true);
    // Windows without a string of their own ask through the data-source dialogs, after the rest.
    if (reconnect && !stopped) walk(false);
    if (stopped) {
      if (failed) ActivateChildFrame(failed);
    }
  } catch (...) {
  }
  // Reached after success and failure alike: the focus goes to the pane of the window that is
  // active now, which is the failed one if it was just activated.
  if (auto* parent = dynamic_cast<wxAuiMDIParentFrame*>(this))
    if (auto* active = dynamic_cast<CChildFrame*>(parent->GetActiveChild())) active->FocusActivePane();
  SetMainStatusText("");
}
