/*
 * Runs the file helpers against real temporary folders and a real registry store, checking the
 * return value, the message text and what is left behind. A helper takes its message or result
 * string by reference, and a test often passes the same string to several calls, so the checks
 * also show what a success does to an older text. The link test works through a stub program
 * placed first on PATH; since PATH belongs to the whole process, its old value is kept and put
 * back at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/FileHelpers.h"
#include "platform/registry/Profile.h"
#include "support/TestEnv.h"

namespace {
// A file that can't be opened gives an empty string, not an error; the wait for the stub's log
// depends on this.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(FileHelpers, GuidNamesAreUpperCaseGroupsJoinedByUnderscores) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string name;
    CreateGuidName(name);
    // regex_match must cover the whole name: 32 hex digits and 4 underscores, 36 characters, with
    // nothing before or after.
    ASSERT_TRUE(std::regex_match(name, std::regex("[0-9A-F]{8}_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{12}")))
        << name;
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(FileHelpers, RenameNeverReplacesAndExplainsWhy) {
  const std::string dir = kvtest::MakeTempDir("ren");
  // The unnamed stream is destroyed at the end of the statement, so the byte is on disk before the
  // rename looks at the file.
  std::ofstream(dir + "/a.sql") << "A";
  std::ofstream(dir + "/b.sql") << "B";
  std::string msg;

  // Onto an existing file: refused, both files as they were.
  EXPECT_FALSE(RenameFileWithMessage(dir + "/a.sql", dir + "/b.sql", msg));
  EXPECT_EQ(msg, "File or directory specified by '" + dir + "/b.sql' already exists or could not be created.");
  EXPECT_EQ(Slurp(dir + "/a.sql"), "A");
  EXPECT_EQ(Slurp(dir + "/b.sql"), "B");

  EXPECT_TRUE(RenameFileWithMessage(dir + "/a.sql", dir + "/c.sql", msg));
  // msg still held the refusal from the call before, so a success has to clear it.
  EXPECT_EQ(msg, "");
  EXPECT_EQ(Slurp(dir + "/c.sql"), "A");
  EXPECT_FALSE(std::filesystem::exists(dir + "/a.sql"));

  EXPECT_FALSE(RenameFileWithMessage(dir + "/missing.sql", dir + "/d.sql", msg));
  EXPECT_EQ(msg, "File or path specified by '" + dir + "/missing.sql' not found.");

  // Across file systems (the temporary folder and /dev/shm, when they differ) the file
  // is moved by copying.
  if (std::filesystem::is_directory("/dev/shm")) {
    // The process id keeps parallel runs apart; a name already taken would make the rename refuse.
    const std::string shm = "/dev/shm/kvtest-" + std::to_string(getpid()) + ".sql";
    ASSERT_TRUE(RenameFileWithMessage(dir + "/c.sql", shm, msg)) << msg;
    EXPECT_EQ(Slurp(shm), "A");
    EXPECT_FALSE(std::filesystem::exists(dir + "/c.sql"));
    std::filesystem::remove(shm);
  }
}

TEST(FileHelpers, PathsSplitIntoFolderNameAndExtension) {
  struct Row {
    const char *path, *folder, *name, *ext;
  } rows[] = {
      {"/home/u/q/Query1.sql", "/home/u/q/", "Query1", "sql"},
      {"Query1.sql", "", "Query1", "sql"},
      {"/a.b/c", "/a.b/", "c", ""},
      {"/x/archive.tar.gz", "/x/", "archive.tar", "gz"},
      {"/x/.hidden", "/x/", "", "hidden"},
      {"/x/name. txt ", "/x/", "name", "txt"},
      {"/x/", "/x/", "", ""},
  };
  // The last dot after the last slash decides: "archive.tar.gz" gives "archive.tar" and "gz",
  // while the dot in "/a.b/c" belongs to the folder and leaves the extension empty. Blanks around
  // an extension are dropped.
  for (const Row& r : rows) {
    std::string folder, name, ext;
    SplitPath(r.path, folder, name, ext);
    EXPECT_EQ(folder, r.folder) << r.path;
    EXPECT_EQ(name, r.name) << r.path;
    EXPECT_EQ(ext, r.ext) << r.path;
    EXPECT_EQ(GetFileExtension(r.path), r.ext) << r.path;
  }
}

TEST(FileHelpers, FoldersAndShortPaths) {
  const std::string dir = kvtest::MakeTempDir("fold");
  std::string msg;
  ASSERT_TRUE(CreateFolderPath(dir + "/a/b/c", msg)) << msg;
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b/c"));
  EXPECT_EQ(msg, "");
  std::ofstream(dir + "/file") << "x";
  EXPECT_TRUE(CreateFolderPath(dir + "/file", msg));  // exists: nothing to do
  EXPECT_FALSE(CreateFolderPath(dir + "/file/sub", msg));
  EXPECT_EQ(msg, "'" + dir + "/file/sub'\nInvalid path.");

  std::string result;
  // x.sql was never written to /a: the existing folder alone is enough to keep the full path.
  EXPECT_TRUE(ShortenFolderPath(dir + "/a/x.sql", result, false));
  EXPECT_EQ(result, dir + "/a/x.sql");
  EXPECT_FALSE(ShortenFolderPath("x.sql", result, true));
  EXPECT_EQ(result, "x.sql");
  EXPECT_FALSE(ShortenFolderPath(dir + "/none/x.sql", result, false));
  EXPECT_EQ(result, dir + "/none/x.sql");
  // The last argument allows a missing folder to be cut off, leaving the bare name; with false,
  // the same path came back whole and the call failed.
  EXPECT_TRUE(ShortenFolderPath(dir + "/none/x.sql", result, true));
  EXPECT_EQ(result, "x.sql");
}

TEST(FileHelpers, FileNameCharacters) {
  std::string msg;
  EXPECT_TRUE(CheckFileNameChars(msg, "my query. v2 .sql"));
  EXPECT_EQ(msg, "");
  for (char c : std::string("\\/:*?\"<>|")) {
    std::string name = std::string("a") + c + "b";
    EXPECT_FALSE(CheckFileNameChars(msg, name)) << c;
    EXPECT_EQ(msg, "'" + name + "'\nA file name cannot contain any of the following characters:\n\t\\/:*?\"<>|");
  }
}

TEST(FileHelpers, RegistrySubkeysAtEveryDepth) {
  const std::string root = kv::ProfileSectionKey("Walk");
  ASSERT_TRUE(kv::WriteProfileInt("Walk\\B\\Deep\\Er", "x", 1));
  ASSERT_TRUE(kv::WriteProfileInt("Walk\\A", "x", 1));
  ASSERT_TRUE(kv::ProfileStore().CreateKey(root + "\\C"));
  std::set<std::string> paths;
  CollectRegistrySubkeys(root, paths);
  // Only the deepest key was written under B, yet B and B\Deep are listed too, as is C, which
  // holds no value. Paths are relative to root.
  EXPECT_EQ(paths, (std::set<std::string>{"A", "B", "B\\Deep", "B\\Deep\\Er", "C"}));
  std::set<std::string> prefixed;
  // The third argument is put before each path found, so Deep is listed as B\Deep; the starting
  // key itself is not added.
  CollectRegistrySubkeys(root + "\\B", prefixed, "B");
  EXPECT_EQ(prefixed, (std::set<std::string>{"B\\Deep", "B\\Deep\\Er"}));
  std::set<std::string> none;
  CollectRegistrySubkeys(root + "\\Missing", none);
  EXPECT_TRUE(none.empty());
}

// Links reach the browser as one argument, the caller's quotes taken off, and only
// http, https and file links are passed on.
TEST(FileHelpers, ShellOpenHandsTheBrowserOneCheckedArgument) {
  const std::string bin = kvtest::MakeTempDir("bin");
  const std::string log = bin + "/args.log";
  {
    std::ofstream s(bin + "/xdg-open");
    // The stub puts each argument in its own brackets, writing to a .part file that is renamed
    // when complete, so the waiting test can't read half a log.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> '" << log << ".part'; done\n"
      << "mv '" << log << ".part' '" << log << "'\n";
  }
  chmod((bin + "/xdg-open").c_str(), 0755);
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The old folders stay behind the new one because the stub itself needs mv.
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  EXPECT_EQ(GetBrowserPath(), bin + "/xdg-open");

  std::string msg;
  EXPECT_FALSE(ShellOpen(msg, GetBrowserPath(), "\"javascript:alert(1)\""));
  EXPECT_FALSE(msg.empty());
  // A shell would split this link at the blank and the semicolon and run $(id); one pair of
  // brackets in the log proves that it arrived whole.
  ASSERT_TRUE(ShellOpen(msg, GetBrowserPath(), "\"https://example.org/a b?x=1;y=$(id)\"")) << msg;
  std::string got;
  // ShellOpen can return before the stub has finished, so the log is polled for up to 1000 × 10
  // ms, about 10 seconds.
  for (int i = 0; i < 1000 && (got = Slurp(log)).empty(); ++i) usleep(10000);
  EXPECT_EQ(got, "[https://example.org/a b?x=1;y=$(id)]");

  EXPECT_FALSE(ShellOpen(msg, kvtest::TempHome() + "/missing.htm"));
  EXPECT_NE(msg.find("not found"), std::string::npos) << msg;
  setenv("PATH", oldPath.c_str(), 1);
}
