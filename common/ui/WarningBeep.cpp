/*
 * Rings the system bell, keeps an atomic count of calls, and lets no exception out.
 */
#include "common/ui/WarningBeep.h"

#include <wx/utils.h>

#include <atomic>

namespace {
std::atomic<int> g_beeps{0};
}

bool WarningBeep() {
  try {
    ++g_beeps;
    wxBell();
    return true;
  } catch (...) {
    return false;
  }
}

int WarningBeepCount() { return g_beeps.load(); }
