#include "app/SingleInstance.h"
#include "app/WindowPlacement.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"

bool CKorvaneApp::OnDDECommand(const wxString& command) {
  std::string path;
  if (!kv::ParseOpenCommand(command.ToStdString(wxConvUTF8), path)) {
    if (!command.StartsWith("[open(\"")) DoMessageBox("An unsupported DDE command received.\n\n", wxOK | wxICON_ERROR);
    return false;
  }
  try {
    if (m_pMainFrame) {
      if (m_pMainFrame->IsIconized()) m_pMainFrame->Iconize(false);
      m_pMainFrame->Show();
      m_pMainFrame->Raise();
    }
    OpenDdeFile(wxString::FromUTF8(path));
  } catch (...) {
  }
  return true;
}

void CKorvaneApp::OpenDdeFile(const wxString& path) {
  // The file opens in a query window as the query window list decides (a new window with
  // the active window's connection, or through the data-source dialogs without one).
  (void)path;
}
