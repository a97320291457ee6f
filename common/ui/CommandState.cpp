/*
 * Sends command and update events along a window's route, turns the handlers' answers into a
 * state, and greys popup items by that state. Asking and running go through the same sending
 * function, so both take the same route. The popup answerer and the idle depth are shared by the
 * whole program and have no locking.
 */
#include "common/ui/CommandState.h"

#include <wx/menu.h>
#include <wx/window.h>

namespace kvcmd {

bool SendCommandEvent(wxWindow* start, wxEvent& event) {
  if (!start) return false;
  if (auto* router = dynamic_cast<ICommandRouter*>(start)) return router->RouteCommandEvent(event);
  return start->GetEventHandler()->ProcessEvent(event);
}

CommandState QueryCommand(wxWindow* start, int command) {
  CommandState state;
  if (!start) return state;
  wxUpdateUIEvent e(command);
  e.SetEventObject(start);
  SendCommandEvent(start, e);
  // A handler counts as answering only if it set the enabled state; one that merely sets the check
  // mark leaves offered false, and so enabled false too.
  state.offered = e.GetSetEnabled();
  state.enabled = state.offered && e.GetEnabled();
  state.checked = e.GetSetChecked() && e.GetChecked();
  return state;
}

bool RunCommand(wxWindow* start, int command) {
  if (!start) return false;
  wxCommandEvent e(wxEVT_MENU, command);
  e.SetEventObject(start);
  return SendCommandEvent(start, e);
}

void GreyUnofferedItems(wxMenu& menu, wxWindow* owner, const std::function<int(int)>& commandOf) {
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (wxMenu* sub = item->GetSubMenu()) {
      GreyUnofferedItems(*sub, owner, commandOf);
      // The submenu's own entry keeps its state; only its contents are greyed.
      continue;
    }
    if (!item->IsEnabled()) continue;
    const int command = commandOf ? commandOf(item->GetId()) : item->GetId();
    if (!QueryCommand(owner, command).enabled) item->Enable(false);
  }
}

bool IsMenuBarEvent(const wxEvent& event) {
  // dynamic_cast, not wxDynamicCast: that macro casts to the class before it checks it.
  auto* menu = dynamic_cast<wxMenu*>(event.GetEventObject());
  if (!menu) return false;
  while (menu->GetParent()) menu = menu->GetParent();
  return menu->GetMenuBar() != nullptr;
}

namespace {
// A depth, not a flag: when an inner scope ends inside an outer one (2 down to 1), the update
// still counts as idle.
int g_idleUpdates = 0;
PopupMenuAnswerer g_popupAnswerer;
}  // namespace

int ShowPopupMenu(wxWindow* owner, wxMenu& menu, const wxPoint& pos) {
  if (g_popupAnswerer) return g_popupAnswerer(owner, menu);
  return owner->GetPopupMenuSelectionFromUser(menu, pos);
}

void SetPopupMenuAnswerer(PopupMenuAnswerer answerer) { g_popupAnswerer = std::move(answerer); }

IdleUpdateScope::IdleUpdateScope() { ++g_idleUpdates; }
IdleUpdateScope::~IdleUpdateScope() { --g_idleUpdates; }
bool IsIdleUpdate() { return g_idleUpdates > 0; }

}  // namespace kvcmd
