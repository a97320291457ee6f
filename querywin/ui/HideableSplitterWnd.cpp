/*
 * Keeps two panes in a splitter and hides or restores either one. SplitPanes must come first,
 * because it stores the panes and the size that the other methods rely on. While both panes show,
 * the sash holds the size of pane 0; while one is hidden, firstSize_ does.
 */
#include "querywin/ui/HideableSplitterWnd.h"

CHideableSplitterWnd::CHideableSplitterWnd(wxWindow* parent, wxWindowID id, bool columns)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize,
                       wxSP_LIVE_UPDATE | wxSP_3DSASH | wxSP_NO_XP_THEME),
      columns_(columns) {
  // With gravity 0 pane 0 keeps its size when the window is resized, and pane 1 takes up the
  // difference.
  SetSashGravity(0.0);
}

void CHideableSplitterWnd::SplitPanes(wxWindow* first, wxWindow* second, int firstSize) {
  panes_[0] = first;
  panes_[1] = second;
  firstSize_ = firstSize;
  if (columns_)
    SplitVertically(first, second, firstSize);
  else
    SplitHorizontally(first, second, firstSize);
}

void CHideableSplitterWnd::Hide(int index) {
  try {
    if (!IsSplit() || index < 0 || index > 1) return;
    // Read before Unsplit, since there is no sash position to restore from afterwards.
    firstSize_ = GetSashPosition();
    // The focus leaves a pane that disappears for the other one.
    wxWindow* focus = wxWindow::FindFocus();
    const bool focusInside = focus && (focus == panes_[index] || panes_[index]->IsDescendant(focus));
    Unsplit(panes_[index]);
    if (focusInside) panes_[1 - index]->SetFocus();
    if (columns_)
      m_nHiddenCol = index;
    else
      m_nHiddenRow = index;
  } catch (...) {
  }
}

void CHideableSplitterWnd::Show() {
  try {
    if (IsSplit()) return;
    if (columns_) {
      m_nHiddenCol = -1;
      SplitVertically(panes_[0], panes_[1], firstSize_);
    } else {
      m_nHiddenRow = -1;
      SplitHorizontally(panes_[0], panes_[1], firstSize_);
    }
    panes_[0]->Show();
    panes_[1]->Show();
  } catch (...) {
  }
}

void CHideableSplitterWnd::HideColumn(int col) { Hide(col); }
void CHideableSplitterWnd::ShowColumn() { Show(); }
void CHideableSplitterWnd::HideRow(int row) { Hide(row); }
void CHideableSplitterWnd::ShowRow() { Show(); }

// A size below the minimum is raised to it: 30 with a minimum of 50 gives 50. While a pane is
// hidden the size is only stored, and Show applies it.
void CHideableSplitterWnd::SetFirstPaneSize(int size, int minimum) {
  SetMinimumPaneSize(minimum);
  if (size < minimum) size = minimum;
  firstSize_ = size;
  if (IsSplit()) SetSashPosition(size);
}

int CHideableSplitterWnd::GetFirstPaneSize() const {
  return IsSplit() ? GetSashPosition() : firstSize_;
}

int CHideableSplitterWnd::PaneOf(const wxWindow* window) const {
  for (int i = 0; i < 2; ++i) {
    if (panes_[i] && window && (window == panes_[i] || panes_[i]->IsDescendant(const_cast<wxWindow*>(window))))
      return i;
  }
  return -1;
}
