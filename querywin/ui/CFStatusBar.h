#pragma once
// The five-pane status bar of a query window: status text, the autocommit light, execution
// time, result information and the caret's line and column.
#include "common/ui/StatusBar.h"

class CChildFrame;
class wxWindow;

class CCFStatusBar : public CKVStatusBar {
 public:
  CCFStatusBar(wxWindow* parent, CChildFrame* frame);

  // Sets the widths of the panes from the frame's measured widths.
  void ApplyWidths();
  // Measures a sample text in the bar's font.
  int Measure(const wxString& text) const;

  CChildFrame* m_pFrame;
  wxString m_strAutoCommitInfo;

 private:
  void OnSize(wxSizeEvent& event);
  void PlaceLight();

  wxWindow* light_ = nullptr;  // the autocommit light over pane 1
};
