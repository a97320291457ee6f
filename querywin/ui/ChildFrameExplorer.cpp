// The query window's side of the object explorer: what the explorer asks of its window,
// answered from the window's record, its connection, editor and run.
#include <sql.h>
#include <sqlext.h>

#include "querywin/ui/ChildFrameExplorer.h"

#include "connection/ConnectSession.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/RowSql.h"
#include "explorer/ui/SchemaProperties.h"
#include "explorer/ui/SchemaScripts.h"
#include "explorer/ui/SchemaView.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/TextFinder.h"
#include "results/ui/ResultPanes.h"

namespace {

// Answers what the object explorer asks of its query window by reading the window's fields and run
// data at the moment of each call. Server calls go out on the window's own connection, and SQL
// runs through the window's editor and run engine. Settings meant for one run are written into the
// window before ExecuteQueryBatch starts it, and the explorer's idle handler puts them back once
// the run is over. The explorer view holds this host as a member, and the host keeps a plain
// pointer back to the view. After a connect, UpdateObjectExplorer refreshes the tree and hands the
// driver's literal affixes to the run data.
class ChildFrameExplorerHost : public ISchemaViewHost {
 public:
  explicit ChildFrameExplorerHost(CChildFrame& frame) : f(frame) {}

  // Null while the window is disconnected or has no run data. The run data is fetched anew here
  // and in the methods below, because dropping a connection replaces it with a new object; a kept
  // pointer would go on naming the old run.
  CKVDatabase* GetExplorerDatabase() override {
    std::shared_ptr<QueryRunData> data = f.RunData();
    return f.IsConnected() && data ? data->m_pDatabase.load() : nullptr;
  }
  void CallServer(const std::string& what, std::function<void(CKVDatabase&)> body) override {
    CKVDatabase* db = GetExplorerDatabase();
    // Without a connection the body never runs and the caller gets an exception, so callers must
    // be ready to catch it.
    if (db == nullptr) throw ServerCallCanceled{what, true};
    // The session's connection goes with a call left running, and the window is told; a
    // connection the window was handed otherwise is simply taken from it.
    ConnectSession* session = f.Connection();
    if (session != nullptr && db == &session->m_database)
      session->CallServer(what, std::move(body));
    else
      CallOnConnection(*db, what, std::move(body), nullptr);
  }

  // Refills one shared member and returns a reference to it. A caller that holds on to the
  // reference sees the values change with the next call, so it must copy what it wants to keep.
  const ExplorerConnectionInfo& GetExplorerConnectionInfo() const override {
    ExplorerConnectionInfo& i = info;
    i.m_bDbmsOracle = f.m_bDbmsOracle;
    i.m_bDbmsDb2 = f.m_bDbmsDb2;
    i.m_bFileDatabase = f.m_bFileDatabase;
    i.m_bDbmsVisualFoxPro = f.m_bDbmsVisualFoxPro;
    i.m_bSqlServer7OrLater = f.m_bSqlServer7OrLater;
    i.m_bDbmsIngres = f.m_bDbmsIngres;
    i.m_bDbmsPervasive = f.m_bDbmsPervasive;
    i.m_bDbmsInformix = f.m_bDbmsInformix;
    i.m_bDbmsMySql = f.m_bDbmsMySql;
    i.m_bDbmsPostgreSql = f.m_bDbmsPostgreSql;
    i.m_bDbmsInterBase = f.m_bDbmsInterBase;
    i.m_bDbmsMimer = f.m_bDbmsMimer;
    i.m_bDbmsText = f.m_bDbmsText;
    i.m_bTransactSqlFamily = f.m_bTransactSqlFamily;
    i.m_bSybaseAse11Or12 = f.m_bSybaseAse11Or12;
    i.m_bOracle92OrLater = f.m_bOracle92OrLater;
    i.m_bDbmsSqlAnywhere = f.m_bDbmsSqlAnywhere;
    i.m_bMultipleResultSets = f.m_bMultipleResultSets;
    i.m_bHasSQLProcedures = f.m_bHasSQLProcedures;
    i.m_bHasSQLProcedureColumns = f.m_bHasSQLProcedureColumns;
    i.m_bCanScriptTableDefinition = f.m_bCanScriptTableDefinition;
    i.m_bCanShowObjectText = f.m_bCanShowObjectText;
    i.m_bCanShowDependencies = f.m_bCanShowDependencies;
    i.m_bCanShowProcDependencies = f.m_bCanShowProcDependencies;
    i.m_strQuotePrefix = f.m_strQuotePrefix;
    i.m_strQuoteSuffix = f.m_strQuoteSuffix;
    i.m_strIdentifierQuoteChar = f.m_strIdentifierQuoteChar;
    // An empty separator is replaced by a dot: "" gives ".", while "@" stays "@".
    i.m_strCatalogSeparator = f.m_strCatalogSeparator.empty() ? "." : f.m_strCatalogSeparator;
    i.m_strDefaultCatalogSeparator = f.m_strDefaultCatalogSeparator.empty() ? "." : f.m_strDefaultCatalogSeparator;
    i.m_strCurrentCatalog = f.m_strDatabase;
    i.m_strDatabase = f.m_strDatabase;
    i.m_strServerName = f.m_strServerName;
    i.m_strDataSourceName = f.m_strDataSourceName;
    i.m_strUserName = f.m_strUserName;
    i.m_strDbmsName = f.m_strDbmsName;
    i.m_strDbmsNameUpper = f.m_strDbmsNameUpper;
    i.m_strDbmsVersion = f.m_strDbmsVersion;
    i.m_strDriverName = f.m_strDriverName;
    i.m_strDriverVersion = f.m_strDriverVersion;
    i.m_strCaptionDsnShort = f.m_strCaptionDsnShort;
    i.m_strConnectStringDsn = f.m_strConnectStringDsn;
    i.m_strOdbcVersion = f.m_strOdbcVersion;
    i.m_strConnectNoPwdValue = f.m_strConnectNoPwdValue;
    i.m_bDisconnected = f.m_bDisconnected;
    return i;
  }

  bool IsExecuting() const override {
    std::shared_ptr<QueryRunData> data = f.RunData();
    // The window's flag is a copy that RunStateChanged takes from the run data, so the two can
    // differ for a moment; either one counts as running.
    return f.m_bExecuting || (data && data->m_bExecuting.load());
  }
  bool IsFindInFilesRunning() const override { return f.m_bFindInFilesRunning.load(); }
  bool IsCancelPending() const override {
    std::shared_ptr<QueryRunData> data = f.RunData();
    return data && data->m_bCancelPending.load();
  }
  void CancelQueryBatch() override { f.CancelQueryBatch(); }
  wxStyledTextCtrl* GetSqlEditor() override { return f.m_pQryView; }
  std::string GetBatchSeparator() const override { return f.m_strBatchSeparator; }
  // Must come before ExecuteQueryBatch, which copies the window's separator into the run data as
  // the run starts.
  void SetOneRunBatchSeparator(const std::string& separator) override {
    f.m_strBatchSeparator = separator;
    f.m_bOneRunSeparator = true;
  }

  // Once the run that the explorer started has ended (or never started), the switches it set
  // for that run only are undone.
  void UndoOneRunSwitches(CSchemaView& view) {
    if (!m_bRunPending || IsExecuting() || f.m_bDestroying) return;
    // Splitting the text is a state of its own beside executing; the switches stay until both are
    // over.
    if (QueryExecution* exec = f.Execution(); exec != nullptr && exec->IsSplitting()) return;
    // Clearing the mark makes the undo happen once per run: later idle events return at the first
    // test until ExecuteQueryBatch sets it again.
    m_bRunPending = false;
    if (f.m_bOneRunSeparator) {
      f.m_strBatchSeparator.clear();
      f.m_bOneRunSeparator = false;
    }
    // A forced grid mode is undone by turning text mode on, and a forced text mode by turning it
    // off. The view's flags must therefore be set only when the mode was really changed.
    if (view.m_bGridModeForced) {
      f.m_bResultsInText = true;
      view.m_bGridModeForced = false;
    }
    if (view.m_bTextModeForced) {
      f.m_bResultsInText = false;
      view.m_bTextModeForced = false;
    }
    SetTextOutputColumn({});
    f.m_bRowLimit = false;
  }
  int GetRowLimit() const override { return f.m_nRowLimit; }
  // Written to the run data as well as the window, since the window's ExecuteQueryBatch does not
  // copy the limit across as it does the separator.
  void SetOneRunRowLimit(int rows) override {
    f.m_nRowLimit = rows;
    f.m_bRowLimit = true;
    if (std::shared_ptr<QueryRunData> data = f.RunData()) {
      data->m_nRowLimit = rows;
      data->m_bRowLimit = true;
    }
  }
  bool IsResultsInText() const override { return f.m_bResultsInText; }
  void SetResultsInTextForOneRun(bool on) override { f.m_bResultsInText = on; }
  bool IsOutputVisible() const override { return f.m_bOutputVisible; }
  void ShowOutputPane() override {
    // OnOutput is a toggle, so calling it with the pane already visible would hide it.
    if (f.m_bOutputVisible) return;
    // The old results go before the pane shows, and the pane the user was in stays active.
    if (ResultPanes* panes = f.Panes()) panes->ClearResults(f.m_strBatchSeparator.empty());
    wxWindow* focus = wxWindow::FindFocus();
    f.OnOutput();
    if (focus != nullptr && !focus->IsBeingDeleted()) focus->SetFocus();
  }
  // The window's check also returns true when it made no attempt to reconnect. With a disconnected
  // window and an empty editor it gives true, and only IsConnected turns the answer into false.
  bool EnsureConnectedForExec(bool ask) override { return f.EnsureConnectedForExec(ask) && f.IsConnected(); }
  void ExecuteQueryBatch() override {
    f.ExecuteQueryBatch(false, false);
    // Set even when the run was refused: the next idle event then finds nothing running and undoes
    // the switches.
    m_bRunPending = true;
  }
  void RunExecuteAndSaveAsDialog(const std::string& fileName, const std::string& title, int format,
                                 const std::string& sql) override {
    // The callback runs only after the dialog is confirmed and just before the save run starts, so
    // a canceled dialog leaves the editor's text alone.
    f.RunExecuteAndSaveAsDialog(fileName, title, format, [this, sql] {
      std::string text = sql;
      if (m_pView != nullptr) m_pView->InsertSqlIntoEditor(text);
    });
  }
  void SetMainStatusText(const std::string& text) override { f.SetMainStatus(wxString::FromUTF8(text)); }
  void SetTextOutputColumn(const std::string& column) override {
    f.m_strTextOutputColumn = column;
    if (std::shared_ptr<QueryRunData> data = f.RunData()) {
      // Workers may be using the run data, so its copy of the string changes only under the lock.
      QueryRunData::Guard guard(data->m_lock);
      data->m_strTextOutputColumn = column;
    }
  }
  void SetAdoxDefinitionForOneRun() override {
    // The run's completion clears it again.
    if (std::shared_ptr<QueryRunData> data = f.RunData()) data->m_queryContext.bAdoxDefinition = true;
  }
  // Null when there is no shell or when the shell does not implement the interface.
  ISchemaSheetHolder* GetSchemaSheetHolder() override { return dynamic_cast<ISchemaSheetHolder*>(f.Shell()); }
  std::map<std::string, std::string>* GetStateValues() override {
    return f.Shell() != nullptr ? f.Shell()->StateValues() : nullptr;
  }
  std::string GetDocumentTitle() const override { return f.GetDocumentTitle().utf8_string(); }
  bool ShowTreePrintPreview(wxPrintPreview* preview) override {
    return f.ShowPrintPreview(preview, CChildFrame::PreviewPane::Explorer);
  }
  bool IsInPrintPreview() const override { return f.m_bPrintPreview; }
  bool IsTreeInPrintPreview() const override { return f.PreviewedPane() == CChildFrame::PreviewPane::Explorer; }
  void ClosePrintPreview() override { f.ClosePrintPreview(); }
  void CloseTextFindDialog() override {
    if (CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog) dialog->Close();
  }
  void RestoreWindow() override {
    if (f.IsIconized()) f.Iconize(false);
  }

  CSchemaView* m_pView = nullptr;

 private:
  CChildFrame& f;
  mutable ExplorerConnectionInfo info;
  bool m_bRunPending = false;
};

// The explorer with the window's side of it.
class CChildFrameSchemaView : public CSchemaView {
 public:
  // The base class is constructed before m_host, so its constructor may store this pointer but
  // must not call through it.
  CChildFrameSchemaView(wxWindow* parent, CChildFrame& frame) : CSchemaView(parent, &m_host), m_host(frame) {
    m_host.m_pView = this;
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
      m_host.UndoOneRunSwitches(*this);
      event.Skip();
    });
  }
  // The items go while m_host still exists. Left to the base destructor, they would be deleted
  // after the host was destroyed.
  ~CChildFrameSchemaView() override { DeleteAllItems(); }

 private:
  ChildFrameExplorerHost m_host;
};

}  // namespace

wxWindow* CreateObjectExplorer(CChildFrame& frame, wxWindow* parent) {
  auto* view = new CChildFrameSchemaView(parent, frame);
  BindSchemaScriptCommands(*view);
  BindSchemaPropertyCommands(*view);
  return view;
}

CSchemaView* GetObjectExplorer(const CChildFrame& frame) { return dynamic_cast<CSchemaView*>(frame.m_pSchemaView); }

void UpdateObjectExplorer(CChildFrame& frame) {
  CSchemaView* view = GetObjectExplorer(frame);
  if (view == nullptr) return;
  // Comes first because it reads the type information that the test on bLoaded below depends on.
  view->OnInitialUpdate();
  // The driver's binary literal affixes, read with its type information, go to the window's
  // statements (no run is active right after a connect).
  std::shared_ptr<QueryRunData> data = frame.RunData();
  // The literals are replaced only when the types were read and no run is executing; otherwise the
  // run data keeps those it has.
  if (data && view->m_types.bLoaded && !data->m_bExecuting.load())
    data->m_binaryLiterals = BinaryLiteralsForDbms(view->m_pFrame->GetExplorerConnectionInfo(), view->m_types.binaryLiterals);
}
