// The main frame's Help pages and links: the readme beside the program, the two archived
// pages, the user's resource links and their organizer, and the start-up customisation.
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/ResourceLinks.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ResourceDialogs.h"
#include "app/ui/StartupDlg.h"
#include "common/ui/LinkOpening.h"
#include "common/ui/MenuAccelerators.h"
#include "common/ui/MessageBox.h"
#include "resources/CommandIds.h"

bool CMainFrame::LoadResourceLinks() {
  m_resourceLinks.clear();
  int id = kvid::kResourceLinkFirst;
  for (kv::ResourceLink& link : kv::ParseResourceLinks(kv::LoadResourceLinksText()))
    m_resourceLinks[id++] = std::move(link);
  return !m_resourceLinks.empty();
}

void CMainFrame::BuildResourcesMenu(wxMenu* popup) {
  if (!popup) return;
  try {
    // "Organize...", a separator and the Archives submenu stay; the links follow them.
    while (popup->GetMenuItemCount() > 3) popup->Destroy(popup->FindItemByPosition(3));
    if (popup->GetMenuItemCount() == 3 && LoadResourceLinks()) {
      popup->AppendSeparator();
      for (const auto& [id, link] : m_resourceLinks)
        popup->Append(id, wxString::FromUTF8(link.name), wxString::FromUTF8(link.url));
    }
  } catch (...) {
  }
}

void CMainFrame::BuildResourcesMenus() {
  for (wxMenuBar* bar : {m_pNoWindowBar, m_pQueryWindowBar}) {
    wxMenu* resources = nullptr;
    if (bar && bar->FindItem(kvid::kHelpOrganizeResources, &resources)) BuildResourcesMenu(resources);
  }
  DetachMenuAccelerators(this);
}

void CMainFrame::OpenHelpPage(const std::string& url) {
  SetMainStatusText("Please wait...");
  Refresh();
  Update();
  // A stored link is the user's text: only web and file pages are opened, and never a text
  // that could be taken for more than one argument.
  if (!kv::IsOpenableResourceLink(url)) {
    KvMessageBox(wxString::FromUTF8("The link '" + url +
                                    "' cannot be opened: only http, https and file links are opened."),
                 wxOK | wxICON_STOP, this);
  } else {
    // The desktop's opener is not waited for here: the window answers while it works, and a
    // failure it reports, however late, comes in a message box.
    OpenLinkFromWindow(this, url);
  }
  SetMainStatusText("");
}

void CMainFrame::OnOrganizeResources() {
  wxBusyCursor wait;
  LoadResourceLinks();
  std::vector<kv::ResourceLink> links;
  for (const auto& [id, link] : m_resourceLinks) links.push_back(link);
  COrganizeResourcesDlg dlg(this, links);
  if (dlg.ShowModal() == wxID_OK) BuildResourcesMenus();
}

void CMainFrame::BindHelpCommands() {
  auto moduleFolder = [] {
    CKorvaneApp* app = KorvaneApp();
    return app ? app->GetModuleFolder().utf8_string() : std::string();
  };
  Bind(wxEVT_MENU, [this, moduleFolder](wxCommandEvent&) { OpenHelpPage(kv::ReadmeUrl(moduleFolder())); },
       kvid::kHelpReadme);
  Bind(wxEVT_MENU,
       [this, moduleFolder](wxCommandEvent&) { OpenHelpPage(kv::ReadmeUrl(moduleFolder(), "CommentsFeedback")); },
       kvid::kHelpFeedback);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenHelpPage(kv::kArchiveLink1); }, kvid::kHelpArchive1);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenHelpPage(kv::kArchiveLink2); }, kvid::kHelpArchive2);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    auto it = m_resourceLinks.find(e.GetId());
    if (it != m_resourceLinks.end()) OpenHelpPage(it->second.url);
  }, kvid::kResourceLinkFirst, kvid::kResourceLinkLast);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOrganizeResources(); }, kvid::kHelpOrganizeResources);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    wxBusyCursor wait;
    CCustomizeApplicationStartup dlg(this);
    dlg.ShowModal();
  }, kvid::kCustomizeApplicationStartup);

  auto always = [](wxUpdateUIEvent& e) { e.Enable(true); };
  for (int id : {kvid::kHelpReadme, kvid::kHelpFeedback, kvid::kHelpArchive1, kvid::kHelpArchive2,
                 kvid::kHelpOrganizeResources, kvid::kCustomizeApplicationStartup})
    Bind(wxEVT_UPDATE_UI, always, id);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_resourceLinks.count(e.GetId()) > 0); },
       kvid::kResourceLinkFirst, kvid::kResourceLinkLast);
}
