#include "app/ui/KorvaneApp.h"

#include <wx/timer.h>

#include <wx/evtloop.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdlib>
#include <sys/stat.h>

#include "app/DefaultEditor.h"
#include "app/StateFile.h"
#include "app/WindowPlacement.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/CommandLineMode.h"
#include "app/ui/ImportFromV5Dlg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/WindowPlacementWx.h"
#include "common/ComServer.h"
#include "common/ConnectString.h"
#include "common/DrvinfoLib.h"
#include "common/ResourceGuard.h"
#include "common/TaskDialogModel.h"
#include "common/ui/MessageBox.h"
#include "common/ui/MessagePump.h"
#include "platform/uithread/ServerWait.h"
#include "common/ui/TaskDialog.h"
#include "platform/fs/AtomicFile.h"
#include "platform/paths/UserFolders.h"
#include "platform/sysinfo/ui/WindowCounter.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "resources/CommandIds.h"

namespace {

constexpr const char* kProductKey6 = "Software\\Marlowen\\Korvane (using ODBC) 6.1";
constexpr const char* kProductKey5 = "Software\\Marlowen\\Korvane (using ODBC) 5.0";

bool FolderExists(const wxString& path) {
  struct stat st {};
  return ::stat(path.utf8_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const wxString& path) {
  struct stat st {};
  return ::stat(path.utf8_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Utf8(const wxString& s) { return s.ToStdString(wxConvUTF8); }

}  // namespace

CKorvaneApp* KorvaneApp() { return dynamic_cast<CKorvaneApp*>(wxTheApp); }

CKorvaneApp::CKorvaneApp() {
  // The first start offers the older version's settings through this dialog.
  m_importV5Settings = [this] { RunV5ImportAtStartup(); };
}

CKorvaneApp::~CKorvaneApp() {
  StopInstanceServer();
  // A command-line run's log ends with its end mark and takes its file's place.
  FinishCommandLineLog();
}

bool CKorvaneApp::OnInit() {
  SetAppName("KVODBC61");
  SetAppDisplayName(kProductCaption);
  wxArrayString args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  // New windows connect through the connection code and its own dialogs.
  InstallQueryWindowConnector();
  return InitInstance(args);
}

void CKorvaneApp::ExitMainLoop() {
  // Only a main loop that runs ends the program.
  if (wxEventLoopBase* loop = GetMainLoop(); loop && loop->IsRunning()) RequestProgramQuit();
  wxApp::ExitMainLoop();
}

int CKorvaneApp::OnExit() {
  ExitInstance();
  return wxApp::OnExit();
}

bool CKorvaneApp::InitInstance(const wxArrayString& args) {
  wxBusyCursor wait;
  ResetProgramQuit();
  // The resource guards count the program's live windows.
  kv::sysinfo::ui::InstallWindowCounter();

  if (!CheckComponents()) {
    DoMessageBox(
        "The application components may have been corrupted. Please re-run the installer package and then "
        "try again.",
        wxOK | wxICON_ERROR);
    return false;
  }

  // Asked before the settings root exists: only the older version's settings are there.
  bool onlyV5 = IsOnlyV5SettingsPresent();

  kv::SetProfileRegistryKey("Marlowen");
  kv::SetProfileName(kProductCaption);

  SetStateFilePaths();
  // An unattended run (options on the command line) must never wait on a question.
  bool unattended = false;
  for (const wxString& arg : args) unattended = unattended || arg.StartsWith("-");
  if (onlyV5 && !unattended) OfferV5SettingsImport();

  wxString error;
  m_bStateFileLoaded = LoadStateFile(error) ? 1 : 0;

  // Folders remembered in the settings by older builds move into the state file once.
  if (m_bStateFileLoaded && kv::GetProfileInt("General", "FLT", 0) == 0) {
    if (m_folderLocations.empty()) MigrateFolderLocations();
    kv::WriteProfileInt("General", "FLT", 1);
  }

  // The handle quotas of the guards: open descriptors against their limit, live windows
  // against the window quota.
  SetGuiHandleQuotas(GuiHandleQuotas{0, static_cast<uint32_t>(m_nUserHandleQuota)});

  m_bExplorerTheme = kv::GetProfileInt("Options\\Environment\\Other", "Explorer Theme", m_bVistaOrLater ? 1 : 0);

  CreateRecentLists();

  auto* frame = new CMainFrame();
  if (!frame->Create()) {
    delete frame;
    return false;
  }
  m_pMainFrame = frame;
  SetTopWindow(frame);

  // The desktop opens SQL files with this program when the editor option asks for it.
  if (kv::GetProfileInt("Options\\Editor", "Default Editor", 0) != 0)
    kv::SetDefaultEditor(true, Utf8(GetModuleFolder() + "/KVODBC61"));

  // A start without arguments or with one file listens for the open commands of later starts.
  if (args.empty() || (args.size() == 1 && !args[0].StartsWith("-"))) StartInstanceServer();

  if (!args.empty()) return ProcessCommandLine(args);

  LoadWindowPlacement(kv::SW_SHOWNORMAL, frame);
  OpenStartupItem();
  return true;
}

int CKorvaneApp::ExitInstance() {
  StopInstanceServer();
  try {
    WriteAllRecentLists();
  } catch (...) {
  }
  try {
    if (!m_bLowMemory && !m_bCmdLineExecute) {
      wxString error;
      SaveStateFile(error);
    }
  } catch (...) {
  }
  try {
    if (m_bRestartAfterImport) {
      m_bRestartAfterImport = false;
      wxString program = GetModuleFolder() + "/KVODBC61";
      const char* argvRestart[] = {nullptr, nullptr};
      std::string programUtf8 = Utf8(program);
      argvRestart[0] = programUtf8.c_str();
      if (wxExecute(const_cast<char**>(argvRestart), wxEXEC_ASYNC) <= 0)
        DoMessageBox("'" + program + "' could not be started.", wxOK | wxICON_ERROR);
    }
  } catch (...) {
  }
  m_pMainFrame = nullptr;
  return 0;
}

bool CKorvaneApp::CheckComponents() {
  // The files the build puts beside the program; the first missing one fails the check.
  for (const char* name : {kDrvinfoServerFile, "KVODBC61", "readme.htm"})
    if (!FileExists(GetModuleFolder() + "/" + name)) return false;
  // The driver-information component registers itself the first time; whether it could
  // shows when it is used.
  RegisterComServer(kDrvinfoVersionIndependentProgId, kDrvinfoServerFile);
  return true;
}

bool CKorvaneApp::IsOnlyV5SettingsPresent() {
  auto& store = kv::reg::RegistryStore::CurrentUser();
  return !store.KeyExists(kProductKey6) && store.KeyExists(kProductKey5);
}

void CKorvaneApp::OfferV5SettingsImport() {
  // Offered only where the import can run.
  if (!m_importV5Settings) return;
  try {
    std::string headline = "Korvane (using ODBC) 5.0 settings found.";
    std::string footer =
        "Alternatively, from within the application, choose Tools > Settings > Import v5.0 Settings... from the "
        "main menu.";
    int answer = 0;
    if (CanUseTaskDialog()) {
      CKVTaskDialog dlg("", headline, kProductCaption, TDCBF_CANCEL_BUTTON, footer);
      dlg.SetMainIcon(TD_INFORMATION_ICON);
      dlg.AddButton("&Import Now", TDID_YES);
      dlg.SetDefaultButton(TDID_CANCEL);
      dlg.SetDialogWidth(280);
      answer = dlg.DoModal() == TDID_YES ? wxYES : wxCANCEL;
    } else {
      answer = DoMessageBox(headline + "\n\nDo you want to import them now?\n\n[" + footer + "]",
                            wxYES_NO | wxICON_QUESTION);
    }
    if (answer == wxYES) m_importV5Settings();
  } catch (...) {
  }
}

void CKorvaneApp::OpenStartupItem() {
  int item = kv::GetProfileInt("Customize\\Application Startup", "Startup Item", 0);
  int command = 0;
  switch (item) {
    case 0:
      // A new query window through the data-source dialogs.
      m_pMainFrame->NewQueryWindow();
      return;
    case 1: {
      // The saved "DSN-less" driver, completed by the driver's own dialog.
      std::string driver =
          kv::GetProfileString("Customize\\Application Startup", "Startup \"DSN-less\" String", "");
      m_pMainFrame->m_strRequestedConnect = wxString::FromUTF8(driver);
      m_pMainFrame->NewQueryWindow(wxString::FromUTF8(MakeDriverConnectString(driver)));
      return;
    }
    case 2:
      command = kvid::kNewQueryConnectionString;
      break;
    case 4:
      command = kvid::kFilesWithConnection;
      break;
    default:
      return;
  }
  wxCommandEvent event(wxEVT_MENU, command);
  event.SetEventObject(m_pMainFrame);
  m_pMainFrame->ProcessWindowEvent(event);
}

int CKorvaneApp::DoMessageBox(const wxString& text, long style, unsigned) {
  try {
    wxWindow* parent = m_pMainFrame && m_pMainFrame->IsShown() ? m_pMainFrame : nullptr;
    int answer = KvMessageBox(text, style, parent);
    return answer;
  } catch (...) {
    return wxCANCEL;
  }
}

bool CKorvaneApp::OnExceptionInMainLoop() { return true; }

void CKorvaneApp::OnUnhandledException() {}

void CKorvaneApp::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const {
  // A failing command shows nothing and the program goes on.
  try {
    wxApp::HandleEvent(handler, func, event);
  } catch (...) {
  }
}

// --- folders

wxString CKorvaneApp::GetModuleFolder() {
  if (m_strModuleFolder.empty()) m_strModuleFolder = wxString::FromUTF8(kv::paths::ProgramFolder());
  return m_strModuleFolder;
}

wxString CKorvaneApp::GetTempFolder() {
  if (m_strTempFolder.empty()) {
    m_strTempFolder = wxString::FromUTF8(kv::paths::TempFolder());
    if (!m_strTempFolder.EndsWith("/")) m_strTempFolder += "/";
  }
  return m_strTempFolder;
}

wxString CKorvaneApp::GetDocumentsFolder() {
  if (!m_strDocumentsFolder.empty()) return m_strDocumentsFolder;
  wxString docs;
  if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && *env == '/') docs = wxString::FromUTF8(env);
  else docs = wxStandardPaths::Get().GetDocumentsDir();
  if (docs.empty()) return {};
  wxString folder = docs + "/KVODBC61";
  if (FolderExists(folder) || kv::fs::MakeFolders(Utf8(folder), 0700)) m_strDocumentsFolder = folder;
  return m_strDocumentsFolder;
}

wxString CKorvaneApp::GetAppDataFolder() {
  if (!m_strAppDataFolder.empty()) return m_strAppDataFolder;
  std::string data = kv::paths::DataHome();
  if (data.empty()) return {};
  wxString folder = wxString::FromUTF8(data) + "/Marlowen/KVODBC61";
  if (FolderExists(folder) || kv::fs::MakeFolders(Utf8(folder), 0700)) m_strAppDataFolder = folder;
  return m_strAppDataFolder;
}

wxString CKorvaneApp::GetDesktopFolder() {
  if (m_strDesktopFolder.empty()) m_strDesktopFolder = wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop);
  return m_strDesktopFolder;
}

void CKorvaneApp::GetDefaultFileFolder(wxString& folder) {
  if (!folder.empty()) return;
  folder = GetDocumentsFolder();
  if (folder.empty()) folder = GetDesktopFolder();
  if (folder.empty()) folder = GetTempFolder();
}

// --- state file

void CKorvaneApp::SetStateFilePaths() {
  wxString folder = GetAppDataFolder();
  if (folder.empty()) folder = GetModuleFolder();
  m_strStateFile = folder + "/ooefs.dat";
}

bool CKorvaneApp::LoadStateFile(wxString& error) {
  wxBusyCursor wait;
  kv::StateData data;
  data.folderLocations = m_folderLocations;
  data.filesWithConnection = m_filesWithConnection;
  data.stateValues = m_stateValues;
  std::string text;
  bool ok = kv::LoadStateFile(Utf8(m_strStateFile), data, text);
  error = wxString::FromUTF8(text);
  if (ok) {
    m_stateFileBase = data;
    m_folderLocations = std::move(data.folderLocations);
    m_filesWithConnection = std::move(data.filesWithConnection);
    m_stateValues = std::move(data.stateValues);
  }
  return ok;
}

bool CKorvaneApp::SaveStateFile(wxString& error) {
  error.clear();
  if (m_bLowMemory || m_bCmdLineExecute) return true;
  // A file that was not read whole at start is never replaced.
  if (!m_bStateFileLoaded) return true;
  wxBusyCursor wait;
  kv::StateData data;
  data.folderLocations = m_folderLocations;
  data.filesWithConnection = m_filesWithConnection;
  data.stateValues = m_stateValues;
  std::string text;
  kv::StateData merged;
  bool ok = kv::SaveStateFile(Utf8(m_strStateFile), m_stateFileBase, data, merged, text);
  error = wxString::FromUTF8(text);
  if (ok) {
    // What other instances wrote is this instance's too from now on: a later save keeps it.
    m_stateFileBase = merged;
    m_folderLocations = std::move(merged.folderLocations);
    m_filesWithConnection = std::move(merged.filesWithConnection);
    m_stateValues = std::move(merged.stateValues);
  }
  return ok;
}

void CKorvaneApp::CreateRecentLists() {
  const int size = kv::RecentListSize(kv::GetProfileInt("Recently Used Lists", "Max Items", 16));
  auto make = [size](const char* section, const char* format, bool fileList) {
    auto list = std::make_unique<kv::RecentList>(kv::RecentListSpec{section, format, fileList}, size);
    list->Read();
    return list;
  };
  m_recentFiles = make("Recently Used Lists\\Recent File List", "File%d", true);
  m_recentDataSources = make("Recently Used Lists\\Recent Data Sources", "DataSourceN%d", false);
  m_recentDsnLessLogins = make("Recently Used Lists\\Recent \"DSN-less\" Logins", "DSNLessLogin%d", false);
  if (m_pMainFrame) m_pMainFrame->RefreshRecentMenus();
}

void CKorvaneApp::WriteAllRecentLists() {
  if (m_bLowMemory || m_bCmdLineExecute) return;
  for (auto* list : {m_recentFiles.get(), m_recentDataSources.get(), m_recentDsnLessLogins.get()})
    if (list) list->Write();
}

bool CKorvaneApp::SaveProfileState(wxString& error) {
  error.clear();
  if (m_bLowMemory || m_bCmdLineExecute) return true;
  WriteAllRecentLists();
  // The lists now hold what other running programs wrote too.
  if (m_pMainFrame) m_pMainFrame->RefreshRecentMenus();
  bool ok = SaveStateFile(error);
  SaveWindowPlacement(m_pMainFrame);
  return ok;
}

bool CKorvaneApp::ReloadSettingsAfterImport(wxString& error, bool keepRememberedLists) {
  error.clear();
  // The imported recent lists replace the ones in memory, which would otherwise be written
  // over them at exit.
  CreateRecentLists();
  auto folders = m_folderLocations;
  auto files = m_filesWithConnection;
  auto values = m_stateValues;
  m_folderLocations.clear();
  m_filesWithConnection.clear();
  m_stateValues.clear();
  bool ok = LoadStateFile(error);
  if (ok) {
    m_bStateFileLoaded = 1;
    error.clear();
  } else {
    m_stateValues = std::move(values);
    keepRememberedLists = true;
    if (error.empty()) error = "An unknown error has occurred.";
  }
  if (keepRememberedLists) {
    m_folderLocations = std::move(folders);
    m_filesWithConnection = std::move(files);
  }
  return ok;
}

void CKorvaneApp::RunV5ImportAtStartup() {
  CImportFromV5Dlg dlg(nullptr, true);
  if (dlg.ShowModal() == wxID_OK && !dlg.m_strMessage.empty()) DoMessageBox(dlg.m_strMessage, wxOK | wxICON_ERROR);
}

void CKorvaneApp::MigrateFolderLocations() {
  try {
    m_folderLocations.clear();
    const std::string section = "General\\Folder Locations";
    for (const std::string& name : kv::ProfileEntryNames(section)) {
      if (m_folderLocations.size() >= 512) break;
      m_folderLocations.push_back(name + kv::kFolderLocationSeparator + kv::GetProfileString(section, name, ""));
    }
    kv::DeleteProfileSection(section);
  } catch (...) {
  }
}

// --- about

void CKorvaneApp::OnAppAbout() {
  try {
    CAboutDlg dlg(m_pMainFrame);
    dlg.ShowModal();
  } catch (const std::exception& e) {
    DoMessageBox(e.what()[0] ? wxString::FromUTF8(e.what()) : wxString("An unknown error has occurred."),
                 wxOK | wxICON_ERROR);
  } catch (...) {
    DoMessageBox("An unknown error has occurred.", wxOK | wxICON_ERROR);
  }
}

// --- single instance

void CKorvaneApp::StartInstanceServer() {
  if (m_instanceServer) return;
  std::string path = kv::InstanceSocketPath();
  if (path.empty()) return;
  auto server = std::make_unique<kv::InstanceServer>();
  // The listener's thread only queues the command; the UI thread carries it out.
  if (server->Start(path, [this](const std::string& command) {
        CallAfter([this, command] { OnInstanceCommand(command); });
      }))
    m_instanceServer = std::move(server);
}

void CKorvaneApp::StopInstanceServer() {
  if (m_instanceServer) m_instanceServer->Stop();
  m_instanceServer.reset();
}

void CKorvaneApp::OnInstanceCommand(const std::string& command) {
  // While a call waits on a server the program takes no other command: a file handed over
  // meanwhile opens once the wait is over.
  if (kv::wait::IsWaiting()) {
    auto* retry = new wxTimer;
    retry->Bind(wxEVT_TIMER, [this, retry, command](wxTimerEvent&) {
      CallAfter([retry] { delete retry; });
      OnInstanceCommand(command);
    });
    retry->StartOnce(200);
    return;
  }
  if (m_pMainFrame) m_pMainFrame->OnDDEExecute(wxString::FromUTF8(command));
}
