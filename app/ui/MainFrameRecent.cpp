// The main frame's connection menus: the installed drivers under the "DSN-less" Logins
// submenus, the three recent lists under File, and what a new connection leaves in them.
#include <sql.h>
#include <sqlext.h>

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <functional>

#include "app/ConnectionBookkeeping.h"
#include "app/DriverList.h"
#include "app/RecentLists.h"
#include "app/StateFile.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/ConnectString.h"
#include "connection/DataSourceNames.h"
#include "common/ui/MessageBox.h"
#include "common/ui/MenuAccelerators.h"
#include "querywin/ui/ChildFrame.h"
#include "resources/CommandIds.h"

namespace {

// Maps a command id to the list its menu item belongs to, by the inclusive id range it falls in.
// The result is null when there is no application object, when the id lies outside the three
// ranges, or when that list has not been created, so callers test it before use. The application
// object keeps ownership of the list.
kv::RecentList* ListOfCommand(int id) {
  CKorvaneApp* app = KorvaneApp();
  if (!app) return nullptr;
  if (id >= kvid::kRecentFileFirst && id <= kvid::kRecentFileLast) return app->m_recentFiles.get();
  if (id >= kvid::kRecentDataSourceFirst && id <= kvid::kRecentDataSourceLast) return app->m_recentDataSources.get();
  if (id >= kvid::kRecentDsnLessFirst && id <= kvid::kRecentDsnLessLast) return app->m_recentDsnLessLogins.get();
  return nullptr;
}

// An id outside the first two ranges is taken as a DSN-less one without a check, so call this only
// for an id that ListOfCommand has already matched to a list.
int FirstIdOfCommand(int id) {
  if (id >= kvid::kRecentFileFirst && id <= kvid::kRecentFileLast) return kvid::kRecentFileFirst;
  if (id >= kvid::kRecentDataSourceFirst && id <= kvid::kRecentDataSourceLast) return kvid::kRecentDataSourceFirst;
  return kvid::kRecentDsnLessFirst;
}

// Rebuilds a recent submenu: one numbered item per entry, or a greyed "(Empty)".
void FillRecentMenu(wxMenu* menu, const kv::RecentList* list, int firstId) {
  if (!menu) return;
  while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
  // The module folder is handed to MenuLabels for making the labels; without an application object
  // it is an empty string.
  const wxString folder = KorvaneApp() ? KorvaneApp()->GetModuleFolder() : wxString();
  std::vector<std::string> labels;
  if (list) labels = list->MenuLabels(folder.utf8_string());
  if (labels.empty()) {
    // The placeholder carries the list's first command id on purpose: RefreshRecentMenus and
    // FillConnectionSubmenus recognise a recent submenu by that id, so an empty list can still be
    // found and filled later.
    menu->Append(firstId, "(Empty)")->Enable(false);
    return;
  }
  // The entry's index is encoded in the id, and OnRecentItem subtracts the first id to get it
  // back: the third entry has i = 2 and the id firstId + 2. Labels must therefore stay in list
  // order.
  for (size_t i = 0; i < labels.size(); ++i) menu->Append(firstId + static_cast<int>(i), wxString::FromUTF8(labels[i]));
}

// Two null pointers do not count as the same menu.
bool SameMenu(wxMenu* a, wxMenu* b) { return a && a == b; }

}  // namespace

// --- driver menus

void CMainFrame::BuildDriverMenus() {
  // Numbers the drivers by their position in m_driverNames, and uses the same position for both id
  // ranges: the third driver gets kNewDriverFirst + 2 and kOpenDriverFirst + 2.
  // DriverNameOfCommand turns an id back into that position, so the names must not be reordered
  // without rebuilding both maps.
  m_newDriverIds.clear();
  m_openDriverIds.clear();
  m_driverNames = kv::ListOdbcDriverNames();
  int n = 0;
  for (const std::string& name : m_driverNames) {
    const wxString text = wxString::FromUTF8(name) + "...";
    m_newDriverIds[kvid::kNewDriverFirst + n] = text;
    m_openDriverIds[kvid::kOpenDriverFirst + n] = text;
    ++n;
  }
}

// Needs the maps and names from BuildDriverMenus, which therefore has to run first. Menus that are
// already filled are left as they are, so repeated calls add no duplicates.
void CMainFrame::FillDriverMenu(wxMenu* menu, bool forOpen) {
  if (!menu) return;
  try {
    // A submenu is filled once: from its placeholder, or from nothing (a menu built on demand).
    const size_t count = menu->GetMenuItemCount();
    if (count > 1) return;
    if (count == 1) {
      wxMenuItem* only = menu->FindItemByPosition(0);
      // A single item that is not the placeholder is a menu already filled with one driver.
      if (only->GetId() != kvid::kDsnLessLoginsEmpty) return;
      // With no drivers the placeholder is greyed but kept, so that a later call can still
      // recognise it and replace it.
      if (m_driverNames.empty()) {
        only->Enable(false);
        return;
      }
      menu->Destroy(only);
    } else if (m_driverNames.empty()) {
      menu->Append(kvid::kDsnLessLoginsEmpty, "(Empty)")->Enable(false);
      return;
    }
    // A std::map is walked in ascending id order, so the items appear in the same order as
    // m_driverNames.
    const std::map<int, wxString>& ids = forOpen ? m_openDriverIds : m_newDriverIds;
    const wxString& prompt = forOpen ? m_strOpenDriverPrompt : m_strNewDriverPrompt;
    for (const auto& [id, text] : ids) menu->Append(id, text, prompt);
  } catch (...) {
  }
}

// Walks a menu and its submenus recursively and fills the driver and recent submenus it meets. The
// filling changes only the submenu, never the item list being looped over, so the loop stays
// valid.
void CMainFrame::FillConnectionSubmenus(wxMenu* top) {
  if (!top) return;
  // A driver submenu is told apart by its label, the File > Open one by the item that leads to
  // it; a recent submenu by the first command id of its list.
  std::function<void(wxMenu*, bool)> walk = [&](wxMenu* menu, bool forOpen) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
      wxMenu* sub = item->GetSubMenu();
      if (!sub) continue;
      const wxString label = item->GetItemLabelText();
      // The flag is passed down, so a driver submenu at whatever depth below the "File with New
      // Connection" item gets the ids that open a file, while one elsewhere gets the ids for a new
      // query.
      const bool open = forOpen || label == "File with New Connection";
      // An empty submenu has no first item to ask for its id, so 0 is used for it.
      const int first = sub->GetMenuItemCount() > 0 ? sub->FindItemByPosition(0)->GetId() : 0;
      if (label == "\"DSN-less\" Logins")
        FillDriverMenu(sub, open);
      else if (first == kvid::kRecentFileFirst || first == kvid::kRecentDataSourceFirst ||
               first == kvid::kRecentDsnLessFirst)
        FillRecentSubmenu(sub, first);
      else
        walk(sub, open);
    }
  };
  walk(top, false);
}

// Both menu bars are filled, not just the one on show, because the frame switches between them;
// either may be null.
void CMainFrame::FillDriverMenusOfBars() {
  for (wxMenuBar* bar : {m_pNoWindowBar, m_pQueryWindowBar})
    if (bar)
      for (size_t m = 0; m < bar->GetMenuCount(); ++m) FillConnectionSubmenus(bar->GetMenu(m));
}

// Accepts ids from both driver ranges and gives an empty string for others, or for a position past
// the last driver. With two drivers, kOpenDriverFirst + 1 gives the second name and
// kOpenDriverFirst + 2 gives nothing. The update handlers use the empty result to grey an item.
wxString CMainFrame::DriverNameOfCommand(int id) const {
  int n = -1;
  if (id >= kvid::kNewDriverFirst && id <= kvid::kNewDriverLast) n = id - kvid::kNewDriverFirst;
  else if (id >= kvid::kOpenDriverFirst && id <= kvid::kOpenDriverLast) n = id - kvid::kOpenDriverFirst;
  if (n < 0 || n >= static_cast<int>(m_driverNames.size())) return {};
  return wxString::FromUTF8(m_driverNames[static_cast<size_t>(n)]);
}

wxString CMainFrame::GetDriverConnectString(int id) {
  // Only ids of the new-query range are answered here, although DriverNameOfCommand would also
  // resolve those for opening a file.
  if (id < kvid::kNewDriverFirst || id > kvid::kNewDriverLast) return {};
  const wxString name = DriverNameOfCommand(id);
  if (name.empty()) return {};
  // The name is kept apart from its menu text, so a name holding "..." or "}" stays whole.
  return wxString::FromUTF8(DriverNameConnectString(name.utf8_string()));
}

void CMainFrame::OnNewQueryWithDriver(int id) {
  wxBusyCursor wait;
  // Update paints the invalidated window at once, so the closed menu does not leave its traces
  // while the connection is being made.
  Refresh();
  Update();
  const wxString name = DriverNameOfCommand(id);
  if (name.empty()) return;
  // The requested driver makes the connect show the driver's dialog and names the recent entry.
  m_strRequestedConnect = name;
  // The request must be set before this call: NewQueryWindow reads it through
  // RecordRecentConnection and clears it before returning.
  NewQueryWindow(wxString::FromUTF8(DriverNameConnectString(name.utf8_string())));
}

void CMainFrame::OnOpenFileWithDriver(int id) {
  wxBusyCursor wait;
  Refresh();
  Update();
  const wxString name = DriverNameOfCommand(id);
  if (name.empty()) return;
  m_strRequestedConnect = name;
  // Mode 4 asks for the file first and then opens it in a new window on this connect string.
  OpenFileWithMode(4, wxString::FromUTF8(DriverNameConnectString(name.utf8_string())));
  // A cancelled file dialog made no window: the request ends here too.
  m_strRequestedConnect.clear();
}

// --- bookkeeping

void CMainFrame::RecordRecentConnection(IQueryWindow* window) {
  // NewQueryWindow calls this for a window that has just connected. An exception is swallowed, so
  // trouble with the lists does not cost the user the new window.
  try {
    CChildFrame* f = window ? window->GetChildFrame() : nullptr;
    CKorvaneApp* app = KorvaneApp();
    if (f && app && !f->m_bDisconnected) {
      bool changed = false;
      // The entry is built from m_strConnectNoPwd rather than m_strConnect, because it goes into a
      // list that is kept and shown. It also reads the requested driver, so the request may be
      // cleared only after this.
      const std::string entry = kv::RecentDsnLessEntry(window->GetConnectionCaption(false).utf8_string(),
                                                       m_strRequestedConnect.utf8_string(), f->m_strConnectNoPwd);
      if (!entry.empty() && app->m_recentDsnLessLogins) changed |= app->m_recentDsnLessLogins->Add(entry);
      if (!f->m_strCaptionDsn.empty() && app->m_recentDataSources)
        changed |= app->m_recentDataSources->Add(f->m_strCaptionDsn);
      // One rebuild serves both lists, and it is skipped when neither Add reported a change.
      if (changed) RefreshRecentMenus();
    }
  } catch (...) {
  }
  // Placed after the try block so that the request is dropped even when recording threw; otherwise
  // it would carry over to the next connection.
  ClearRequestedConnect();
}

// Resets the state meant for a single connection attempt. NewQueryWindow clears the same four
// values at its end, so a new value of this kind has to be added in both places.
void CMainFrame::ClearRequestedConnect() {
  if (CKorvaneApp* app = KorvaneApp()) app->m_bConnectNoPrompt = false;
  m_strCreateError.clear();
  m_bNextConnectNoPrompt = false;
  m_strRequestedConnect.clear();
}

void CMainFrame::RememberFileConnection(IQueryWindow* window, const wxString& path) {
  try {
    CKorvaneApp* app = KorvaneApp();
    CChildFrame* f = window ? window->GetChildFrame() : nullptr;
    // Only files of connected windows are remembered with their connection.
    if (!app || !window || path.empty() || window->IsDisconnected() || !window->IsConnectionOpen()) return;
    const std::string connect = window->GetConnectString().utf8_string();
    if (connect.empty()) return;
    // OpenFileWithConnection applies the same test and does not reuse such a string, so it is not
    // stored with a file either.
    if (f && IsDb2DsnWithoutAlias(f->m_bDbmsDb2, f->m_strDsn, connect)) return;
    // The kv:: prefix is required: without it the name would find this member function instead of
    // the free one.
    kv::RememberFileConnection(app->m_filesWithConnection, path.utf8_string(),
                               window->GetConnectionCaption(true).utf8_string(), connect,
                               kv::kMaxFilesWithConnection);
  } catch (...) {
  }
}

// --- recent lists

void CMainFrame::AddToRecentFiles(const wxString& path) {
  CKorvaneApp* app = KorvaneApp();
  if (!app || !app->m_recentFiles || path.empty()) return;
  if (app->m_recentFiles->Add(path.utf8_string())) RefreshRecentMenus();
}

void CMainFrame::FillRecentSubmenu(wxMenu* menu, int firstId) { FillRecentMenu(menu, ListOfCommand(firstId), firstId); }

// Finds each submenu through its first command id, which is present whether the list has entries
// or only the placeholder. Without an application object the list pointers are null and the menus
// show "(Empty)".
void CMainFrame::RefreshRecentMenus() {
  CKorvaneApp* app = KorvaneApp();
  const struct {
    int firstId;
    const kv::RecentList* list;
  } lists[] = {{kvid::kRecentFileFirst, app ? app->m_recentFiles.get() : nullptr},
               {kvid::kRecentDataSourceFirst, app ? app->m_recentDataSources.get() : nullptr},
               {kvid::kRecentDsnLessFirst, app ? app->m_recentDsnLessLogins.get() : nullptr}};
  for (wxMenuBar* bar : {m_pNoWindowBar, m_pQueryWindowBar}) {
    if (!bar) continue;
    for (const auto& l : lists) {
      wxMenu* menu = nullptr;
      if (bar->FindItem(l.firstId, &menu) && menu) FillRecentMenu(menu, l.list, l.firstId);
    }
  }
  // Runs after the rebuild so that it covers the newly added items.
  DetachMenuAccelerators(this);
}

// Gives the name of the data source the new window uses, or an empty string when no window came
// about. Empty alone does not prove a failed connection, so OnRecentItem also checks
// m_bConnectRetryFailed, which is cleared here so that it speaks for this attempt only.
wxString CMainFrame::OpenRecentDataSource(const wxString& connect) {
  CKorvaneApp* app = KorvaneApp();
  if (app) app->m_bConnectRetryFailed = false;
  Refresh();
  Update();
  IQueryWindow* w = NewQueryWindow(connect);
  CChildFrame* f = w ? w->GetChildFrame() : nullptr;
  if (!f) return {};
  return wxString::FromUTF8(f->m_strDataSourceName.empty() ? f->m_strDsn : f->m_strDataSourceName);
}

// Works like OpenRecentDataSource but returns the window's connect string; an exception also ends
// in an empty result.
wxString CMainFrame::OpenRecentDsnLessLogin(const wxString& login) {
  CKorvaneApp* app = KorvaneApp();
  if (app) app->m_bConnectRetryFailed = false;
  Refresh();
  Update();
  try {
    IQueryWindow* w = NewQueryWindow(wxString::FromUTF8(MakeDriverConnectString(login.utf8_string())));
    if (w) return w->GetConnectString();
  } catch (...) {
  }
  return {};
}

void CMainFrame::OnRecentItem(int id) {
  kv::RecentList* list = ListOfCommand(id);
  CKorvaneApp* app = KorvaneApp();
  if (!list || !app) return;
  const int index = id - FirstIdOfCommand(id);
  // Guards against an id past the end of the list, such as that of an item whose entry has since
  // gone.
  if (index < 0 || index >= list->Count()) return;
  wxBusyCursor wait;
  // Copies are taken before a window is opened, because connecting can add to this same list and
  // change what the index refers to.
  const std::string entry = list->Entry(index);
  const std::string stored = list->Stored(index);
  // The entry may have moved while a window was made: it is removed by its text.
  auto removeEntry = [&] {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Stored(i) == stored) {
        // The loop must stop here, since removal shifts the entries behind it.
        list->Remove(i);
        break;
      }
    RefreshRecentMenus();
  };
  if (list == app->m_recentFiles.get()) {
    const wxString path = wxString::FromUTF8(entry);
    OpenDocumentFile(path);
    // Removal is offered only when the file is missing. A file that exists but was not opened, for
    // example because the save question was cancelled, stays in the list.
    if (!wxFileName::FileExists(path) &&
        KvMessageBox("'" + path + "'\nThe file could not be opened.\n\n"
                     "Do you want to remove the file from the Recent Files list?",
                     wxYES_NO | wxICON_QUESTION, this) == wxYES)
      removeEntry();
    return;
  }
  if (list == app->m_recentDataSources.get()) {
    // The display name is fetched before connecting, while the index still refers to the clicked
    // entry.
    const wxString shown = wxString::FromUTF8(list->DisplayName(index, app->GetModuleFolder().utf8_string()));
    const wxString name = OpenRecentDataSource(wxString::FromUTF8(kv::RecentDataSourceConnectString(entry)));
    // Both conditions are needed: a window can also fail to appear for reasons other than the
    // connection, such as the memory check, and the entry is then not to blame.
    if (name.empty() && app->m_bConnectRetryFailed) {
      if (KvMessageBox("A connection could not be established using the Data Source:\n\n'" + shown +
                           "'\n\nDo you want to remove the Data Source from the Recent Data Sources list?",
                       wxYES_NO | wxICON_QUESTION, this) == wxYES)
        removeEntry();
    }
    app->m_bConnectRetryFailed = false;
    return;
  }
  // The display part serves the message, and the connect part is what gets opened.
  const auto [display, connect] = kv::SplitRecentDsnLessEntry(entry);
  const wxString result = OpenRecentDsnLessLogin(wxString::FromUTF8(connect));
  if (result.empty() && app->m_bConnectRetryFailed) {
    if (KvMessageBox("A connection could not be established using the \"DSN-less\" login:\n\n'" +
                         wxString::FromUTF8(display) +
                         "'\n\nDo you want to remove the \"DSN-less\" login from the Recent \"DSN-less\" Logins list?",
                     wxYES_NO | wxICON_QUESTION, this) == wxYES)
      removeEntry();
  }
  app->m_bConnectRetryFailed = false;
}

// The order matters: the driver names must be read before the driver submenus are filled from
// them.
void CMainFrame::BindConnectionMenuCommands() {
  BuildDriverMenus();
  FillDriverMenusOfBars();
  RefreshRecentMenus();
  BuildResourcesMenus();

  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnNewQueryWithDriver(e.GetId()); }, kvid::kNewDriverFirst,
       kvid::kNewDriverLast);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnOpenFileWithDriver(e.GetId()); }, kvid::kOpenDriverFirst,
       kvid::kOpenDriverLast);
  // An item is enabled while its id still leads to a driver name, so the "(Empty)" placeholder,
  // whose id is separate, is not handled here.
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!DriverNameOfCommand(e.GetId()).empty()); },
       kvid::kNewDriverFirst, kvid::kNewDriverLast);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!DriverNameOfCommand(e.GetId()).empty()); },
       kvid::kOpenDriverFirst, kvid::kOpenDriverLast);

  const std::pair<int, int> ranges[] = {{kvid::kRecentFileFirst, kvid::kRecentFileLast},
                                        {kvid::kRecentDataSourceFirst, kvid::kRecentDataSourceLast},
                                        {kvid::kRecentDsnLessFirst, kvid::kRecentDsnLessLast}};
  for (const auto& [first, last] : ranges) {
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnRecentItem(e.GetId()); }, first, last);
    // The first id is captured by value because the handler outlives the loop. With three entries,
    // first + 2 is enabled and first + 3 is not; with none, 0 < 0 keeps "(Empty)" grey.
    Bind(wxEVT_UPDATE_UI, [first](wxUpdateUIEvent& e) {
      const kv::RecentList* list = ListOfCommand(e.GetId());
      e.Enable(list && e.GetId() - first < list->Count());
    }, first, last);
  }
  BindHelpCommands();
}

void CMainFrame::OnConnectionMenuOpen(wxMenu* menu) {
  if (!menu) return;
  try {
    // The Help menu's links are read again each time it opens: the organizer may have
    // changed them.
    for (wxMenuBar* bar : {m_pNoWindowBar, m_pQueryWindowBar}) {
      if (!bar) continue;
      const int help = bar->FindMenu("Help");
      // Either bar's Help menu triggers a rebuild of the links in both bars, so the two stay
      // alike.
      if (help != wxNOT_FOUND && SameMenu(bar->GetMenu(static_cast<size_t>(help)), menu)) BuildResourcesMenus();
    }
  } catch (...) {
  }
}
