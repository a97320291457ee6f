#include "app/ui/TabbedClient.h"

#include <set>

#include "app/TileLayout.h"

wxAuiTabCtrl* CTabbedClient::CenterTabCtrl() {
  wxAuiTabCtrl* first = nullptr;
  for (size_t i = 0; i < GetPageCount(); ++i) {
    wxAuiTabCtrl* ctrl = nullptr;
    int idx = -1;
    if (!FindTab(GetPage(i), &ctrl, &idx) || ctrl == nullptr) continue;
    if (first == nullptr) first = ctrl;
    wxWindow* frame = GetTabFrameFromTabCtrl(ctrl);
    if (frame && m_mgr.GetPane(frame).dock_direction == wxAUI_DOCK_CENTER) return ctrl;
  }
  return first;
}

int CTabbedClient::TabSetCount() {
  std::set<wxAuiTabCtrl*> sets;
  for (size_t i = 0; i < GetPageCount(); ++i) {
    wxAuiTabCtrl* ctrl = nullptr;
    int idx = -1;
    if (FindTab(GetPage(i), &ctrl, &idx) && ctrl) sets.insert(ctrl);
  }
  return static_cast<int>(sets.size());
}

void CTabbedClient::DoThaw() {
  wxAuiMDIClientWindow::DoThaw();
  std::set<wxAuiTabCtrl*> sets;
  for (size_t i = 0; i < GetPageCount(); ++i) {
    wxAuiTabCtrl* ctrl = nullptr;
    int idx = -1;
    if (FindTab(GetPage(i), &ctrl, &idx) && ctrl && sets.insert(ctrl).second && ctrl->GetActivePage() >= 0) {
      ctrl->MakeTabVisible(ctrl->GetActivePage(), ctrl);
      ctrl->Refresh();
    }
  }
}

void CTabbedClient::Gather(wxWindow* front) {
  if (GetPageCount() == 0) return;
  wxAuiTabCtrl* dest = CenterTabCtrl();
  if (dest == nullptr) return;
  bool moved = false;
  for (size_t i = 0; i < GetPageCount(); ++i) moved |= MoveToTabSet(GetPage(i), dest);
  // The tabs read in the notebook's page order, as before they were split.
  for (size_t i = 0; i < GetPageCount(); ++i) dest->MovePage(GetPage(i), i);
  if (moved) {
    RemoveEmptyTabFrames();
    wxWindow* frame = GetTabFrameFromTabCtrl(dest);
    if (frame) m_mgr.GetPane(frame).Center();
    m_mgr.Update();
    DoSizing();
  }
  const int selected = front ? GetPageIndex(front) : GetSelection();
  if (selected != wxNOT_FOUND) {
    // The selection is set again so that the tab set shows the page even when it was
    // selected in another set before.
    dest->SetActivePage(static_cast<size_t>(selected) < GetPageCount() ? GetPage(selected) : nullptr);
    SetSelection(selected);
    // The selected tab is scrolled into the strip, also when many tabs share it.
    dest->MakeTabVisible(dest->GetIdxFromWindow(GetPage(selected)), dest);
  }
  dest->DoShowHide();
  dest->Refresh();
}

bool CTabbedClient::MoveToTabSet(wxWindow* page, wxAuiTabCtrl* dest) {
  wxAuiTabCtrl* src = nullptr;
  int idx = -1;
  if (!FindTab(page, &src, &idx) || src == nullptr || src == dest) return false;
  wxAuiNotebookPage info = src->GetPage(idx);
  info.active = false;
  src->RemovePage(page);
  dest->AddPage(page, info);
  if (src->GetPageCount() > 0 && src->GetActivePage() < 0) src->SetActivePage(static_cast<size_t>(0));
  return true;
}

void CTabbedClient::Tile(const std::vector<wxWindow*>& shown, bool horizontal, const UsableTile& usable) {
  Gather(shown.empty() ? nullptr : shown.front());
  if (shown.size() < 2) return;
  const int count = static_cast<int>(shown.size());
  const wxSize area = GetClientSize();
  const std::vector<int> columns = kv::PlanTiles(count, horizontal, area.x, area.y, [&](int w, int h) {
    return !usable || usable(wxSize(w, h));
  });

  // A tab set for each window: the first keeps the gathered set (with the pages not shown
  // behind it), the others are split off with their window.
  std::vector<wxAuiTabCtrl*> sets(static_cast<size_t>(count), nullptr);
  for (int t = 0; t < count; ++t) {
    if (t > 0) {
      const int idx = GetPageIndex(shown[t]);
      if (idx != wxNOT_FOUND) Split(static_cast<size_t>(idx), horizontal ? wxBOTTOM : wxRIGHT);
    }
    int ignored = -1;
    FindTab(shown[t], &sets[t], &ignored);
  }
  RemoveEmptyTabFrames();

  // Every tile in the centre of the notebook: the columns are its docks (left to right by row),
  // the tiles of a column stacked in it by position, all sharing the space equally (a pane's
  // best size is the least its dock gives it, so each asks for its equal share only).
  int t = 0;
  const int tileWidth = area.x / static_cast<int>(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    for (int p = 0; p < columns[c]; ++p, ++t) {
      wxWindow* frame = sets[t] ? GetTabFrameFromTabCtrl(sets[t]) : nullptr;
      if (frame == nullptr) continue;
      wxAuiPaneInfo& pane = m_mgr.GetPane(frame);
      pane.Center().Layer(0).Row(static_cast<int>(c)).Position(p);
      pane.BestSize(tileWidth, area.y / columns[c]);
      pane.dock_proportion = 100000;
    }
  }
  m_mgr.Update();
  DoSizing();
  for (int i = 0; i < count; ++i) {
    if (!sets[i]) continue;
    sets[i]->SetActivePage(shown[i]);
    sets[i]->DoShowHide();
    sets[i]->Refresh();
  }
  Refresh();
}
