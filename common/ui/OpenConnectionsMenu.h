#pragma once
// The "Open Connections" submenu that the context menus of the client area, the editor, the
// result view and the object explorer end with while the option to show it is on. The main
// frame knows the query windows and provides the list; each menu's owner only appends it.
#include <functional>
#include <string>
#include <vector>

class wxMenu;

namespace kvcmd {

// What the submenu lists now; `shown` is false while the option is off (nothing is appended).
struct OpenConnectionsList {
  struct Item {
    int command = 0;
    std::string label;
    bool checked = false;
  };
  bool shown = false;
  bool greyed = false;  // nothing to list: a greyed "(Empty)"
  std::vector<Item> items;
  int moreCommand = 0;  // "More...": the rest in the Windows dialog; 0 for none
};
using OpenConnectionsProvider = std::function<OpenConnectionsList()>;

// Installed by the main frame; an empty provider removes it.
void SetOpenConnectionsProvider(OpenConnectionsProvider provider);
OpenConnectionsList CurrentOpenConnections();

// Fills a submenu with the windows' items (the active one checked), or a greyed "(Empty)".
void FillOpenConnectionsSubmenu(wxMenu& submenu, const OpenConnectionsList& list);
// Appends a separator and the "&Open Connections" submenu while the option is on.
void AppendOpenConnectionsMenu(wxMenu& menu);

}  // namespace kvcmd
