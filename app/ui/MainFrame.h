#pragma once
#include <sql.h>
#include <sqlext.h>

#include <type_traits>  // before the weak reference, which uses it

#include <wx/aui/aui.h>
#include <wx/font.h>
#include <wx/weakref.h>

#include <map>
#include <memory>
#include <string>

#include "app/ResourceLinks.h"
#include "common/LogFont.h"
#include "common/ui/CaretBlink.h"
#include "common/WindowQueries.h"
#include "explorer/ui/SchemaProperties.h"
#include "querywin/FolderMemory.h"
#include "querywin/ui/QueryWindowShell.h"

class CGoToLineDlg;
class CKVStatusBar;
class CMDIClientWnd;
class CTabbedClient;
class wxMenu;
class wxMenuBar;

// The program's main window: query windows are tabs of its notebook. It owns the main status
// bar, the shared fonts and per-driver caches of the query windows, the menus of the commands
// that need no query window, the captions, and the program's close. The members of the query
// window list and their creation live in their own source files.
class CMainFrame : public wxAuiMDIParentFrame,
                   public IQueryWindowShell,
                   public ISchemaSheetHolder,
                   public IWindowArranger {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Creates the window: status bar, client area, grid font, default faces, menus.
  bool Create();

  // --- members other parts read and write (UI thread only)
  bool m_bCreatingWindow = false;
  wxString m_strCreateError;
  bool m_bNextConnectNoPrompt = false;
  int m_bOpenFailed = 0;
  int m_bDisplayOpenConnections = 0;
  int m_bDisplayDisconnectPrompt = 1;
  int m_bPopulateFindWhat = 1;
  int m_bCloseFindDialog = 0;
  int m_bDisplayInfoMessages = 1;
  double m_dGridFontSize = 0;
  wxString m_strGridFontFace;
  wxString m_strClearTypeFace;
  wxString m_strMainStatusText;
  int m_bActivationSettled = 1;
  std::map<std::string, std::map<int, std::string>> m_typeInfoCache;
  std::map<std::string, std::vector<std::string>> m_binaryLiteralCache;
  wxString m_strFindWhat;
  int m_bFindMatchCase = 0;
  int m_bFindWholeWord = 0;
  wxString m_strGridFindWhat;
  int m_bGridFindMatchCase = 0;
  int m_bGridFindEntireCell = 0;
  int m_bGridFindByRows = 1;
  wxString m_strExplorerFindWhat;
  int m_bExplorerFindWholeWord = 0;
  int m_bExplorerFindMatchCase = 0;
  int m_bExplorerFindColumns = 0;
  wxString m_strRequestedConnect;
  std::map<int, wxString> m_newDriverIds;
  std::map<int, wxString> m_openDriverIds;
  CMDIClientWnd* m_wndMDIClient = nullptr;
  CKVStatusBar* m_pStatusBar = nullptr;
  wxFont m_explorerFont;
  wxFont m_editorFont;
  wxFont m_resultTextFont;
  kv::LogFont m_gridFont;
  int m_nGridFontBold = 0;
  wxString m_strGridFontName;
  int m_nGridFontSize = 0;
  bool m_bClosePosted = false;
  // The program minimised the window itself (a command-line run): its place is not the user's
  // and is not stored. (GTK reports a window that is merely shown as restored, so only handing
  // the window to the user, as an open command does, clears it.)
  bool m_bMinimizedByProgram = false;
  wxString m_strCommitPrompt;
  wxString m_strNewDriverPrompt;
  wxString m_strOpenDriverPrompt;
  int m_nConnectionsPaneWidth = 173;
  wxString m_strConnectionsPane;

  // The schema property sheet is the main frame's child, disabling it while shown.
  wxWindow* GetSheetParent() override { return this; }

  // Status texts: pane 0 (remembered for the update of id 104) and pane 1.
  void SetMainStatusText(const wxString& text) override;
  void ShowConnectionCount();
  // Number of open query windows and of those with an open connection.
  int QueryWindowCount() const;
  // Every window of the notebook (query windows, and any other window made its tab).
  int ChildWindowCount() const;
  int ConnectedWindowCount() const;

  // The caption: the active query window's document title and the product caption.
  void OnUpdateFrameTitle();

  // The shell's open command (a later start's file, handed over by the single-instance listener):
  // acknowledged by the listener already; carried out only while no modal dialog is open.
  void OnDDEExecute(const wxString& command);

  // The window's normal (not maximised, not minimised) rectangle, kept as it changes.
  wxRect GetNormalRect() const { return m_normalRect; }
  // Set by the window's placement at start, before the window is shown (and maybe maximised).
  void RememberNormalRect(const wxRect& rect) { m_normalRect = rect; }

  // Default grid face and size, from the font of a query window's pane.
  void ChooseUIFont(wxWindow* paneWindow);

  // The menu bar shown while no query window is open (File, Tools, Help), and the one shown
  // with a query window (File, Edit, View, Query, Tools, Window, Help); app/ui/MenuBars.cpp.
  static wxMenuBar* CreateMainMenuBar();
  static wxMenuBar* CreateQueryWindowMenuBar();
  // Shows the menu bar that fits the open windows.
  void UpdateMenuBar();
  wxMenuBar* NoWindowMenuBar() const { return m_pNoWindowBar; }
  wxMenuBar* QueryWindowMenuBar() const { return m_pQueryWindowBar; }

  // Menu and update events go to the active query window's command target first (see
  // querywin/ui/CommandRouting.cpp); the menu bar's items stand greyed unless a handler
  // enables them.
  bool ProcessEvent(wxEvent& event) override;

  // --- query windows (MainFrameWindows.cpp)
  // Creates, connects (unless it is to stay disconnected), titles and lists a new query
  // window, and opens the file in it; null when that failed.
  IQueryWindow* NewQueryWindow(const wxString& connect = {}, const wxString& path = {},
                               const wxString& initialDatabase = {}, bool disconnected = false,
                               bool reconnect = false, bool changeAttributes = false);
  IQueryWindow* GetActiveQueryWindow();
  IQueryWindow* OpenDocumentFile(const wxString& path);
  // A new query window (with the file, when given) on the window's own connection, connecting
  // silently first and starting in the database its catalog bar shows; through the data-source
  // dialogs when the window has no string it can reuse.
  IQueryWindow* OpenFileWithConnection(IQueryWindow* window, const wxString& path) override;
  // A new query window (with the file, when given) on the active window's connection, whose
  // attributes the user changes first; null without an active window.
  IQueryWindow* OpenFileWithActiveConnection(const wxString& path);
  IQueryWindow* OpenFileWithChangedConnection(const wxString& path) override {
    return OpenFileWithActiveConnection(path);
  }
  IQueryWindow* OpenFileDisconnected(const wxString& path) override {
    return NewQueryWindow({}, path, {}, true);
  }
  // The string that opens another window on this window's connection: the full one, password
  // included, held in memory only (the shown and stored forms lack the password).
  static wxString FullConnectString(IQueryWindow* window);
  // The connection-string dialog for a new query window (opening the file when given); the
  // window it created, or null.
  IQueryWindow* ShowConnectionStringDialog(const wxString& path, const wxString& connect = {});
  void OnCloseWindow();
  void RemoveQueryWindow(IQueryWindow* window) override;
  int GetChildFrameNumber(IQueryWindow* window, wxString* title) override;
  void UpdateConnectionCount() override;
  void ActivateNextWindow(bool previous) override;
  void ActivateChildFrame(IQueryWindow* window) override;
  void RememberFolderLocation(IQueryWindow* window, const wxString& path) override;
  wxString GetInitialFileFolder(IQueryWindow* window, bool useDocumentFolder) override;
  void OpenFileWithMode(int mode, const wxString& connect = {}) override;
  void ReportOpenError(const wxString& text) override;
  void RememberFileConnection(IQueryWindow* window, const wxString& path) override;
  // The application's flag of the one Find in Files search.
  bool IsFindInFilesActive() const override;
  // The "Open Files with Connection" dialog, modal.
  void OnFilesWithConnection() override;
  void SetFindInFilesActive(bool active) override;
  bool IsAliveAndEnabled() const override;
  void SetLowMemory() override;
  void PostCloseOnce() override;
  std::map<std::string, std::string>* StateValues() override;
  bool DisplayDisconnectPrompt() const override { return m_bDisplayDisconnectPrompt != 0; }
  void SetDisplayDisconnectPrompt(bool on) override { m_bDisplayDisconnectPrompt = on; }
  bool NextConnectNoPrompt() const override { return m_bNextConnectNoPrompt; }
  wxString RequestedConnect() const override { return m_strRequestedConnect; }
  bool ConnectNoPrompt() const override;
  void SetConnectNoPrompt(bool on) override;
  void SetConnectRetryFailed(bool failed) override;
  TextFindSettings FindSettings() const override;
  wxString PreferredEditorFace() const override { return m_strClearTypeFace; }

  // --- the editors' commands of the main frame (MainFrameEditor.cpp)
  // Go to Line (Ctrl+G): the one modeless Go To dialog, made on first use, else brought forward.
  void OnGoToLine();
  void OnGoToLineDialogLastWindowClosed() override;
  // File > Print Setup...: the session's paper, orientation and printer.
  void OnFilePrintSetup();
  wxWeakRef<CGoToLineDlg> m_dlgGoToLine;

  int m_nUntitledCounter = 0;

  // --- Tools menu: the system tools and the settings commands (MainFrameTools.cpp)
  void LaunchTool(int tool);  // a kv::tools::Tool
  void OnExportSettings();
  void OnImportSettings();
  void OnImportV5Settings();
  // The restart question after an import; true when the user chose to restart now.
  bool AskRestartAfterImport();

  // --- the Window menu and the window list (WindowMenus.cpp)
  // Rewrites the numbered window items of the Window menu as it opens.
  void UpdateWindowMenuItems(wxMenu* menu);
  // The same for the query windows' menu bar, whenever what its items would show has changed
  // (a menu is sized before it opens, so its items are ready beforehand).
  void RefreshWindowMenu();
  // Activates the window at the command's position; false when there is none.
  bool OnOpenConnectionsItem(int command);
  // The Windows dialog, modal.
  void OnWindowList();
  // Whether any query window meets one of the conditions.
  bool AnyChildFrameMatches(const WindowConditions& conditions);

  // --- arrangement (MainFrameArrange.cpp). Query windows are tabs: tiling gives each window a
  // tab set of its own, cascading gathers them into one (app/ui/TabbedClient.h).
  void CascadeWindows();
  void TileWindows(bool sideBySide);
  // Cascades all windows (how 0), or tiles the given ones (1 Tile Horizontally, 2 Tile
  // Vertically), each in a tab set of its own; the others wait behind the first of them.
  void ArrangeWindowSet(const std::vector<IQueryWindow*>& shown, int how);
  void ArrangeMatchingWindows(const WindowConditions& conditions, bool cascade, bool& restoredMinimised) override;
  void RestoreAndCascadeAll(bool& restoredMinimised) override;
  CTabbedClient* TabbedClient() const;
  wxAuiMDIClientWindow* OnCreateClient() override;

  // --- closing every window (MainFrameCloseAll.cpp)
  // The first window that is cancelling (kind 0) or running (kind 1), activated on request.
  bool FindBusyWindow(int kind, bool activate);
  void CancelAllRunning();
  bool CloseIdleWindows(bool all);
  // Close All; true when no query window is left. `exiting`: for the program's exit, which a
  // "No" to leaving an unanswered cancel then carries out once the cancel has ended.
  bool OnCloseAll(bool exiting = false);
  // Waits, the windows answering, until no cancel is within the time its server has to answer
  // it: each has ended or gone unanswered.
  void WaitForAnsweringCancels();
  void QueryRunEnded(IQueryWindow* window) override;
  // What waits for the unanswered cancels to end: nothing, Close All or the program's exit.
  enum class AfterCancels { None, CloseAll, Exit };
  AfterCancels m_afterCancels = AfterCancels::None;
  // Close All was allowed to leave the unanswered cancels (it closes their windows at once).
  bool m_bLeaveUnanswered = false;

  // --- driver menus, recent lists and connection bookkeeping (MainFrameRecent.cpp)
  // The installed drivers, sorted; driver n has the commands kNewDriverFirst + n and
  // kOpenDriverFirst + n, whose menu texts (the name and "...") the two maps hold.
  std::vector<std::string> m_driverNames;
  void BuildDriverMenus();
  // Fills a "DSN-less" Logins submenu once: from its "(Empty)" placeholder or from nothing.
  void FillDriverMenu(wxMenu* menu, bool forOpen) override;
  // The driver name of a driver command; empty for an id without a driver.
  wxString DriverNameOfCommand(int id) const;
  // "DRIVER={name}" for a new-query driver command, else empty.
  wxString GetDriverConnectString(int id);
  void OnNewQueryWithDriver(int id);
  void OnOpenFileWithDriver(int id);
  // The recent entries of a window that has just connected; the request ends here.
  void RecordRecentConnection(IQueryWindow* window) override;
  void ClearRequestedConnect();
  void AddToRecentFiles(const wxString& path) override;
  // Rebuilds the recent submenus of both menu bars from the lists; one submenu of a recent
  // list (by its first command id) for another menu.
  void RefreshRecentMenus();
  void FillRecentSubmenu(wxMenu* menu, int firstId);
  // Fills the driver and recent submenus found anywhere in a menu (the client area's menu).
  void FillConnectionSubmenus(wxMenu* top);
  // A new query window from a recent data source's connection string: its data source name,
  // empty when no window was made. From a recent "DSN-less" login: its connection string.
  wxString OpenRecentDataSource(const wxString& connect);
  wxString OpenRecentDsnLessLogin(const wxString& login);
  void OnRecentItem(int id);

  // --- Help links and pages (MainFrameHelp.cpp)
  std::map<int, kv::ResourceLink> m_resourceLinks;
  bool LoadResourceLinks();
  void BuildResourcesMenu(wxMenu* popup);
  void BuildResourcesMenus();
  // Opens a page of Help in the desktop's browser; a link it does not open is said why.
  void OpenHelpPage(const std::string& url);
  void OnOrganizeResources();

 protected:
  // Enabled again after a connect or a dialog's work: the menu bar follows the windows, and
  // the active query window takes the focus it asked for meanwhile.
  void DoEnable(bool enable) override;

 private:
  // With no query window open the frame holds the keyboard focus itself, so that its keys
  // work at once: where nothing of it has the focus, the toolkit hands the keys to no window.
  void TakeFocusWithoutQueryWindows();
  void BindConnectionMenuCommands();
  void BindHelpCommands();
  void FillDriverMenusOfBars();
  void OnConnectionMenuOpen(wxMenu* menu);
  void BindWindowMenuCommands();
  void ReadGridFont();
  void ProbeClearTypeFont();
  void OnClose(wxCloseEvent& event);
  void OnSizeOrMove(wxEvent& event);
  void OnIdleUpdate(wxIdleEvent& event);
  void OnMenuOpen(wxMenuEvent& event);
  void OnMenuHighlight(wxMenuEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnUpdateNeedsQueryWindow(wxUpdateUIEvent& event);
  void OnUpdateNeedsTwoQueryWindows(wxUpdateUIEvent& event);
  void OnUpdateSettingsTransfer(wxUpdateUIEvent& event);
  void UpdateKeyIndicators();
  void BindQueryWindowCommands();
  void BindEditorCommands();
  void BindToolsCommands();
  void BindFilesWithConnection();
  // Tools > Options (MainFrameOptions.cpp).
  void BindOptionCommands();

  wxRect m_normalRect;
  wxString m_lastIndicators;
  wxMenuBar* m_pNoWindowBar = nullptr;
  wxMenuBar* m_pQueryWindowBar = nullptr;
  std::string m_windowMenuShown;
  // The editing controls' carets stop blinking when the user leaves them alone, so that an
  // idle program sleeps.
  std::unique_ptr<CaretBlinkLimit> m_caretBlinkLimit;
};
