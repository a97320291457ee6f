/*
 * Builds the open-connections submenu from a snapshot that the installed provider returns, asked
 * for afresh each time the submenu is appended.
 */
#include "common/ui/OpenConnectionsMenu.h"

#include <wx/menu.h>

namespace kvcmd {

namespace {
OpenConnectionsProvider& Provider() {
  static OpenConnectionsProvider provider;
  return provider;
}
}  // namespace

void SetOpenConnectionsProvider(OpenConnectionsProvider provider) { Provider() = std::move(provider); }

OpenConnectionsList CurrentOpenConnections() {
  try {
    if (Provider()) return Provider()();
  } catch (...) {
  }
  // With no provider, or one that throws, the default list has shown false, so nothing is
  // appended.
  return {};
}

void FillOpenConnectionsSubmenu(wxMenu& submenu, const OpenConnectionsList& list) {
  // Takes precedence over items and moreCommand, which are then ignored.
  if (list.greyed) {
    submenu.Append(wxID_ANY, "(Empty)")->Enable(false);
    return;
  }
  for (const OpenConnectionsList::Item& e : list.items)
    submenu.AppendCheckItem(e.command, wxString::FromUTF8(e.label))->Check(e.checked);
  if (list.moreCommand != 0) submenu.Append(list.moreCommand, "&More...");
}

void AppendOpenConnectionsMenu(wxMenu& menu) {
  const OpenConnectionsList list = CurrentOpenConnections();
  // Tested before the submenu is allocated; once appended, it belongs to the menu.
  if (!list.shown) return;
  auto* submenu = new wxMenu;
  FillOpenConnectionsSubmenu(*submenu, list);
  menu.AppendSeparator();
  menu.AppendSubMenu(submenu, "&Open Connections");
}

}  // namespace kvcmd
