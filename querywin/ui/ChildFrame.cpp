#include "querywin/ui/ChildFrame.h"
#include "common/ui/MessageBox.h"
#include "querywin/ui/ChildFrameExplorer.h"

#include <wx/artprov.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "explorer/ConnectionCaption.h"
#include "explorer/ExplorerConnectionInfo.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/CommandMenu.h"
#include "querywin/ui/ChildToolBar.h"
#include "querywin/ui/CommandRouting.h"
#include "querywin/WindowItems.h"
#include "querywin/ui/HideableSplitterWnd.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"




namespace {
QueryWindowConnector g_connector;
}

void SetQueryWindowConnector(QueryWindowConnector connector) { g_connector = std::move(connector); }
const QueryWindowConnector& GetQueryWindowConnector() { return g_connector; }

void IQueryWindowShell::FillDriverMenu(wxMenu* menu, bool forOpen) {
  (void)forOpen;
  menu->Append(kvid::kDsnLessLoginsEmpty, "(Empty)")->Enable(false);
}

IQueryWindowShell::~IQueryWindowShell() {
  // The tabs go first, while the notebook that holds them still exists.
  const std::vector<IQueryWindow*> windows = m_childFrames;
  m_childFrames.clear();
  for (IQueryWindow* w : windows) {
    w->DetachShell();
    wxAuiMDIChildFrame* child = w->GetFrameWindow();
    if (wxAuiMDIParentFrame* parent = child->GetMDIParentFrame()) {
      wxAuiNotebook* book = parent->GetNotebook();
      const int page = book ? book->GetPageIndex(child) : wxNOT_FOUND;
      if (page != wxNOT_FOUND) book->RemovePage(page);
    }
    delete child;
  }
}

IQueryWindow* CreateQueryWindow(wxAuiMDIParentFrame* parent, IQueryWindowShell* shell,
                                wxString* error) {
  try {
    return new CChildFrame(parent, shell);
  } catch (const std::exception& e) {
    if (error) *error = wxString::FromUTF8(e.what());
  } catch (...) {
    if (error) *error = "An unknown error has occurred.";
  }
  return nullptr;
}

CChildFrame::CChildFrame(wxAuiMDIParentFrame* parent, IQueryWindowShell* shell)
    : ChildFrameRecord(kv::AppProfile()), m_pMainFrame(shell) {
  // Made in two steps, so that the window's own handling of its realization (a tab, not a
  // top-level window) already applies while the toolkit creates it.
  if (!Create(parent, wxID_ANY, wxEmptyString)) throw std::runtime_error("The query window could not be created.");
  ResetExecParams();
  m_pDocument = std::make_unique<CKorvaneDoc>();
  m_pDocument->m_pFrame = this;
  m_bHighDpiDisplay = wxScreenDC().GetPPI().x > 96;
  CreateBars();
  if (!OnCreateClient()) throw std::runtime_error("The query window's panes could not be created.");

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_wndToolBar, 0, wxEXPAND);
  sizer->Add(m_wndReBar, 0, wxEXPAND);
  sizer->Add(m_wndSplitterOuter, 1, wxEXPAND);
  sizer->Add(m_pStatusBar, 0, wxEXPAND);
  SetSizer(sizer);

  Bind(wxEVT_CLOSE_WINDOW, &CChildFrame::OnClose, this);
  // The panes take their shares as soon as the area under the bars has its new size, before
  // the toolkit lays them out: laid out first at the explorer's minimum width, its scroll bars
  // would be squeezed below their own minimum.
  m_wndSplitterOuter->Bind(wxEVT_SIZE, &CChildFrame::OnSize, this);
  Bind(wxEVT_CHAR_HOOK, &CChildFrame::OnCharHook, this);
  Bind(wxEVT_CHILD_FOCUS, &CChildFrame::OnChildFocus, this);
  Bind(wxEVT_IDLE, &CChildFrame::OnIdle, this);
  Bind(wxEVT_ACTIVATE, &CChildFrame::OnActivate, this);
  Bind(wxEVT_TOOL_DROPDOWN, &CChildFrame::OnToolDropDown, this);
  for (int id : {qwid::kObjectExplorer, qwid::kOutput, qwid::kResultsInText, qwid::kNextPane,
                 qwid::kPreviousPane, qwid::kFocusCatalog}) {
    Bind(wxEVT_MENU, &CChildFrame::OnPaneCommand, this, id);
    Bind(wxEVT_UPDATE_UI, &CChildFrame::OnUpdatePaneCommand, this, id);
  }
  for (int id : {qwid::kFileSave, qwid::kFileSaveAs, qwid::kFileSaveAll}) {
    Bind(wxEVT_MENU, &CChildFrame::OnDocumentCommand, this, id);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!m_bClosing && !m_bDestroying); }, id);
  }
  BindArrangeCommands();
  CreateExecution();
  CreatePreviewCommands();
  CreateFindInFilesCommands();
  // The connection side exists from the start, so that Reconnect works on a window that has
  // never been connected (it opens the data-source dialog).
  ConnectState();
  // Files dropped on the window's views open in new windows on this window's connection.
  for (wxWindow* view : {static_cast<wxWindow*>(m_pQryView), m_pResultView, m_pSchemaView}) {
    // A view with a drop target of its own (the editor takes dropped text) keeps it.
    if (view == nullptr || view->GetDropTarget() != nullptr) continue;
    view->DragAcceptFiles(true);
    view->Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
      wxArrayString files;
      for (int i = 0; i < e.GetNumberOfFiles(); ++i) files.Add(e.GetFiles()[i]);
      OpenDroppedFiles(files);
    });
  }
  Layout();
}

void CChildFrame::OpenDroppedFiles(const wxArrayString& files) {
  if (m_pMainFrame == nullptr) return;
  try {
    m_pMainFrame->ActivateChildFrame(this);
    for (const wxString& path : files) {
      if (m_pMainFrame->OpenFileWithConnection(this, path) == nullptr) break;
      if (m_pMainFrame == nullptr) break;
      for (IQueryWindow* w : m_pMainFrame->QueryWindows())
        if (w->GetFrameWindow() == GetMDIParentFrame()->GetActiveChild()) w->RefreshPanes();
    }
  } catch (const std::exception& e) {
    KvMessageBox(wxString::FromUTF8(e.what()), wxOK | wxICON_STOP, this);
  } catch (...) {
    KvMessageBox("An unknown error has occurred.", wxOK | wxICON_STOP, this);
  }
}

CChildFrame::~CChildFrame() {
  // The teardown normally ran when the window closed; a window destroyed otherwise (the main
  // frame going away) still releases what it holds.
  if (!m_bShutDown) ShutdownSession(false);
  // The panes go now, while the whole window still stands, and nothing of their going reaches
  // it: the window takes no more events (those its panes raise on their way, a tree deleting
  // its items, an editor losing the keyboard), and what its panes ask of it finds it destroying.
  // Left to the toolkit, the panes would go after this window's own parts are gone.
  m_bDestroying = true;
  // Those who watch the window's end (its channel to the workers) learn of it now, while it is
  // whole; the toolkit's own destruction event later finds it sent.
  SendDestroyEvent();
  SetEvtHandlerEnabled(false);
  m_resultView.reset();  // its handler leaves the result pane first
  DestroyChildren();
}

void CChildFrame::CreateBars() {
  // Toolbar with the window's commands; six of them have drop-down menus. Its groups wrap onto
  // further rows when the window is too narrow for one.
  m_wndToolBar = new CChildToolBar(this);
  const wxSize sz(16, 16);
  auto art = [&](const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, sz); };
  struct Tool {
    int id;
    wxArtID art;
    const char* tip;
    bool dropdown;
  };
  const Tool tools[] = {
      {qwid::kQueryWithCurrentConnection, wxART_NEW, "New Query with Current Connection (Ctrl+N)", true},
      {0, {}, nullptr, false},
      {qwid::kFileOpen, wxART_FILE_OPEN, "Open File (Ctrl+O)", true},
      {qwid::kFilesWithConnection, wxART_FOLDER_OPEN, "Files with Connection (Ctrl+Shift+O)", false},
      {0, {}, nullptr, false},
      {qwid::kFileSave, wxART_FILE_SAVE, "Save (Ctrl+S)", true},
      {0, {}, nullptr, false},
      {qwid::kFilePrintDirect, wxART_PRINT, "Print Direct (Ctrl+Shift+P)", false},
      {0, {}, nullptr, false},
      {qwid::kEditCut, wxART_CUT, "Cut (Ctrl+X)", false},
      {qwid::kEditCopy, wxART_COPY, "Copy (Ctrl+C)", false},
      {qwid::kEditPaste, wxART_PASTE, "Paste (Ctrl+V)", false},
      {0, {}, nullptr, false},
      {qwid::kEditFind, wxART_FIND, "Find (Ctrl+F)", false},
      {qwid::kFindInFiles, wxART_FIND_AND_REPLACE, "Find in Files (Ctrl+Shift+F)", false},
      {qwid::kStopFindInFiles, wxART_CROSS_MARK, "Stop Find in Files (Esc)", false},
      {0, {}, nullptr, false},
      {qwid::kObjectExplorer, wxART_HELP_SIDE_PANEL, "Object Explorer (Ctrl+Alt+L)", false},
      {qwid::kOutput, wxART_REPORT_VIEW, "Output (Ctrl+Alt+O)", false},
      {0, {}, nullptr, false},
      {qwid::kParse, wxART_TICK_MARK, "Parse (Ctrl+Alt+Q)", false},
      {qwid::kRetrieveNativeSql, wxART_HELP_PAGE, "Retrieve Native SQL (Ctrl+Shift+Q)", false},
      {0, {}, nullptr, false},
      {qwid::kReconnect, wxART_REDO, "Reconnect (F9)", true},
      {0, {}, nullptr, false},
      {qwid::kExecute, wxART_EXECUTABLE_FILE, "Execute Query (F5/Ctrl+E/Alt+X)", false},
      {qwid::kExecuteAndSaveAs, wxART_FILE_SAVE_AS, "Execute and Save As", true},
      {qwid::kCancelQuery, wxART_STOP, "Cancel Executing Query (Alt+Break/Esc)", false},
      {0, {}, nullptr, false},
      {qwid::kCommit, wxART_TICK_MARK, "Commit (Ctrl+J)", false},
      {qwid::kRollback, wxART_UNDO, "Rollback (Ctrl+Shift+J)", false},
      {0, {}, nullptr, false},
      {qwid::kPreviousGrid, wxART_GO_BACK, "Previous Results Grid (Ctrl+1)", false},
      {qwid::kNextGrid, wxART_GO_FORWARD, "Next Results Grid (Ctrl+2)", false},
      {qwid::kFirstGrid, wxART_GOTO_FIRST, "First Results Grid (Ctrl+3)", false},
      {qwid::kLastGrid, wxART_GOTO_LAST, "Last Results Grid (Ctrl+4)", false},
      {0, {}, nullptr, false},
      {qwid::kGoToGrid, wxART_GO_DOWN, "Go to Grid (Ctrl+D)", false},
      {0, {}, nullptr, false},
      {qwid::kMessagesOrGrid, wxART_LIST_VIEW, "Messages or Results Grid", false},
      {0, {}, nullptr, false},
      {qwid::kQuickWindows, wxART_GO_DIR_UP, "Quick Windows", true},
  };
  for (const Tool& t : tools) {
    if (t.id == 0) {
      m_wndToolBar->AddSeparator();
      continue;
    }
    // The tip's name (without its keys) names the button wherever the toolkit shows a text.
    const wxString tip = wxString::FromUTF8(t.tip);
    m_wndToolBar->AddTool(t.id, tip.BeforeFirst('(').Trim(), art(t.art), tip,
                          t.dropdown ? wxITEM_DROPDOWN : wxITEM_NORMAL);
  }
  m_wndToolBar->Realize();
  // The buttons follow the route and the enable rule of the menu items with their ids.
  m_wndToolBar->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
    kvcmd::RouteEvent(*this, e);
    // The route is done: the click goes no further up from the toolbar.
    e.Skip(false);
  });
  m_wndToolBar->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    // The bar's own windows are brought up to date by wx itself.
    auto* source = wxDynamicCast(e.GetEventObject(), wxWindow);
    if (source && source->GetId() == e.GetId()) {
      e.Skip();
      return;
    }
    {
      // The toolbar is brought up to date whenever the program is idle.
      kvcmd::IdleUpdateScope idle;
      kvcmd::RouteEvent(*this, e);
    }
    if (m_wndToolBar->FindById(e.GetId()) && !e.GetSetEnabled()) e.Enable(false);
    // Answered here, whatever the handlers on the route left in the event.
    e.Skip(false);
  });
  // Quick Windows is there while the window is (its menu lists the windows). Its button runs
  // Arrange All once that is built, and opens the menu until then.
  m_wndToolBar->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, qwid::kQuickWindows);
  m_wndToolBar->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
    if (kvcmd::QueryCommand(this, qwid::kArrangeAll).enabled) {
      e.Skip();
      return;
    }
    auto* group = m_wndToolBar->GroupOf(qwid::kQuickWindows);
    CommandMenu menu;
    BuildToolDropDown(qwid::kQuickWindows, menu);
    menu.Popup(group, DropDownPosition(group));
  }, qwid::kQuickWindows);

  // The catalog bar: a "Catalog:" label and the catalog combo box on a row of its own.
  m_wndReBar = new wxPanel(this, wxID_ANY);
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  bar->Add(new wxStaticText(m_wndReBar, wxID_ANY, "Catalog:"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  m_wndCatalogCombo = new CCatalogComboBox(m_wndReBar, qwid::kCatalogCombo);
  bar->Add(m_wndCatalogCombo, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 2);
  m_wndReBar->SetSizer(bar);

  m_pStatusBar = new CCFStatusBar(this, this);
  SizeExecTimePane();
  m_cxPaneResultInfo = m_pStatusBar->Measure("Results grid #888 of 888; 88888 row(s); 88 col(s)");
  m_cxPaneLineCol = m_pStatusBar->Measure("Ln 88888, Col 8888");
  m_pStatusBar->ApplyWidths();
}

void CChildFrame::SizeExecTimePane() {
  if (!m_pStatusBar) return;
  m_cxPaneExecTime =
      m_pStatusBar->Measure(m_bMsAccuracy ? "Exec time: 88:88:88.888" : "Exec time: 88:88:88");
  m_pStatusBar->ApplyWidths();
}

bool CChildFrame::OnCreateClient() {
  m_wndSplitterOuter = new CHideableSplitterWnd(this, wxID_ANY, false);
  m_wndSplitterInner = new CHideableSplitterWnd(m_wndSplitterOuter, wxID_ANY, true);
  // The explorer and result panes are filled by their own code; they exist from the start
  // so that sizes and toggles apply to them.
  m_pSchemaView = CreateObjectExplorer(*this, m_wndSplitterInner);
  m_pSchemaView->SetName("ObjectExplorerPane");
  m_pQryView = new CQryView(m_wndSplitterInner, this, m_pDocument.get());
  m_pResultView = new wxPanel(m_wndSplitterOuter, wxID_ANY);
  m_pResultView->SetName("ResultPane");
  m_pResultView->SetSizer(new wxBoxSizer(wxVERTICAL));
  m_wndSplitterInner->SplitPanes(m_pSchemaView, m_pQryView, m_cxExplorerMin);
  m_wndSplitterOuter->SplitPanes(m_wndSplitterInner, m_pResultView, m_cxExplorerMin);
  m_wndSplitterInner->SetMinimumPaneSize(m_cxExplorerMin);
  m_wndSplitterOuter->SetMinimumPaneSize(m_cxExplorerMin);
  // A new window shows the explorer and the editor until there is output.
  OnOutput();
  m_bClientCreated = true;
  return true;
}

void CChildFrame::ResizePanes(int cy, int cx) {
  if (!m_wndSplitterOuter) return;
  m_wndSplitterOuter->SetFirstPaneSize(static_cast<int>((2u * static_cast<unsigned>(cy)) / 3u),
                                       m_cxExplorerMin);
  m_wndSplitterInner->SetFirstPaneSize(cx / 4, m_cxExplorerMin);
}

bool CChildFrame::IsUsableAt(const wxSize& size) const {
  // Every toolbar group whole, the bars (the toolbar in as many rows as the width needs) above
  // and below the panes, and a pane area of a few lines of SQL beside the explorer.
  if (!m_wndToolBar || !m_pStatusBar || !m_pQryView) return true;
  if (size.x < std::max(m_wndToolBar->WidestGroupWidth(), 2 * m_cxExplorerMin + 200)) return false;
  int height = m_wndToolBar->HeightFor(size.x) + m_pStatusBar->GetBestSize().y;
  if (m_wndReBar && m_wndReBar->IsShown()) height += m_wndReBar->GetBestSize().y;
  height += 5 * m_pQryView->TextHeight(0) + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
  return size.y >= height;
}

void CChildFrame::OnSize(wxSizeEvent& event) {
  event.Skip();
  try {
    if (!m_bClientCreated || !m_wndSplitterOuter) return;
    const wxSize area = m_wndSplitterOuter->GetClientSize();
    if (area.x <= 0 || area.y <= 0 || area == m_lastPaneArea) return;
    m_lastPaneArea = area;
    if (m_nInitialSizeCount < 3) ++m_nInitialSizeCount;
    ResizePanes(area.y, area.x);
  } catch (...) {
  }
}

wxString CChildFrame::GetDocumentTitle() const { return m_pDocument->GetTitle(); }
bool CChildFrame::GetActiveDocumentTitle(std::string& title) const {
  if (!m_pDocument) return false;
  title = m_pDocument->GetTitle().utf8_string();
  return true;
}
wxString CChildFrame::GetDocumentPath() const { return m_pDocument->GetPathName(); }
bool CChildFrame::IsDocumentModified() const { return m_pDocument->IsModified(); }
void CChildFrame::SetDocumentTitle(const wxString& text) { m_pDocument->SetTitle(text); }
void CChildFrame::RestoreDocumentTitle(const wxString& title) { m_pDocument->RestoreTitle(title); }
bool CChildFrame::NewDocument() { return m_pDocument->OnNewDocument(); }
bool CChildFrame::OpenDocument(const wxString& path, bool reload) {
  return m_pDocument->DoOpenDocument(path, reload);
}
void CChildFrame::SetDocumentPath(const wxString& path, bool addToRecent) {
  m_pDocument->SetPathName(path, addToRecent);
}
bool CChildFrame::SaveModified() { return m_pDocument->SaveModified(); }

void CChildFrame::OnDocumentTitleChanged(const wxString& title) {
  if (m_bClosing || m_bDestroying) return;
  SetTitle(title);
}

void CChildFrame::SetMainStatus(const wxString& text) {
  // Once the window is being torn down its panes and commands have nothing more to say.
  if (m_pMainFrame && !m_bDestroying) m_pMainFrame->SetMainStatusText(text);
}

void CChildFrame::SetStatusText(const wxString& text) {
  m_strStatusText = text.utf8_string();
  UpdateStatusPanes();
}

std::string CChildFrame::FormatCaption(bool full, bool dbmsInfo) const {
  ExplorerConnectionInfo info;
  info.m_bDbmsDb2 = m_bDbmsDb2;
  info.m_bDisconnected = m_bDisconnected;
  info.m_strDatabase = m_strDatabase;
  info.m_strServerName = m_strServerName;
  info.m_strDataSourceName = m_strDataSourceName;
  info.m_strUserName = m_strUserName;
  info.m_strDbmsName = m_strDbmsName;
  info.m_strDbmsVersion = m_strDbmsVersion;
  info.m_strCaptionDsnShort = m_strCaptionDsnShort;
  return FormatConnectionCaption(&info, full, dbmsInfo);
}

bool CChildFrame::RouteCommandEvent(wxEvent& event) { return kvcmd::RouteEvent(*this, event); }

void CChildFrame::ForEachEditor(const std::function<void(CQryView*)>& fn) {
  if (!m_pMainFrame) {
    fn(m_pQryView);
    return;
  }
  for (IQueryWindow* w : m_pMainFrame->QueryWindows()) {
    if (CChildFrame* f = w->GetChildFrame(); f && f->m_pQryView) fn(f->m_pQryView);
  }
}

wxPoint CChildFrame::DropDownPosition(wxWindow* bar) const {
  // Below the button that was clicked: at the pointer's x, under the bar's lower edge.
  if (!bar) return wxDefaultPosition;
  const wxPoint pointer = bar->ScreenToClient(wxGetMousePosition());
  return wxPoint(std::max(0, pointer.x), bar->GetClientSize().y + 1);
}

bool CChildFrame::BuildToolDropDown(int tool, CommandMenu& menu) {
  auto keyed = [](const char* text, int command) { return kvcmd::LabelWithKeys(text, command); };
  switch (tool) {
    case qwid::kFileSave:
      menu.Append(qwid::kFileSave, keyed("&Save", qwid::kFileSave));
      menu.Append(qwid::kFileSaveAs, "Save &As...");
      menu.Append(qwid::kFileSaveAll, keyed("Save Al&l", qwid::kFileSaveAll));
      return true;
    case qwid::kReconnect:
      menu.Append(qwid::kReconnect, keyed("&Reconnect", qwid::kReconnect), !m_bExecuting);
      menu.Append(qwid::kDisconnect, keyed("&Disconnect", qwid::kDisconnect), IsConnected() && !m_bExecuting);
      menu.Append(qwid::kReconnectAll, keyed("R&econnect All", qwid::kReconnectAll));
      menu.Append(qwid::kDisconnectAll, keyed("D&isconnect All", qwid::kDisconnectAll));
      menu.Append(qwid::kChangeConnection, "&Change Connection...", !m_bExecuting);
      return true;
    case qwid::kExecuteAndSaveAs:
      menu.Append(qwid::kExportFiles, keyed("&Export Files...", qwid::kExecuteAndSaveAs));
      menu.Append(qwid::kHtmlFiles, "&HTML Files...");
      return true;
    case qwid::kQuickWindows: {
      CommandMenu& arrange = menu.AppendSubMenu("&Arrange");
      arrange.Append(qwid::kArrangeAll, keyed("&All", qwid::kArrangeAll));
      arrange.Append(qwid::kArrangeRunningQueries, "&Running Queries");
      arrange.Append(qwid::kArrangeCanceledQueries, "&Canceled Queries");
      arrange.Append(qwid::kArrangePendingTransactions, "&Pending Transactions");
      arrange.Append(qwid::kArrangeFindInFilesResults, "\"&Find in Files\" Results");
      arrange.Append(qwid::kArrangeConnected, "Connec&ted");
      arrange.Append(qwid::kArrangeDisconnected, "&Disconnected");
      arrange.Append(kvid::kWindowArrangeIcons, "&Icons");
      menu.AppendSeparator();
      // One item per query window, the active one checked; past the last id, the window list.
      if (!m_pMainFrame) return true;
      int n = 0;
      for (IQueryWindow* w : m_pMainFrame->QueryWindows()) {
        const int id = kvid::kWindowItemFirst + n;
        if (id > kvid::kWindowItemLabelLast) break;
        ++n;
        CChildFrame* f = w->GetChildFrame();
        const std::string label = kv::WindowItemLabel(n, f && f->m_bCancelPending, f && f->m_bExecuting,
                                                      w->GetDocumentTitle().utf8_string());
        menu.AppendCheck(id, wxString::FromUTF8(label), true, f == this);
      }
      if (static_cast<int>(m_pMainFrame->QueryWindows().size()) > n || n == 511)
        menu.Append(kvid::kWindowList, "&More...");
      return true;
    }
    case qwid::kQueryWithCurrentConnection:
    case qwid::kFileOpen: {
      // The new-query and open menus, with the installed drivers in their "DSN-less" parts.
      const bool open = tool == qwid::kFileOpen;
      if (open) {
        menu.Append(kvid::kFileOpen, keyed("&File...", kvid::kFileOpen));
        menu.Append(kvid::kFileOpenWithCurrentConnection, "File with &Current Connection...");
        menu.Append(kvid::kFileOpenWithChangedConnection, "File with Chan&ged Connection...");
        menu.AppendSeparator();
        menu.Append(kvid::kFilesWithConnection, keyed("Files &with Connection...", kvid::kFilesWithConnection));
        menu.AppendSeparator();
      } else {
        menu.Append(kvid::kNewQueryWithCurrentConnection,
                    keyed("&Query with Current Connection", kvid::kNewQueryWithCurrentConnection));
        menu.Append(kvid::kNewQueryWithChangedConnection,
                    keyed("Query with Chan&ged Connection...", kvid::kNewQueryWithChangedConnection));
        menu.AppendSeparator();
      }
      CommandMenu& withNew = menu.AppendSubMenu(open ? "File with &New Connection" : "Query with New &Connection");
      withNew.Append(open ? kvid::kFileOpenWithDataSources : kvid::kNewQueryDataSources,
                     open ? wxString("&Data Sources...") : keyed("&Data Sources...", kvid::kNewQueryDataSources));
      wxMenu* drivers = withNew.AppendRawSubMenu("\"DSN-less\" Lo&gins");
      if (m_pMainFrame)
        m_pMainFrame->FillDriverMenu(drivers, open);
      else
        drivers->Append(kvid::kDsnLessLoginsEmpty, "(Empty)")->Enable(false);
      withNew.Append(open ? kvid::kFileOpenWithConnectionString : kvid::kNewQueryConnectionString,
                     open ? wxString("Connection &String...")
                          : keyed("Connection &String...", kvid::kNewQueryConnectionString));
      if (open)
        menu.Append(kvid::kFileOpenDisconnected, "File &Disconnected...");
      else
        menu.Append(kvid::kNewQueryDisconnected, keyed("Query &Disconnected", kvid::kNewQueryDisconnected));
      return true;
    }
    default:
      return false;
  }
}

void CChildFrame::OnToolDropDown(wxCommandEvent& event) {
  CommandMenu menu;
  if (!BuildToolDropDown(event.GetId(), menu)) {
    event.Skip();
    return;
  }
  // The menu opens below the arrow that was clicked; its commands go to the toolbar, which
  // routes them like its buttons'.
  auto* bar = wxDynamicCast(event.GetEventObject(), wxWindow);
  if (!bar) bar = m_wndToolBar->GroupOf(event.GetId());
  menu.Popup(bar, DropDownPosition(bar));
}

void CChildFrame::OnDocumentCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case qwid::kFileSave: m_pDocument->OnFileSave(); break;
    case qwid::kFileSaveAs: m_pDocument->OnFileSaveAs(); break;
    case qwid::kFileSaveAll: m_pDocument->OnFileSaveAll(); break;
    default: event.Skip();
  }
}
