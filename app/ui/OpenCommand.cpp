#include "app/SingleInstance.h"
#include "app/WindowPlacement.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/CommandLineMode.h"
#include "app/ui/MainFrame.h"

bool CKorvaneApp::OnDDECommand(const wxString& command) {
  std::string path;
  if (!kv::ParseOpenCommand(command.ToStdString(wxConvUTF8), path)) {
    // The open form without its closing quote is refused silently; any other command shows
    // the usage.
    if (!command.StartsWith("[open(\"")) ShowUsage("An unsupported DDE command received.\n\n");
    return false;
  }
  try {
    if (m_pMainFrame) {
      if (m_pMainFrame->IsIconized()) m_pMainFrame->Iconize(false);
      m_pMainFrame->Show();
      m_pMainFrame->Raise();
      m_pMainFrame->m_bMinimizedByProgram = false;
    }
    OpenDdeFile(wxString::FromUTF8(path));
  } catch (...) {
  }
  return true;
}

void CKorvaneApp::OpenDdeFile(const wxString& path) {
  if (!m_pMainFrame) return;
  if (!m_pMainFrame->m_childFrames.empty()) {
    // A new window beside the active one: disconnected like it, or with its connection.
    IQueryWindow* active = m_pMainFrame->GetActiveQueryWindow();
    if (!active) return;
    if (active->IsDisconnected()) m_pMainFrame->NewQueryWindow({}, path, {}, true);
    else m_pMainFrame->NewQueryWindow(CMainFrame::FullConnectString(active), path);
    return;
  }
  // No query window: the data-source dialogs ask for the connection.
  m_pMainFrame->NewQueryWindow({}, path);
}
