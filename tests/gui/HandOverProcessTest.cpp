#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/SingleInstance.h"
#include "platform/paths/UserFolders.h"
#include "platform/registry/Profile.h"
#include "support/TestEnv.h"

extern char** environ;

namespace {

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The exit code of the child, or -1 when it did not end in time (it is then stopped).
int WaitForExit(pid_t pid, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

}  // namespace

// Two real starts of the program: the second names a file and ends at once, handing the file
// to the first.
TEST(HandOverProcess, SecondStartOfTheProgramEndsAfterHandingOverItsFile) {
  kv::SetProfileRegistryKey("Marlowen");
  kv::SetProfileName("Korvane (using ODBC) 6.1");
  kv::WriteProfileInt("Customize\\Application Startup", "Startup Item", 3);
  const std::string program = kv::paths::ProgramFolder() + "/KVODBC61";
  const std::string file = kvtest::MakeTempDir("handover") + "/second start.sql";
  std::ofstream(file) << "select 2;\n";

  pid_t first = Spawn({program});
  ASSERT_GT(first, 0);
  // The first start listens once its main window exists.
  const std::string socketPath = kv::InstanceSocketPath();
  bool listening = false;
  for (int i = 0; i < 1500 && !listening; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    listening = ::access(socketPath.c_str(), F_OK) == 0;
  }
  ASSERT_TRUE(listening);

  pid_t second = Spawn({program, file});
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitForExit(second, std::chrono::seconds(60)), 0);

  // The first start is still running; it is stopped here.
  int status = 0;
  EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0);
  ::kill(first, SIGTERM);
  WaitForExit(first, std::chrono::seconds(30));
}
