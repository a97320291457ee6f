/*
 * Measures memory, open descriptors and live windows, and turns a figure of 99 % or more, or a
 * failed query, into a message and false. CheckMemoryUsage looks at the page file first and then
 * hands over to CheckGuiResourceUsage. The overloads without quotas take a copy of the shared ones
 * under a mutex. The snapshot functions format the memory figures as text and apply no threshold.
 */
#include "common/ResourceGuard.h"

#include <sys/resource.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "platform/sysinfo/SystemResources.h"

namespace si = kv::sysinfo;

namespace {

std::mutex g_quotaMutex;
GuiHandleQuotas g_quotas;

// An err of 0 means that the failed call left no system error, so there is no code to look up.
std::string ErrorTextOrUnknown(int err) {
  std::string text = err ? GetErrorText(err) : std::string();
  return text.empty() ? std::string(kUnknownErrorText) : text;
}

// Whole percent, truncated; 99 and above fails. Counts and quotas are 32-bit, so the
// product fits in 64 bits.
bool AtOrAbove99Percent(uint64_t count, uint64_t quota) { return count * 100 / quota >= 99; }

// A total of 0 gives 0 percent instead of a division by zero.
uint32_t Percent(uint64_t used, uint64_t total) {
  return total == 0 ? 0u : static_cast<uint32_t>(used * 100 / total);
}

// Kilobytes of address space this process may still use.
uint64_t AvailableVirtualKb() {
  uint64_t totalKb = 1ull << 37;  // the 128 TiB user address space of 64-bit Linux
  rlimit rl;
  // The limit is in bytes and the sum here in kilobytes; without a limit the full address space
  // stands.
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) totalKb = rl.rlim_cur / 1024;
  uint64_t usedKb = 0;
  std::ifstream in("/proc/self/status");
  std::string line;
  // If the file or its VmSize line cannot be read, usedKb stays 0 and the whole total counts as
  // available.
  while (std::getline(in, line))
    if (line.rfind("VmSize:", 0) == 0) {
      // The label "VmSize:" is seven characters long; the extraction skips the blanks after it and
      // stops before the unit.
      std::istringstream(line.substr(7)) >> usedKb;
      break;
    }
  return usedKb < totalKb ? totalKb - usedKb : 0;
}

}  // namespace

void SetGuiHandleQuotas(const GuiHandleQuotas& quotas) {
  // The struct is replaced as a whole under the lock, so a reader cannot get one quota from the
  // old set and one from the new.
  std::lock_guard g(g_quotaMutex);
  g_quotas = quotas;
}

GuiHandleQuotas GetGuiHandleQuotas() {
  std::lock_guard g(g_quotaMutex);
  return g_quotas;
}

// Memory and swap are added up before the percentage is taken. With 8000 of memory and 2000 of
// swap, 3000 available and 1000 swap free, 6000 of 10000 are used and the result is 60.
int GetPageFileUsage() {
  auto info = si::ReadMemInfo(si::MemInfoPath());
  if (!info) return -1;
  const uint64_t total = info->memTotal + info->swapTotal;
  if (total == 0) return -1;
  uint64_t avail = info->memAvailable + info->swapFree;
  // More available than total would wrap the unsigned subtraction below; clamped, it counts as 0
  // percent used.
  if (avail > total) avail = total;
  return static_cast<int>((total - avail) * 100 / total);
}

bool CheckGuiResourceUsage(std::string& message) {
  return CheckGuiResourceUsage(message, GetGuiHandleQuotas());
}

bool CheckGuiResourceUsage(std::string& message, const GuiHandleQuotas& quotas) {
  // Cleared so that a failure below does not report an error left by some earlier call.
  errno = 0;
  auto descriptors = si::OpenDescriptorCount();
  if (!descriptors) {
    message = ErrorTextOrUnknown(errno);
    return false;
  }
  // The process can never hold more descriptors than its limit, so a configured quota
  // above the limit counts as the limit.
  auto limit = si::DescriptorLimit();
  if (!limit) {
    message = ErrorTextOrUnknown(errno);
    return false;
  }
  // A quota of 10000 under a limit of 1024 becomes 1024.
  uint64_t gdiQuota = quotas.gdi == 0 ? *limit : std::min<uint64_t>(quotas.gdi, *limit);
  // The quota is tested first because the percentage divides by it. Against 1024, 1013 descriptors
  // give 98 and pass, while 1014 give 99 and fail.
  if (gdiQuota > 0 && AtOrAbove99Percent(*descriptors, gdiQuota)) {
    message = kGdiUsageWarning;
    return false;
  }
  // A window count of 0 is a real answer here (no windows yet, or none at all when the
  // program runs without its UI), not a failed query.
  const uint32_t windows = si::LiveWindowCount();
  // A window quota of 0 turns this check off; with 10000 it fails from 9900 windows on.
  if (quotas.user > 0 && AtOrAbove99Percent(windows, quotas.user)) {
    message = kUserUsageWarning;
    return false;
  }
  return true;
}

bool CheckMemoryUsage(std::string& message) { return CheckMemoryUsage(message, GetGuiHandleQuotas()); }

bool CheckMemoryUsage(std::string& message, const GuiHandleQuotas& quotas) {
  errno = 0;
  const int usage = GetPageFileUsage();
  // The usage is only -1 on failure, so the reason has to come from errno, cleared above.
  if (usage < 0) {
    message = ErrorTextOrUnknown(errno);
    return false;
  }
  if (usage >= 99) {
    message = kPageFileUsageWarning;
    return false;
  }
  return CheckGuiResourceUsage(message, quotas);
}

void GetMemoryUsageSnapshot(std::string& text) {
  try {
    errno = 0;
    auto info = si::ReadMemInfo(si::MemInfoPath());
    // A memory total of 0 is refused here even when there is swap, unlike in GetPageFileUsage.
    if (!info || info->memTotal == 0) {
      text = ErrorTextOrUnknown(errno);
      return;
    }
    const uint64_t availPhys = info->memAvailable;
    const uint64_t availPage = info->memAvailable + info->swapFree;
    // This reads the memory figures a second time, so the percentage may belong to a slightly
    // later moment than the other values, and it is -1 if that read fails.
    const int pageUsage = GetPageFileUsage();
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "Snapshot of system's physical and virtual memory usage: \r\n\r\n"
                  "                       Memory load: %7d%%\r\n"
                  "                   Page file usage: %7d%%\r\n"
                  "         Available physical memory: %7" PRIu64 "K\r\n"
                  "          Available page file size: %7" PRIu64 "K\r\n"
                  "          Available virtual memory: %7" PRIu64 "K\r\n"
                  " Available extended virtual memory: %7" PRIu64 "K",
                  static_cast<int>(Percent(info->memTotal - std::min(availPhys, info->memTotal),
                                           info->memTotal)),
                  pageUsage, availPhys, availPage, AvailableVirtualKb(), uint64_t{0});
    text = Trim(buf);
  } catch (const std::exception& e) {
    text = *e.what() ? Trim(std::string(e.what()).substr(0, 520)) : std::string(kUnknownErrorText);
  } catch (...) {
    text = kUnknownErrorText;
  }
}

std::string GetMemoryUsageSnapshot() {
  std::string text;
  GetMemoryUsageSnapshot(text);
  return text;
}

int PageFileLimitForRun(bool checkMemoryUsage) { return checkMemoryUsage ? 92 : 93; }

// The limit itself is still allowed: with a limit of 92, a usage of 92 is false and 93 is true.
bool PageFileUsageExceeds(int usage, int limit) { return usage >= 0 && usage > limit; }
