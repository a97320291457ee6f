#pragma once
// Counts the live windows of the process for the resource guards.
#include <cstdint>

namespace kv::sysinfo::ui {

// Every window of the process: the top-level windows and all their descendants. A grid control
// counts once (its cell, label and corner windows are parts of it). UI thread only.
uint32_t CountLiveWindows();

// A window that tells how many windows it counts for, itself and everything inside it, so that
// counting does not walk through it: a holder of many windows of one kind keeps the count
// cheap however many it holds.
class CountedAsGroup {
 public:
  virtual ~CountedAsGroup() = default;
  virtual uint32_t WindowsInGroup() const = 0;
};

// Installs CountLiveWindows as the counter of kv::sysinfo::LiveWindowCount. Call once
// on the UI thread at start-up.
void InstallWindowCounter();

}  // namespace kv::sysinfo::ui
