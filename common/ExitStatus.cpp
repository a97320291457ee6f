/*
 * Keeps the highest exit status noted so far in one atomic, raised by a compare-exchange loop and
 * never lowered.
 */
#include "common/ExitStatus.h"

#include <atomic>

namespace kv {
namespace {
std::atomic<int> g_status{0};
}  // namespace

void NoteExitStatus(ExitStatus status) {
  const int value = static_cast<int>(status);
  int seen = g_status.load();
  while (value > seen && !g_status.compare_exchange_weak(seen, value)) {
  }
}

int ProgramExitStatus() { return g_status.load(); }

}  // namespace kv
