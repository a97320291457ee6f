// The menus that name query windows: the numbered items of the Window menu, the "Open
// Connections" submenu of the context menus, the window-item commands and the Windows dialog.
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/ui/MainFrame.h"
#include "app/ui/WindowsDlg.h"
#include "querywin/WindowMenuLabels.h"
#include "common/ui/MessageBox.h"
#include "common/ui/OpenConnectionsMenu.h"
#include "querywin/ui/ChildFrame.h"
#include "resources/CommandIds.h"

namespace {

// Returns one entry for each window in the same order, so an index here is also an index into the
// given list. A window without a child frame keeps the default flags and still takes its place;
// leaving it out would shift the numbers of those after it.
std::vector<kv::windowmenu::WindowFacts> FactsOf(const std::vector<IQueryWindow*>& windows) {
  std::vector<kv::windowmenu::WindowFacts> facts;
  for (IQueryWindow* w : windows) {
    kv::windowmenu::WindowFacts f;
    f.title = w->GetDocumentTitle().utf8_string();
    if (CChildFrame* c = w->GetChildFrame()) {
      f.executing = c->m_bExecuting;
      f.cancelPending = c->m_bCancelPending;
      f.disconnected = c->m_bDisconnected;
    }
    facts.push_back(std::move(f));
  }
  return facts;
}

// Positions count from 1, which leaves 0 to mean that the window is not in the list, for example
// when no query window is active.
int PositionOf(const std::vector<IQueryWindow*>& windows, IQueryWindow* window) {
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i] == window) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

void CMainFrame::BindWindowMenuCommands() {
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { CascadeWindows(); }, kvid::kWindowCascade);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { TileWindows(false); }, kvid::kWindowTileHorizontally);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { TileWindows(true); }, kvid::kWindowTileVertically);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnWindowList(); }, kvid::kWindowList);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCloseAll(); }, kvid::kWindowCloseAll);
  // Icons stay greyed: tabs are never minimised, so there are no icons to arrange.
  for (int id : {kvid::kWindowCascade, kvid::kWindowTileHorizontally, kvid::kWindowTileVertically,
                 kvid::kWindowList, kvid::kWindowCloseAll})
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(QueryWindowCount() > 0); }, id);

  // The entries are worked out anew on each call of the provider, so they follow the windows open
  // at that time. The limit passed on is the number of command ids in the label range, both ends
  // included. Position 1 gets kWindowItemFirst itself, which OnOpenConnectionsItem turns back into
  // a position.
  kvcmd::SetOpenConnectionsProvider([this] {
    kvcmd::OpenConnectionsList list;
    list.shown = m_bDisplayOpenConnections != 0;
    if (!list.shown) return list;
    const kv::windowmenu::OpenConnections entries = kv::windowmenu::OpenConnectionsEntries(
        FactsOf(m_childFrames), PositionOf(m_childFrames, GetActiveQueryWindow()), true,
        kvid::kWindowItemLabelLast - kvid::kWindowItemFirst + 1);
    list.greyed = entries.greyed;
    for (const kv::windowmenu::MenuEntry& e : entries.items)
      list.items.push_back({kvid::kWindowItemFirst + e.position - 1, e.label, e.checked});
    if (entries.more) list.moreCommand = kvid::kWindowList;
    return list;
  });
}

void CMainFrame::UpdateWindowMenuItems(wxMenu* menu) {
  if (menu == nullptr) return;
  try {
    // The items of the last opening go; the new ones stand before "Windows...".
    for (wxMenuItem* item : wxMenuItemList(menu->GetMenuItems()))
      if (item->GetId() >= kvid::kWindowItemFirst && item->GetId() <= kvid::kWindowItemLast) menu->Destroy(item);
    // FindChildItem sets the insertion point to the place of "Windows...". It is looked up after
    // the old items are gone, since removing them shifts the positions. A menu without that item
    // gets the new ones at its end, and counting up with each insertion keeps them in order.
    size_t at = 0;
    if (menu->FindChildItem(kvid::kWindowList, &at) == nullptr) at = menu->GetMenuItemCount();
    const int active = PositionOf(m_childFrames, GetActiveQueryWindow());
    const int overflow = PositionOf(m_childFrames, m_pLastOverflowChild);
    for (const kv::windowmenu::MenuEntry& e : kv::windowmenu::WindowMenuEntries(FactsOf(m_childFrames), active, overflow)) {
      // Only the active window's item is a check item: GTK draws an empty box beside the others.
      const int id = kvid::kWindowItemFirst + e.position - 1;
      const wxString label = wxString::FromUTF8(e.label);
      if (e.checked)
        menu->InsertCheckItem(at++, id, label, "Activate this window")->Check(true);
      else
        menu->Insert(at++, id, label, "Activate this window");
    }
  } catch (...) {
  }
}

void CMainFrame::RefreshWindowMenu() {
  if (m_pQueryWindowBar == nullptr) return;
  const int index = m_pQueryWindowBar->FindMenu("Window");
  if (index == wxNOT_FOUND) return;
  // The text sums up what the menu was last built from, so an unchanged state costs no rebuild.
  // The second of two windows active, with no overflow window, starts as "2|0"; an idle window
  // titled "Q" then adds "|Q00", and "|Q10" while it executes.
  std::string shown = std::to_string(PositionOf(m_childFrames, GetActiveQueryWindow())) + "|" +
                      std::to_string(PositionOf(m_childFrames, m_pLastOverflowChild));
  for (const kv::windowmenu::WindowFacts& f : FactsOf(m_childFrames))
    shown += "|" + f.title + (f.executing ? "1" : "0") + (f.cancelPending ? "1" : "0");
  if (shown == m_windowMenuShown) return;
  m_windowMenuShown = shown;
  UpdateWindowMenuItems(m_pQueryWindowBar->GetMenu(index));
}

bool CMainFrame::OnOpenConnectionsItem(int command) {
  wxBusyCursor wait;
  // Reverses the numbering of the menus: with three windows, kWindowItemFirst + 2 gives n = 3 and
  // activates m_childFrames[2], while + 3 gives 4 and returns false. The range test matters
  // because the list may have become shorter since the menu was built.
  const int n = command - kvid::kWindowItemFirst + 1;
  if (n < 1 || n > static_cast<int>(m_childFrames.size())) return false;
  ActivateChildFrame(m_childFrames[n - 1]);
  return true;
}

void CMainFrame::OnWindowList() {
  wxBusyCursor wait;
  // Exceptions from building or running the dialog end here as a message, so they do not pass into
  // the event loop that called the menu handler.
  try {
    CWindowsDlg dlg(this);
    dlg.ShowModal();
  } catch (const std::exception& e) {
    KvMessageBox(wxString::FromUTF8(e.what()), wxOK | wxICON_STOP, this);
  } catch (...) {
    KvMessageBox("An unknown error has occurred.", wxOK | wxICON_STOP, this);
  }
}

bool CMainFrame::AnyChildFrameMatches(const WindowConditions& conditions) {
  std::vector<IQueryWindowState*> states;
  for (IQueryWindow* w : m_childFrames)
    if (CChildFrame* f = w->GetChildFrame()) states.push_back(f);
  // The leading :: selects the free function; without it the name would find this member, which
  // does not take a list of states. Windows without a child frame were left out of that list.
  return ::AnyChildFrameMatches(states, conditions);
}
