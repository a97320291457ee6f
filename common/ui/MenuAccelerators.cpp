/*
 * Takes the accelerator groups of a frame's menus off its GTK window, and appends items that still
 * display their keys. The GTK functions are looked up by name at run time, once each, and when one
 * is missing the step that needs it is silently skipped. Detaching covers the menus present at the
 * call, so it has to follow the building of the menu bar.
 */
#include "common/ui/MenuAccelerators.h"

#include <dlfcn.h>

#include <wx/frame.h>
#include <wx/menu.h>

namespace {

#ifdef __WXGTK__
// The two toolkit calls, found in the toolkit library the program already runs on.
struct ListNode {
  // Matches the start of GLib's GSList, data first and then next; the order must stay, as GTK's
  // own list is read through it.
  void* data;
  ListNode* next;
};
using GroupsOf = ListNode* (*)(void* object);
using RemoveGroup = void (*)(void* window, void* group);

// Removes a menu's group only if the window really holds it, then does the same for its submenus,
// which carry groups of their own.
void Detach(wxMenu* menu, void* window, GroupsOf groupsOf, RemoveGroup remove) {
  if (menu->m_accel) {
    for (ListNode* n = groupsOf(window); n; n = n->next) {
      if (n->data == menu->m_accel) {
        remove(window, menu->m_accel);
        // The removal changes the list being walked, so n must not be followed afterwards.
        break;
      }
    }
  }
  for (wxMenuItem* item : menu->GetMenuItems())
    if (wxMenu* sub = item->GetSubMenu()) Detach(sub, window, groupsOf, remove);
}
#endif

}  // namespace

void DetachMenuAccelerators(wxFrame* frame) {
#ifdef __WXGTK__
  static const auto groupsOf = reinterpret_cast<GroupsOf>(dlsym(RTLD_DEFAULT, "gtk_accel_groups_from_object"));
  static const auto remove = reinterpret_cast<RemoveGroup>(dlsym(RTLD_DEFAULT, "gtk_window_remove_accel_group"));
  wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  void* window = frame ? static_cast<void*>(frame->GetHandle()) : nullptr;
  if (!bar || !window || !groupsOf || !remove) return;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) Detach(bar->GetMenu(i), window, groupsOf, remove);
#else
  (void)frame;
#endif
}

namespace {

#ifdef __WXGTK__
// Shows Tab with its modifiers at the right of the item, as an accelerator would be shown.
void ShowTabKey(wxMenuItem* item, bool ctrl, bool shift, bool alt) {
  using BinChild = void* (*)(void* bin);
  using TypeFn = unsigned long (*)();
  using IsA = int (*)(void* instance, unsigned long type);
  using SetAccel = void (*)(void* label, unsigned key, unsigned modifiers);
  static const auto binChild = reinterpret_cast<BinChild>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
  static const auto labelType = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "gtk_accel_label_get_type"));
  static const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  static const auto setAccel = reinterpret_cast<SetAccel>(dlsym(RTLD_DEFAULT, "gtk_accel_label_set_accel"));
  void* widget = item ? static_cast<void*>(item->GetMenuItem()) : nullptr;
  if (!widget || !binChild || !labelType || !isA || !setAccel) return;
  void* label = binChild(widget);
  // The item's child need not be an accelerator label, and setting a key on another widget type
  // would be invalid.
  if (!label || !isA(label, labelType())) return;
  constexpr unsigned kTabKey = 0xff09;  // GDK_KEY_Tab
  constexpr unsigned kShift = 1 << 0, kControl = 1 << 2, kAlt = 1 << 3;  // GDK_*_MASK
  setAccel(label, kTabKey, (shift ? kShift : 0) | (ctrl ? kControl : 0) | (alt ? kAlt : 0));
}
#endif

}  // namespace

wxMenuItem* AppendMenuItemWithKeys(wxMenu* menu, int id, const wxString& text, const wxString& keys,
                                   const wxString& help, wxItemKind kind) {
  wxString key = keys;
  bool ctrl = false, shift = false, alt = false;
  // Strips modifiers in whatever order they come: "Ctrl+Shift+Tab" leaves "Tab" with ctrl and
  // shift set, while "Ctrl+F5" leaves "F5".
  for (;;) {
    if (key.StartsWith("Ctrl+", &key)) ctrl = true;
    else if (key.StartsWith("Shift+", &key)) shift = true;
    else if (key.StartsWith("Alt+", &key)) alt = true;
    else break;
  }
  // Other keys go to wxWidgets in full, from the untouched keys and after a tab character, which
  // separates label from accelerator.
  if (key != "Tab") return menu->Append(id, keys.empty() ? text : text + "\t" + keys, help, kind);
  wxMenuItem* item = menu->Append(id, text, help, kind);
#ifdef __WXGTK__
  ShowTabKey(item, ctrl, shift, alt);
#else
  (void)ctrl, (void)shift, (void)alt;
#endif
  return item;
}
