// The main frame's query windows: creating them, the list in creation order, activating,
// numbering and counting them, and opening files into them.
#include <sql.h>
#include <sqlext.h>

#include <wx/aui/aui.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/ui/MainFrame.h"
#include "querywin/DocTitle.h"
#include "querywin/FolderMemory.h"
#include "querywin/Profile.h"
#include "common/ui/MessageBox.h"
#include "querywin/ui/Prompts.h"
#include "app/StateFile.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MDIClientWnd.h"
#include "common/AppLog.h"
#include "common/ConnectString.h"
#include "common/ResourceGuard.h"
#include "common/StringHelpers.h"
#include "connection/ConnectionInfo.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "connection/DataSourceNames.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/CommandRouting.h"
#include "resources/CommandIds.h"

namespace {
constexpr const char* kCloseSomeWindows = "Please close some windows and then try again.";
}

void CMainFrame::BindQueryWindowCommands() {
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    // A new window on the active window's connection string, also when that window has since
    // disconnected; a window that never connected has none, and the new one asks for a data
    // source. Failures are reported by the window's connect itself.
    IQueryWindow* active = GetActiveQueryWindow();
    if (active == nullptr) return;
    wxBusyCursor wait;
    SetMainStatusText("Establishing new connection...");
    OpenFileWithConnection(active, {});
    SetMainStatusText("");
  }, kvid::kNewQueryWithCurrentConnection);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    wxBusyCursor wait;
    SetMainStatusText("Establishing new connection...");
    OpenFileWithActiveConnection({});
    SetMainStatusText("");
  }, kvid::kNewQueryWithChangedConnection);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenFileWithMode(1); }, kvid::kFileOpenWithCurrentConnection);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenFileWithMode(2); }, kvid::kFileOpenWithChangedConnection);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenFileWithMode(3); }, kvid::kFileOpenWithDataSources);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenFileWithMode(5); }, kvid::kFileOpenWithConnectionString);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    wxBusyCursor wait;
    NewQueryWindow({}, {}, {}, true);
  }, kvid::kNewQueryDisconnected);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCloseWindow(); }, kvid::kWindowClose);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenFileWithMode(0); }, kvid::kFileOpen);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenFileWithMode(6); }, kvid::kFileOpenDisconnected);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ActivateNextWindow(false); }, kvid::kWindowNext);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ActivateNextWindow(true); }, kvid::kWindowPrevious);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnOpenConnectionsItem(e.GetId()); }, kvid::kWindowItemFirst,
       kvid::kWindowItemLabelLast);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    wxBusyCursor wait;
    NewQueryWindow();
  }, kvid::kNewQueryDataSources);
  // What enables them: the commands that make a new window from nothing are always there; the
  // ones on the active window's connection or file need an active query window.
  auto always = [](wxUpdateUIEvent& e) { e.Enable(true); };
  auto withActive = [this](wxUpdateUIEvent& e) { e.Enable(GetActiveQueryWindow() != nullptr); };
  for (int id : {kvid::kNewQueryDataSources, kvid::kNewQueryConnectionString, kvid::kNewQueryDisconnected,
                 kvid::kFileOpenWithDataSources, kvid::kFileOpenWithConnectionString, kvid::kFileOpenDisconnected})
    Bind(wxEVT_UPDATE_UI, always, id);
  for (int id : {kvid::kNewQueryWithCurrentConnection, kvid::kNewQueryWithChangedConnection,
                 kvid::kFileOpenWithCurrentConnection, kvid::kFileOpenWithChangedConnection, kvid::kWindowClose})
    Bind(wxEVT_UPDATE_UI, withActive, id);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    const int n = e.GetId() - kvid::kWindowItemFirst + 1;
    e.Enable(n >= 1 && n <= static_cast<int>(m_childFrames.size()));
  }, kvid::kWindowItemFirst, kvid::kWindowItemLabelLast);
  // The program's keys where the focus is outside a query window's panes (the tab bar, the
  // empty client area): the key table, routed to the active query window as from the menu bar.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (!kvcmd::DispatchKey(this, e)) e.Skip();
  });
}

IQueryWindow* CMainFrame::GetActiveQueryWindow() {
  wxAuiMDIChildFrame* child = GetActiveChild();
  for (IQueryWindow* w : m_childFrames)
    if (w->GetFrameWindow() == child) return w;
  return nullptr;
}

IQueryWindow* CMainFrame::NewQueryWindow(const wxString& connect, const wxString& path,
                                         const wxString& initialDatabase, bool disconnected,
                                         bool reconnect, bool changeAttributes) {
  wxBusyCursor wait;
  IQueryWindow* result = nullptr;
  try {
    if (!disconnected) SetMainStatusText("Establishing new connection...");
    if (IQueryWindow* active = GetActiveQueryWindow()) active->GetFrameWindow()->Update();
    Update();
    m_bOpenFailed = 0;

    std::string memory;
    if (!CheckMemoryUsage(memory)) {
      KvMessageBox(wxString::FromUTF8(memory), wxOK | wxICON_ERROR, this);
    } else if (IQueryWindow* w = CreateQueryWindow(this, this, &m_strCreateError)) {
      // The grey area leaves the notebook to the new tab now, before the frame lays out again.
      if (m_wndMDIClient) m_wndMDIClient->Refit();
      w->SetDisconnected(disconnected);
      if (path.empty()) w->NewDocument();
      const QueryWindowConnector& connector = GetQueryWindowConnector();
      bool usable = true;
      if (!disconnected) {
        if (connector) {
          QueryWindowConnectRequest request{connect, initialDatabase, reconnect, changeAttributes};
          usable = connector(*w, request);
          // The About box shows the driver manager's ODBC version once a connection read it.
          CKorvaneApp* app = KorvaneApp();
          if (usable && app && app->m_strOdbcVersion.empty())
            app->m_strOdbcVersion = wxString::FromUTF8(GetOdbcVersionText());
        } else {
          // No connection code: the window opens disconnected.
          disconnected = true;
          w->SetDisconnected(true);
        }
      }
      if (!usable) {
        // The connect code has said why; the half-made window goes silently, and with no
        // other window the frame takes back the focus the half-made one had.
        w->DetachShell();
        w->GetFrameWindow()->Destroy();
        if (m_childFrames.empty()) CallAfter([this] { TakeFocusWithoutQueryWindows(); });
      } else {
        if (!disconnected) RecordRecentConnection(w);
        if (w->GetDocumentTitle().empty())
          w->SetDocumentTitle(wxString::FromUTF8(kv::doctitle::NewQueryText(++m_nUntitledCounter)));
        if (kv::AppProfile().GetInt("Options\\Object Explorer", "Hide", -1) == 1)
          w->SetObjectExplorerVisible(false);
        m_bCreatingWindow = true;
        w->GetFrameWindow()->Show();
        m_bCreatingWindow = false;
        if (disconnected) w->ShowAsDisconnected();
        w->ActivateEditorPane();
        m_childFrames.push_back(w);
        UpdateMenuBar();
        w->RefreshPanes();
        UpdateConnectionCount();
        result = w;
        if (!path.empty()) {
          if (w->OpenDocument(path)) {
            w->SetDocumentPath(path, true);
          } else {
            m_bOpenFailed = 1;
            result = nullptr;
          }
        }
        w->SetKeepConnectOptions();
      }
    } else {
      if (!m_strCreateError.empty())
        KvMessageBox(m_strCreateError, wxOK | wxICON_ERROR, this);
      else
        KvMessageBox(kCloseSomeWindows, wxOK | wxICON_INFORMATION, this);
    }
  } catch (...) {
    result = nullptr;
  }
  // A requested connection is used once, whether or not it succeeded.
  if (CKorvaneApp* app = KorvaneApp()) app->m_bConnectNoPrompt = false;
  m_strCreateError.clear();
  m_bNextConnectNoPrompt = false;
  m_strRequestedConnect.clear();
  SetMainStatusText("");
  return result;
}

void CMainFrame::RemoveQueryWindow(IQueryWindow* window) {
  m_childFrames.erase(std::remove(m_childFrames.begin(), m_childFrames.end(), window),
                      m_childFrames.end());
  UpdateMenuBar();
  // The last window took the focus with it; the frame takes it once the window is gone.
  if (m_childFrames.empty()) CallAfter([this] { TakeFocusWithoutQueryWindows(); });
}

void CMainFrame::TakeFocusWithoutQueryWindows() {
  if (!m_childFrames.empty() || IsBeingDeleted() || !IsShown() || !IsEnabled()) return;
  wxWindow* focus = wxWindow::FindFocus();
  // A window of the frame that has the focus keeps it; the focus of a window on its way out
  // (hidden, destroyed at the next idle time) is no focus.
  if (focus && wxGetTopLevelParent(focus) == this && focus->IsShownOnScreen()) return;
  // The grey area stands for the frame while no query window is open (a click there puts the
  // focus in it too).
  if (m_wndMDIClient) {
    m_wndMDIClient->Refit();
    m_wndMDIClient->SetFocus();
  }
}

int CMainFrame::GetChildFrameNumber(IQueryWindow* window, wxString* title) {
  if (title) title->clear();
  if (!window) return 0;
  int n = 0;
  for (IQueryWindow* w : m_childFrames) {
    ++n;
    if (w == window) {
      if (title) *title = w->GetDocumentTitle();
      return n;
    }
  }
  return static_cast<int>(m_childFrames.size());
}

void CMainFrame::UpdateConnectionCount() {
  try {
    int connections = 0;
    for (IQueryWindow* w : m_childFrames)
      if (w->IsConnectionOpen()) ++connections;
    if (CKorvaneApp* app = KorvaneApp()) app->m_nConnections = connections;
    ShowConnectionCount();
  } catch (...) {
  }
}

void CMainFrame::ActivateNextWindow(bool previous) {
  if (m_childFrames.empty()) return;
  if (previous)
    ActivatePrevious();
  else
    ActivateNext();
  if (IQueryWindow* w = GetActiveQueryWindow()) w->FocusActivePane();
}

void CMainFrame::ActivateChildFrame(IQueryWindow* window) {
  if (!window) return;
  try {
    m_bActivationSettled = 0;
    window->GetFrameWindow()->Activate();
    m_bActivationSettled = 1;
    window->RefreshPanes();
    window->FocusActivePane();
  } catch (...) {
  }
}

void CMainFrame::DoEnable(bool enable) {
  wxAuiMDIParentFrame::DoEnable(enable);
  if (!enable || IsBeingDeleted()) return;
  try {
    UpdateMenuBar();
    if (IQueryWindow* w = GetActiveQueryWindow()) w->GiveWithheldFocus();
  } catch (...) {
  }
}

void CMainFrame::OnCloseWindow() {
  wxBusyCursor wait;
  if (IQueryWindow* w = GetActiveQueryWindow()) w->RequestClose();
}

void CMainFrame::RememberFolderLocation(IQueryWindow* window, const wxString& path) {
  try {
    if (!window) return;
    const std::string key =
        kv::FolderMemory::KeyFromCaption(window->GetConnectionCaption(true).utf8_string());
    CKorvaneApp* app = KorvaneApp();
    if (!app) return;
    kv::FolderMemory(app->m_folderLocations).Remember(key, path.utf8_string(), kv::AppProfile());
  } catch (...) {
  }
}

wxString CMainFrame::GetInitialFileFolder(IQueryWindow* window, bool useDocumentFolder) {
  try {
    std::string doc, caption;
    if (window) {
      if (useDocumentFolder) doc = window->GetDocumentPath().utf8_string();
      caption = window->GetConnectionCaption(true).utf8_string();
    }
    CKorvaneApp* app = KorvaneApp();
    if (!app) return {};
    const std::string folder = kv::FolderMemory(app->m_folderLocations).InitialFolder(
        doc, kv::FolderMemory::KeyFromCaption(caption), caption, kv::AppProfile(),
        [&] {
          wxString d;
          app->GetDefaultFileFolder(d);
          return d.utf8_string();
        }());
    return wxString::FromUTF8(folder);
  } catch (...) {
    return {};
  }
}

IQueryWindow* CMainFrame::OpenDocumentFile(const wxString& path) {
  wxBusyCursor wait;
  try {
    IQueryWindow* active = GetActiveQueryWindow();
    if (!active) return NewQueryWindow({}, path);
    if (path.CmpNoCase(active->GetDocumentPath()) == 0 && !active->IsDocumentModified()) return active;
    if (!active->SaveModified()) return nullptr;
    // The title as the save question left it (a save gives the document a new name).
    const wxString title = active->GetDocumentTitle();
    if (active->OpenDocument(path, true)) {
      active->SetDocumentPath(path, true);
      return active;
    }
    active->RestoreDocumentTitle(title);
  } catch (...) {
  }
  return nullptr;
}

IQueryWindow* CMainFrame::OpenFileWithConnection(IQueryWindow* window, const wxString& path) {
  CChildFrame* f = window ? window->GetChildFrame() : nullptr;
  if (f == nullptr) return nullptr;
  // The copied string is tried silently first.
  m_bNextConnectNoPrompt = true;
  const std::string& connect = f->m_strConnect;
  if (connect.empty() || IsDb2DsnWithoutAlias(f->m_bDbmsDb2, f->m_strDsn, connect)) return NewQueryWindow({}, path);
  wxString database;
  if (f->m_bCatalogBarInUse && f->m_wndCatalogCombo) database = f->m_wndCatalogCombo->GetStringSelection();
  return NewQueryWindow(wxString::FromUTF8(connect), path, database);
}

wxString CMainFrame::FullConnectString(IQueryWindow* window) {
  CChildFrame* f = window ? window->GetChildFrame() : nullptr;
  if (f == nullptr) return {};
  return f->m_strConnect.empty() ? window->GetConnectString() : wxString::FromUTF8(f->m_strConnect);
}

IQueryWindow* CMainFrame::OpenFileWithActiveConnection(const wxString& path) {
  IQueryWindow* active = GetActiveQueryWindow();
  if (active == nullptr) return nullptr;
  const wxString connect = active->GetConnectString();
  return NewQueryWindow(connect, path, {}, false, !connect.empty(), !connect.empty());
}

void CMainFrame::OpenFileWithMode(int mode, const wxString& connect) {
  wxBusyCursor wait;
  try {
    IQueryWindow* active = GetActiveQueryWindow();
    kvui::FileRequest req;
    req.title = "Open File";
    req.wildcard = "SQL Files (*.sql)|*.sql|All Files (*.*)|*.*";
    req.defaultExtension = "sql";
    req.folder = GetInitialFileFolder(active, true);
    const wxString path = kvui::AskFilePath(req, this);
    if (path.empty()) return;
    switch (mode) {
      case 0: OpenDocumentFile(path); break;
      case 1: OpenFileWithConnection(active, path); break;
      case 2: OpenFileWithActiveConnection(path); break;
      case 3: NewQueryWindow({}, path); break;
      case 4: NewQueryWindow(connect, path); break;
      case 5: ShowConnectionStringDialog(path); break;
      case 6: NewQueryWindow({}, path, {}, true); break;
      default: break;
    }
  } catch (const std::exception& e) {
    KvMessageBox(wxString::FromUTF8(e.what()).Left(520), wxOK | wxICON_ERROR, this);
  } catch (...) {
    KvMessageBox("An unknown error has occurred.", wxOK | wxICON_ERROR, this);
  }
}

void CMainFrame::ReportOpenError(const wxString& text) {
  // A command-line run writes the error to its log and ends instead of waiting on a box.
  if (IsLogOpen()) {
    WriteLog("[Exception(s)]\n" + text.utf8_string() + "\n\n");
    if (IsAliveAndEnabled()) PostCloseOnce();
    return;
  }
  KvMessageBox(text, wxOK | wxICON_ERROR, this);
}

bool CMainFrame::IsAliveAndEnabled() const { return !IsBeingDeleted() && IsEnabled(); }

void CMainFrame::SetLowMemory() {
  if (CKorvaneApp* app = KorvaneApp()) app->m_bLowMemory = true;
}

void CMainFrame::PostCloseOnce() {
  if (m_bClosePosted || IsBeingDeleted()) return;
  m_bClosePosted = true;
  CallAfter([this] { Close(); });
}

IQueryWindow* CMainFrame::ShowConnectionStringDialog(const wxString& path, const wxString& connect) {
  struct Host : IConnectionStringDlgHost {
    CMainFrame* frame = nullptr;
    IQueryWindow* window = nullptr;
    void SetConnectNoPrompt(bool on) override { frame->SetConnectNoPrompt(on); }
    bool NewQueryWindow(const std::string& connect, const std::string& file) override {
      window = frame->NewQueryWindow(wxString::FromUTF8(connect), wxString::FromUTF8(file));
      return window != nullptr;
    }
    bool ConnectTarget(const std::string&) override { return false; }
  } host;
  host.frame = this;
  wxBusyCursor wait;
  CConnectConnectionStringDlg dlg(this, host, path.utf8_string(), false, connect.utf8_string());
  return dlg.ShowModal() == wxID_OK ? host.window : nullptr;
}

bool CMainFrame::ConnectNoPrompt() const {
  CKorvaneApp* app = KorvaneApp();
  return app && app->m_bConnectNoPrompt;
}

void CMainFrame::SetConnectNoPrompt(bool on) {
  if (CKorvaneApp* app = KorvaneApp()) app->m_bConnectNoPrompt = on;
}

void CMainFrame::SetConnectRetryFailed(bool failed) {
  if (CKorvaneApp* app = KorvaneApp()) app->m_bConnectRetryFailed = failed;
}

bool CMainFrame::IsFindInFilesActive() const {
  CKorvaneApp* app = KorvaneApp();
  return app ? app->m_bFindInFilesActive != 0 : IQueryWindowShell::IsFindInFilesActive();
}

void CMainFrame::SetFindInFilesActive(bool active) {
  if (CKorvaneApp* app = KorvaneApp())
    app->m_bFindInFilesActive = active ? 1 : 0;
  else
    IQueryWindowShell::SetFindInFilesActive(active);
}
