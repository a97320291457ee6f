#pragma once
// Whether a command is enabled, asked along its route, and the rule that an item nothing
// enables stands greyed. The route and the rules of the program's commands are described at the
// top of querywin/ui/CommandRouting.cpp.
#include <wx/event.h>
#include <wx/gdicmn.h>

#include <functional>

class wxMenu;
class wxWindow;

namespace kvcmd {

// A window that sends its commands on a route of its own (a query window sends them to its
// command target first) instead of handling them itself first.
class ICommandRouter {
 public:
  virtual ~ICommandRouter() = default;
  // Sends a command or update event along the window's route; true when a handler took it.
  virtual bool RouteCommandEvent(wxEvent& event) = 0;
};

// What the handlers on a route say about a command. `offered` is false when no handler
// answered: the command is not built, and it stands greyed.
struct CommandState {
  bool offered = false;
  bool enabled = false;
  bool checked = false;
};

// Sends the event from `start` (through its ICommandRouter when it has one); true when handled.
bool SendCommandEvent(wxWindow* start, wxEvent& event);
// The state of a command along the route that starts at `start`.
CommandState QueryCommand(wxWindow* start, int command);
// Runs a command along the route that starts at `start`; true when a handler took it.
bool RunCommand(wxWindow* start, int command);

// Greys every enabled item of a popup (and of its submenus) whose command no handler on the
// route from `owner` enables, so that nothing is enabled and dead. `commandOf` maps an item's
// id to its command for menus whose items carry ids of their own (null: the id is the command).
void GreyUnofferedItems(wxMenu& menu, wxWindow* owner, const std::function<int(int)>& commandOf = {});

// The event came from a menu of a menu bar (not from a popup menu).
bool IsMenuBarEvent(const wxEvent& event);

// Shows a popup menu of `owner` at `pos` (its client coordinates) and returns the id of the
// chosen item, wxID_NONE when none was chosen. Tests answer in place of the user.
int ShowPopupMenu(wxWindow* owner, wxMenu& menu, const wxPoint& pos = wxDefaultPosition);
using PopupMenuAnswerer = std::function<int(wxWindow* owner, wxMenu& menu)>;
void SetPopupMenuAnswerer(PopupMenuAnswerer answerer);

// Enable rules asked while the program is idle (the toolbar's) must be cheap: no clipboard
// query, no driver call. While an IdleUpdateScope lives, IsIdleUpdate() is true.
class IdleUpdateScope {
 public:
  IdleUpdateScope();
  ~IdleUpdateScope();
  IdleUpdateScope(const IdleUpdateScope&) = delete;
  IdleUpdateScope& operator=(const IdleUpdateScope&) = delete;
};
bool IsIdleUpdate();

}  // namespace kvcmd
