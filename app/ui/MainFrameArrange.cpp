// Arranging the query windows. They are tabs of the main frame's notebook: Cascade gathers them
// into one tab set, Tile gives each a tab set of its own (side by side for Tile Vertically, one
// above the other for Tile Horizontally). Where windows would be shown and the rest minimised,
// the shown ones are tiled side by side and the rest wait as tabs behind the first of them.
#include <wx/utils.h>

#include "app/ui/MainFrame.h"
#include "app/ui/TabbedClient.h"
#include "querywin/ui/ChildFrame.h"

wxAuiMDIClientWindow* CMainFrame::OnCreateClient() { return new CTabbedClient(this); }

CTabbedClient* CMainFrame::TabbedClient() const { return dynamic_cast<CTabbedClient*>(GetClientWindow()); }

void CMainFrame::ArrangeWindowSet(const std::vector<IQueryWindow*>& shown, int how) {
  CTabbedClient* client = TabbedClient();
  if (client == nullptr) return;
  std::vector<wxWindow*> pages;
  for (IQueryWindow* w : shown) pages.push_back(w->GetFrameWindow());
  // A tile is usable when every window it may hold is usable in it below the tab strip.
  const int strip = client->GetTabCtrlHeight();
  auto usable = [&shown, strip](const wxSize& tile) {
    const wxSize body(tile.x, tile.y - strip);
    for (IQueryWindow* w : shown)
      if (!w->IsUsableAt(body)) return false;
    return true;
  };
  client->Freeze();
  try {
    if (how == 0 || pages.size() < 2)
      client->Gather(pages.empty() ? nullptr : pages.front());
    else
      client->Tile(pages, how == 1, usable);
  } catch (...) {
  }
  client->Thaw();
}

namespace {

// Runs an arrangement with "Please wait..." in the main status pane; the active window then
// repaints its bars and panes.
template <class F>
void Arranging(CMainFrame& frame, F arrange) {
  wxBusyCursor wait;
  frame.SetMainStatusText("Please wait...");
  try {
    arrange();
    if (IQueryWindow* active = frame.GetActiveQueryWindow()) active->RefreshPanes();
  } catch (...) {
  }
  frame.SetMainStatusText("");
}

}  // namespace

void CMainFrame::CascadeWindows() {
  Arranging(*this, [this] {
    IQueryWindow* active = GetActiveQueryWindow();
    ArrangeWindowSet(active ? std::vector<IQueryWindow*>{active} : std::vector<IQueryWindow*>{}, 0);
  });
}

void CMainFrame::TileWindows(bool sideBySide) {
  Arranging(*this, [this, sideBySide] {
    IQueryWindow* active = GetActiveQueryWindow();
    ArrangeWindowSet(m_childFrames, sideBySide ? 2 : 1);
    if (active) ActivateChildFrame(active);
  });
}

void CMainFrame::ArrangeMatchingWindows(const WindowConditions& conditions, bool cascade, bool& restoredMinimised) {
  (void)cascade;  // the shown windows are always tiled: cascaded tabs would hide all but one
  restoredMinimised = false;  // tabs are never minimised
  wxBusyCursor wait;
  SetMainStatusText("Please wait...");
  try {
    // Exactly one condition is tested: the first one given.
    WindowConditions one;
    if (conditions.executing) one.executing = true;
    else if (conditions.pendingTransaction) one.pendingTransaction = true;
    else if (conditions.findInFilesResults) one.findInFilesResults = true;
    else if (conditions.disconnected) one.disconnected = true;
    else if (conditions.canceled) one.canceled = true;
    else if (conditions.connected) one.connected = true;
    std::vector<IQueryWindow*> shown;
    for (IQueryWindow* w : m_childFrames)
      if (CChildFrame* f = w->GetChildFrame(); f && QueryWindowMatches(*f, one)) shown.push_back(w);
    if (!shown.empty()) {
      ArrangeWindowSet(shown, 2);
      ActivateChildFrame(shown.back());
    }
  } catch (...) {
  }
  if (IQueryWindow* active = GetActiveQueryWindow()) active->FocusActivePane();
  SetMainStatusText("");
}

void CMainFrame::RestoreAndCascadeAll(bool& restoredMinimised) {
  restoredMinimised = false;
  wxBusyCursor wait;
  SetMainStatusText("Please wait...");
  try {
    IQueryWindow* active = GetActiveQueryWindow();
    ArrangeWindowSet(active ? std::vector<IQueryWindow*>{active} : std::vector<IQueryWindow*>{}, 0);
    if (active) ActivateChildFrame(active);
  } catch (...) {
  }
  if (IQueryWindow* active = GetActiveQueryWindow()) active->FocusActivePane();
  SetMainStatusText("");
}
