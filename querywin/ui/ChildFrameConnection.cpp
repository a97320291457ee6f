// The query window's members for connecting: the window answers the connect sequence's
// questions (prompting flags, boxes, status texts, its own reset) and takes the connected
// state into its record, its runs and its status bar. The sequence itself is the connection
// session's.
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "common/TaskDialogModel.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ServerWaitWindow.h"
#include "common/ui/TaskDialog.h"
#include "connection/ConnectSession.h"
#include "connection/ui/ConnectDialogs.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "exec/QueryRunData.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/ConnectionCommands.h"
#include "results/ui/ResultPanes.h"

// The window's session: the connection session with its host, and the commands that work
// on it.
class CChildFrame::ConnectSide : public IConnectHost, public IQuerySession {
 public:
  // The members are built in the order they are declared at the end of the class, so session
  // exists before commands takes a reference to it. The session gets this object as its host while
  // construction is still going on. The callbacks set below capture this, which holds because
  // commands lives inside the same object.
  explicit ConnectSide(CChildFrame& frame) : f(frame), session(*this), commands(frame, session) {
    // The window's autocommit option holds until the user changes it, also for a window that
    // connects for the first time after it was opened.
    session.m_bAutoCommit = session.m_bAutoCommitConfigured = frame.m_bAutoCommitConfigured;
    // A change of connection through the connection-string dialog connects this window.
    commands.m_connectionStringDialog = [this](const std::string& connect) { return ChangeByString(connect); };
    commands.m_showPendingMessages = [this](const std::string& messages) { ShowPendingMessages(messages); };
    // The object explorer shows the database the window is connected to: it is built anew after
    // every connect, reconnect and change of database.
    commands.m_rebuildExplorer = [this] { UpdateObjectExplorer(f); };
  }

  // What the connect had to say goes into the messages pane.
  void ShowPendingMessages(const std::string& messages) {
    // With nothing to say, the pane keeps its earlier text and is not brought forward.
    if (messages.empty()) return;
    std::shared_ptr<QueryRunData> data = f.RunData();
    if (!data) return;
    {
      // The run data is shared with the workers, so the text is replaced under its lock. The inner
      // block ends the lock before the pane is shown.
      std::lock_guard<std::recursive_mutex> lock(data->m_lock);
      data->m_strMessages = messages;
    }
    if (ResultPanes* panes = f.Panes()) panes->ShowMessagesPane();
  }

  // Runs the dialog modally with a host that lives on this stack frame. The dialog connects
  // through ConnectTarget(), which leads back to CChildFrame::Connect(). The result is true only
  // if the dialog ends with OK.
  bool ChangeByString(const std::string& connect) {
    struct Host : IConnectionStringDlgHost {
      ConnectSide* side = nullptr;
      void SetConnectNoPrompt(bool on) override {
        if (side->f.m_pMainFrame) side->f.m_pMainFrame->SetConnectNoPrompt(on);
      }
      // Refused, because this dialog is there to change the connection of the present window, not
      // to open another one.
      bool NewQueryWindow(const std::string&, const std::string&) override { return false; }
      bool ConnectTarget(const std::string& c) override {
        return side->f.Connect(c.c_str(), nullptr, false, false, false);
      }
    } host;
    host.side = this;
    CConnectConnectionStringDlg dlg(&f, host, "", true, connect);
    return dlg.ShowModal() == wxID_OK;
  }

  // The five members from here to SetConnectRetryFailed() work through the main frame. Without
  // one, the queries answer false or an empty string and the setters do nothing.
  bool NextConnectNoPrompt() const override { return f.m_pMainFrame && f.m_pMainFrame->NextConnectNoPrompt(); }
  std::string RequestedConnect() const override {
    return f.m_pMainFrame ? f.m_pMainFrame->RequestedConnect().utf8_string() : std::string();
  }
  bool ConnectNoPrompt() const override { return f.m_pMainFrame && f.m_pMainFrame->ConnectNoPrompt(); }
  void ClearConnectNoPrompt() override {
    if (f.m_pMainFrame) f.m_pMainFrame->SetConnectNoPrompt(false);
  }
  void SetConnectRetryFailed(bool failed) override {
    if (f.m_pMainFrame) f.m_pMainFrame->SetConnectRetryFailed(failed);
  }
  bool KeepConnectOptions() const override { return f.m_bKeepConnectOptions; }
  bool CatalogReconnectRunning() const override { return f.m_bCatalogReconnectRunning; }
  int LoginTimeout() const override { return f.m_nLoginTimeout; }
  int QueryTimeout() const override { return f.m_nQueryTimeout; }
  int IsolationLevel() const override { return f.m_nIsolationLevel; }
  // Read from the profile at each call, with 0 when there is no entry. IsolationLevel() above
  // gives the window's own value instead, so the two can differ.
  int ConfiguredIsolationLevel() const override {
    return kv::AppProfile().GetInt("Options\\New Connections\\Transactions", "Isolation Level", 0);
  }
  bool AutoCommitOption() const override { return f.m_bAutoCommitConfigured; }
  std::string BatchSeparator() const override { return f.m_strBatchSeparator; }
  bool UseQuotedIdentifiers() const override { return f.m_bUseQuotedIdentifiers; }

  void SetMainStatusText(const std::string& text) override { f.SetMainStatus(wxString::FromUTF8(text)); }
  void BringWindowUp() override { f.RestoreAndActivate(); }
  // Only the Retry button counts as a yes; any other way out of the box ends the attempts.
  bool AskRetryConnect(const std::string& text) override {
    CKVTaskDialog box(text, "", kProgramCaption, TDCBF_RETRY_BUTTON | TDCBF_CANCEL_BUTTON);
    box.SetMainIcon(TD_QUESTION_ICON);
    return box.DoModal(&f) == TDID_RETRY;
  }
  // Returns false and changes nothing while a visible window of the program has the focus.
  // Otherwise the top window is enabled and raised, and the answer is true even if there was no
  // top window to raise.
  bool RecoverLostFocus() override {
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus->IsShown()) return false;
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
      top->Enable();
      top->Raise();
    }
    return true;
  }
  void ShowStopBox(const std::string& text) override {
    KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_STOP, &f);
  }
  void PostMainCloseOnce() override {
    if (f.m_pMainFrame && f.m_pMainFrame->IsAliveAndEnabled()) f.m_pMainFrame->PostCloseOnce();
  }
  // The qualified name calls the reset of the ChildFrameRecord base directly, without virtual
  // dispatch.
  void ResetConnectionState(bool loadOptions) override { f.ChildFrameRecord::ResetConnectionState(loadOptions, kv::AppProfile()); }
  // The caller gets a plain pointer that keeps nothing alive: it is valid only as long as the
  // window or a run holds the data. It is null when the window has no run data.
  IRecordsetOwner* RecordsetOwner() override {
    std::shared_ptr<QueryRunData> data = f.RunData();
    return data.get();
  }
  bool FillCatalogCombo(bool requireDatabase) override { return commands.FillCatalogCombo(requireDatabase); }
  // The order matters: the window's record is filled first, so that the commands and the explorer
  // refresh find the new connection's values in it and not those of the one before.
  void OnConnected() override {
    f.TakeConnectedState();
    commands.Connected();
    commands.RefreshObjectExplorer(false);
  }
  void SetAutoCommitTip(const std::string& tip) override {
    if (f.m_pStatusBar) f.m_pStatusBar->SetAutoCommitTip(wxString::FromUTF8(tip));
  }
  void ConnectionLeft(const std::string& what) override {
    // The runs never see the connection again; the window shows the change once the code that
    // waited has unwound, which may still hold explorer items or dialogs.
    f.SetRunDatabase(nullptr);
    // Cleared at once and not in the deferred call: ShutdownSession() rolls back when
    // m_bTransactionOpen is set, and a close that comes in between must not try that on a
    // connection already given up.
    f.m_bTransactionOpen = f.m_bTransactionDirty = false;
    // The text is captured by value because the caller's string may be gone when the call runs.
    // The call is queued on the frame itself, so it is dropped if the frame is deleted first.
    f.CallAfter([frame = &f, what] { frame->ShowConnectionLeft(what); });
  }
  void ShowConnectCanceled(const std::string& text) override {
    KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_INFORMATION, &f);
  }

  // --- IQuerySession (the window's run stops its own workers and timer)
  void CancelQueryBatch() override { f.CancelQueryBatch(); }
  bool PromptCommitPending() override { return commands.PromptCommitPending(); }
  void ResumeTransactionAfterClose() override { commands.ResumeTransactionAfterClose(); }
  void StopWorkers() override {}
  void StopExecTimer() override {}
  void CloseStatement() override {}
  void RollbackOpenTransaction() override { commands.RollbackOpenTransaction(); }
  // The runs lose their pointer before the session closes, since it points at the session's own
  // database object.
  void CloseConnections() override {
    f.SetRunDatabase(nullptr);
    session.CloseConnections();
  }
  // Hands ownership of the connection from the session to the run data, so that a worker still
  // inside the driver can finish with it. Without run data there is nobody to take it, and the
  // session keeps both the connection and its transaction flags.
  void LeaveConnectionToWorkers() override {
    std::shared_ptr<QueryRunData> data = f.RunData();
    if (!data) return;
    data->LeaveConnection(session.ReleaseConnection());
    // The transaction goes with the connection: its holder rolls it back before it closes.
    session.m_bTransactionOpen = session.m_bTransactionDirty = false;
  }

  // Keep this order: commands refers to session and must be built after it and destroyed before
  // it.
  CChildFrame& f;
  ConnectSession session;
  CConnectionCommands commands;
};

// Creates the session on first use and installs it in the window; later calls find it again by its
// type. Even a plain query through Connection() or ConnectionCommands() can therefore create one.
CChildFrame::ConnectSide& CChildFrame::ConnectState() {
  if (auto* side = dynamic_cast<ConnectSide*>(Session())) return *side;
  auto side = std::make_unique<ConnectSide>(*this);
  // Taken before the move, which leaves side empty; the object itself stays where it is on the
  // heap.
  ConnectSide& made = *side;
  SetSession(std::move(side));
  return made;
}

ConnectSession* CChildFrame::Connection() { return &ConnectState().session; }

// Shows the window's copy of the messages, which TakeConnectedState() fills, so it is of use only
// after a connect has gone through.
void CChildFrame::ShowPendingMessages() { ConnectState().ShowPendingMessages(m_strPendingMessages); }

void CChildFrame::ShowConnectionLeft(const std::string& what) {
  // This runs later, from the event queue, and the window may have begun to close since then.
  if (m_bDestroying) return;
  try {
    if (CConnectionCommands* commands = ConnectionCommands()) commands->Disconnect();
  } catch (...) {
  }
  // Trailing dots go because the text is quoted inside a sentence: "Reading tables..." becomes
  // "Reading tables".
  std::string waited = what;
  while (!waited.empty() && waited.back() == '.') waited.pop_back();
  const std::string text = "The server did not answer the cancel of \"" + waited +
                           "\": the connection was dropped without waiting for it, and the window is disconnected.";
  if (std::shared_ptr<QueryRunData> data = RunData()) {
    // Added to the output, whereas ShowPendingMessages() replaces the text, so what the run has
    // written so far stays readable.
    data->AppendOutput(text);
    if (ResultPanes* panes = Panes()) panes->ShowMessagesPane();
  }
}

CConnectionCommands* CChildFrame::ConnectionCommands() { return &ConnectState().commands; }

bool CChildFrame::Connect(const char* connect, const char* initialDatabase, bool reconnect, bool changeAttributes,
                          bool reconnectText) {
  wxBusyCursor wait;
  ConnectSide& side = ConnectState();
  // The runs never use a connection that is being replaced.
  if (reconnect && connect) SetRunDatabase(nullptr);
  bool ok = side.session.Connect(connect, initialDatabase, reconnect, changeAttributes, reconnectText);
  // A failed attempt may still leave the session open, and then the runs' pointer is not touched
  // here. On success it is set by TakeConnectedState(), by way of OnConnected().
  if (!ok && !side.session.IsOpen()) SetRunDatabase(nullptr);
  return ok;
}

// Copies the session's state into the window's record, then into the status bar and the run data.
// These are copies: a later change in the session does not show here until this is called again.
void CChildFrame::TakeConnectedState() {
  ConnectSide& side = ConnectState();
  const ConnectSession& s = side.session;
  const ConnectionInfo& i = s.m_info;
  // The DBMS flags.
  m_bDbmsText = i.m_bDbmsText;
  m_bDbmsAccess = i.m_bDbmsAccess;
  m_bDbmsExcel = i.m_bDbmsExcel;
  m_bDbmsParadox = i.m_bDbmsParadox;
  m_bDbmsDBase = i.m_bDbmsDBase;
  m_bDbmsFirebird = i.m_bDbmsFirebird;
  m_bDbmsPervasive = i.m_bDbmsPervasive;
  m_bDbmsIngres = i.m_bDbmsIngres;
  m_bDbmsMimer = i.m_bDbmsMimer;
  m_bDbmsInterBase = i.m_bDbmsInterBase;
  m_bDbmsInformix = i.m_bDbmsInformix;
  m_bDbmsPostgreSql = i.m_bDbmsPostgreSql;
  m_bPostgreSqlDatabaseInString = i.m_bPostgreSqlDatabaseInString;
  m_bHasCurrentCatalog = i.m_bHasCurrentCatalog;
  m_bUseSetParseOnly = i.m_bUseSetParseOnly;
  m_bCanScriptTableDefinition = i.m_bCanScriptTableDefinition;
  m_bCanShowObjectText = i.m_bCanShowObjectText;
  m_bCanShowDependencies = i.m_bCanShowDependencies;
  m_bCanShowProcDependencies = i.m_bCanShowProcDependencies;
  m_bFileDatabase = i.m_bFileDatabase;
  m_bDbmsSqlServer = i.m_bDbmsSqlServer;
  m_bSqlServer7OrLater = i.m_bSqlServer7OrLater;
  m_bDbmsVisualFoxPro = i.m_bDbmsVisualFoxPro;
  m_bDbmsDb2 = i.m_bDbmsDb2;
  m_bDbmsOracle = i.m_bDbmsOracle;
  m_bOracle92OrLater = i.m_bOracle92OrLater;
  m_bDbmsMySql = i.m_bDbmsMySql;
  m_bDbmsSybaseAse = i.m_bDbmsSybaseAse;
  m_bSybaseAse11Or12 = i.m_bSybaseAse11Or12;
  m_bDbmsSqlAnywhere = i.m_bDbmsSqlAnywhere;
  m_bDbmsFileMaker = i.m_bDbmsFileMaker;
  m_bTransactSqlFamily = i.m_bTransactSqlFamily;
  m_bMultipleResultSets = i.m_bMultipleResultSets;
  m_bHasSQLProcedures = i.m_bHasSQLProcedures;
  m_bHasSQLProcedureColumns = i.m_bHasSQLProcedureColumns;
  m_bHasSQLRowCount = i.m_bHasSQLRowCount;
  m_bHasSQLCancel = i.m_bHasSQLCancel;
  m_bHasSQLNativeSql = i.m_bHasSQLNativeSql;
  // The connection information and names.
  m_strConnect = i.m_strConnect;
  m_strConnectNoPwdValue = i.m_strConnectNoPwdValue;
  m_strConnectNoPwd = i.m_strConnectNoPwd;
  m_strPassword = i.m_strPassword;
  m_strDbmsNameUpper = i.m_strDbmsNameUpper;
  m_strDbmsName = i.m_strDbmsName;
  m_strDbmsVersion = i.m_strDbmsVersion;
  m_strDataSourceName = i.m_strDataSourceName;
  m_strDsn = i.m_strDsn;
  m_strConnectStringDsn = i.m_strConnectStringDsn;
  m_strUserName = i.m_strUserName;
  m_strDriverName = i.m_strDriverName;
  m_strDriverVersion = i.m_strDriverVersion;
  m_strCatalogSeparator = i.m_strCatalogSeparator;
  m_strDefaultCatalogSeparator = i.m_strDefaultCatalogSeparator;
  // The host's BatchSeparator() answers from this same field, so the value taken here is also what
  // the session is told when it next asks, unless a reset comes between. The quoted identifiers
  // option below works the same way.
  m_strBatchSeparator = i.m_strBatchSeparator;
  m_strIdentifierQuoteChar = i.m_strIdentifierQuoteChar;
  m_strQuotePrefix = i.m_strQuotePrefix;
  m_strQuoteSuffix = i.m_strQuoteSuffix;
  m_bUseQuotedIdentifiers = i.m_bUseQuotedIdentifiers;
  m_bTransactionsSupported = i.m_bTransactionsSupported;
  m_strOdbcVersion = GetOdbcVersionText();
  m_strDatabase = s.m_names.database;
  m_strServerName = s.m_names.serverName;
  m_bDbNameFnChecked = s.m_names.dbNameFnChecked;
  m_bDbNameFnSupported = s.m_names.dbNameFnSupported;
  m_bDbNameFnUsed = s.m_names.dbNameFnUsed;
  m_strCaptionDsn = s.m_dataSourceNames.captionDsn;
  m_strCaptionDsnShort = s.m_dataSourceNames.captionDsnShort;
  // The transaction mode and what the connect has to say.
  m_bAutoCommit = s.m_bAutoCommit;
  m_bAutoCommitConfigured = s.m_bAutoCommitConfigured;
  // OnClose() and ShutdownSession() work with the window's flags, and the rollback at shutdown
  // depends on this one.
  m_bTransactionOpen = s.m_bTransactionOpen;
  m_bTransactionDirty = s.m_bTransactionDirty;
  m_bCatalogBarInUse = s.m_bCatalogBarInUse;
  m_strPendingMessages = s.m_strPendingMessages;
  // The status bar may not exist yet. Its text is set as a plain field, so a repaint has to be
  // asked for.
  if (m_pStatusBar) {
    m_pStatusBar->m_strAutoCommitInfo = wxString::FromUTF8(s.m_strConnectionSummary);
    m_pStatusBar->Refresh();
  }
  // The runs: the connection and the facts their workers read.
  SetRunDatabase(&side.session.m_database);
  // Comes last because it passes on the window's fields assigned above. The workers read these
  // copies and need not touch the window.
  if (std::shared_ptr<QueryRunData> data = RunData()) {
    data->m_bDbmsFileMaker = m_bDbmsFileMaker;
    data->m_bDbmsMySql = m_bDbmsMySql;
    data->m_bUseSetParseOnly = m_bUseSetParseOnly;
    data->m_bHasSQLRowCount = m_bHasSQLRowCount;
    data->m_bMultipleResultSets = m_bMultipleResultSets;
    data->m_strBatchSeparator = m_strBatchSeparator;
  }
}

namespace {

// Disables every window of the program while the driver manager connects, on the UI thread.
struct DisabledWindows : CKVDatabase::ConnectScope {
  // Disables the program's top-level windows for as long as this object lives and enables them
  // again when it is destroyed, so the scope must end with the connect.
  wxWindowDisabler disabler;
};

}  // namespace

// Registers the program-wide hooks for connecting. The lambdas capture nothing, so they depend on
// no particular window and can outlive them all.
void InstallQueryWindowConnector() {
  InstallConnectDialogs();
  // Calls that wait on a server keep the program painting, with a way out for the user.
  InstallServerWaitWindow();
  CKVDatabase::SetConnectScopeFactory([]() -> std::unique_ptr<CKVDatabase::ConnectScope> {
    // Windows may be touched only on the main thread, so a connect on a worker goes ahead without
    // a scope.
    if (!wxThread::IsMain()) return nullptr;
    return std::make_unique<DisabledWindows>();
  });
  SetQueryWindowConnector([](IQueryWindow& window, const QueryWindowConnectRequest& r) {
    CChildFrame* f = window.GetChildFrame();
    if (!f) return false;
    // Named locals, because Connect() is given pointers into these strings and they must last
    // until it returns.
    std::string connect = r.connect.utf8_string();
    std::string database = r.initialDatabase.utf8_string();
    // Empty texts are passed as null, which Connect() tells apart: with reconnect set and an empty
    // connect string, it does not take the connection away from the runs beforehand.
    bool ok = f->Connect(r.connect.empty() ? nullptr : connect.c_str(), database.empty() ? nullptr : database.c_str(),
                         r.reconnect, r.changeAttributes, false);
    if (ok) f->ShowPendingMessages();
    return ok;
  });
}
