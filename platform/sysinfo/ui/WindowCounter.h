#pragma once
// Counts the live windows of the process for the resource guards.
#include <cstdint>

namespace kv::sysinfo::ui {

// Every window of the process: the top-level windows and all their descendants.
// UI thread only.
uint32_t CountLiveWindows();

// Installs CountLiveWindows as the counter of kv::sysinfo::LiveWindowCount. Call once
// on the UI thread at start-up.
void InstallWindowCounter();

}  // namespace kv::sysinfo::ui
