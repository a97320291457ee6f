#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <regex>
#include <string>

#include "common/ResourceGuard.h"
#include "platform/sysinfo/SystemResources.h"
#include "support/TestEnv.h"

namespace si = kv::sysinfo;

namespace {

// Points the guards at a meminfo file with these figures (KiB) and fixes the two
// handle counts, for the life of the object.
class FakeMachine {
 public:
  FakeMachine(uint64_t memTotal, uint64_t memAvailable, uint64_t swapTotal, uint64_t swapFree) {
    static int n = 0;
    path_ = kvtest::MakeTempDir("proc") + "/meminfo" + std::to_string(++n);
    std::ofstream(path_) << "MemTotal: " << memTotal << " kB\nMemFree: 1 kB\nMemAvailable: "
                         << memAvailable << " kB\nSwapTotal: " << swapTotal
                         << " kB\nSwapFree: " << swapFree << " kB\n";
    si::SetMemInfoPath(path_);
    Counts(100, 100);
  }
  ~FakeMachine() {
    si::SetMemInfoPath("/proc/meminfo");
    si::OverrideDescriptorCount(std::nullopt);
    si::OverrideLiveWindowCount(std::nullopt);
  }
  void Counts(uint32_t descriptors, uint32_t windows) {
    si::OverrideDescriptorCount(descriptors);
    si::OverrideLiveWindowCount(windows);
  }

 private:
  std::string path_;
};

const GuiHandleQuotas kQuotas{10000, 10000};

}  // namespace

// Usage is (memory + swap in use) / (memory + swap), truncated to whole percent; 99
// fails, 98.99 passes, whatever the handle counts.
TEST(ResourceGuard, PageFileThresholdIsTruncated99Percent) {
  struct Row {
    uint64_t memTotal, memAvail, swapTotal, swapFree;
    int usage;
  } rows[] = {
      {10000, 101, 0, 0, 98},        // 98.99 %
      {10000, 100, 0, 0, 99},        // 99.00 %
      {6000, 0, 4000, 101, 98},      // swap counts: 9899 of 10000 in use
      {6000, 0, 4000, 100, 99},
      {8000, 8000, 2000, 2000, 0},
      {8000, 0, 0, 0, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.memTotal << "/" << r.memAvail << "/" << r.swapTotal << "/" << r.swapFree);
    FakeMachine m(r.memTotal, r.memAvail, r.swapTotal, r.swapFree);
    EXPECT_EQ(GetPageFileUsage(), r.usage);
    std::string msg;
    // The handle counts would fail too: the page file is tested first and decides.
    m.Counts(9999, 9999);
    EXPECT_FALSE(CheckMemoryUsage(msg, kQuotas));
    EXPECT_EQ(msg, r.usage >= 99 ? kPageFileUsageWarning : kGdiUsageWarning);
    m.Counts(1, 1);
    msg.clear();
    EXPECT_EQ(CheckMemoryUsage(msg, kQuotas), r.usage < 99);
    EXPECT_EQ(msg, r.usage >= 99 ? std::string(kPageFileUsageWarning) : std::string());
  }
}

TEST(ResourceGuard, HandleQuotasFailAt99PercentDescriptorsFirst) {
  // A quota above the descriptor limit counts as the limit: make room for 10000.
  rlimit rl;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
  if (rl.rlim_cur < 10000) {
    if (rl.rlim_max < 10000) GTEST_SKIP() << "descriptor limit below 10000";
    rl.rlim_cur = 10000;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
  }
  FakeMachine m(10000, 5000, 0, 0);
  struct Row {
    uint32_t descriptors, windows;
    const char* message;  // nullptr: passes
  } rows[] = {
      {9899, 9899, nullptr},
      {9900, 0, kGdiUsageWarning},
      {9900, 9999, kGdiUsageWarning},  // the window count is then not looked at
      {9899, 9900, kUserUsageWarning},
      {0, 0, nullptr},
      {12000, 0, kGdiUsageWarning},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.descriptors << " " << r.windows);
    m.Counts(r.descriptors, r.windows);
    std::string msg;
    EXPECT_EQ(CheckMemoryUsage(msg, kQuotas), r.message == nullptr);
    EXPECT_EQ(msg, r.message ? r.message : "");
  }
  // Without a configured descriptor quota, or with one above the limit, the process's
  // own limit is the quota.
  const uint32_t limit = *si::DescriptorLimit();
  for (uint32_t quota : {0u, limit + 1000}) {
    m.Counts(limit, 0);
    std::string msg;
    EXPECT_FALSE(CheckGuiResourceUsage(msg, GuiHandleQuotas{quota, 10000}));
    EXPECT_EQ(msg, kGdiUsageWarning);
    m.Counts(limit * 98 / 100, 0);
    msg.clear();
    EXPECT_TRUE(CheckGuiResourceUsage(msg, GuiHandleQuotas{quota, 10000})) << msg;
  }
}

TEST(ResourceGuard, UnreadableFiguresFailWithTheSystemsText) {
  si::SetMemInfoPath(kvtest::TempHome() + "/no/meminfo");
  EXPECT_EQ(GetPageFileUsage(), -1);
  std::string msg;
  EXPECT_FALSE(CheckMemoryUsage(msg, kQuotas));
  EXPECT_FALSE(msg.empty());
  EXPECT_NE(msg, kPageFileUsageWarning);
  std::string snapshot = GetMemoryUsageSnapshot();
  EXPECT_FALSE(snapshot.empty());
  EXPECT_EQ(snapshot.find("Snapshot"), std::string::npos);
  si::SetMemInfoPath("/proc/meminfo");
  // On the real machine the checks answer (and normally pass).
  EXPECT_GE(GetPageFileUsage(), 0);
}

// During a run the window stops at usage above 92 % (93 % with "Check Memory Usage"
// off); an unreadable usage never stops it.
TEST(ResourceGuard, RunThresholds) {
  EXPECT_EQ(PageFileLimitForRun(true), 92);
  EXPECT_EQ(PageFileLimitForRun(false), 93);
  struct Row {
    uint64_t memAvail;  // of 10000
    bool stopsAt92, stopsAt93;
  } rows[] = {{801, false, false}, {800, false, false}, {701, false, false}, {700, true, false},
              {601, true, false}, {600, true, true}};
  for (const Row& r : rows) {
    FakeMachine m(10000, r.memAvail, 0, 0);
    const int usage = GetPageFileUsage();
    EXPECT_EQ(PageFileUsageExceeds(usage, PageFileLimitForRun(true)), r.stopsAt92) << usage;
    EXPECT_EQ(PageFileUsageExceeds(usage, PageFileLimitForRun(false)), r.stopsAt93) << usage;
  }
  EXPECT_FALSE(PageFileUsageExceeds(-1, 92));
}

TEST(ResourceGuard, SnapshotTable) {
  FakeMachine m(8000000, 2000000, 2000000, 1000000);
  const std::string s = GetMemoryUsageSnapshot();
  const std::string heading = "Snapshot of system's physical and virtual memory usage: \r\n\r\n";
  ASSERT_EQ(s.substr(0, heading.size()), heading);
  const std::string body = s.substr(heading.size());
  EXPECT_TRUE(std::regex_match(body, std::regex("                       Memory load: +75%\r\n"
                                                "                   Page file usage: +70%\r\n"
                                                "         Available physical memory: 2000000K\r\n"
                                                "          Available page file size: 3000000K\r\n"
                                                "          Available virtual memory: +[0-9]+K\r\n"
                                                " Available extended virtual memory: +0K")))
      << body;
  // Figures are right-aligned in fields of 7 characters.
  EXPECT_NE(body.find("Memory load:      75%"), std::string::npos);
  EXPECT_NE(body.find("Page file usage:      70%"), std::string::npos);
}
