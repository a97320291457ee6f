#pragma once
// Popup menus of commands. The menu is shown modally and the chosen command is then sent to
// the owner as a menu event, which travels up to the query window and the main frame like any
// other command; items carry small ids of their own, so a popup never clashes with the ids of
// the menu bar while it is open. Before it is shown, every item that no handler on the owner's
// route enables is greyed (querywin/ui/CommandRouting.cpp).
#include <wx/menu.h>

#include <map>
#include <memory>
#include <vector>

class CommandMenu {
 public:
  CommandMenu();
  wxMenuItem* Append(int command, const wxString& label, bool enabled = true);
  // An item with a check mark.
  wxMenuItem* AppendCheck(int command, const wxString& label, bool enabled, bool checked);
  void AppendSeparator() { menu_->AppendSeparator(); }
  CommandMenu& AppendSubMenu(const wxString& label);
  // A submenu whose items carry their commands as ids (one that other code fills, such as the
  // installed drivers).
  wxMenu* AppendRawSubMenu(const wxString& label);
  // A separator and the "Open Connections" submenu, while its option is on.
  void AppendOpenConnections();
  wxMenu& Menu() { return *menu_; }

  // Shows the menu at `pos` (client coordinates of owner) and runs the chosen command.
  void Popup(wxWindow* owner, const wxPoint& pos = wxDefaultPosition);

  // The command of an item id of this menu (an id of a raw submenu is its own command).
  int CommandOf(int id) const;
  // The menu being shown by Popup (null when none), for tests that answer in place of the user.
  static CommandMenu* Showing();

 private:
  CommandMenu(CommandMenu* root, wxMenu* menu) : menu_(menu), root_(root) {}
  std::unique_ptr<wxMenu> owned_;  // the root's menu; submenus belong to their parent menu
  wxMenu* menu_;
  CommandMenu* root_;
  // Item ids above every command id of the program.
  int nextId_ = 26000;
  std::map<int, int> commands_;  // item id -> command id
  std::vector<std::unique_ptr<CommandMenu>> subs_;
};
