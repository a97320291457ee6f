#pragma once
// The main frame's notebook of query windows. Query windows are tabs, so the arrangements of
// overlapping windows become arrangements of tab sets: tiling gives each chosen window a tab set
// of its own, one above the other, side by side or in a grid (kv::PlanTiles), so that all of
// them show at once; cascading gathers every window back into one tab set. Minimised windows do
// not exist here.
#include <wx/aui/aui.h>

#include <functional>
#include <vector>

class CTabbedClient : public wxAuiMDIClientWindow {
 public:
  explicit CTabbedClient(wxAuiMDIParentFrame* parent) : wxAuiMDIClientWindow(parent) {}

  // Every page in one tab set, in page order; `front` (when given) is the selected tab.
  void Gather(wxWindow* front);
  // Whether a window is usable in a tab set of this size (tab strip included).
  using UsableTile = std::function<bool(const wxSize& tile)>;
  // Each window of `shown` in a tab set of its own, the sets of equal size (kv::PlanTiles; Tile
  // Horizontally when `horizontal`) in the given order. The other pages are tabs behind the
  // first set's window.
  void Tile(const std::vector<wxWindow*>& shown, bool horizontal, const UsableTile& usable);
  // How many tab sets the notebook shows.
  int TabSetCount();

 protected:
  // Laid out again after an arrangement: every tab set scrolls its front tab into its strip.
  void DoThaw() override;

 private:
  wxAuiTabCtrl* CenterTabCtrl();
  // Moves `page` into the tab set of `dest` (at its end), keeping the page's tab; false when it
  // was there already.
  bool MoveToTabSet(wxWindow* page, wxAuiTabCtrl* dest);
};
