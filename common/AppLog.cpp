/*
 * Keeps one process-wide log writer behind a mutex; the log counts as open while that writer is
 * non-empty.
 */
#include "common/AppLog.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::function<void(const std::string&)> g_writer;
}  // namespace

void SetLogWriter(std::function<void(const std::string&)> writer) {
  std::lock_guard g(g_mutex);
  g_writer = std::move(writer);
}

bool IsLogOpen() {
  std::lock_guard g(g_mutex);
  return static_cast<bool>(g_writer);
}

void WriteLog(const std::string& text) noexcept {
  try {
    std::function<void(const std::string&)> writer;
    {
      // Copying under the lock lets the writer run unlocked, so it may itself call these
      // functions.
      std::lock_guard g(g_mutex);
      writer = g_writer;
    }
    if (writer) writer(text);
  } catch (...) {
  }
}
