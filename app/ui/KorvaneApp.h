#pragma once
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/string.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "app/RecentLists.h"
#include "app/SingleInstance.h"
#include "app/StateFile.h"

class CMainFrame;
class CKVCommandLineInfo;
class IQueryWindow;

// The product's caption, the text of every message box and of the main window.
inline constexpr const char* kProductCaption = "Korvane (using ODBC) 6.1";
// The version text of the About box.
inline constexpr const char* kProductVersionText = "Korvane (using ODBC) 6.1.9.76";

// The application object: starts the program (component check, settings root, state
// file, main frame, start-up item), gives every message box the product caption, saves
// the state file at exit and owns the process-wide flags and containers other parts read.
// Everything here runs on the UI thread.
class CKorvaneApp : public wxApp {
 public:
  CKorvaneApp();
  ~CKorvaneApp() override;

  // The start-up sequence; false ends the program.
  bool OnInit() override;
  int OnExit() override;
  // Leaving the main loop is the program's quit request: loops that pump messages stop.
  void ExitMainLoop() override;
  // No exception leaves the event loop: handlers that fail show nothing and the program goes on.
  bool OnExceptionInMainLoop() override;
  void OnUnhandledException() override;
  void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;

  // The start-up sequence on a command line (the program's arguments without its name);
  // false ends the program. OnInit runs it; tests run it themselves.
  bool InitInstance(const wxArrayString& args);
  // The work of the program's end: the state file, and the restart after a settings import.
  int ExitInstance();

  // Every message box of the program: the product caption, and the exclamation icon for
  // OK and OK/Cancel boxes or the question icon for Yes/No(/Cancel) boxes that name no icon.
  // Styles and answers are wx's (wxOK, wxYES_NO, wxCANCEL, wxICON_*). Tests answer boxes
  // through SetMessageBoxAnswerer. Any failure answers wxCANCEL.
  int DoMessageBox(const wxString& text, long style = wxOK, unsigned helpId = 0);

  // The program's folders (no trailing "/", except the temporary folder, which keeps it).
  wxString GetModuleFolder();
  wxString GetTempFolder();
  wxString GetDocumentsFolder();
  wxString GetAppDataFolder();
  wxString GetDesktopFolder();
  void GetDefaultFileFolder(wxString& folder);

  // State file.
  void SetStateFilePaths();
  bool LoadStateFile(wxString& error);
  bool SaveStateFile(wxString& error);
  // Before a settings export: the recent lists, the state file and the window placement.
  bool SaveProfileState(wxString& error);
  // The three recent lists, sized by "Recently Used Lists" "Max Items" and read from the
  // settings (again after that option changes or a settings import); written back at exit.
  void CreateRecentLists();
  void WriteAllRecentLists();
  // After a settings import: the recent lists and the state file read again. With
  // `keepRememberedLists` the remembered folders and files with connections stay as they were.
  // False with `error` when the state file could not be read (the old state is kept then).
  bool ReloadSettingsAfterImport(wxString& error, bool keepRememberedLists);
  // The version 5.0 import offered at the first start: its dialog in start-up mode.
  void RunV5ImportAtStartup();
  void MigrateFolderLocations();

  // The shell's open command ("[open("path")]"), from a later start or a drop: shows the
  // main window and opens the file. False for a command of another form.
  virtual bool OnDDECommand(const wxString& command);
  void OpenDdeFile(const wxString& path);

  // About box (Help > About).
  void OnAppAbout();

  // The single-instance listener: open commands of later starts arrive here.
  void StartInstanceServer();
  void StopInstanceServer();

  // --- members other parts read and write (UI thread only)
  bool m_bRestartAfterImport = false;
  bool m_bCmdLineExecute = false;
  bool m_bLogOpen = false;
  bool m_bAppendStartTime = false;
  bool m_bLowMemory = false;
  bool m_bConnectNoPrompt = false;
  int m_bExplorerTheme = 0;
  int m_nConnections = 0;
  std::map<int, wxString> m_isolationNames;
  wxString m_strStateFile;
  bool m_bVistaOrLater = true;
  bool m_bConnectRetryFailed = false;
  std::list<std::string> m_folderLocations;       // newest first
  std::list<std::string> m_filesWithConnection;   // oldest first
  std::map<std::string, std::string> m_stateValues;
  std::unique_ptr<kv::RecentList> m_recentFiles;
  std::unique_ptr<kv::RecentList> m_recentDataSources;
  std::unique_ptr<kv::RecentList> m_recentDsnLessLogins;
  int m_bFindDone = 0;
  int m_bFindInFilesActive = 0;
  wxString m_strOdbcVersion;
  int m_bUseTaskDialog = 0;
  wxString m_strModuleFolder;
  wxString m_strTempFolder;
  wxString m_strDocumentsFolder;
  wxString m_strAppDataFolder;
  wxString m_strDesktopFolder;
  int m_nUserHandleQuota = 10000;
  int m_nGdiHandleQuota = 10000;
  int m_bStateFileLoaded = 0;
  // What the state file held when this instance last read or wrote it: a save keeps what other
  // instances wrote since and applies only this instance's changes against it.
  kv::StateData m_stateFileBase;

  // The import of the older version's settings, installed by its dialog; start-up offers
  // it when only those settings exist.
  std::function<void()> m_importV5Settings;

  CMainFrame* GetMainFrame() const { return m_pMainFrame; }

 private:
  bool CheckComponents();
  bool IsOnlyV5SettingsPresent();
  void OfferV5SettingsImport();
  void OpenStartupItem();
  // Command-line mode (CommandLineMode.cpp).
  bool ProcessCommandLine(const wxArrayString& args);
  bool RunCommandLine(const CKVCommandLineInfo& info);
  IQueryWindow* RunCommandLineFiles();
  void OnInstanceCommand(const std::string& command);

  CMainFrame* m_pMainFrame = nullptr;
  std::unique_ptr<kv::InstanceServer> m_instanceServer;
};

wxDECLARE_APP(CKorvaneApp);

// The application object, or null while another wxApp runs (the GUI tests).
CKorvaneApp* KorvaneApp();
