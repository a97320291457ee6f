#pragma once
// What a query window needs of the main frame, and what the main frame needs of a query
// window. The main frame implements the first and knows query windows only through the
// second, so neither includes the other's window classes.
#include <wx/string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class wxAuiMDIChildFrame;
class wxMenu;
class wxAuiMDIParentFrame;
class wxStatusBar;
class IQueryWindow;

// The program's find options and remembered find (the main frame's, read at start-up and kept
// up to date by the Environment options).
struct TextFindSettings {
  bool populateFindWhat = true;
  bool closeFindDialog = false;
  bool displayInfoMessages = true;
  std::string findWhat;  // the newest entry of the find history when the program started
  bool matchCase = false;
  bool wholeWord = false;
};

class IQueryWindowShell {
 public:
  // Query windows still open when the main frame goes away are destroyed first.
  virtual ~IQueryWindowShell();

  // The query windows in creation order (a window's number is its 1-based position).
  std::vector<IQueryWindow*> m_childFrames;
  const std::vector<IQueryWindow*>& QueryWindows() const { return m_childFrames; }
  // Called by a window while it is torn down.
  virtual void RemoveQueryWindow(IQueryWindow* window) = 0;
  // 1-based position in the list and the title of its document; 0 when absent.
  virtual int GetChildFrameNumber(IQueryWindow* window, wxString* title) = 0;
  virtual void UpdateConnectionCount() = 0;
  virtual void ActivateNextWindow(bool previous) = 0;
  virtual void ActivateChildFrame(IQueryWindow* window) = 0;
  // Pane 0 of the main status bar (an empty text clears it).
  virtual void SetMainStatusText(const wxString& text) = 0;
  // A window met the memory guard during a run: the program stops writing its state for good.
  virtual void SetLowMemory() {}

  // The last window deactivated while its number was above 8.
  IQueryWindow* m_pLastOverflowChild = nullptr;

 private:
  bool m_bFindInFilesActive = false;

 public:

  // Files and folders: a file opened or saved in a window is remembered for its connection;
  // the file dialogs start in the folder remembered for it.
  virtual void AddToRecentFiles(const wxString& path) { (void)path; }
  // A window that has just connected (or reconnected, or changed its connection) leaves its
  // entries in the recent data sources and "DSN-less" logins.
  virtual void RecordRecentConnection(IQueryWindow* window) { (void)window; }
  virtual void RememberFileConnection(IQueryWindow* window, const wxString& path) {
    (void)window;
    (void)path;
  }
  virtual void RememberFolderLocation(IQueryWindow* window, const wxString& path) = 0;
  virtual wxString GetInitialFileFolder(IQueryWindow* window, bool useDocumentFolder) = 0;

  // Commands of the shell that a query window's keys reach.
  // Mode 0 into the active window, 2 with its connection changed, 3 through the data-source
  // dialog, 4 with the given string, 6 disconnected (1 and 5 are the connection code's).
  virtual void OpenFileWithMode(int mode, const wxString& connect = {}) = 0;
  virtual void OnFilesWithConnection() {}
  // Set while a Find in Files search is confirmed or runs in any window: one at a time.
  virtual bool IsFindInFilesActive() const { return m_bFindInFilesActive; }
  virtual void SetFindInFilesActive(bool active) { m_bFindInFilesActive = active; }
  // Fills a "DSN-less" logins submenu with the installed drivers (for new windows, or for
  // opening files); a disabled "(Empty)" item when there is none.
  // Commit All (true) or Rollback All (false): every window with a pending transaction, in list
  // order, ends it and begins the next; the walk stops at the first window that fails, which is
  // activated. False when a window failed.
  bool EndAllTransactions(bool commit);
  // Whether any query window holds a transaction with changes.
  bool AnyPendingTransaction() const;
  // Disconnect All (false) or Reconnect All (true): pending transactions are committed or rolled
  // back first as the user answers; the first window that fails stops the walk and is activated.
  void DisconnectOrReconnectAll(bool reconnect);
  // A new query window on the window's own connection with the file (see the main frame).
  virtual IQueryWindow* OpenFileWithConnection(IQueryWindow* window, const wxString& path) {
    (void)window;
    (void)path;
    return nullptr;
  }
  // A new query window with the file: on the active window's connection with its attributes
  // changed first, or disconnected. Null when none was made.
  virtual IQueryWindow* OpenFileWithChangedConnection(const wxString& path) {
    (void)path;
    return nullptr;
  }
  virtual IQueryWindow* OpenFileDisconnected(const wxString& path) {
    (void)path;
    return nullptr;
  }
  virtual void FillDriverMenu(wxMenu* menu, bool forOpen);
  virtual void OnGoToLineDialogLastWindowClosed() {}
  virtual TextFindSettings FindSettings() const { return {}; }
  // The editors' preferred face (the desktop's fixed-pitch face found at start-up), or empty.
  virtual wxString PreferredEditorFace() const { return {}; }

  // The program's state values, carried by its state file from run to run (the object
  // explorer's folder filters live there); null when there are none.
  virtual std::map<std::string, std::string>* StateValues() { return nullptr; }
  // The setting "Display Disconnect Prompt": the question before a change of connection.
  virtual bool DisplayDisconnectPrompt() const { return true; }
  virtual void SetDisplayDisconnectPrompt(bool on) { (void)on; }

  // Errors of opening a file: a stop box, or the run's log in command-line mode.
  virtual void ReportOpenError(const wxString& text) = 0;

  // A run of the window has ended (after every step of its end): an exit or Close All that
  // waited for its cancel goes on.
  virtual void QueryRunEnded(IQueryWindow* window) { (void)window; }

  // The main window exists and takes input; its close, posted at most once.
  virtual bool IsAliveAndEnabled() const = 0;
  virtual void PostCloseOnce() = 0;

  // How the window being connected may prompt: a copied string opened silently (the main
  // frame's flag), a requested string that forces the driver's dialog, and the application's
  // try-silently-first flag and its flag of a retried connect that still fails.
  virtual bool NextConnectNoPrompt() const { return false; }
  virtual wxString RequestedConnect() const { return {}; }
  virtual bool ConnectNoPrompt() const { return false; }
  virtual void SetConnectNoPrompt(bool on) { (void)on; }
  virtual void SetConnectRetryFailed(bool failed) { (void)failed; }
};

class CChildFrame;

// A query window as the main frame sees it.
class IQueryWindow {
 public:
  virtual ~IQueryWindow() = default;
  virtual wxAuiMDIChildFrame* GetFrameWindow() = 0;
  virtual CChildFrame* GetChildFrame() = 0;
  // The main frame is going away: the window must not reach it any more.
  virtual void DetachShell() = 0;

  virtual bool IsConnectionOpen() const = 0;
  virtual bool IsDisconnected() const = 0;
  virtual void SetDisconnected(bool disconnected) = 0;
  virtual void SetKeepConnectOptions() = 0;
  // The connection string without its password (the full one when there is none).
  virtual wxString GetConnectString() const = 0;
  // The connection's caption: the key of remembered folders and the start of titles.
  virtual wxString GetConnectionCaption(bool full) const = 0;

  virtual wxString GetDocumentTitle() const = 0;
  virtual wxString GetDocumentPath() const = 0;
  virtual bool IsDocumentModified() const = 0;
  virtual void SetDocumentTitle(const wxString& text) = 0;
  // Puts back a title that GetDocumentTitle gave, as it was (an open that failed).
  virtual void RestoreDocumentTitle(const wxString& title) = 0;
  virtual bool NewDocument() = 0;
  // Reads the file into the document (`reload`: also when it is the document's unchanged file).
  virtual bool OpenDocument(const wxString& path, bool reload = false) = 0;
  virtual void SetDocumentPath(const wxString& path, bool addToRecent) = 0;
  // The save question of an open into this window; false when the user cancelled.
  virtual bool SaveModified() = 0;

  virtual void SetObjectExplorerVisible(bool show) = 0;
  virtual void UpdateObjectExplorerPane(bool disconnecting) = 0;
  virtual void ShowAsDisconnected() = 0;
  virtual void ActivateEditorPane() = 0;
  virtual void RefreshPanes() = 0;
  virtual void FocusActivePane() = 0;
  // The program's windows are enabled again: a focus the window asked for while they were
  // disabled (the toolkit gives none to a disabled window) goes to its active pane now.
  virtual void GiveWithheldFocus() = 0;
  // Whether the window, given this size, shows its bars and a few lines of its editor (the
  // least a tile of a tiled arrangement must give it).
  virtual bool IsUsableAt(const wxSize& size) const = 0;
  // The close handler: may refuse, ask, or close the window.
  virtual void RequestClose() = 0;
};

// How a new query window gets its connection. The connection code installs it; while none is
// installed, new windows stay disconnected. False when the connect failed (the connection code
// has reported why; the half-made window is then closed).
struct QueryWindowConnectRequest {
  wxString connect;          // empty: the data-source dialog
  wxString initialDatabase;  // empty: none
  bool reconnect = false;
  bool changeAttributes = false;
};
using QueryWindowConnector = std::function<bool(IQueryWindow& window, const QueryWindowConnectRequest& request)>;
void SetQueryWindowConnector(QueryWindowConnector connector);
const QueryWindowConnector& GetQueryWindowConnector();

// Creates a query window as a tab of the parent; null with `error` when it cannot be made.
IQueryWindow* CreateQueryWindow(wxAuiMDIParentFrame* parent, IQueryWindowShell* shell,
                                wxString* error);
