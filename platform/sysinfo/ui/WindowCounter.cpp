#include "platform/sysinfo/ui/WindowCounter.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include "platform/sysinfo/SystemResources.h"

namespace kv::sysinfo::ui {
namespace {

uint32_t CountTree(const wxWindow* w) {
  uint32_t n = 1;
  for (const wxWindow* child : w->GetChildren()) n += CountTree(child);
  return n;
}

}  // namespace

uint32_t CountLiveWindows() {
  uint32_t n = 0;
  for (const wxWindow* top : wxTopLevelWindows) n += CountTree(top);
  return n;
}

void InstallWindowCounter() { SetLiveWindowCounter([] { return CountLiveWindows(); }); }

}  // namespace kv::sysinfo::ui
