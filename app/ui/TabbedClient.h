#pragma once
// The main frame's notebook of query windows. Query windows are tabs, so the arrangements of
// overlapping windows become arrangements of tab sets: tiling gives each chosen window a tab set
// of its own, in equal columns or rows, so that all of them show at once; cascading gathers
// every window back into one tab set. Minimised windows do not exist here.
#include <wx/aui/aui.h>

#include <vector>

class CTabbedClient : public wxAuiMDIClientWindow {
 public:
  explicit CTabbedClient(wxAuiMDIParentFrame* parent) : wxAuiMDIClientWindow(parent) {}

  // Every page in one tab set, in page order; `front` (when given) is the selected tab.
  void Gather(wxWindow* front);
  // Each of `shown` in a tab set of its own, side by side (columns) or one above the other,
  // in equal sizes and in the given order; the other pages are tabs behind the first of them.
  void Tile(const std::vector<wxWindow*>& shown, bool columns);
  // How many tab sets the notebook shows.
  int TabSetCount();

 private:
  wxAuiTabCtrl* CenterTabCtrl();
  void Equalize(const std::vector<wxWindow*>& shown, bool columns);
};
