/*
 * Lays a small child window over pane 1 of the status bar and paints it in the colour of the
 * autocommit state. Most pane widths come from the frame; applying them and resizing the bar both
 * move the light to the pane's current rectangle. The light reads the frame's state at each paint,
 * so a change shows only at the next repaint.
 */
#include "querywin/ui/CFStatusBar.h"

#include <wx/dcclient.h>
#include <wx/tooltip.h>
#include <wx/window.h>

#include "querywin/ui/ChildFrame.h"
#include "common/ui/MessageBox.h"
#include "querywin/ui/Prompts.h"

namespace {

// The autocommit light: green while autocommit is on, dark red while it is off, nothing
// while the window is not connected. A click shows the connection summary.
class AutoCommitLight : public wxWindow {
 public:
  AutoCommitLight(CCFStatusBar* bar) : wxWindow(bar, wxID_ANY), bar_(bar) {
    Bind(wxEVT_PAINT, &AutoCommitLight::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
      if (bar_->m_pFrame && bar_->m_pFrame->IsConnected())
        KvMessageBox(bar_->m_strAutoCommitInfo, wxOK | wxICON_INFORMATION, bar_);
    });
  }

 private:
  void OnPaint(wxPaintEvent&) {
    // The paint DC is created before any return because a paint handler must create one even when
    // it draws nothing.
    wxPaintDC dc(this);
    CChildFrame* f = bar_->m_pFrame;
    if (!f || !f->IsConnected()) return;
    wxRect r = GetClientRect();
    r.Deflate(4, 3);
    if (r.width <= 0 || r.height <= 0) return;
    const wxColour c = f->m_bAutoCommit ? wxColour(0, 128, 0) : wxColour(128, 0, 0);
    dc.SetBrush(wxBrush(c));
    dc.SetPen(wxPen(c));
    dc.DrawRectangle(r);
  }
  CCFStatusBar* bar_;
};

}  // namespace

CCFStatusBar::CCFStatusBar(wxWindow* parent, CChildFrame* frame)
    : CKVStatusBar(parent, wxID_ANY, wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END), m_pFrame(frame) {
  SetFieldsCount(5);
  light_ = new AutoCommitLight(this);
  Bind(wxEVT_SIZE, &CCFStatusBar::OnSize, this);
}

int CCFStatusBar::Measure(const wxString& text) const {
  wxClientDC dc(const_cast<CCFStatusBar*>(this));
  dc.SetFont(GetFont().IsOk() ? GetFont() : *wxNORMAL_FONT);
  return dc.GetTextExtent(text).x + 12;
}

void CCFStatusBar::ApplyWidths() {
  if (!m_pFrame) return;
  // The -1 lets the status text take the width the other panes leave.
  const int widths[5] = {-1, Measure("    "), m_pFrame->m_cxPaneExecTime,
                         m_pFrame->m_cxPaneResultInfo, m_pFrame->m_cxPaneLineCol};
  SetStatusWidths(5, widths);
  // New widths can move pane 1 without a size event, so the light has to follow here.
  PlaceLight();
}

void CCFStatusBar::SetAutoCommitTip(const wxString& tip) {
  if (!light_) return;
  if (tip.empty())
    light_->UnsetToolTip();
  else
    light_->SetToolTip(tip);
}

wxString CCFStatusBar::AutoCommitTip() const { return light_ ? light_->GetToolTipText() : wxString(); }

void CCFStatusBar::OnSize(wxSizeEvent& event) {
  // Skip lets the base class handle the resize as well.
  event.Skip();
  PlaceLight();
}

void CCFStatusBar::PlaceLight() {
  wxRect r;
  if (light_ && GetFieldRect(1, r) && r.width > 0 && r.height > 0) light_->SetSize(r);
}
