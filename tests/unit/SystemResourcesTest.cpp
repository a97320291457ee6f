/*
 * Feeds hand-written memory tables to the parser as temporary files, so the usage fraction can be
 * compared with figures worked out beforehand. The machine's own table and open descriptors are
 * then read live, where only bounds and differences can be asserted. A reading is optional and is
 * asserted to be present before it is dereferenced.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/sysinfo/SystemResources.h"
#include "support/TestEnv.h"

namespace si = kv::sysinfo;

namespace {
std::string WriteMemInfo(const std::string& body) {
  // The counter gives each table its own file name within the process. The stream is a temporary
  // that closes at the end of its statement, so the text is on disk before the path is returned.
  static int n = 0;
  std::string path = kvtest::MakeTempDir("mem") + "/meminfo" + std::to_string(++n);
  std::ofstream(path) << body;
  return path;
}
}  // namespace

TEST(SystemResources, PageFileUsageFromMeminfo) {
  // Memory and swap in use over memory and swap in all.
  auto m = si::ReadMemInfo(WriteMemInfo(
      "MemTotal:        8000000 kB\nMemFree:  100 kB\nMemAvailable:    2000000 kB\n"
      "Buffers: 5 kB\nCached: 7 kB\nSwapCached: 0 kB\nSwapTotal:       2000000 kB\n"
      "SwapFree:        1000000 kB\nHugePages_Total: 0\n"));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->memTotal, 8000000u);
  EXPECT_EQ(m->swapFree, 1000000u);
  // (8000000 - 2000000 + 2000000 - 1000000) / (8000000 + 2000000) = 0.7.
  EXPECT_DOUBLE_EQ(*si::PageFileUsageFraction(*m), 0.7);

  // Older kernels without MemAvailable: free + buffers + cached; no swap at all is fine.
  m = si::ReadMemInfo(WriteMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 50 kB\n"));
  ASSERT_TRUE(m.has_value());
  EXPECT_DOUBLE_EQ(*si::PageFileUsageFraction(*m), 0.8);

  // Unreadable or meaningless figures give no answer.
  EXPECT_FALSE(si::ReadMemInfo("/nonexistent/meminfo").has_value());
  EXPECT_FALSE(si::ReadMemInfo(WriteMemInfo("garbage\n")).has_value());
  // A total of zero still parses, hence the direct dereference; it is the fraction that refuses,
  // having nothing to divide by.
  EXPECT_FALSE(si::PageFileUsageFraction(*si::ReadMemInfo(WriteMemInfo("MemTotal: 0 kB\n"))).has_value());

  // The real file of this machine reads.
  auto real = si::ReadMemInfo();
  ASSERT_TRUE(real.has_value());
  auto f = si::PageFileUsageFraction(*real);
  ASSERT_TRUE(f.has_value());
  EXPECT_GE(*f, 0.0);
  EXPECT_LE(*f, 1.0);
}

TEST(SystemResources, DescriptorsAreCountedAgainstTheLimit) {
  auto before = si::OpenDescriptorCount();
  ASSERT_TRUE(before.has_value());
  int fds[3];
  for (int& fd : fds) fd = open("/dev/null", O_RDONLY);
  // Compared as a difference, since the test process already holds descriptors of its own.
  EXPECT_EQ(*si::OpenDescriptorCount(), *before + 3);
  for (int fd : fds) close(fd);
  EXPECT_EQ(*si::OpenDescriptorCount(), *before);
  ASSERT_TRUE(si::DescriptorLimit().has_value());
  EXPECT_GT(*si::DescriptorLimit(), *before);
}
