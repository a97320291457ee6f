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

  // The tip of the autocommit pane ("Autocommit mode is on" / "... off"); empty: none.
  void SetAutoCommitTip(const wxString& tip);
  wxString AutoCommitTip() const;
  // The window that shows the autocommit light and its tip.
  wxWindow* AutoCommitLightWindow() const { return light_; }

  CChildFrame* m_pFrame;
  wxString m_strAutoCommitInfo;

 private:
  void OnSize(wxSizeEvent& event);
  void PlaceLight();

  wxWindow* light_ = nullptr;  // the autocommit light over pane 1
};
