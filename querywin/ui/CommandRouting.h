#pragma once
// How a command of the menu bar, of a key, of a toolbar button or of a context menu reaches
// the class that owns it. The rules and "How to add a command" are at the top of
// CommandRouting.cpp; what decides whether a command is enabled is common/ui/CommandState.h.
#include <wx/event.h>
#include <wx/string.h>

#include "common/ui/CommandState.h"

class CChildFrame;
class wxKeyEvent;
class wxWindow;

namespace kvcmd {

// The window that a query window's commands reach first: the focused window when the focus
// lies in one of its panes (editor, result view, object explorer), else the pane made active
// last (the editor, the explorer, or the grid or text the result view shows).
wxWindow* CommandTarget(CChildFrame& frame);

// Sends a command or update event to the window's command target; from there it travels up
// through the pane, the query window and the main frame. True when a handler took it.
bool RouteEvent(CChildFrame& frame, wxEvent& event);

// --- the key table: every key of the program's commands, one table for the whole program.
// The command of a key press (0: the key is no command's key).
int FindKeyCommand(const wxKeyEvent& key);
// The first key of a command as menus show it after the tab ("Ctrl+Alt+Q"); empty for none.
wxString KeysOfCommand(int command);
// A menu label with the command's key after a tab.
wxString LabelWithKeys(const wxString& text, int command);
// Carries out a key of the table along the route that starts at `start`. True when the key
// was taken: its command ran, or was offered but is disabled now. A key whose command nothing
// offers is left to the focused window.
bool DispatchKey(wxWindow* start, const wxKeyEvent& key);

}  // namespace kvcmd
