/*
 * Runs one round of pending events and bounded idle work, checking an atomic quit flag between
 * steps.
 */
#include "common/ui/MessagePump.h"

#include <wx/app.h>

#include <atomic>

namespace {
std::atomic<bool> g_quit{false};
// Idle handlers may keep asking for more; a pump must still return.
constexpr int kMaxIdleRounds = 100;
}  // namespace

void RequestProgramQuit() { g_quit.store(true); }
bool IsProgramQuitRequested() { return g_quit.load(); }
void ResetProgramQuit() { g_quit.store(false); }

bool PumpWaitingMessages() {
  try {
    if (g_quit.load()) return false;
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app) return false;
    // The argument makes a nested call return quietly when a yield is already running.
    app->Yield(true);
    if (g_quit.load()) return false;
    for (int round = 0; round < kMaxIdleRounds && app->ProcessIdle(); ++round) {
      if (g_quit.load()) return false;
    }
    return true;
  } catch (...) {
    // An exception from a handler ends this round only; the caller's loop goes on unless quitting.
    return !g_quit.load();
  }
}
