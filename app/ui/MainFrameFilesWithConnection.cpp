// File > Open > Files with Connection...: the remembered files reopened with their connections.
#include <wx/utils.h>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/StringHelpers.h"
#include "connection/ConnectAttributes.h"
#include "querywin/FolderMemory.h"
#include "querywin/ui/FilesWithConnectionDlg.h"
#include "resources/CommandIds.h"

namespace {

class FilesWithConnectionHost : public IFilesWithConnectionHost {
 public:
  explicit FilesWithConnectionHost(CMainFrame& frame) : m_frame(frame) {}
  // Hands out the application's own list by reference, so a change made through it lands there
  // directly. Without an application object the list is m_own, which starts empty and goes with
  // this host.
  std::list<std::string>& RememberedFiles() override {
    CKorvaneApp* app = KorvaneApp();
    return app ? app->m_filesWithConnection : m_own;
  }
  // Returns true when a window came up. With no window, openFailed tells the two outcomes apart:
  // it is true if the frame's m_bOpenFailed is set, and false if the attempt ended without that
  // flag.
  bool OpenEntry(const OpenRequest& r, bool& openFailed) override {
    const wxString path = wxString::FromUTF8(r.path);
    const wxString connect = wxString::FromUTF8(r.connect);
    IQueryWindow* window = nullptr;
    if (r.connectionStringDialog) {
      // This branch passes on just the path and connection string; r.disconnected and
      // r.changeConnection count only in the other one.
      window = m_frame.ShowConnectionStringDialog(path, connect);
    } else {
      window = m_frame.NewQueryWindow(connect, path, {}, r.disconnected, r.changeConnection, r.changeConnection);
    }
    openFailed = window == nullptr && m_frame.m_bOpenFailed != 0;
    return window != nullptr;
  }
  void ForgetFolderLocation(const std::string& path, const std::string& caption) override {
    CKorvaneApp* app = KorvaneApp();
    if (!app) return;
    kv::FolderMemory(app->m_folderLocations).Remove(path, kv::FolderMemory::KeyFromCaption(caption));
  }
  void SetStatusText(const std::string& text) override { m_frame.SetMainStatusText(wxString::FromUTF8(text)); }
  std::vector<std::string> InstalledDrivers() override { return ListDrivers(); }

 private:
  CMainFrame& m_frame;
  std::list<std::string> m_own;
};

}  // namespace

void CMainFrame::BindFilesWithConnection() {
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilesWithConnection(); }, kvid::kFilesWithConnection);
  // Enabled even with no query window open, since the command opens windows itself.
  Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kvid::kFilesWithConnection);
}

void CMainFrame::OnFilesWithConnection() {
  // Declared before the dialog, so it is destroyed after it and outlives the dialog's use of it.
  FilesWithConnectionHost host(*this);
  wxBusyCursor wait;
  CFilesWithConnectionDlg dlg(this, host);
  dlg.ShowModal();
}
