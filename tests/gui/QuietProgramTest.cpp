// The real program says nothing on stderr when nothing went wrong: neither on a plain start
// (its first query window and the data-source dialog up) nor in an unattended run that ends
// without errors.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramProcess.h"
#include "support/TestEnv.h"

TEST(QuietProgram, AStartAndAnUnattendedRunWriteNothingOnStderr) {
  const std::string dir = kvtest::MakeTempDir("quiet");
  std::ofstream(dir + "/a.sql") << "select 1 as n\n";
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");

  // Unattended runs that end well: executing files with a log, and saving a result.
  const std::vector<std::vector<std::string>> runs = {{"-c", db, "-e", "a.sql", "-g", "e.log"},
                                                      {"-c", db, "-i", "a.sql", "-o", "out.csv", "-g", "i.log"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[2]);
    const std::string err = dir + "/run" + args[2] + ".err";
    const pid_t pid = kvtest::StartProgramProcess(args, dir, err);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, kvtest::WaitForProgramEnd(pid, std::chrono::seconds(120)));
    EXPECT_EQ("", kvtest::ReadFileBytes(err));
  }

  // A plain start: the main frame, its first query window and the data-source dialog that asks
  // for the window's connection. Once the dialog is up the start is complete.
  kvtest::ProgramWindows watch;
  ASSERT_TRUE(watch.ok());
  const std::string err = dir + "/start.err";
  const pid_t pid = kvtest::StartProgramProcess({}, dir, err);
  ASSERT_GT(pid, 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < end) {
    shown = watch.ShowsDialog(pid);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ("", kvtest::ReadFileBytes(err));
}
