// Tools > Options: each command runs its dialog; for Environment, Editor, Results and Object
// Explorer the main frame then writes the values and every open query window takes them. When
// the settings cannot be written, the user is told, and the values last for the session.
#include <sql.h>
#include <sqlext.h>

#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/DefaultEditor.h"
#include "app/OptionSettings.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionDialogs.h"
#include "common/ui/MessageBox.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QueryWindowOptions.h"
#include "resources/CommandIds.h"

namespace {

// The explorer look exists on every desktop here.
bool ExplorerLookAvailable() {
  CKorvaneApp* app = KorvaneApp();
  return app ? app->m_bVistaOrLater : true;
}

// Runs `apply` for every query window in list order; false when one of them failed (the walk
// ends there).
template <class F>
bool ForEachQueryWindow(CMainFrame& frame, F apply) {
  try {
    for (IQueryWindow* w : std::vector<IQueryWindow*>(frame.m_childFrames))
      if (CChildFrame* f = w->GetChildFrame()) apply(*f);
    return true;
  } catch (...) {
    return false;
  }
}

void OnEnvironment(CMainFrame& frame) {
  wxBusyCursor wait;
  CEnvSettingsDlg dlg(&frame, kvopt::EnvironmentOptions::Read(kv::AppProfile(), ExplorerLookAvailable()),
                      ExplorerLookAvailable());
  if (dlg.ShowModal() != wxID_OK) return;
  wxBusyCursor applying;
  const kvopt::EnvironmentOptions& o = dlg.m_options;
  frame.m_bDisplayOpenConnections = o.displayOpenConnections;
  frame.m_bDisplayDisconnectPrompt = o.displayDisconnectPrompt;
  frame.m_bPopulateFindWhat = o.populateFindWhat;
  frame.m_bCloseFindDialog = o.closeFindDialog;
  frame.m_bDisplayInfoMessages = o.displayInfoMessages;
  o.WriteConnectionsAndFind(kv::AppProfile());
  if (!ForEachQueryWindow(frame, [&](CChildFrame& f) { kvqw::ApplyExplorerTheme(f, o.explorerTheme); })) return;
  if (CKorvaneApp* app = KorvaneApp()) app->m_bExplorerTheme = o.explorerTheme;
  o.WriteExplorerTheme(kv::AppProfile());
}

void OnEditor(CMainFrame& frame) {
  wxBusyCursor wait;
  CEditorSettingsDlg dlg(&frame, kvopt::EditorOptions::Read(kv::AppProfile()));
  if (dlg.ShowModal() != wxID_OK) return;
  wxBusyCursor applying;
  const kvopt::EditorOptions& o = dlg.m_options;
  const wxString program = KorvaneApp() ? KorvaneApp()->GetModuleFolder() + "/KVODBC61"
                                        : wxStandardPaths::Get().GetExecutablePath();
  kv::SetDefaultEditor(o.defaultEditor, program.utf8_string());
  o.WriteDefaultEditor(kv::AppProfile());
  if (!ForEachQueryWindow(frame, [&](CChildFrame& f) {
        kvqw::ApplyEditorOptions(f, o.tabSize, o.maxUndoLimit, o.wordWrap);
      }))
    return;
  o.WriteEditing(kv::AppProfile());
}

void OnResults(CMainFrame& frame) {
  wxBusyCursor wait;
  CResultsOptionsDlg dlg(&frame, kvopt::ResultsOptions::Read(kv::AppProfile()));
  if (dlg.ShowModal() != wxID_OK) return;
  wxBusyCursor applying;
  const kvopt::ResultsOptions& o = dlg.m_options;
  kvqw::ResultsWindowOptions w;
  w.textTabSize = o.textTabSize;
  w.textWordWrap = o.textWordWrap;
  w.trimTrailingWsc = o.trimTrailingWsc;
  w.beep = o.beep;
  w.autoAdjustColWidth = o.autoAdjustColWidth;
  w.msAccuracy = o.msAccuracy;
  w.pageFileLimit = o.PageFileLimit();
  if (!ForEachQueryWindow(frame, [&](CChildFrame& f) { kvqw::ApplyResultsOptions(f, w); })) return;
  o.Write(kv::AppProfile());
}

void OnObjectExplorer(CMainFrame& frame) {
  wxBusyCursor wait;
  CSchemaOptionsDlg dlg(&frame, kvopt::ExplorerOptions::Read(kv::AppProfile(), ExplorerLookAvailable()));
  if (dlg.ShowModal() != wxID_OK) return;
  wxBusyCursor applying;
  const kvopt::ExplorerOptions& o = dlg.m_options;
  if (!ForEachQueryWindow(frame, [&](CChildFrame& f) {
        kvqw::ApplyExplorerOptions(f, o.includeColNamesInSql, o.showLines, o.FullRowSelectApplies(), o.hide);
      }))
    return;
  o.Write(kv::AppProfile());
}

void OnNewConnections(CMainFrame& frame) {
  wxBusyCursor wait;
  CNewConnOptionsDlg dlg(&frame);
  dlg.ShowModal();
}

void OnRecentlyUsedLists(CMainFrame& frame) {
  wxBusyCursor wait;
  CKorvaneApp* app = KorvaneApp();
  CWorkspaceOptionsDlg dlg(
      &frame, [app] { if (app) app->WriteAllRecentLists(); }, [app] { if (app) app->CreateRecentLists(); });
  dlg.ShowModal();
}

// When an option command could not save the settings it changed, the user is told which file
// and why; the values apply for the rest of the session all the same.
void ReportUnsavedSettings(CMainFrame& frame, const kv::ProfileWriteFailures& failures) {
  if (failures.empty()) return;
  const std::string text = "The settings could not be written to '" + kv::ProfileStore().FilePath() + "'.\n\n" +
                           failures.FirstError() + "\n\nThe new values apply until the program ends.";
  KvMessageBox(wxString::FromUTF8(text), wxOK | wxICON_ERROR, &frame);
}

}  // namespace

void CMainFrame::BindOptionCommands() {
  const std::pair<int, void (*)(CMainFrame&)> commands[] = {
      {kvid::kOptionsEnvironment, OnEnvironment},       {kvid::kOptionsNewConnections, OnNewConnections},
      {kvid::kOptionsObjectExplorer, OnObjectExplorer}, {kvid::kOptionsEditor, OnEditor},
      {kvid::kOptionsResults, OnResults},               {kvid::kOptionsRecentlyUsedLists, OnRecentlyUsedLists},
  };
  for (const auto& [id, handler] : commands) {
    Bind(wxEVT_MENU, [this, handler = handler](wxCommandEvent&) {
      kv::ProfileWriteFailures failures;
      handler(*this);
      ReportUnsavedSettings(*this, failures);
    }, id);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, id);
  }
}
