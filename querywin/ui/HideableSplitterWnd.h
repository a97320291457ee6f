#pragma once
// A splitter of two panes whose one column (vertical split) or row (horizontal split) can be
// hidden and shown again at the size it had.
#include <wx/splitter.h>

class CHideableSplitterWnd : public wxSplitterWindow {
 public:
  CHideableSplitterWnd(wxWindow* parent, wxWindowID id, bool columns);

  // Places the two panes (first = column or row 0) split at `firstSize` pixels.
  void SplitPanes(wxWindow* first, wxWindow* second, int firstSize);

  void HideColumn(int col);
  void ShowColumn();
  void HideRow(int row);
  void ShowRow();

  // The size of pane 0 (ideal size while a pane is hidden) with a minimum.
  void SetFirstPaneSize(int size, int minimum);
  int GetFirstPaneSize() const;

  // The pane (0 or 1) that holds `window` or the focus, -1 when none of them.
  int PaneOf(const wxWindow* window) const;

  int m_nHiddenCol = -1;
  int m_nHiddenRow = -1;

 private:
  void Hide(int index);
  void Show();

  bool columns_;
  wxWindow* panes_[2] = {nullptr, nullptr};
  int firstSize_ = 0;  // size of pane 0 kept while a pane is hidden
};
