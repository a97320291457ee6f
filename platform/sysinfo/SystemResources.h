#pragma once
// Figures of the machine and the process that stand in for the page file and the
// per-process handle quotas: memory from /proc/meminfo, open descriptors against the
// descriptor limit, and the count of live windows against a quota.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kv::sysinfo {

// The /proc/meminfo figures in KiB.
struct MemInfo {
  uint64_t memTotal = 0, memFree = 0, memAvailable = 0, swapTotal = 0, swapFree = 0;
};

// Reads a meminfo file; nullopt when it cannot be read or lacks MemTotal. MemAvailable
// falls back to MemFree + Buffers + Cached on kernels that lack it.
std::optional<MemInfo> ReadMemInfo(const std::string& path = "/proc/meminfo");

// The commit charge in the sense of a page file: the share of memory and swap in use,
// (MemTotal+SwapTotal-MemAvailable-SwapFree)/(MemTotal+SwapTotal), as a fraction in
// [0, 1]; nullopt when the figures cannot be read.
std::optional<double> PageFileUsageFraction(const MemInfo& info);

// The meminfo file the guards read. Tests point it at a file of their own.
void SetMemInfoPath(const std::string& path);
std::string MemInfoPath();

// Open file descriptors of this process (the stand-in for drawing objects), and the
// process's soft limit for them; nullopt when they cannot be read.
std::optional<uint32_t> OpenDescriptorCount();
std::optional<uint32_t> DescriptorLimit();

// Live windows of this process (the stand-in for window objects), counted by the UI
// layer (platform/sysinfo/ui installs the counter); 0 without a UI.
void SetLiveWindowCounter(std::function<uint32_t()> counter);
uint32_t LiveWindowCount();

// A test may fix the two counts (nullopt gives back the real figures).
void OverrideDescriptorCount(std::optional<uint32_t> count);
void OverrideLiveWindowCount(std::optional<uint32_t> count);

}  // namespace kv::sysinfo
