// Command routing: how a menu item, a key, a toolbar button or a context-menu item reaches the
// class that owns its command, and how the program decides whether it is enabled.
//
// The route. Every command of a query window goes first to the window's command target
// (CommandTarget below): the focused window when the focus lies in one of the three panes,
// else the pane made active last (the editor, the object explorer, or the grid or text that the
// result view shows). From there the event travels up the window tree: the pane's own window
// (CQryView, the result view panel, CSchemaView), the splitters, the query window (CChildFrame
// and the helpers that bind on it: the connection commands, the run, the exports), the
// notebook, and last the main frame (CMainFrame), whose own handlers serve the commands that
// need no query window. The main frame hands the events of the menu bar to the active query
// window's target first (CMainFrame::ProcessEvent); the query window's toolbar and its key
// handling do the same (CChildFrame::CreateBars, CChildFrame::OnCharHook). Context menus send
// their command to the window that opened them, which is on the same route.
//
// Enabled means a handler says so. A menu item, a toolbar button or a key stands greyed (does
// nothing) unless a wxEVT_UPDATE_UI handler on its route calls Enable(true). A command with no
// handler yet is greyed, never enabled and dead: nothing needs to be done for a command that is
// not built, its item simply stays grey. The menu bar (CMainFrame::ProcessEvent), the toolbar
// (CChildFrame::CreateBars), the keys (DispatchKey) and the context menus (CommandMenu::Popup,
// kvcmd::GreyUnofferedItems in common/ui/CommandState.h) all apply this rule.
//
// How to add a command
// 1. The id. Query-window commands: querywin/ui/QueryWindowIds.h (namespace qwid); commands of
//    the main frame that work without a query window: resources/CommandIds.h (namespace kvid).
//    The program's number goes through kvid::WindowId (wx refuses menu ids from 0x7FFF on).
//    Most ids are there already, since the menu bar declares every command.
// 2. The menu item. The menu bar of a query window and the one shown without a query window
//    are declared in app/ui/MenuBars.cpp, item by item with text, keys and status-bar prompt.
//    Every command of the program is there already, greyed until built: usually there is
//    nothing to add. A new item goes at its position with `Item(menu, id, "text", "keys",
//    "prompt")` (or `CheckItem` for a command with a check mark).
// 3. The handler and its enable rule, in the class of the subsystem that owns the command,
//    bound on the window of its pane so that the route finds it:
//      editor commands        -> on the CQryView (Bind in its constructor),
//      result view commands   -> on CChildFrame::m_pResultView (the panel under the grids and
//                                the result text, so one binding serves both),
//      object explorer        -> on the CSchemaView,
//      window-wide commands   -> on the CChildFrame (run, connection, panes, documents),
//      no query window needed -> on the CMainFrame.
//    Bind both events:
//      view->Bind(wxEVT_MENU, [this](wxCommandEvent&) { DoIt(); }, qwid::kDoIt);
//      view->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanDoIt()); }, qwid::kDoIt);
//    The update handler is what enables the item, the toolbar button and the key; without it
//    the command stays greyed. A handler that does not serve the command in the current state
//    (a result view command while a grid is shown, say) calls event.Skip() in both handlers so
//    that the next class on the route gets it. Call e.Check() for items with a check mark.
// 4. The keys. The one key table of the program is resources/KeyTable.h: add
//    {"Ctrl+Shift+X", WindowId(<number>)}. A key reaches its command wherever the focus is in
//    the query window (and in the main frame), after the query window's own keyboard rules
//    (CChildFrame::HandleWindowKey). A key whose command is disabled does nothing; a key whose
//    command nothing offers is left to the focused window. Do not catch a command's key in a
//    key handler of your own: the table carries it out. Keep the keys shown in the menu item's
//    text the same as the table's (a test compares them).
// 5. Context menus. Build them with CommandMenu (querywin/ui/CommandMenu.h): Append(command,
//    label, enabled) with the label's keys after a tab (KeysOfCommand gives them), the enabled
//    flag from the menu's own rules; Popup() greys what no handler on the route enables and
//    sends the chosen command to the window that opened the menu. A wxMenu built by hand goes
//    through kvcmd::GreyUnofferedItems (common/ui/CommandState.h) before it is shown, and its
//    items show their keys (kvid::KeysOfCommand of resources/KeyTable.h).
// 6. Toolbar buttons are the query window's (CChildFrame::CreateBars); they follow the same
//    route and the same enable rule as the menu items with the same id.
#include "querywin/ui/CommandRouting.h"

#include <wx/menu.h>
#include <wx/stc/stc.h>
#include <wx/window.h>

#include <vector>

#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "resources/KeyTable.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"

namespace kvcmd {

namespace {

struct KeyBinding {
  int modifiers;  // wxMOD_CONTROL, wxMOD_ALT, wxMOD_SHIFT
  int code;       // wx key code
  int command;
};

// Key codes of a key name of the table; a name may stand for more than one key.
std::vector<int> KeyCodes(const wxString& name) {
  if (name.length() == 1) {
    const wxChar c = name[0];
    if (c == '*') return {WXK_NUMPAD_MULTIPLY};
    return {static_cast<int>(wxToupper(c))};
  }
  if (name.length() >= 2 && (name[0] == 'F') && name.Mid(1).IsNumber()) {
    long n = 0;
    name.Mid(1).ToLong(&n);
    return {WXK_F1 + static_cast<int>(n) - 1};
  }
  if (name == "Del") return {WXK_DELETE, WXK_NUMPAD_DELETE};
  if (name == "Enter") return {WXK_RETURN, WXK_NUMPAD_ENTER};
  if (name == "Tab") return {WXK_TAB};
  if (name == "Pause") return {WXK_PAUSE};
  if (name == "Break") return {WXK_CANCEL};
  return {};
}

const std::vector<KeyBinding>& Bindings() {
  static const std::vector<KeyBinding> bindings = [] {
    std::vector<KeyBinding> all;
    for (const kvid::KeyText& k : kvid::kKeyTable) {
      wxString keys = wxString::FromUTF8(k.keys);
      int modifiers = 0;
      for (;;) {
        if (keys.StartsWith("Ctrl+", &keys)) modifiers |= wxMOD_CONTROL;
        else if (keys.StartsWith("Alt+", &keys)) modifiers |= wxMOD_ALT;
        else if (keys.StartsWith("Shift+", &keys)) modifiers |= wxMOD_SHIFT;
        else break;
      }
      for (int code : KeyCodes(keys)) all.push_back({modifiers, code, k.command});
    }
    return all;
  }();
  return bindings;
}

bool Contains(wxWindow* pane, wxWindow* w) { return pane && w && (pane == w || pane->IsDescendant(w)); }

}  // namespace

wxWindow* CommandTarget(CChildFrame& frame) {
  wxWindow* focus = wxWindow::FindFocus();
  for (wxWindow* pane : {static_cast<wxWindow*>(frame.m_pQryView), frame.m_pResultView, frame.m_pSchemaView})
    if (Contains(pane, focus)) return focus;
  switch (frame.ActivePane()) {
    case 0:
      if (frame.m_bObjectExplorerVisible && frame.m_pSchemaView) return frame.m_pSchemaView;
      break;
    case 2:
      if (frame.m_bOutputVisible) {
        if (ResultPanes* panes = frame.Panes()) {
          CMSHFlexGrid* grid = panes->ActiveGrid();
          if (grid && grid->IsShown()) return grid;
          if (wxStyledTextCtrl* text = panes->Text()) return text;
        }
        if (frame.m_pResultView) return frame.m_pResultView;
      }
      break;
  }
  if (frame.m_pQryView) return frame.m_pQryView;
  return &frame;
}

bool RouteEvent(CChildFrame& frame, wxEvent& event) {
  wxWindow* target = CommandTarget(frame);
  return target->GetEventHandler()->ProcessEvent(event);
}

int FindKeyCommand(const wxKeyEvent& key) {
  int modifiers = 0;
  if (key.ControlDown()) modifiers |= wxMOD_CONTROL;
  if (key.AltDown()) modifiers |= wxMOD_ALT;
  if (key.ShiftDown()) modifiers |= wxMOD_SHIFT;
  const int code = key.GetKeyCode();
  for (const KeyBinding& b : Bindings())
    if (b.code == code && b.modifiers == modifiers) return b.command;
  return 0;
}

wxString KeysOfCommand(int command) { return wxString::FromUTF8(kvid::KeysOfCommand(command)); }

wxString LabelWithKeys(const wxString& text, int command) {
  const wxString keys = KeysOfCommand(command);
  return keys.empty() ? text : text + "\t" + keys;
}

bool DispatchKey(wxWindow* start, const wxKeyEvent& key) {
  const int command = FindKeyCommand(key);
  if (command == 0 || !start) return false;
  // A window whose frame is disabled (a modal dialog is up) takes no command keys.
  if (wxWindow* top = wxGetTopLevelParent(start); top && !top->IsEnabled()) return false;
  const CommandState state = QueryCommand(start, command);
  if (!state.offered) return false;
  if (state.enabled) RunCommand(start, command);
  return true;
}

}  // namespace kvcmd
