/*
 * Builds a popup as a tree of CommandMenu nodes that take their item ids from the root and record
 * each id's command there, so one table serves the items of all levels. Popup greys what is not
 * offered, shows the menu, turns the chosen id back into its command and sends that to the owner.
 */
#include "querywin/ui/CommandMenu.h"

#include <wx/window.h>

#include "common/ui/CommandState.h"
#include "common/ui/OpenConnectionsMenu.h"

namespace {
CommandMenu* g_showing = nullptr;
}

CommandMenu::CommandMenu() : owned_(new wxMenu), menu_(owned_.get()), root_(this) {}

wxMenuItem* CommandMenu::Append(int command, const wxString& label, bool enabled) {
  // Counter and table are the root's, so ids stay unique across submenus: the first item gets
  // 26000, the next 26001, whichever level it is on.
  const int id = root_->nextId_++;
  root_->commands_[id] = command;
  wxMenuItem* item = menu_->Append(id, label);
  item->Enable(enabled);
  return item;
}

wxMenuItem* CommandMenu::AppendCheck(int command, const wxString& label, bool enabled, bool checked) {
  const int id = root_->nextId_++;
  root_->commands_[id] = command;
  wxMenuItem* item = menu_->AppendCheckItem(id, label);
  item->Check(checked);
  item->Enable(enabled);
  return item;
}

CommandMenu& CommandMenu::AppendSubMenu(const wxString& label) {
  auto* sub = new wxMenu;
  menu_->AppendSubMenu(sub, label);
  // The root keeps the wrapper of a nested submenu too, so the returned reference stays valid as
  // long as the root lives, also when more submenus are added.
  root_->subs_.push_back(std::unique_ptr<CommandMenu>(new CommandMenu(root_, sub)));
  return *root_->subs_.back();
}

wxMenu* CommandMenu::AppendRawSubMenu(const wxString& label) {
  auto* sub = new wxMenu;
  menu_->AppendSubMenu(sub, label);
  return sub;
}

int CommandMenu::CommandOf(int id) const {
  const auto it = root_->commands_.find(id);
  return it == root_->commands_.end() ? id : it->second;
}

CommandMenu* CommandMenu::Showing() { return g_showing; }

void CommandMenu::AppendOpenConnections() {
  const kvcmd::OpenConnectionsList list = kvcmd::CurrentOpenConnections();
  if (!list.shown) return;
  AppendSeparator();
  CommandMenu& sub = AppendSubMenu("&Open Connections");
  if (list.greyed) {
    sub.menu_->Append(wxID_ANY, "(Empty)")->Enable(false);
    return;
  }
  for (const kvcmd::OpenConnectionsList::Item& e : list.items)
    sub.AppendCheck(e.command, wxString::FromUTF8(e.label), true, e.checked);
  if (list.moreCommand != 0) sub.Append(list.moreCommand, "&More...");
}

void CommandMenu::Popup(wxWindow* owner, const wxPoint& pos) {
  // What no handler on the owner's route enables stands greyed, whatever the menu's own rules.
  kvcmd::GreyUnofferedItems(*menu_, owner, [this](int id) { return CommandOf(id); });
  g_showing = this;
  const int chosen = kvcmd::ShowPopupMenu(owner, *menu_, pos);
  g_showing = nullptr;
  // Covers a dismissed menu and an id that is not in this menu or its submenus: no event is sent.
  if (chosen == wxID_NONE || !menu_->FindItem(chosen)) return;
  wxCommandEvent cmd(wxEVT_MENU, CommandOf(chosen));
  cmd.SetEventObject(owner);
  owner->ProcessWindowEvent(cmd);
}
