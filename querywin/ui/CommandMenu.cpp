#include "querywin/ui/CommandMenu.h"

#include <wx/window.h>

#include "common/ui/CommandState.h"

CommandMenu::CommandMenu() : owned_(new wxMenu), menu_(owned_.get()), root_(this) {}

wxMenuItem* CommandMenu::Append(int command, const wxString& label, bool enabled) {
  const int id = root_->nextId_++;
  root_->commands_[id] = command;
  wxMenuItem* item = menu_->Append(id, label);
  item->Enable(enabled);
  return item;
}

CommandMenu& CommandMenu::AppendSubMenu(const wxString& label) {
  auto* sub = new wxMenu;
  menu_->AppendSubMenu(sub, label);
  root_->subs_.push_back(std::unique_ptr<CommandMenu>(new CommandMenu(root_, sub)));
  return *root_->subs_.back();
}

void CommandMenu::Popup(wxWindow* owner, const wxPoint& pos) {
  // What no handler on the owner's route enables stands greyed, whatever the menu's own rules.
  kvcmd::GreyUnofferedItems(*menu_, owner, [this](int id) {
    const auto it = commands_.find(id);
    return it == commands_.end() ? 0 : it->second;
  });
  const int chosen = owner->GetPopupMenuSelectionFromUser(*menu_, pos);
  const auto it = commands_.find(chosen);
  if (it == commands_.end()) return;
  wxCommandEvent cmd(wxEVT_MENU, it->second);
  cmd.SetEventObject(owner);
  owner->ProcessWindowEvent(cmd);
}
