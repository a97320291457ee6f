/*
 * Checks how a launch plan is made from a tool and a PATH-like string, without starting anything.
 * The tests fill temporary folders with small scripts and pass those folders as the search path,
 * so the result doesn't depend on what the machine has installed. A successful plan holds full
 * program paths and a working folder; a failed one leaves the argument vector empty and puts the
 * reason in the error text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/ToolLaunchers.h"
#include "platform/fs/AtomicFile.h"
#include "support/TestEnv.h"

using kv::tools::LaunchPlan;
using kv::tools::Tool;

namespace {

// A folder of stand-in programs (never started: only found).
std::string FolderWith(const std::vector<std::string>& programs) {
  std::string dir = kvtest::MakeTempDir("bin");
  for (const std::string& name : programs) {
    std::string path = dir + "/" + name;
    // The execute bits matter: the search passes over files without them.
    EXPECT_TRUE(kv::fs::WriteFileAtomically(path, "#!/bin/sh\nexit 0\n", 0755));
    ::chmod(path.c_str(), 0755);
  }
  return dir;
}

}  // namespace

// Each tool's argument vector from the programs installed; the first of several wins, the
// terminal's own option carries the console programs.
TEST(ToolLaunchers, EachToolStartsTheInstalledProgramByArgumentVector) {
  const std::string all = FolderWith({"x-terminal-emulator", "xterm", "iodbcadm-gtk", "systemctl", "remmina", "krdc",
                                      "crontab", "hardinfo"});
  // This terminal takes the command after "--", where x-terminal-emulator takes it after "-e". The
  // last "-e" in both crontab cases belongs to crontab itself.
  const std::string gnome = FolderWith({"gnome-terminal", "systemctl", "crontab"});
  struct Case {
    Tool tool;
    std::string path;
    std::vector<std::string> argv;
    // Just the command prompt expects the folder handed in; the other tools expect an empty one.
    std::string folder;
  } cases[] = {
      {Tool::OdbcAdministrator, all, {all + "/iodbcadm-gtk"}, ""},
      {Tool::Services,
       all,
       {all + "/x-terminal-emulator", "-e", all + "/systemctl", "list-units", "--type=service", "--all"},
       ""},
      {Tool::RemoteDesktop, all, {all + "/remmina"}, ""},
      {Tool::TaskScheduler, all, {all + "/x-terminal-emulator", "-e", all + "/crontab", "-e"}, ""},
      {Tool::SystemInformation, all, {all + "/hardinfo"}, ""},
      {Tool::CommandPrompt, all, {all + "/x-terminal-emulator"}, "/opt/prog folder"},
      {Tool::TaskScheduler, gnome, {gnome + "/gnome-terminal", "--", gnome + "/crontab", "-e"}, ""},
  };
  for (const Case& c : cases) {
    LaunchPlan plan;
    std::string error;
    // Stops at the first tool without a plan, since comparing its fields would tell nothing more.
    ASSERT_TRUE(kv::tools::PlanToolLaunch(c.tool, c.path, "/opt/prog folder", plan, error))
        << static_cast<int>(c.tool) << ": " << error;
    EXPECT_EQ(plan.argv, c.argv) << static_cast<int>(c.tool);
    EXPECT_EQ(plan.workingFolder, c.folder) << static_cast<int>(c.tool);
  }
}

// A tool that is not installed names the package that brings it.
TEST(ToolLaunchers, MissingToolNamesWhatToInstall) {
  const std::string none = FolderWith({});
  const std::string terminalOnly = FolderWith({"xterm"});
  // A console tool needs both a terminal and its own program. Services with xterm alone must name
  // systemd, and with systemctl alone must name xterm.
  const std::string consoleOnly = FolderWith({"systemctl", "crontab"});
  struct Case {
    Tool tool;
    std::string path;
    const char* names;
  } cases[] = {
      {Tool::OdbcAdministrator, none, "\"iodbc\""},    {Tool::Services, terminalOnly, "\"systemd\""},
      {Tool::Services, consoleOnly, "\"xterm\""},      {Tool::RemoteDesktop, none, "\"remmina\""},
      {Tool::TaskScheduler, terminalOnly, "\"cron\""}, {Tool::SystemInformation, none, "\"hardinfo\""},
      {Tool::CommandPrompt, consoleOnly, "\"xterm\""},
  };
  for (const Case& c : cases) {
    LaunchPlan plan;
    std::string error;
    EXPECT_FALSE(kv::tools::PlanToolLaunch(c.tool, c.path, "/opt", plan, error)) << static_cast<int>(c.tool);
    // The quotes are part of the text sought, so "crontab" in the message would not pass for
    // "cron".
    EXPECT_NE(error.find(c.names), std::string::npos) << error;
    EXPECT_TRUE(plan.argv.empty());
  }
}

// Only executable files in absolute folders count: an empty or relative PATH entry never makes
// the current folder a source of programs.
TEST(ToolLaunchers, FindProgramSearchesOnlyAbsoluteFoldersForExecutables) {
  const std::string dir = FolderWith({"tool"});
  const std::string plain = kvtest::MakeTempDir("plain");
  ASSERT_TRUE(kv::fs::WriteFileAtomically(plain + "/tool", "x", 0644));
  // The file of the same name in the first folder isn't executable, so the search must go on to
  // the second.
  EXPECT_EQ(kv::tools::FindProgram("tool", plain + ":" + dir), dir + "/tool");
  EXPECT_EQ(kv::tools::FindProgram("tool", plain), "");
  EXPECT_EQ(kv::tools::FindProgram("tool", ":.:bin"), "");
  EXPECT_EQ(kv::tools::FindProgram("../tool", dir), "");
}
