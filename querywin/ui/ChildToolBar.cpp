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

int CChildToolBar::WrapButtons(int width) {
  int x = 0, y = 0, rowHeight = 0, rows = 1;
  for (wxToolBar* group : m_groups) {
    const wxSize size = group->GetBestSize();
    if (x > 0 && width > 0 && x + size.x > width) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
      ++rows;
    }
    group->SetSize(x, y, size.x, size.y);
    x += size.x;
    rowHeight = std::max(rowHeight, size.y);
  }
  m_nRows = rows;
  m_nHeight = y + rowHeight;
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
  const int height = WrapButtons(event.GetSize().x);
  if (height != event.GetSize().y) {
    // Sized other than by the window's layout: the window lays its bars out again.
    InvalidateBestSize();
    CallAfter([this] {
      if (wxWindow* parent = GetParent()) parent->Layout();
    });
  }
}
