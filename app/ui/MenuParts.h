#pragma once
// Submenus shared by the menu bar and the client area's context menu.
#include <wx/menu.h>

#include "resources/CommandIds.h"

// A driver submenu ("DSN-less" Logins) before the drivers are filled in.
inline wxMenu* NewDriverSubmenu() {
  auto* menu = new wxMenu;
  menu->Append(kvid::kDsnLessLoginsEmpty, "(Empty)")->Enable(false);
  return menu;
}

// A recent list's submenu before its entries are filled in.
inline wxMenu* NewRecentSubmenu(int firstId) {
  auto* menu = new wxMenu;
  menu->Append(firstId, "(Empty)")->Enable(false);
  return menu;
}
