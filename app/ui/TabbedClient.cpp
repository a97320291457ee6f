#include "app/ui/TabbedClient.h"

#include <set>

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

void CTabbedClient::Gather(wxWindow* front) {
  if (GetPageCount() == 0) return;
  wxAuiTabCtrl* dest = CenterTabCtrl();
  if (dest == nullptr) return;
  bool moved = false;
  for (size_t i = 0; i < GetPageCount(); ++i) {
    wxWindow* page = GetPage(i);
    wxAuiTabCtrl* src = nullptr;
    int idx = -1;
    if (!FindTab(page, &src, &idx) || src == nullptr || src == dest) continue;
    wxAuiNotebookPage info = src->GetPage(idx);
    info.active = false;
    src->RemovePage(page);
    dest->AddPage(page, info);
    moved = true;
  }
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

void CTabbedClient::Tile(const std::vector<wxWindow*>& shown, bool columns) {
  Gather(shown.empty() ? nullptr : shown.front());
  if (shown.size() < 2) return;
  for (size_t i = 1; i < shown.size(); ++i) {
    const int idx = GetPageIndex(shown[i]);
    if (idx != wxNOT_FOUND) Split(static_cast<size_t>(idx), columns ? wxRIGHT : wxBOTTOM);
  }
  Equalize(shown, columns);
}

void CTabbedClient::Equalize(const std::vector<wxWindow*>& shown, bool columns) {
  // The first window keeps the middle; every other one is a dock row of its own at the right
  // (or bottom), each the same share of the notebook.
  const int n = static_cast<int>(shown.size());
  const wxSize size = GetClientSize();
  const int share = std::max(1, (columns ? size.x : size.y) / n);
  const int direction = columns ? wxAUI_DOCK_RIGHT : wxAUI_DOCK_BOTTOM;
  int row = 0;
  // Row 0 lies at the notebook's edge: the last window gets it, the second the innermost row.
  for (int i = 0; i < n; ++i) {
    wxAuiTabCtrl* ctrl = nullptr;
    int idx = -1;
    if (!FindTab(shown[i], &ctrl, &idx) || ctrl == nullptr) continue;
    wxWindow* frame = GetTabFrameFromTabCtrl(ctrl);
    if (frame == nullptr) continue;
    wxAuiPaneInfo& pane = m_mgr.GetPane(frame);
    if (i == 0) {
      pane.Center();
    } else {
      pane.Direction(direction).Layer(0).Row(n - 1 - i).Position(0);
      ++row;
      if (columns)
        pane.BestSize(share, size.y);
      else
        pane.BestSize(size.x, share);
    }
  }
  // Dock sizes persist once a dock is laid out: they are set afresh through the perspective.
  wxString perspective = m_mgr.SavePerspective();
  wxString kept;
  for (const wxString& part : wxSplit(perspective, '|', '\0'))
    if (!part.StartsWith("dock_size(") && !part.empty()) kept += part + "|";
  for (int r = 0; r < row; ++r) kept += wxString::Format("dock_size(%d,0,%d)=%d|", direction, r, share);
  m_mgr.LoadPerspective(kept, true);
  DoSizing();
  Refresh();
}
