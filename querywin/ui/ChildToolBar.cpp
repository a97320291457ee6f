#include "querywin/ui/ChildToolBar.h"

#include <wx/settings.h>

#include <algorithm>

CChildToolBar::CChildToolBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  // The rows read as one bar: the space beside the groups has the bars' colour.
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  m_groups.push_back(NewGroup());
  Bind(wxEVT_SIZE, &CChildToolBar::OnSize, this);
}

wxToolBar* CChildToolBar::NewGroup() {
  auto* group = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
  group->SetToolBitmapSize(wxSize(16, 16));
  return group;
}

wxToolBarToolBase* CChildToolBar::AddTool(int id, const wxString& label, const wxBitmap& bitmap,
                                          const wxString& tip, wxItemKind kind) {
  return m_groups.back()->AddTool(id, label, bitmap, tip, kind);
}

void CChildToolBar::Realize() {
  for (wxToolBar* group : m_groups) {
    group->Realize();
    group->SetSize(group->GetBestSize());
  }
  WrapButtons(GetClientSize().x > 0 ? GetClientSize().x : GetParent()->GetClientSize().x);
}

wxToolBarToolBase* CChildToolBar::FindById(int id) const {
  for (wxToolBar* group : m_groups)
    if (wxToolBarToolBase* tool = group->FindById(id)) return tool;
  return nullptr;
}

wxToolBar* CChildToolBar::GroupOf(int id) const {
  for (wxToolBar* group : m_groups)
    if (group->FindById(id)) return group;
  return nullptr;
}

bool CChildToolBar::GetToolEnabled(int id) const {
  wxToolBar* group = GroupOf(id);
  return group && group->GetToolEnabled(id);
}

std::vector<wxPoint> CChildToolBar::RowPositions(int width, int& height, int& rows) const {
  std::vector<wxPoint> positions;
  int x = 0, y = 0, rowHeight = 0;
  rows = 1;
  for (wxToolBar* group : m_groups) {
    const wxSize size = group->GetBestSize();
    if (x > 0 && width > 0 && x + size.x > width) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
      ++rows;
    }
    positions.emplace_back(x, y);
    x += size.x;
    rowHeight = std::max(rowHeight, size.y);
  }
  height = y + rowHeight;
  return positions;
}

int CChildToolBar::HeightFor(int width) const {
  int height = 0, rows = 0;
  RowPositions(width, height, rows);
  return height;
}

int CChildToolBar::WidestGroupWidth() const {
  int width = 0;
  for (wxToolBar* group : m_groups) width = std::max(width, group->GetBestSize().x);
  return width;
}

int CChildToolBar::WrapButtons(int width) {
  const std::vector<wxPoint> positions = RowPositions(width, m_nHeight, m_nRows);
  for (size_t i = 0; i < m_groups.size(); ++i) {
    wxToolBar* group = m_groups[i];
    const wxSize size = group->GetBestSize();
    group->SetSize(positions[i].x, positions[i].y, size.x, size.y);
  }
  return m_nHeight;
}

wxSize CChildToolBar::DoGetBestSize() const {
  // As wide as one row would be, as high as the rows at the current width need.
  int width = 0, height = 0;
  for (wxToolBar* group : m_groups) {
    const wxSize size = group->GetBestSize();
    width += size.x;
    height = std::max(height, size.y);
  }
  return wxSize(width, std::max(m_nHeight, height));
}

bool CChildToolBar::InformFirstDirection(int direction, int size, int) {
  if (direction != wxHORIZONTAL || size <= 0) return false;
  const int before = m_nHeight;
  WrapButtons(size);
  if (m_nHeight != before) InvalidateBestSize();
  return true;
}

void CChildToolBar::OnSize(wxSizeEvent& event) {
  event.Skip();
  const int before = m_nHeight;
  WrapButtons(event.GetSize().x);
  if (m_nHeight != before) {
    // A new width that the window's layout did not give (which told the bar its width first)
    // needs a height of its own: the window lays its bars out again, once. A window too small
    // for the rows leaves the bar shorter than they are; the bar then does not ask again,
    // which would lay the window out for ever.
    InvalidateBestSize();
    CallAfter([this] {
      if (wxWindow* parent = GetParent()) parent->Layout();
    });
  }
}
