#pragma once
// Popup menus of commands. The menu is shown modally and the chosen command is then sent to
// the owner as a menu event, which travels up to the query window and the main frame like any
// other command; items carry small ids of their own, so a popup never clashes with the ids of
// the menu bar while it is open.
#include <wx/menu.h>

#include <map>
#include <memory>
#include <vector>

class CommandMenu {
 public:
  CommandMenu();
  wxMenuItem* Append(int command, const wxString& label, bool enabled = true);
  void AppendSeparator() { menu_->AppendSeparator(); }
  CommandMenu& AppendSubMenu(const wxString& label);
  wxMenu& Menu() { return *menu_; }

  // Shows the menu at `pos` (client coordinates of owner) and runs the chosen command.
  void Popup(wxWindow* owner, const wxPoint& pos = wxDefaultPosition);

 private:
  CommandMenu(CommandMenu* root, wxMenu* menu) : menu_(menu), root_(root) {}
  std::unique_ptr<wxMenu> owned_;  // the root's menu; submenus belong to their parent menu
  wxMenu* menu_;
  CommandMenu* root_;
  int nextId_ = 100;
  std::map<int, int> commands_;  // item id -> command id
  std::vector<std::unique_ptr<CommandMenu>> subs_;
};
