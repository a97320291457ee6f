#include "platform/sysinfo/ui/WindowCounter.h"

#include <wx/grid.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "platform/sysinfo/SystemResources.h"

namespace kv::sysinfo::ui {
namespace {

uint32_t CountTree(const wxWindow* w) {
  // A grid's cell, label and corner windows are parts of one control, which counts once, as a
  // grid control is one window where the quota comes from.
  if (dynamic_cast<const wxGrid*>(w) != nullptr) return 1;
  if (auto* group = dynamic_cast<const CountedAsGroup*>(w)) return group->WindowsInGroup();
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
