#pragma once
// Menus show the keys of their commands, but the program's key table alone carries keys out
// (querywin/ui/CommandRouting.cpp): the toolkit's own accelerators of a frame's menu bar are
// switched off, so that no key acts twice, acts on a stale item state, or takes Tab or Esc from
// the window that has the focus.
#include <wx/menuitem.h>
#include <wx/string.h>

class wxFrame;
class wxMenu;

void DetachMenuAccelerators(wxFrame* frame);

// Appends an item whose label shows `keys` ("Ctrl+Shift+Tab", "F5"; empty for none) at its
// right. The toolkit refuses Tab as a menu accelerator (and says so on stderr), so a Tab key
// is shown by the item's label alone.
wxMenuItem* AppendMenuItemWithKeys(wxMenu* menu, int id, const wxString& text, const wxString& keys,
                                   const wxString& help, wxItemKind kind = wxITEM_NORMAL);
