#pragma once
// The query window: a tab of the main frame holding a toolbar, the catalog bar, the object
// explorer column and the SQL editor above the result row, and its own status bar. The
// state it shares with the connection, execution, result and explorer code is the record it
// derives from.
#include <wx/aui/aui.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/Locking.h"
#include "common/WindowQueries.h"
#include "common/ui/CommandState.h"
#include "exec/ErrorNavigation.h"
#include "exec/ExecBlocks.h"
#include "querywin/ChildFrameRecord.h"
#include "querywin/QuerySession.h"
#include "querywin/ui/ChildToolBar.h"
#include "querywin/ui/QueryWindowShell.h"

class CCatalogComboBox;
class CPrintPreviewPane;
class wxPrintPreview;
class ConnectSession;
class CConnectionCommands;
class CKVDatabase;
class QueryExecution;
class QueryRunData;
class ResultPanes;
class CMSHFlexGrid;
class CommandMenu;
class CResultView;
class CCFStatusBar;
class CHideableSplitterWnd;
class CKorvaneDoc;
class CQryView;
class wxPanel;
class wxToolBar;

class CChildFrame : public wxAuiMDIChildFrame,
                    public ChildFrameRecord,
                    public IQueryWindow,
                    public IQueryWindowState,
                    public kvcmd::ICommandRouter {
 public:
  CChildFrame(wxAuiMDIParentFrame* parent, IQueryWindowShell* shell);
  ~CChildFrame() override;

#ifdef __WXGTK__
  // The window is a tab inside the main frame, not a window of its own on the desktop: when
  // it is realized it needs what every child window needs, and none of a top-level window's
  // steps (decorations, icons, modality, the resize grip), which the toolkit refuses on it.
  void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }
#endif

  // --- IQueryWindow
  wxAuiMDIChildFrame* GetFrameWindow() override { return this; }
  CChildFrame* GetChildFrame() override { return this; }
  void DetachShell() override { m_pMainFrame = nullptr; }
  bool IsConnectionOpen() const override { return m_bHasConnectionHandle; }
  bool IsDisconnected() const override { return m_bDisconnected; }
  void SetDisconnected(bool disconnected) override { m_bDisconnected = disconnected; }
  void SetKeepConnectOptions() override { m_bKeepConnectOptions = true; }
  wxString GetConnectString() const override {
    return wxString::FromUTF8(m_strConnectNoPwd.empty() ? m_strConnect : m_strConnectNoPwd);
  }
  wxString GetConnectionCaption(bool full) const override {
    return wxString::FromUTF8(FormatCaption(full, false));
  }
  wxString GetDocumentTitle() const override;
  wxString GetDocumentPath() const override;
  bool IsDocumentModified() const override;
  void SetDocumentTitle(const wxString& text) override;
  void RestoreDocumentTitle(const wxString& title) override;
  bool NewDocument() override;
  bool OpenDocument(const wxString& path, bool reload) override;
  void SetDocumentPath(const wxString& path, bool addToRecent) override;
  bool SaveModified() override;
  void SetObjectExplorerVisible(bool show) override;
  void UpdateObjectExplorerPane(bool disconnecting) override;
  void ShowAsDisconnected() override;
  void ActivateEditorPane() override;
  void RefreshPanes() override;
  void FocusActivePane() override;
  void GiveWithheldFocus() override;
  bool IsUsableAt(const wxSize& size) const override;
  void RequestClose() override { Close(); }

  IQueryWindowShell* Shell() const { return m_pMainFrame; }

  // --- commands: sent to the command target first (querywin/ui/CommandRouting.cpp)
  bool RouteCommandEvent(wxEvent& event) override;

  // --- IQueryWindowState (the main frame's walks over its windows)
  bool IsExecuting() const override { return m_bExecuting; }
  bool HasPendingTransaction() const override { return ChildFrameRecord::HasPendingTransaction(); }
  bool HasFindInFilesResults() const override { return ChildFrameRecord::HasFindInFilesResults(); }
  bool IsMinimised() const override { return false; }
  bool HasCanceledStatus() const override { return ChildFrameRecord::HasCanceledStatus(); }
  bool IsDestroying() const override { return m_bDestroying; }
  bool IsMaximised() const override { return false; }
  bool GetActiveDocumentTitle(std::string& title) const override;
  std::string GetCaption() const override { return GetTitle().utf8_string(); }
  void SetCaption(const std::string& caption) override { (void)caption; }

  // --- layout
  void ResizePanes(int cy, int cx);
  void SizeExecTimePane();
  wxWindow* GetSchemaView() const { return m_pSchemaView; }
  wxWindow* GetResultView() const { return m_pResultView; }

  // --- panes, focus and toggles
  void ActivateObjectExplorerPane();
  void ActivateResultPane();
  void CyclePaneFocus(bool forward, wxWindow* focus);
  // The pane made active last: 0 object explorer, 1 editor, 2 result pane.
  int ActivePane() const { return m_nActivePane; }
  void RestoreAndActivate();
  void OnObjectExplorer();
  void OnOutput();
  bool CanShowOutput();
  // The run left grids, messages or text to show.
  bool HasOutput() const;
  // The run's grids (the lower pane owns them).
  int GridCount() const;
  // The line/column pane's text for the result row: the current cell of the grid shown, else
  // the caret in the messages or text.
  std::string ResultLineColText() const;
  void OnResultsInText();
  void OnFocusCatalog();
  // The catalog bar shown while the connection has catalogs to choose from, else hidden.
  void ShowCatalogBar(bool show);
  void CheckDocumentChangedOnDisk();
  void OnEditorFocus();
  // Escape in a pane: stops Find in Files or cancels the run; true when it acted.
  bool HandleEscape();

  // --- print preview (ChildFramePreview.cpp): one pane at a time is previewed in place of the
  // window's panes; Print and Save then act on that pane.
  enum class PreviewPane { None, Editor, Explorer, ResultGrid, ResultText };
  // Takes the preview and shows it; false (the preview deleted) when it cannot be shown.
  bool ShowPrintPreview(wxPrintPreview* preview, PreviewPane pane);
  void ClosePrintPreview();
  PreviewPane PreviewedPane() const { return m_previewPane; }
  CPrintPreviewPane* PreviewWindow() const { return m_pPreview; }
  void CreatePreviewCommands();

  // --- closing
  void ShutdownSession(bool disconnectOnly);
  void CloseConnections();

  // --- helpers for the document and the views
  void SetMainStatus(const wxString& text);
  void OnDocumentTitleChanged(const wxString& title);
  // The connection's caption (titles, explorer root, keys of remembered folders).
  std::string FormatCaption(bool full, bool dbmsInfo) const;
  void ForEachEditor(const std::function<void(CQryView*)>& fn);
  void SetStatusText(const wxString& text);

  // --- running SQL (ChildFrameExecution.cpp)
  void ExecuteQueryBatch(bool parseOnly, bool nativeSql);
  // A disconnected window reconnects before it runs its SQL; true when the run may go ahead.
  // With askToContinue the messages the reconnect left are shown with a Yes/No question.
  bool EnsureConnectedForExec(bool askToContinue);
  // Opens each file in a new query window on this window's connection, in order; a file that
  // cannot be opened ends the walk.
  void OpenDroppedFiles(const wxArrayString& files);
  void CancelQueryBatch();
  // Cancel Executing Query is offered (the run's own rule).
  bool CanCancelQuery() const;
  // A cancel the server does not answer (see QueryExecution::IsCancelUnanswered).
  bool IsCancelUnanswered() const;
  // A cancel of the window's run still within the time its server has to answer it.
  bool IsCancelAnswering() const;
  // Offers to drop the connection of such a cancel; Yes drops it. Unasked (`byUser` false)
  // only while no close waits for the cancel.
  void OfferToDropConnection(bool byUser);
  // The window goes on disconnected, its SQL kept, leaving the run and its connection to the
  // worker held inside the driver; nothing waits for that worker.
  void DropConnectionWithoutWaiting();
  // What the user chose about such a cancel when closing: a close may leave it (set by whoever
  // asked, for the next close); a close or exit waits for it (no offer to drop meanwhile); the
  // window closes once it has ended.
  bool m_bLeaveWithoutWaiting = false;
  bool m_bCloseWaitsForCancel = false;
  bool m_bCloseAfterCancel = false;
  // Find in Files: the dialog and the search (one in the whole program), and its stop.
  void OnFindInFiles();
  void OnStopFindInFiles();
  std::string FindInFilesProposal() const;
  void OnRetrieveNativeSql();
  // The window's run: its run data, the lower pane and the run's UI side.
  std::shared_ptr<QueryRunData> RunData() const;
  ResultPanes* Panes() const;
  QueryExecution* Execution() const;
  // Gives the window's runs an open connection (the connection code does this when it
  // connects the window; tests do it directly). Null: no connection.
  void SetRunDatabase(CKVDatabase* database);

  // --- saving, error navigation, unattended runs (ChildFrameExport.cpp)
  // Runs the SQL and saves its result sets as the settings say (Execute and Save As, the
  // command line's -i/-o run).
  void ExecuteAndSave(const ExportOptions& choices);
  // Asks for the file and its settings (format 1 delimited text, 2 HTML), then runs and saves.
  void ExecuteAndSaveAs(int format);
  // The save dialog of the format (1 delimited text, 2 HTML) with the proposed file name and
  // title; on OK insertSql (when given) puts the statement into the editor, and the run writes
  // its result to the chosen file.
  void RunExecuteAndSaveAsDialog(const std::string& fileName, const std::string& title, int format,
                                 const std::function<void()>& insertSql);
  // F4 and Shift+F4: the next / previous error of the run (else found line), with wrap-around.
  void OnNextErrorBatchOrTag();
  void OnPrevErrorBatchOrTag();
  // F4 (forward) and Shift+F4: the next or previous error batch of the run, else the next or
  // previous line found by Find in Files, wrapping around.
  void StepErrorBatch(bool forward);
  bool CanNavigateErrorBatchOrTag() const;
  void ResetErrorBatchNavigation();
  // The lines found by the last Find in Files, their walk and the search's options and counts
  // are forgotten (a run or a search begins, the results are cleared).
  void ResetTagNavigation();
  // The found line of a tag opened at its line (its file read into this window).
  void OpenTaggedFile(const std::string& tag);
  // A found line opened from the messages becomes the current tag (`picked`: and the place
  // where stepping began).
  void SetCurrentTag(const std::string& tag, bool picked);
  // The end of a run: the unattended run's summary and the window closing itself.
  void OnRunFinished();
  NavigationCycle m_errorBatchCycle;
  NavigationCycle m_tagCycle;

  // --- connecting (ChildFrameConnection.cpp)
  // Connects the window's connection (null string: the data-source dialog; null database:
  // none) and brings the window into the connected state. True when connected at the end.
  bool Connect(const char* connect, const char* initialDatabase, bool reconnect, bool changeAttributes,
               bool reconnectText);
  // The window's connection session (made on first use).
  ConnectSession* Connection();
  // The messages the connect collected, shown in the messages pane.
  void ShowPendingMessages();
  // A call that waited on the server was canceled and did not end: its connection went with it.
  // The window shows itself disconnected, keeping its SQL, and says why in the messages pane.
  void ShowConnectionLeft(const std::string& what);
  // The commands that work on the window's connection (made with it).
  CConnectionCommands* ConnectionCommands();

  // The connection and run of this window; null while it has none.
  void SetSession(std::unique_ptr<IQuerySession> session) { m_session = std::move(session); }
  IQuerySession* Session() const { return m_session.get(); }

  std::unique_ptr<CKorvaneDoc> m_pDocument;
  CQryView* m_pQryView = nullptr;
  wxWindow* m_pSchemaView = nullptr;  // object explorer pane
  wxWindow* m_pResultView = nullptr;  // result pane
  CCFStatusBar* m_pStatusBar = nullptr;
  CChildToolBar* m_wndToolBar = nullptr;
  wxPanel* m_wndReBar = nullptr;  // the catalog bar
  CCatalogComboBox* m_wndCatalogCombo = nullptr;
  CHideableSplitterWnd* m_wndSplitterOuter = nullptr;
  CHideableSplitterWnd* m_wndSplitterInner = nullptr;
  IQueryWindowShell* m_pMainFrame;
  CCriticalSectionHolder m_lock;  // the window's one lock: messages, text results, fill counters
  // The file and line named by the Find in Files line under the result text's context menu.
  std::string m_strFoundPath;
  int m_nFoundLine = -1;
  // The result text's context menu for a position in the text (the caret moves there unless
  // it lies in the selection), with the states of its items.
  void BuildResultTextMenu(CommandMenu& menu, bool keyboard, int position);
  // The commands of the lower pane (copy, save, export, find); null before the panes exist.
  CResultView* ResultView() const { return m_resultView.get(); }
  // The drop-down menu of a toolbar button (New, Open, Save, Reconnect, Execute and Save As,
  // Quick Windows); false for a button without one.
  bool BuildToolDropDown(int tool, CommandMenu& menu);

 private:
  bool OnCreateClient();
  void CreateBars();
  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // The window's own keyboard rules (catalog combo, Ctrl keys, Esc, F6, Ctrl+Tab, grids);
  // true when the key was consumed.
  bool HandleWindowKey(wxKeyEvent& event);
  void OnChildFocus(wxChildFocusEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnToolDropDown(wxCommandEvent& event);
  wxPoint DropDownPosition(wxWindow* bar) const;
  // The Arrange commands (ChildFrameArrange.cpp).
  void BindArrangeCommands();
  void OnPaneCommand(wxCommandEvent& event);
  void OnUpdatePaneCommand(wxUpdateUIEvent& event);
  void OnDocumentCommand(wxCommandEvent& event);
  void UpdateStatusPanes();

  // Which pane was active last: 0 explorer, 1 editor, 2 result.
  int m_nActivePane = 1;
  // A pane was to get the focus while the window's top-level window was disabled.
  bool m_bFocusWithheld = false;
  // Notes a focus request that the toolkit refuses because the top-level window is disabled.
  void NoteWithheldFocus();
  bool m_bCheckingFile = false;
  bool m_bShutDown = false;
  wxSize m_lastPaneArea;
  std::unique_ptr<IQuerySession> m_session;
  CPrintPreviewPane* m_pPreview = nullptr;
  PreviewPane m_previewPane = PreviewPane::None;

  // The window's connection session lives in its session (made on the first connect).
  class ConnectSide;
  ConnectSide& ConnectState();
  void TakeConnectedState();

  class RunSide;
  void CreateExecution();
  void CreateExportCommands();
  void OnExportCharHook(wxKeyEvent& event);
  void CreateResultViewCommands();
  void ResultViewSelectAll();
  void ResultViewWordWrap();
  void ResultViewClearAll(bool ask);
  void ResultViewContents();
  bool m_bViewContentsOpen = false;
  // Keys, wheel and fonts of the result view.
  void CreateResultViewInput();
  bool ResultGridTab(CMSHFlexGrid& grid, wxKeyEvent& event);
  void ResultGridCreated(CMSHFlexGrid& grid);
  void ResultViewFont();
  void ChooseGridFont();
  void ChooseTextFont();
  void OnResultTextContextMenu(wxContextMenuEvent& event);
  // The result view and what it asks of this window (made with the panes; shared pointers so
  // that this header needs neither class whole).
  class ResultViewSide;
  std::shared_ptr<ResultViewSide> m_resultSide;
  std::shared_ptr<CResultView> m_resultView;
  void ShowTaggedMessage(const std::string& taggedText, int batchPosition);
  void CheckWrap(NavigationCycle& cycle, const char* text);
  void StopExecution();
  bool m_bAskingAboutCancel = false;
  std::shared_ptr<RunSide> m_run;
  class FindInFilesSide;
  void CreateFindInFilesCommands();
  std::shared_ptr<FindInFilesSide> m_findInFiles;
};
