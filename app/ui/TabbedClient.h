#pragma once
// The main frame's notebook of query windows. Query windows are tabs, so the arrangements of
// overlapping windows become arrangements of tab sets: tiling gives each chosen window a tab set
// of its own, in columns as the desktop tiles windows, so that all of them show at once (where
// the notebook is too small for that many usable tiles, fewer tab sets hold them as tabs);
// cascading gathers every window back into one tab set. Minimised windows do not exist here.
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
  // The windows of `shown` in tab sets of equal size, in columns (kv::TileColumns; Tile
  // Horizontally when `horizontal`) and in the given order, each window in front of its set,
  // `front` (when it is one of them) in front of the set that holds it. With fewer usable tiles
  // than windows, neighbours share a set. The other pages are tabs behind the first set's window.
  void Tile(const std::vector<wxWindow*>& shown, bool horizontal, const UsableTile& usable,
            wxWindow* front = nullptr);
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
