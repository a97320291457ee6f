#pragma once
// The memory figures the program's guards read, pointed at a file of the test's own while it
// lives: a machine whose page file is as full as the test says.
#include <fstream>
#include <string>

#include "platform/sysinfo/SystemResources.h"
#include "support/TestEnv.h"

namespace kvtest {

class FakeMemory {
 public:
  explicit FakeMemory(int percentUsed) : m_real(kv::sysinfo::MemInfoPath()) {
    const std::string path = MakeTempDir("mem") + "/meminfo";
    std::ofstream(path) << "MemTotal: 1000000 kB\nMemFree: 0 kB\nMemAvailable: "
                        << (100 - percentUsed) * 10000 << " kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n";
    kv::sysinfo::SetMemInfoPath(path);
  }
  ~FakeMemory() { kv::sysinfo::SetMemInfoPath(m_real); }
  FakeMemory(const FakeMemory&) = delete;
  FakeMemory& operator=(const FakeMemory&) = delete;

 private:
  std::string m_real;
};

}  // namespace kvtest
