// The query window's members for running SQL. The work is done by the run's UI side
// (QueryExecution) and the lower pane (ResultPanes); this file wires them to the window: its
// editor, status panes, output row and commands.
#include <sql.h>
#include <sqlext.h>

#include <wx/stc/stc.h>

#include <utility>

#include "common/ui/MessageBox.h"
#include "common/ui/WarningBeep.h"
#include "connection/CurrentConnOptions.h"
#include "connection/KVDatabase.h"
#include "connection/ConnectSession.h"
#include "connection/RecordsetEx.h"
#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/uithread/ui/UiThread.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ConnectionCommands.h"
#include "querywin/ui/GoToDlg.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "querywin/ui/ResultViewFonts.h"
#include "results/ui/ResultPanes.h"

namespace {

constexpr const char* kDropConnectionQuestion =
    "The server does not answer the attempt to cancel the query batch.\n\nDo you want to drop the "
    "connection without waiting for it? The window stays open, disconnected, with its SQL; the "
    "query batch is left to end on its own.";
constexpr const char* kConnectionDroppedText =
    "The connection was dropped without waiting for the server to answer the cancel; the query "
    "batch was left to end on its own.";
constexpr const char* kServerAnsweredText = "The server has answered again; the connection is kept.";
constexpr const char* kConnectionLostText =
    "The connection to the server has been lost; the window is disconnected.";

}  // namespace

class CChildFrame::RunSide : public IRunWindow, public IResultPaneOwner {
 public:
  explicit RunSide(CChildFrame& frame) : f(frame) {
    host = std::make_shared<ExecWindowHost>(kv::uithread::ui::CreateWindowChannel(&f));
    data = std::make_shared<QueryRunData>(host);
    data->ResetExecParams();
    data->m_strBatchSeparator = f.m_strBatchSeparator;
    data->m_bTrimTrailingWsc = f.m_bTrimTrailingWsc;
    data->m_nThreadNiceness = kvconn::ThreadPriorityNiceness(f.m_nThreadPriority);
    data->m_strResourceWarning = f.m_strResourceWarning;
    text = new wxStyledTextCtrl(f.m_pResultView, wxID_ANY);
    text->SetName("ResultText");
    text->SetMarginWidth(1, 0);
    // The pane is read-only: an undo history would only keep a copy of every text it showed,
    // and nobody listens to its changes (each notice would carry a copy of the text put in).
    text->SetUndoCollection(false);
    text->SetModEventMask(0);
    if (wxSizer* sizer = f.m_pResultView->GetSizer()) sizer->Add(text, 1, wxEXPAND);
    panes = std::make_unique<ResultPanes>(f.m_pResultView, text, data, *this);
    panes->SetHost(host);
    exec = std::make_unique<QueryExecution>(data, host, *this, *panes);
    exec->m_bStopOnError = f.m_bStopOnError;
    exec->m_bMsAccuracy = f.m_bMsAccuracy;
    exec->m_bConnected = false;
  }

  // --- IRunWindow
  std::string EditorText() override { return f.m_pQryView->GetText().utf8_string(); }
  void EditorSelection(int& start, int& end) override {
    long s = 0, e = 0;
    f.m_pQryView->GetSelection(&s, &e);
    start = static_cast<int>(s);
    end = static_cast<int>(e);
  }
  std::string EditorSelectedText() override {
    return f.m_pQryView->GetSelectedText().utf8_string();
  }
  int FindInEditor(const std::string& sought, int from) override {
    return f.m_pQryView->FindText(from, f.m_pQryView->GetLastPosition(),
                                  wxString::FromUTF8(sought), wxSTC_FIND_MATCHCASE);
  }
  void SetStatusText(const std::string& t) override { f.SetStatusText(wxString::FromUTF8(t)); }
  void SetExecTimeText(const std::string& t) override {
    f.m_strExecTime = t;
    f.UpdateStatusPanes();
  }
  void SetResultInfoText(const std::string& t) override {
    f.m_strResultCaption = t;
    f.UpdateStatusPanes();
  }
  void SetMainStatus(const std::string& t) override { f.SetMainStatus(wxString::FromUTF8(t)); }
  void ShowStopMessage(const std::string& t) override {
    KvMessageBox(wxString::FromUTF8(t), wxOK | wxICON_STOP, &f);
  }
  bool IsOutputVisible() const override { return f.m_bOutputVisible; }
  GridFontSetting GridFont() const override { return SharedGridFontSetting(); }
  void ShowOutputRow() override {
    if (!f.m_bOutputVisible) f.OnOutput();
  }
  void SetLowMemory() override {
    if (f.m_pMainFrame) f.m_pMainFrame->SetLowMemory();
  }
  void Beep() override {
    if (f.m_bBeep) WarningBeep();
  }
  int PageFileLimit() const override { return f.m_nPageFileLimit; }
  // The title's snippet follows the text of the run.
  void RefreshDocumentTitle() override {
    if (f.m_pDocument) f.m_pDocument->SetTitle(static_cast<const wxString*>(nullptr));
  }
  bool KeepsTextForSummary() const override { return f.m_bRunAndCloseSummary; }
  std::string FollowBatch(const std::string& batch, bool trackSetOptions) override {
    return FollowRun(batch, trackSetOptions ? batch : std::string());
  }
  std::string FollowRun(const std::string& runText, const std::string& setOptionsSql) override {
    CConnectionCommands* commands = f.IsConnected() ? f.ConnectionCommands() : nullptr;
    if (!commands) return {};
    std::string error;
    commands->FollowDatabase(runText, error);
    if (!setOptionsSql.empty()) commands->FollowSetOptions(setOptionsSql);
    return error;
  }
  void OnRunFinished() override { f.OnRunFinished(); }
  void CancelUnanswered(bool byUser) override {
    // Asked after the engine's call has returned: dropping the connection replaces the run.
    f.CallAfter([frame = &f, byUser] { frame->OfferToDropConnection(byUser); });
  }
  std::string ConnectionAfterUnansweredCancel() override {
    ConnectSession* session = f.IsConnected() ? f.Connection() : nullptr;
    if (session && IsConnectionDead(session->m_database)) {
      // Disconnected once the run has ended all its steps.
      f.CallAfter([frame = &f] {
        if (!frame->m_bDestroying && !frame->m_bExecuting && frame->IsConnected())
          if (CConnectionCommands* commands = frame->ConnectionCommands()) commands->Disconnect();
      });
      return kConnectionLostText;
    }
    return kServerAnsweredText;
  }
  void RunStateChanged() override {
    if (!data->m_bExecuting.load() && f.m_bTextModeForcedByNativeSql) {
      f.m_bResultsInText = false;
      f.m_bTextModeForcedByNativeSql = false;
    }
    f.m_bExecuting = data->m_bExecuting.load();
    f.m_bCancelPending = data->m_bCancelPending.load();
    f.m_bCanceled = data->m_bCanceled.load();
    f.m_strStatusText = exec ? exec->StatusText() : f.m_strStatusText;
  }

  // --- IResultPaneOwner (the rest is shared with IRunWindow)
  void ActivateResultPane() override {
    f.ActivateResultPane();
    // The pane's first child is the messages text; a grid shown over it takes the focus.
    if (CMSHFlexGrid* grid = panes->ActiveGrid(); grid && grid->IsShown()) grid->SetFocus();
  }
  void BringToFront() override {
    f.RefreshPanes();
    f.FocusActivePane();
  }
  bool IsInPrintPreview() const override { return f.m_bPrintPreview; }
  void ClosePrintPreview() override { f.ClosePrintPreview(); }

  // The run is left to its workers (no message of theirs reaches the window again) and the
  // window goes on with a new run data, host and engine; the panes follow, without the old
  // run's grids.
  void Renew() {
    exec->Shutdown(std::chrono::milliseconds(0));
    auto newHost = std::make_shared<ExecWindowHost>(kv::uithread::ui::CreateWindowChannel(&f));
    auto newData = std::make_shared<QueryRunData>(newHost);
    newData->ResetExecParams();
    newData->m_strBatchSeparator = f.m_strBatchSeparator;
    newData->m_bTrimTrailingWsc = f.m_bTrimTrailingWsc;
    newData->m_nThreadNiceness = kvconn::ThreadPriorityNiceness(f.m_nThreadPriority);
    newData->m_strResourceWarning = f.m_strResourceWarning;
    panes->SetRunData(newData);
    panes->SetHost(newHost);
    auto newExec = std::make_unique<QueryExecution>(newData, newHost, *this, *panes);
    newExec->m_bStopOnError = exec->m_bStopOnError;
    newExec->m_bMsAccuracy = exec->m_bMsAccuracy;
    newExec->m_bConnected = false;
    host = std::move(newHost);
    data = std::move(newData);
    exec = std::move(newExec);
    RunStateChanged();
  }

  CChildFrame& f;
  std::shared_ptr<ExecWindowHost> host;
  std::shared_ptr<QueryRunData> data;
  wxStyledTextCtrl* text = nullptr;
  std::unique_ptr<ResultPanes> panes;
  std::unique_ptr<QueryExecution> exec;
  bool stopped = false;
};

void CChildFrame::CreateExecution() {
  m_run = std::make_shared<RunSide>(*this);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (EnsureConnectedForExec(true)) ExecuteQueryBatch(false, false);
  }, qwid::kExecute);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (EnsureConnectedForExec(false)) ExecuteQueryBatch(true, false);
  }, qwid::kParse);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { CancelQueryBatch(); }, qwid::kCancelQuery);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (EnsureConnectedForExec(false)) OnRetrieveNativeSql();
  }, qwid::kRetrieveNativeSql);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    // A disconnected window offers it as it offers Execute: it reconnects first, then asks
    // the driver.
    const bool idle = m_run && !m_run->stopped &&
                      ((m_run->exec->CanExecute() && m_bHasSQLNativeSql) ||
                       (m_bDisconnected && !m_bExecuting && !m_run->exec->IsSplitting()));
    e.Enable(idle && m_pQryView && m_pQryView->GetLength() > 0 && !m_bFindInFilesRunning && !m_bPrintPreview);
  }, qwid::kRetrieveNativeSql);
  for (int id : {qwid::kExecute, qwid::kParse}) {
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
      // A disconnected window offers the run too: it reconnects first.
      const bool idle = m_run && !m_run->stopped &&
                        (m_run->exec->CanExecute() || (m_bDisconnected && !m_bExecuting && !m_run->exec->IsSplitting()));
      e.Enable(idle && m_pQryView && m_pQryView->GetLength() > 0 && !m_bFindInFilesRunning && !m_bPrintPreview);
    }, id);
  }
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    e.Enable(m_run && !m_run->stopped && m_run->exec->CanCancelQuery());
  }, qwid::kCancelQuery);

  auto panes = [this]() -> ResultPanes* { return m_run && !m_run->stopped ? m_run->panes.get() : nullptr; };
  auto bindGrid = [&](int id, void (ResultPanes::*go)(), bool (ResultPanes::*can)() const) {
    Bind(wxEVT_MENU, [panes, go](wxCommandEvent&) {
      if (ResultPanes* p = panes()) (p->*go)();
    }, id);
    Bind(wxEVT_UPDATE_UI, [panes, can](wxUpdateUIEvent& e) {
      ResultPanes* p = panes();
      e.Enable(p && (p->*can)());
    }, id);
  };
  bindGrid(qwid::kPreviousGrid, &ResultPanes::OnPrevious, &ResultPanes::CanPrevious);
  bindGrid(qwid::kFirstGrid, &ResultPanes::OnFirst, &ResultPanes::CanPrevious);
  bindGrid(qwid::kNextGrid, &ResultPanes::OnNext, &ResultPanes::CanNext);
  bindGrid(qwid::kLastGrid, &ResultPanes::OnLast, &ResultPanes::CanNext);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { RunGoToGridDialog(*this); }, qwid::kGoToGrid);
  Bind(wxEVT_UPDATE_UI, [panes](wxUpdateUIEvent& e) {
    ResultPanes* p = panes();
    e.Enable(p && p->CanGoTo());
  }, qwid::kGoToGrid);
  Bind(wxEVT_MENU, [panes](wxCommandEvent&) {
    if (ResultPanes* p = panes()) p->OnMessagesOrResultsGrid();
  }, qwid::kMessagesOrGrid);
  // The toggle is also checked while the messages are shown.
  Bind(wxEVT_UPDATE_UI, [panes](wxUpdateUIEvent& e) {
    ResultPanes* p = panes();
    e.Enable(p && p->CanToggleMessages());
    e.Check(p && p->IsMessagesChecked());
  }, qwid::kMessagesOrGrid);
  CreateExportCommands();
}

void CChildFrame::StopExecution() {
  if (!m_run || m_run->stopped) return;
  m_run->stopped = true;
  // Canceled and given a short while (none when the server does not answer the cancel); a
  // worker still running keeps its own data and its messages find no window.
  const bool unanswered = m_run->exec->IsCancelUnanswered();
  m_run->exec->Shutdown(std::chrono::milliseconds(unanswered ? 0 : 1000));
  // A worker still running may be inside the driver on the connection, where closing it would
  // wait for the worker: the connection goes with the worker's data instead.
  if (m_run->data->RunningThreads() > 0 && m_session) m_session->LeaveConnectionToWorkers();
  m_run->data->SetCurrentStatement(nullptr);
  m_bExecuting = false;
}

bool CChildFrame::CanCancelQuery() const {
  if (!m_run || m_run->stopped) return ChildFrameRecord::CanCancelQuery();
  return IsConnected() && m_run->exec->CanCancelQuery();
}

bool CChildFrame::IsCancelUnanswered() const {
  return m_run && !m_run->stopped && m_run->exec->IsCancelUnanswered() && m_bExecuting;
}

bool CChildFrame::IsCancelAnswering() const {
  return m_run && !m_run->stopped && m_run->data->m_bExecuting.load() && m_run->data->m_bCancelPending.load() &&
         !m_run->exec->IsCancelUnanswered();
}

void CChildFrame::OfferToDropConnection(bool byUser) {
  // One question at a time, and none unasked while a close or the program's exit waits for this
  // cancel: whoever closes asks about it.
  if (!IsCancelUnanswered() || m_bAskingAboutCancel || (m_bCloseWaitsForCancel && !byUser) || m_bDestroying)
    return;
  m_bAskingAboutCancel = true;
  int answer = wxNO;
  try {
    RestoreAndActivate();
    answer = KvMessageBox(kDropConnectionQuestion, wxYES_NO | wxICON_QUESTION, this);
  } catch (...) {
  }
  m_bAskingAboutCancel = false;
  // The run may have ended while the question was shown.
  if (answer == wxYES && IsCancelUnanswered() && !m_bDestroying) DropConnectionWithoutWaiting();
}

void CChildFrame::DropConnectionWithoutWaiting() {
  if (!m_run || m_run->stopped) return;
  wxBusyCursor wait;
  // The connection goes with the run that a worker still holds inside the driver: no call is
  // made on it here, where any would wait for that worker.
  std::shared_ptr<QueryRunData> left = m_run->data;
  m_run->Renew();
  if (m_session) {
    try {
      ConnectSession* session = Connection();
      left->LeaveConnection(session->ReleaseConnection());
      // The transaction went with the connection: its holder rolls it back before it closes.
      session->m_bTransactionOpen = session->m_bTransactionDirty = false;
    } catch (...) {
    }
  }
  m_bTransactionOpen = m_bTransactionDirty = false;
  SetRunDatabase(nullptr);
  // The usual disconnect finds nothing left to close; it shows the window disconnected.
  try {
    if (CConnectionCommands* commands = ConnectionCommands()) commands->Disconnect();
  } catch (...) {
  }
  m_run->data->AppendOutput(kConnectionDroppedText);
  try {
    m_run->panes->ShowMessagesPane();
  } catch (...) {
  }
  // No cancel is left to wait for: a close or exit that waited for it is carried out.
  m_bCloseWaitsForCancel = false;
  if (std::exchange(m_bCloseAfterCancel, false))
    CallAfter([this] {
      if (!m_bDestroying) RequestClose();
    });
  if (m_pMainFrame) m_pMainFrame->QueryRunEnded(this);
}

void CChildFrame::ExecuteQueryBatch(bool parseOnly, bool nativeSql) {
  if (!m_run || m_run->stopped || m_bFindInFilesRunning) return;
  QueryRunData& data = *m_run->data;
  // The window's settings as they are now.
  data.m_strBatchSeparator = m_strBatchSeparator;
  data.m_bTrimTrailingWsc = m_bTrimTrailingWsc;
  data.m_nThreadNiceness = kvconn::ThreadPriorityNiceness(m_nThreadPriority);
  // A save run (ExecuteAndSave) always works in text mode.
  data.m_bResultsInText = m_bResultsInText || data.m_bExecuteAndSave.load();
  m_run->exec->m_bStopOnError = m_bStopOnError;
  m_run->exec->m_bConnected = IsConnected() && data.m_pDatabase != nullptr;
  if (!m_run->exec->CanExecute()) return;
  ResetErrorBatchNavigation();
  ResetTagNavigation();
  // The messages of this run name no files.
  m_bFindInFilesOutput = false;
  // In manual-commit mode the transaction may hold changes from now on.
  if (IsConnected()) ConnectionCommands()->BatchStarted();
  m_run->exec->ExecuteQueryBatch(parseOnly, nativeSql);
}

void CChildFrame::OnRetrieveNativeSql() {
  if (!m_run || m_run->stopped || !m_bHasSQLNativeSql) return;
  if (!m_run->exec->CanExecute()) return;
  // Text mode for this run only, also when it was on already: the window is in grid mode
  // afterwards.
  m_bResultsInText = true;
  m_bTextModeForcedByNativeSql = true;
  m_run->exec->m_bTextModeForcedByNativeSql = true;
  ExecuteQueryBatch(false, true);
}

void CChildFrame::CancelQueryBatch() {
  if (m_run && !m_run->stopped) m_run->exec->CancelQueryBatch();
}

std::shared_ptr<QueryRunData> CChildFrame::RunData() const { return m_run ? m_run->data : nullptr; }
ResultPanes* CChildFrame::Panes() const { return m_run ? m_run->panes.get() : nullptr; }
QueryExecution* CChildFrame::Execution() const { return m_run ? m_run->exec.get() : nullptr; }

void CChildFrame::SetRunDatabase(CKVDatabase* database) {
  if (!m_run) return;
  QueryRunData& data = *m_run->data;
  // A run left to its workers keeps the connection it was left with.
  if (!data.IsClosing()) {
    data.m_pDatabase = database;
    data.SetCurrentStatement(database ? std::make_shared<CRecordsetEx>(database, &data) : nullptr);
  }
  if (database) {
    SQLUSMALLINT has = SQL_FALSE;
    SQLGetFunctions(database->m_hdbc, SQL_API_SQLCANCEL, &has);
    data.m_bHasSQLCancel = has == SQL_TRUE;
    has = SQL_FALSE;
    SQLGetFunctions(database->m_hdbc, SQL_API_SQLNATIVESQL, &has);
    m_bHasSQLNativeSql = has == SQL_TRUE;
  }
  m_bHasConnectionHandle = database != nullptr;
  if (database) m_bDisconnected = false;
  m_run->exec->m_bConnected = database != nullptr;
}

bool CChildFrame::EnsureConnectedForExec(bool askToContinue) {
  if (!m_bDisconnected || !m_pQryView || m_pQryView->GetLength() == 0 || m_bExecuting || m_bFindInFilesRunning ||
      m_bPrintPreview)
    return true;
  bool ok = false;
  {
    wxBusyCursor wait;
    CConnectionCommands* commands = ConnectionCommands();
    ok = commands && commands->m_reconnect.Reconnect(true, true, false);
  }
  if (ok && !m_bAutoCommitConfigured && !m_strPendingMessages.empty()) {
    const wxString messages = wxString::FromUTF8(m_strPendingMessages);
    m_strPendingMessages.clear();
    if (askToContinue)
      ok = KvMessageBox(messages + "\n\nDo you want to continue?", wxYES_NO | wxICON_QUESTION, this) == wxYES;
    else
      KvMessageBox(messages, wxOK | wxICON_INFORMATION, this);
  }
  return ok;
}
