#include "app/ui/MainFrame.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "app/SingleInstance.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MDIClientWnd.h"
#include "app/ui/WindowPlacementWx.h"
#include "common/ui/LogFontWx.h"
#include "common/ui/StatusBar.h"
#include "platform/registry/Profile.h"
#include "common/ui/MenuAccelerators.h"
#include "common/ui/OpenConnectionsMenu.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/CommandRouting.h"
#include "resources/CommandIds.h"

namespace {

constexpr const char* kConnectionsPaneSample = "Connections: 8888; Windows: 8888";

bool FaceInstalled(const wxString& face) {
  for (const wxString& f : wxFontEnumerator::GetFacenames())
    if (f.CmpNoCase(face) == 0) return true;
  return false;
}

}  // namespace

CMainFrame::CMainFrame() {
  // Options read once here and rewritten by the Environment options command.
  m_bDisplayOpenConnections = kv::GetProfileInt("Options\\Environment\\Connections", "Display OC in CM", 0);
  m_bDisplayDisconnectPrompt =
      kv::GetProfileInt("Options\\Environment\\Connections", "Display Disconnect Prompt", 1);
  m_bPopulateFindWhat = kv::GetProfileInt("Options\\Environment\\Find and Replace", "Populate Find What", 1);
  m_bCloseFindDialog = kv::GetProfileInt("Options\\Environment\\Find and Replace", "Close Find Dialog", 0);
  m_bDisplayInfoMessages =
      kv::GetProfileInt("Options\\Environment\\Find and Replace", "Display Info Messages", 1);

  m_strFindWhat = wxString::FromUTF8(kv::GetProfileString("General\\Find", "Find_0", ""));
  m_bFindMatchCase = kv::GetProfileInt("General\\Find", "Match Case", 0);
  m_bFindWholeWord = kv::GetProfileInt("General\\Find", "Match Whole Word Only", 0);
  m_strGridFindWhat = wxString::FromUTF8(kv::GetProfileString("Options\\Results\\Grid\\Find", "Find_0", ""));
  m_bGridFindMatchCase = kv::GetProfileInt("Options\\Results\\Grid\\Find", "Match Case", 0);
  m_bGridFindEntireCell = kv::GetProfileInt("Options\\Results\\Grid\\Find", "Match Entire Cell Contents", 0);
  m_bGridFindByRows = kv::GetProfileInt("Options\\Results\\Grid\\Find", "Search by Rows", 1);
  m_strExplorerFindWhat =
      wxString::FromUTF8(kv::GetProfileString("Options\\Object Explorer\\Find", "Find_0", ""));
  m_bExplorerFindWholeWord = kv::GetProfileInt("Options\\Object Explorer\\Find", "Match Whole Word Only", 0);
  m_bExplorerFindMatchCase = kv::GetProfileInt("Options\\Object Explorer\\Find", "Match Case", 0);
  m_bExplorerFindColumns =
      kv::GetProfileInt("Options\\Object Explorer\\Find", "Include Columns and Parameters", 0);

  m_strCommitPrompt =
      "Do you want to commit all pending transactions (if there are any) before performing the "
      "requested operation?";
  m_strNewDriverPrompt = "Establish a new connection using this driver";
  m_strOpenDriverPrompt = "Open an existing file in a new window with new connection using this driver";
  m_nConnectionsPaneWidth = 173;
  m_bActivationSettled = 1;
}

CMainFrame::~CMainFrame() {
  RegisterMainStatusSink(nullptr);
  kvcmd::SetOpenConnectionsProvider(nullptr);
  // The frame deletes the bar it shows; the other one is ours.
  for (wxMenuBar* bar : {m_pNoWindowBar, m_pQueryWindowBar})
    if (bar != GetMenuBar()) delete bar;
  // The sheet goes with the frame's other child windows.
  m_pSchemaPropertiesSheet = nullptr;
}

void CMainFrame::UpdateMenuBar() {
  // A bar taken out or put in while the frame is disabled (a connect, a dialog's work) keeps
  // the disabled state and stays grey, refusing clicks, once it is back in the enabled frame:
  // the change waits until the frame is enabled again.
  if (!IsEnabled()) return;
  wxMenuBar* wanted = QueryWindowCount() > 0 ? m_pQueryWindowBar : m_pNoWindowBar;
  if (wanted && GetMenuBar() != wanted) SetMenuBar(wanted);
  // Menus show their keys; the key table alone carries them out.
  DetachMenuAccelerators(this);
}

bool CMainFrame::ProcessEvent(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type != wxEVT_MENU && type != wxEVT_UPDATE_UI) return wxAuiMDIParentFrame::ProcessEvent(event);
  // On its way back up from the active query window: its route ends there.
  if (m_pLastEvt == &event) return false;
  // From a window inside the frame (a toolbar, a pane): that window started the route. The
  // menu bar's items come up from the menu bar window: their route starts here.
  const bool menuBar = kvcmd::IsMenuBarEvent(event);
  if (event.GetPropagatedFrom() != nullptr && !menuBar) return wxEvtHandler::ProcessEvent(event);
  bool handled = false;
  if (IQueryWindow* active = GetActiveQueryWindow()) {
    if (CChildFrame* frame = active->GetChildFrame()) {
      m_pLastEvt = &event;
      try {
        handled = kvcmd::RouteEvent(*frame, event);
      } catch (...) {
        m_pLastEvt = nullptr;
        throw;
      }
      m_pLastEvt = nullptr;
    }
  }
  if (!handled) handled = wxEvtHandler::ProcessEvent(event);
  if (type == wxEVT_UPDATE_UI && menuBar) {
    // An item stands greyed unless a handler enabled it; submenus stay open to the user.
    auto& update = static_cast<wxUpdateUIEvent&>(event);
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(event.GetId()) : nullptr;
    if (item && !item->IsSubMenu() && !update.GetSetEnabled()) update.Enable(false);
    return true;
  }
  return handled;
}

bool CMainFrame::Create() {
  // Until a stored place is applied, the frame takes three quarters of its screen, as on a first
  // start: the size its bars and panes are laid out for.
  const wxRect screen = wxDisplay(0u).GetGeometry();
  const wxSize size = screen.IsEmpty() ? wxDefaultSize : wxSize(screen.width * 3 / 4, screen.height * 3 / 4);
  if (!wxAuiMDIParentFrame::Create(nullptr, wxID_ANY, kProductCaption, wxDefaultPosition, size,
                                   wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU))
    return false;

  // Status bar: pane 0 for texts, pane 1 the connection count, then CAP, NUM and SCRL.
  m_pStatusBar = new CKVStatusBar(this, wxID_ANY);
  SetStatusBar(m_pStatusBar);
  int id = 0, style = 0;
  int width = MeasureStatusPaneText(m_pStatusBar, 1, id, style, kConnectionsPaneSample);
  if (width > 0) m_nConnectionsPaneWidth = width + 16;
  int capWidth = 0, numWidth = 0, scrlWidth = 0;
  capWidth = MeasureStatusPaneText(m_pStatusBar, 2, id, style, "CAP") + 16;
  numWidth = MeasureStatusPaneText(m_pStatusBar, 3, id, style, "NUM") + 16;
  scrlWidth = MeasureStatusPaneText(m_pStatusBar, 4, id, style, "SCRL") + 16;
  const int widths[] = {-1, m_nConnectionsPaneWidth, capWidth, numWidth, scrlWidth};
  m_pStatusBar->SetFieldsCount(5, widths);
  SetStatusBarPane(0);
  RegisterMainStatusSink([this](const wxString& text) {
    SetMainStatusText(text);
    return true;
  });

  // The grey area with the logo behind the query windows.
  if (wxWindow* client = GetClientWindow()) m_wndMDIClient = new CMDIClientWnd(client, this);

  ReadGridFont();
  ProbeClearTypeFont();

  m_pNoWindowBar = CreateMainMenuBar();
  m_pQueryWindowBar = CreateQueryWindowMenuBar();
  UpdateMenuBar();
  BindQueryWindowCommands();
  BindEditorCommands();
  BindFilesWithConnection();
  BindConnectionMenuCommands();
  BindOptionCommands();
  BindWindowMenuCommands();
  DragAcceptFiles(true);

  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) { OnSizeOrMove(e); });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& e) { OnSizeOrMove(e); });
  Bind(wxEVT_IDLE, &CMainFrame::OnIdleUpdate, this);
  Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
  Bind(wxEVT_MENU_HIGHLIGHT, &CMainFrame::OnMenuHighlight, this);
  Bind(wxEVT_DROP_FILES, &CMainFrame::OnDropFiles, this);
  Bind(wxEVT_MENU, &CMainFrame::OnAbout, this, kvid::kAppAbout);
  Bind(wxEVT_MENU, &CMainFrame::OnExit, this, kvid::kAppExit);
  for (int id : {kvid::kAppAbout, kvid::kAppExit})
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, id);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowConnectionStringDialog({}); }, kvid::kNewQueryConnectionString);
  // An update handler is bound together with its command's handler: it is what enables the
  // item. The arrangement commands and Go to Line (also enabled only with a query window) and
  // the settings transfer (OnUpdateSettingsTransfer) bind theirs where they are built.
  for (int cmd : {kvid::kFileOpen, kvid::kFocusCatalogCombo})
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateNeedsQueryWindow, this, cmd);
  for (int cmd : {kvid::kWindowNext, kvid::kWindowPrevious})
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateNeedsTwoQueryWindows, this, cmd);
  BindToolsCommands();

  m_normalRect = GetRect();
  ShowConnectionCount();
  m_caretBlinkLimit = std::make_unique<CaretBlinkLimit>();
  return true;
}

void CMainFrame::ReadGridFont() {
  m_gridFont = kv::LogFont{};
  m_nGridFontBold = 0;
  m_nGridFontSize = 0;
  const std::string section = "Options\\Results\\Grid\\Font";
  m_gridFont.height = kv::GetProfileInt(section, "Height", 0);
  if (m_gridFont.height != 0) kv::ReadLogFont(section, m_gridFont, true, &m_nGridFontBold, &m_nGridFontSize);
  m_strGridFontName = wxString::FromUTF8(m_gridFont.faceName);
}

void CMainFrame::ProbeClearTypeFont() {
  // The editors' default face: a fixed-pitch face that is installed, the desktop's own first
  // (the toolkit may answer its proportional interface face when asked for the fixed one).
  const wxArrayString fixed = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, true);
  auto isFixed = [&fixed](const wxString& face) {
    for (const wxString& f : fixed)
      if (f.CmpNoCase(face) == 0) return true;
    return false;
  };
  m_strClearTypeFace.clear();
  const wxFont mono = wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT);
  const wxString desktop = mono.IsOk() ? mono.GetFaceName() : wxString();
  for (const wxString& face : {desktop, wxString("DejaVu Sans Mono"), wxString("Liberation Mono"),
                               wxString("Noto Sans Mono"), wxString("Monospace")}) {
    if (!face.empty() && isFixed(face)) {
      m_strClearTypeFace = face;
      return;
    }
  }
}

void CMainFrame::ChooseUIFont(wxWindow* paneWindow) {
  if (m_nGridFontSize != 0 || m_dGridFontSize != 0 || paneWindow == nullptr) return;
  kv::LogFont lf = kv::LogFontFromFont(paneWindow->GetFont());
  m_strGridFontFace = wxString::FromUTF8(lf.faceName);
  if (m_strGridFontFace.CmpNoCase("System") != 0) {
    int ppi = wxGetDisplayPPI().y > 0 ? wxGetDisplayPPI().y : 96;
    m_dGridFontSize = -static_cast<double>(lf.height) * 72.0 / ppi;
  } else {
    m_strGridFontFace.clear();
  }
  if (m_strGridFontFace.empty()) {
    wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (FaceInstalled(gui.GetFaceName())) m_strGridFontFace = gui.GetFaceName();
  }
  if (!m_strGridFontFace.empty() && m_dGridFontSize != 0) m_dGridFontSize *= 10000;
}

void CMainFrame::SetMainStatusText(const wxString& text) {
  m_strMainStatusText = text;
  SetStatusPaneText(0, m_pStatusBar, text);
}

int CMainFrame::QueryWindowCount() const { return static_cast<int>(m_childFrames.size()); }

int CMainFrame::ChildWindowCount() const {
  const wxAuiNotebook* book = const_cast<CMainFrame*>(this)->GetNotebook();
  return book ? static_cast<int>(book->GetPageCount()) : 0;
}

int CMainFrame::ConnectedWindowCount() const {
  CKorvaneApp* app = KorvaneApp();
  return app ? app->m_nConnections : 0;
}

void CMainFrame::ShowConnectionCount() {
  wxString text = wxString::Format("Connections: %d; Windows: %d", ConnectedWindowCount(), QueryWindowCount());
  if (!m_pStatusBar) return;
  // The pane widens for a longer text and never narrows. This runs on every idle pass: the text
  // is measured only when it changed.
  if (text != m_strConnectionsPane) {
    int id = 0, style = 0;
    const int width = MeasureStatusPaneText(m_pStatusBar, 1, id, style, text) + 16;
    if (width > m_nConnectionsPaneWidth) {
      m_nConnectionsPaneWidth = width;
      int widths[5];
      for (int i = 0; i < 5; ++i) widths[i] = m_pStatusBar->GetStatusWidth(i);
      widths[1] = width;
      m_pStatusBar->SetStatusWidths(5, widths);
    }
  }
  if (text != m_strConnectionsPane || m_pStatusBar->GetStatusText(1) != text) {
    m_strConnectionsPane = text;
    SetStatusPaneText(1, m_pStatusBar, text);
  }
}

void CMainFrame::UpdateKeyIndicators() {
  if (!m_pStatusBar) return;
  bool caps = wxGetKeyState(WXK_CAPITAL);
  bool num = wxGetKeyState(WXK_NUMLOCK);
  bool scroll = wxGetKeyState(WXK_SCROLL);
  wxString state = wxString::Format("%d%d%d", caps, num, scroll);
  if (state == m_lastIndicators) return;
  m_lastIndicators = state;
  SetStatusPaneText(2, m_pStatusBar, caps ? "CAP" : "");
  SetStatusPaneText(3, m_pStatusBar, num ? "NUM" : "");
  SetStatusPaneText(4, m_pStatusBar, scroll ? "SCRL" : "");
}

void CMainFrame::OnUpdateFrameTitle() {
  wxString caption = kProductCaption;
  if (wxAuiMDIChildFrame* child = GetActiveChild()) {
    IQueryWindow* window = GetActiveQueryWindow();
    wxString title = window ? window->GetDocumentTitle() : child->GetTitle();
    if (!title.empty()) caption = title + " - " + kProductCaption;
  }
  if (GetTitle() != caption) SetTitle(caption);
}

void CMainFrame::OnIdleUpdate(wxIdleEvent& event) {
  event.Skip();
  try {
    ShowConnectionCount();
    UpdateKeyIndicators();
    if (m_wndMDIClient) m_wndMDIClient->Refit();
    OnUpdateFrameTitle();
    UpdateMenuBar();
    RefreshWindowMenu();
  } catch (...) {
  }
}

void CMainFrame::OnSizeOrMove(wxEvent& event) {
  event.Skip();
  if (!IsMaximized() && !IsIconized() && !IsFullScreen() && IsShown()) m_normalRect = GetRect();
  if (m_pStatusBar) m_pStatusBar->Refresh();
  if (event.GetEventType() == wxEVT_SIZE)
    if (IQueryWindow* active = GetActiveQueryWindow()) active->RefreshPanes();
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event) {
  // The driver and recent submenus are kept filled as their lists change; the Help menu reads
  // its links again. The base handling (the items' update) runs last. Submenus added since the
  // bar was shown bring toolkit accelerators of their own: off again.
  OnConnectionMenuOpen(event.GetMenu());
  DetachMenuAccelerators(this);
  event.Skip();
}

void CMainFrame::OnMenuHighlight(wxMenuEvent& event) {
  int id = event.GetMenuId();
  if (id >= kvid::kNewDriverFirst && id <= kvid::kNewDriverLast) {
    SetStatusPaneText(0, m_pStatusBar, m_strNewDriverPrompt);
    return;
  }
  if (id >= kvid::kOpenDriverFirst && id <= kvid::kOpenDriverLast) {
    SetStatusPaneText(0, m_pStatusBar, m_strOpenDriverPrompt);
    return;
  }
  event.Skip();
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event) {
  // Each dropped file opens in its own new query window: the first through the data-source
  // dialogs, every further one with the connection of the window that is active then.
  Raise();
  try {
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) {
      const wxString path = event.GetFiles()[i];
      IQueryWindow* opened = nullptr;
      if (i == 0) {
        opened = NewQueryWindow({}, path);
      } else if (IQueryWindow* active = GetActiveQueryWindow()) {
        opened = active->IsDisconnected() ? NewQueryWindow({}, path, {}, true)
                                          : NewQueryWindow(FullConnectString(active), path);
      }
      if (!opened) break;
      if (IQueryWindow* active = GetActiveQueryWindow()) active->RefreshPanes();
    }
  } catch (const std::exception& e) {
    if (CKorvaneApp* app = KorvaneApp()) app->DoMessageBox(wxString::FromUTF8(e.what()), wxOK | wxICON_ERROR);
  } catch (...) {
    if (CKorvaneApp* app = KorvaneApp()) app->DoMessageBox("An unknown error has occurred.", wxOK | wxICON_ERROR);
  }
}

void CMainFrame::OnAbout(wxCommandEvent&) {
  if (CKorvaneApp* app = KorvaneApp()) app->OnAppAbout();
}

void CMainFrame::OnExit(wxCommandEvent&) { Close(); }

void CMainFrame::OnUpdateNeedsQueryWindow(wxUpdateUIEvent& event) { event.Enable(QueryWindowCount() > 0); }

void CMainFrame::OnUpdateNeedsTwoQueryWindows(wxUpdateUIEvent& event) { event.Enable(QueryWindowCount() > 1); }

void CMainFrame::OnUpdateSettingsTransfer(wxUpdateUIEvent& event) {
  CKorvaneApp* app = KorvaneApp();
  event.Enable(!app || (!app->m_bLowMemory && !app->m_bCmdLineExecute));
}

void CMainFrame::OnDDEExecute(const wxString& command) {
  // The sender has its answer already; a modal dialog keeps the command from running.
  if (!IsEnabled()) return;
  if (CKorvaneApp* app = KorvaneApp()) app->OnDDECommand(command);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  CKorvaneApp* app = KorvaneApp();
  try {
    if (!(IsIconized() && app && app->m_bCmdLineExecute && ChildWindowCount() == 0)) {
      if (IsIconized()) Iconize(false);
      Raise();
    }
    // A command-line run shows what still runs before the questions.
    WindowConditions running;
    running.executing = true;
    if (app && app->m_bCmdLineExecute && (FindBusyWindow(1, false) || AnyChildFrameMatches(running)))
      QuickArrangeWindows(*this, running, true);
    // Close All; a window may refuse (a running batch, a cancelled save). Tabs that are not
    // query windows close after them, each of them free to refuse as well.
    if (OnCloseAll(true)) {
      while (wxAuiMDIChildFrame* child = GetActiveChild()) {
        if (!child->Close()) break;
        wxTheApp->ProcessPendingEvents();
        if (GetActiveChild() == child) break;
      }
    }
  } catch (...) {
  }
  if (ChildWindowCount() > 0 && event.CanVeto()) {
    if (app) app->m_bRestartAfterImport = false;
    event.Veto();
    return;
  }
  SaveWindowPlacement(this);
  event.Skip();
}

std::map<std::string, std::string>* CMainFrame::StateValues() {
  CKorvaneApp* app = KorvaneApp();
  return app != nullptr ? &app->m_stateValues : nullptr;
}
