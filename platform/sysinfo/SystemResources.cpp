/*
 * Reports memory, open descriptors and live windows of the running process and its system. Memory
 * figures are parsed from a meminfo-style file, descriptors are counted from /proc/self/fd, and
 * windows come from a registered callback. Overrides, when set, take the place of the two counts.
 * The settings are shared by all threads under one mutex.
 */
#include "platform/sysinfo/SystemResources.h"

#include <dirent.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace kv::sysinfo {
namespace {

std::mutex g_mutex;
std::string g_memInfoPath = "/proc/meminfo";
std::optional<uint32_t> g_fdOverride;
std::optional<uint32_t> g_windowOverride;
std::function<uint32_t()> g_windowCounter;

}  // namespace

// Values keep the unit of the file, as the text after the number is ignored. The configured path
// is not consulted here; it has to be passed in.
std::optional<MemInfo> ReadMemInfo(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  MemInfo m;
  bool total = false, available = false;
  uint64_t buffers = 0, cached = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    uint64_t value = 0;
    if (!(ls >> key >> value)) continue;
    if (key == "MemTotal:") m.memTotal = value, total = true;
    else if (key == "MemFree:") m.memFree = value;
    else if (key == "MemAvailable:") m.memAvailable = value, available = true;
    else if (key == "SwapTotal:") m.swapTotal = value;
    else if (key == "SwapFree:") m.swapFree = value;
    else if (key == "Buffers:") buffers = value;
    else if (key == "Cached:") cached = value;
  }
  // The total is the one required entry; other missing entries do not fail the read.
  if (!total) return std::nullopt;
  // Estimate for a file without MemAvailable: free 100, buffers 20 and cached 80 give 200.
  if (!available) m.memAvailable = m.memFree + buffers + cached;
  return m;
}

// Used share of memory and swap together. With totals 8000 and 2000 and 5000 and 1000 still
// available, it is (10000 - 6000) / 10000 = 0.4.
std::optional<double> PageFileUsageFraction(const MemInfo& m) {
  const double total = static_cast<double>(m.memTotal) + static_cast<double>(m.swapTotal);
  if (total <= 0) return std::nullopt;
  double avail = static_cast<double>(m.memAvailable) + static_cast<double>(m.swapFree);
  // Keeps the result from going below 0 when the figures disagree.
  if (avail > total) avail = total;
  return (total - avail) / total;
}

void SetMemInfoPath(const std::string& path) {
  std::lock_guard g(g_mutex);
  g_memInfoPath = path;
}

std::string MemInfoPath() {
  std::lock_guard g(g_mutex);
  return g_memInfoPath;
}

std::optional<uint32_t> OpenDescriptorCount() {
  {
    std::lock_guard g(g_mutex);
    if (g_fdOverride) return g_fdOverride;
  }
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return std::nullopt;
  uint32_t n = 0;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++n;
  closedir(dir);
  // The check for 0 keeps the unsigned subtraction from wrapping.
  return n > 0 ? n - 1 : 0;  // less the descriptor of the listing itself
}

std::optional<uint32_t> DescriptorLimit() {
  rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return std::nullopt;
  // No limit, or one too large for 32 bits, is reported as 4294967295.
  if (rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(rl.rlim_cur);
}

void SetLiveWindowCounter(std::function<uint32_t()> counter) {
  std::lock_guard g(g_mutex);
  g_windowCounter = std::move(counter);
}

uint32_t LiveWindowCount() {
  std::function<uint32_t()> counter;
  {
    std::lock_guard g(g_mutex);
    if (g_windowOverride) return *g_windowOverride;
    counter = g_windowCounter;
  }
  // Called after the lock is released, so the counter may itself use these functions. Without a
  // counter the count is 0.
  return counter ? counter() : 0u;
}

// An empty value brings back the real count.
void OverrideDescriptorCount(std::optional<uint32_t> count) {
  std::lock_guard g(g_mutex);
  g_fdOverride = count;
}

void OverrideLiveWindowCount(std::optional<uint32_t> count) {
  std::lock_guard g(g_mutex);
  g_windowOverride = count;
}

}  // namespace kv::sysinfo
