#include "common/ui/MenuAccelerators.h"

#include <dlfcn.h>

#include <wx/frame.h>
#include <wx/menu.h>

namespace {

#ifdef __WXGTK__
// The two toolkit calls, found in the toolkit library the program already runs on.
struct ListNode {
  void* data;
  ListNode* next;
};
using GroupsOf = ListNode* (*)(void* object);
using RemoveGroup = void (*)(void* window, void* group);

void Detach(wxMenu* menu, void* window, GroupsOf groupsOf, RemoveGroup remove) {
  if (menu->m_accel) {
    for (ListNode* n = groupsOf(window); n; n = n->next) {
      if (n->data == menu->m_accel) {
        remove(window, menu->m_accel);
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
