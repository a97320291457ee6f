#pragma once
// The items that name query windows in menus: the numbered window items of the Window menu and
// the "Open Connections" submenu. A window's item carries the command id of its position in
// the main frame's list (first id + position - 1), whatever number its label shows.
#include <string>
#include <vector>

namespace kv::windowmenu {

// What an item shows of a window.
struct WindowFacts {
  std::string title;  // its document's title
  bool executing = false;
  bool cancelPending = false;
  bool disconnected = false;
};

struct MenuEntry {
  int position = 0;  // 1-based position in the window list: the item's command
  std::string label;
  bool checked = false;
};

// "[Canceling...] " while a cancel is pending (also while still executing), else
// "[Executing...] " while executing, else nothing.
std::string StateMark(bool cancelPending, bool executing);
// The item of a window numbered `number` (querywin/WindowItems.h).
std::string ItemLabel(int number, const WindowFacts& window);

// The Window menu's items for the first nine windows. The ninth stands for the active window
// when that is the ninth or a later one, else for the window last left while it stood there
// (lastOverflow), else for the ninth window. Positions are 1-based; 0 means none.
std::vector<MenuEntry> WindowMenuEntries(const std::vector<WindowFacts>& windows, int active, int lastOverflow);

// The "Open Connections" submenu: every window (or every connected one), numbered from 1 over
// the listed windows only, with the command of its own position. `greyed` when there is nothing
// to list; `more` when the list stopped at its last id and the Windows dialog names the rest.
struct OpenConnections {
  bool greyed = false;
  std::vector<MenuEntry> items;
  bool more = false;
};
OpenConnections OpenConnectionsEntries(const std::vector<WindowFacts>& windows, int active, bool connectedOnly,
                                       int maxIds = 512);

}  // namespace kv::windowmenu

namespace kv::windowmenu {
// A window's title taken apart for the Windows dialog: the data source before the first " - "
// and the file name after it; a saved document shows its path with the title's " - (" tail.
void SplitWindowTitle(const std::string& title, const std::string& path, std::string& dataSource,
                      std::string& fileName);
}  // namespace kv::windowmenu
