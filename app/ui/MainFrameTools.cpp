// The Tools menu of the main frame: the system tools started beside the program, and the
// settings commands (export, import, import of version 5.0's settings) with the restart that
// makes imported settings take effect. The connection-string dialog's Tools submenu passes its
// clicks here too, so one handler serves both.
#include <wx/utils.h>

#include "app/SettingsTransfer.h"
#include "app/ToolLaunchers.h"
#include "app/ui/ImportFromV5Dlg.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SettingsFileDlg.h"
#include "common/StringHelpers.h"
#include "common/TaskDialogModel.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "platform/registry/Profile.h"
#include "platform/shell/ShellLaunch.h"
#include "resources/CommandIds.h"

namespace {

using kv::tools::Tool;

// Ties each menu command to its tool. BindToolsCommands loops over the table, so a new row is
// enough to bind another command.
constexpr std::pair<int, Tool> kTools[] = {
    {kvid::kToolOdbcAdministrator, Tool::OdbcAdministrator}, {kvid::kToolServices, Tool::Services},
    {kvid::kToolRemoteDesktop, Tool::RemoteDesktop},         {kvid::kToolTaskScheduler, Tool::TaskScheduler},
    {kvid::kToolSystemInformation, Tool::SystemInformation}, {kvid::kToolCommandPrompt, Tool::CommandPrompt},
};

constexpr const char* kRestartQuestion = "The imported settings will take effect when you restart the application.";

// The folder a settings dialog opens in: the last one used, else the default file folder.
wxString SettingsInitialFolder() {
  // The value is trimmed, so a stored entry of blanks counts as none and the default folder is
  // used.
  wxString folder = wxString::FromUTF8(Trim(kv::GetProfileString("Settings", "IE Settings Initial Dir", "")));
  if (folder.empty())
    if (CKorvaneApp* app = KorvaneApp()) app->GetDefaultFileFolder(folder);
  return folder;
}

// Stores the part before the last slash: "/home/a/set.dat" gives "/home/a". A path without a slash
// gives an empty folder, and the earlier entry is then kept.
void RememberFolder(const char* entry, const wxString& path) {
  wxString folder = path.BeforeLast('/');
  if (!folder.empty()) kv::WriteProfileString("Settings", entry, folder.utf8_string());
}

// Low memory or a command-line run each block the settings commands; a missing application object
// does not.
bool Available() {
  CKorvaneApp* app = KorvaneApp();
  return !app || (!app->m_bLowMemory && !app->m_bCmdLineExecute);
}

}  // namespace

void CMainFrame::BindToolsCommands() {
  for (const auto& [id, tool] : kTools) {
    // The tool is copied into the handler, which runs long after the loop, and travels as an int
    // that LaunchTool casts back.
    Bind(wxEVT_MENU, [this, tool = tool](wxCommandEvent&) { LaunchTool(static_cast<int>(tool)); }, id);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, id);
  }
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExportSettings(); }, kvid::kSettingsExport);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnImportSettings(); }, kvid::kSettingsImport);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnImportV5Settings(); }, kvid::kSettingsImportV5);
  for (int id : {kvid::kSettingsExport, kvid::kSettingsImport, kvid::kSettingsImportV5})
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateSettingsTransfer, this, id);
}

void CMainFrame::LaunchTool(int which) {
  wxBusyCursor wait;
  SetMainStatusText("Please wait...");
  CKorvaneApp* app = KorvaneApp();
  std::string folder = app ? app->GetModuleFolder().utf8_string() : std::string();
  kv::tools::LaunchPlan plan;
  std::string error;
  // The tool gets its working folder; the program's own folder never changes.
  if (kv::tools::PlanToolLaunch(static_cast<Tool>(which), kv::tools::ProcessPath(), folder, plan, error))
    kv::shell::StartProgram(plan.argv, plan.workingFolder, &error);
  SetMainStatusText("");
  // Planning and starting share one error text, and StartProgram's result is not looked at, so a
  // non-empty text is the sole sign of failure.
  if (!error.empty()) KvMessageBox(wxString::FromUTF8(error), wxOK | wxICON_ERROR, this);
}

void CMainFrame::OnExportSettings() {
  if (!Available()) return;
  wxBusyCursor wait;
  int y = 0, m = 0, d = 0;
  kv::settings::LocalDate(y, m, d);
  // The suggested name is made from the host, the user and today's date; the extension is added
  // below.
  std::string name = kv::settings::DefaultExportFileName(wxGetHostName().utf8_string(), wxGetUserId().utf8_string(),
                                                         y, m, d);
  CExportImportSettingsDlg dlg(this, true, "Export Settings", SettingsInitialFolder(),
                               wxString::FromUTF8(name) + "." + kv::settings::kSettingsExtension);
  // After OK only the folder is left to remember, so the next settings dialog opens there.
  if (dlg.ShowModal() != wxID_OK) return;
  RememberFolder("IE Settings Initial Dir", dlg.m_strPath);
}

void CMainFrame::OnImportSettings() {
  if (!Available()) return;
  wxBusyCursor wait;
  CKorvaneApp* app = KorvaneApp();
  // Cleared first, so that an answer given after an earlier import cannot close the program this
  // time.
  if (app) app->m_bRestartAfterImport = false;
  CExportImportSettingsDlg dlg(this, false, "Import Settings", SettingsInitialFolder());
  if (dlg.ShowModal() != wxID_OK) return;
  RememberFolder("IE Settings Initial Dir", dlg.m_strPath);
  // The backup's folder has its own entry and does not replace the folder the dialogs open in.
  if (dlg.m_bBackupWritten) RememberFolder("IE Current Settings Location", dlg.m_strBackupFile);
  // The question stands first in the condition so that it is asked even without an application
  // object.
  if (AskRestartAfterImport() && app) app->m_bRestartAfterImport = true;
  // The close is queued, not run here, so this handler can return and its dialog be destroyed
  // first.
  if (app && app->m_bRestartAfterImport) PostCloseOnce();
}

void CMainFrame::OnImportV5Settings() {
  if (!Available()) return;
  wxBusyCursor wait;
  CKorvaneApp* app = KorvaneApp();
  if (app) app->m_bRestartAfterImport = false;
  CImportFromV5Dlg dlg(this, false);
  if (dlg.ShowModal() != wxID_OK) return;
  if (dlg.m_bSettingsSaved) RememberFolder("IE Current Settings Location", dlg.m_strSettingsFile);
  // A message from the import is shown before the restart question but does not prevent it.
  if (!dlg.m_strMessage.empty() && app) app->DoMessageBox(dlg.m_strMessage, wxOK | wxICON_ERROR);
  if (AskRestartAfterImport() && app) app->m_bRestartAfterImport = true;
  if (app && app->m_bRestartAfterImport) PostCloseOnce();
}

// True only for a clear choice to restart. The task dialog is used when it is available and
// currently usable, otherwise a yes/no box; the availability found is kept in the application
// object.
bool CMainFrame::AskRestartAfterImport() {
  CKorvaneApp* app = KorvaneApp();
  bool taskDialog = (app && app->m_bUseTaskDialog) || IsTaskDialogAvailable();
  if (app) app->m_bUseTaskDialog = taskDialog ? 1 : 0;
  if (taskDialog && CanUseTaskDialog()) {
    CKVTaskDialog dlg("", kRestartQuestion, kProductCaption, TDCBF_CANCEL_BUTTON, "");
    dlg.SetMainIcon(TD_INFORMATION_ICON);
    dlg.AddButton("&Restart Now", TDID_YES);
    // Cancel is the default, so pressing Enter by habit does not restart the program.
    dlg.SetDefaultButton(TDID_CANCEL);
    dlg.SetDialogWidth(280);
    return dlg.DoModal(this) == TDID_YES;
  }
  return KvMessageBox(wxString(kRestartQuestion) + "\n\nDo you want to restart now?", wxYES_NO | wxICON_QUESTION,
                      this) == wxYES;
}
