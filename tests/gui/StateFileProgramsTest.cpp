// Two real programs at once on one state file and one settings file: each opens files with a
// connection and is closed as the user closes it; what the first to end wrote is still there
// after the second.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/RecentLists.h"
#include "app/StateFile.h"
#include "platform/registry/RegistryStore.h"
#include "support/ProgramProcess.h"
#include "support/TestEnv.h"

namespace {

constexpr const char* kCaption = "Korvane (using ODBC) 6.1";

std::string StateFilePath() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Marlowen/KVODBC61/ooefs.dat"; }

// The file lines of the state file, by the file each names.
bool RemembersFile(const std::string& state, const std::string& path) {
  return state.find(path + kv::kFileConnectionSeparator) != std::string::npos;
}

// Waits until the process's main window shows the title part; false when the time ran out.
bool WaitForTitle(kvtest::ProgramWindows& windows, pid_t pid, const std::string& part) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < end) {
    const std::string title = windows.Title(pid, kCaption);
    if (title.find(part) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Programs still running when the test ends early are stopped.
struct Running {
  std::vector<pid_t> pids;
  ~Running() {
    for (pid_t pid : pids) {
      ::kill(pid, SIGKILL);
      kvtest::WaitForProgramEnd(pid, std::chrono::seconds(30));
    }
  }
  void Ended(pid_t pid) { std::erase(pids, pid); }
};

}  // namespace

TEST(StateFilePrograms, TwoProgramsAtOnceKeepWhatEachOfThemRemembered) {
  kvtest::ProgramWindows windows;
  ASSERT_TRUE(windows.ok());
  const std::string dir = kvtest::MakeTempDir("twoprograms");
  const std::string first = dir + "/first.sql", second = dir + "/second.sql";
  std::ofstream(first) << "select 1;\n";
  std::ofstream(second) << "select 2;\n";
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");
  // What the state file held before either started stays too.
  std::filesystem::create_directories(std::filesystem::path(StateFilePath()).parent_path());
  std::ofstream(StateFilePath(), std::ios::binary) << "kept|from before\r\n";

  Running running;
  // Both programs have read the state file once their windows show their files.
  const pid_t a = kvtest::StartProgramProcess({"-c", db, "-f", first}, dir, dir + "/first.err");
  ASSERT_GT(a, 0);
  running.pids.push_back(a);
  ASSERT_TRUE(WaitForTitle(windows, a, "first.sql")) << kvtest::ReadFileBytes(dir + "/first.err");
  const pid_t b = kvtest::StartProgramProcess({"-c", db, "-f", second}, dir, dir + "/second.err");
  ASSERT_GT(b, 0);
  running.pids.push_back(b);
  ASSERT_TRUE(WaitForTitle(windows, b, "second.sql")) << kvtest::ReadFileBytes(dir + "/second.err");

  // The program started last ends first, then the other.
  ASSERT_TRUE(windows.Close(b, kCaption));
  EXPECT_EQ(0, kvtest::WaitForProgramEnd(b, std::chrono::seconds(60)));
  running.Ended(b);
  std::string state = kvtest::ReadFileBytes(StateFilePath());
  ASSERT_TRUE(RemembersFile(state, second)) << state;

  ASSERT_TRUE(windows.Close(a, kCaption));
  EXPECT_EQ(0, kvtest::WaitForProgramEnd(a, std::chrono::seconds(60)));
  running.Ended(a);
  state = kvtest::ReadFileBytes(StateFilePath());
  EXPECT_TRUE(RemembersFile(state, first)) << state;
  EXPECT_TRUE(RemembersFile(state, second)) << state;
  EXPECT_NE(state.find("kept|from before\r\n"), std::string::npos) << state;
}

// Two real programs in one home, each loading two files: the settings keep the recent files of
// both, those of the program that ended last in front, as the state file keeps the files of both.
TEST(StateFilePrograms, TwoProgramsAtOnceKeepEachOthersRecentFiles) {
  kvtest::ProgramWindows windows;
  ASSERT_TRUE(windows.ok());
  const std::string dir = kvtest::MakeTempDir("tworecent");
  for (const char* name : {"a1.sql", "a2.sql", "b1.sql", "b2.sql"}) std::ofstream(dir + "/" + name) << "select 1;\n";
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");

  Running running;
  const pid_t a = kvtest::StartProgramProcess({"-c", db, "-f", "a1.sql|a2.sql"}, dir, dir + "/a.err");
  ASSERT_GT(a, 0);
  running.pids.push_back(a);
  ASSERT_TRUE(WaitForTitle(windows, a, "a2.sql")) << kvtest::ReadFileBytes(dir + "/a.err");
  const pid_t b = kvtest::StartProgramProcess({"-c", db, "-f", "b1.sql|b2.sql"}, dir, dir + "/b.err");
  ASSERT_GT(b, 0);
  running.pids.push_back(b);
  ASSERT_TRUE(WaitForTitle(windows, b, "b2.sql")) << kvtest::ReadFileBytes(dir + "/b.err");

  // A ends first, then B.
  ASSERT_TRUE(windows.Close(a, kCaption));
  EXPECT_EQ(0, kvtest::WaitForProgramEnd(a, std::chrono::seconds(60)));
  running.Ended(a);
  ASSERT_TRUE(windows.Close(b, kCaption));
  EXPECT_EQ(0, kvtest::WaitForProgramEnd(b, std::chrono::seconds(60)));
  running.Ended(b);

  // The settings file as another program reads it.
  kv::reg::RegistryStore settings(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Marlowen/user.reg");
  std::vector<std::string> recent;
  for (int n = 1; n <= 16; ++n) {
    auto v = settings.GetValue(std::string("Software\\Marlowen\\") + kCaption + "\\Recently Used Lists\\Recent File List",
                               "File" + std::to_string(n));
    if (v) recent.push_back(kv::UnescapeRecentEntry(v->text));
  }
  EXPECT_EQ(recent, (std::vector<std::string>{dir + "/b2.sql", dir + "/b1.sql", dir + "/a2.sql", dir + "/a1.sql"}));
  const std::string state = kvtest::ReadFileBytes(StateFilePath());
  for (const char* name : {"a1.sql", "a2.sql", "b1.sql", "b2.sql"}) EXPECT_TRUE(RemembersFile(state, dir + "/" + name));
}
