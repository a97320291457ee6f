// Replacing a user's file through a temporary file beside it: a disk that fills up, a writer that
// gives up or a file that cannot be replaced leave the file that was there byte for byte and
// nothing else in its folder; a replaced file keeps what the user gave it (its mode, the link
// that names it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/ErrorText.h"
#include "exec/ExportFormats.h"
#include "platform/fs/AtomicFile.h"
#include "support/FileAccess.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

const std::string kOld = std::string(17000, 'o');

}  // namespace

// Each writer of a user's file, given more than the disk holds: the cause in its own words, the
// old file as it was, nothing else beside it.
TEST(ReplacementFile, AFullDiskLeavesTheFileThatWasThereAndNothingElse) {
  kvtest::SmallDisk disk(256 * 1024);
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string big(1 << 20, 'n');
  struct Case {
    std::string name;
    std::function<std::string(const std::string& path)> write;  // the error text
  };
  const std::vector<Case> cases = {
      {"whole content", [&](const std::string& path) {
         return FileExceptionText(FileErrorCauseFromErrno(kv::fs::ReplaceUserFile(path, big)));
       }},
      {"written in pieces", [&](const std::string& path) {
         ExportFile file;
         EXPECT_EQ(0, file.Open(path));
         try {
           for (int i = 0; i < 8; ++i) file.Write(big.substr(0, 1 << 16));  // stored at Close
           file.Close();
         } catch (const ExportFileError& e) {
           return std::string(e.what());
         }
         return std::string("written");
       }},
      {"dropped unclosed after a failed write", [&](const std::string& path) {
         std::string error = "written";
         ExportFile file;
         EXPECT_EQ(0, file.Open(path));
         try {
           file.Write(big);
           file.Write(big);
         } catch (const ExportFileError& e) {
           error = e.what();
         }
         return error;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = disk.path() + "/out.csv";
    WriteBytes(path, kOld);
    const std::string error = c.write(path);
    EXPECT_NE(std::string::npos, error.find("The disk is full.")) << error;
    EXPECT_EQ(kOld, kvtest::ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"out.csv"}, disk.Names());
  }
}

TEST(ReplacementFile, KeepsModeAndLinkAndRefusesWhatItMayNotReplace) {
  const std::string dir = kvtest::MakeTempDir("repl");
  // A replaced file keeps its mode; a new one gets the mode the umask gives.
  const std::string kept = dir + "/kept.csv";
  WriteBytes(kept, kOld);
  ::chmod(kept.c_str(), 0640);
  EXPECT_EQ(0, kv::fs::ReplaceUserFile(kept, "new"));
  EXPECT_EQ("new", kvtest::ReadFileBytes(kept));
  EXPECT_EQ(0640u, ModeOf(kept));
  const mode_t mask = ::umask(027);
  EXPECT_EQ(0, kv::fs::ReplaceUserFile(dir + "/fresh.csv", "new"));
  ::umask(mask);
  EXPECT_EQ(0640u, ModeOf(dir + "/fresh.csv"));

  // A link keeps pointing at its file, which gets the content.
  const std::string linked = dir + "/linked.csv";
  WriteBytes(linked, kOld);
  std::filesystem::create_symlink(linked, dir + "/link.csv");
  EXPECT_EQ(0, kv::fs::ReplaceUserFile(dir + "/link.csv", "via link"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.csv"));
  EXPECT_EQ("via link", kvtest::ReadFileBytes(linked));

  // A pipe is written, not replaced.
  const std::string fifo = dir + "/pipe.csv";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(0, kv::fs::ReplaceUserFile(fifo, "through"));
  char got[16] = {};
  EXPECT_EQ(7, ::read(reader, got, sizeof got));
  EXPECT_EQ("through", std::string(got));
  ::close(reader);
  struct stat st {};
  ASSERT_EQ(0, ::lstat(fifo.c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A folder and a file the user may not write are refused, as writing them in place would be.
  std::filesystem::create_directory(dir + "/folder.csv");
  EXPECT_EQ(EISDIR, kv::fs::ReplaceUserFile(dir + "/folder.csv", "x"));
  const std::string locked = dir + "/locked.csv";
  WriteBytes(locked, kOld);
  ::chmod(locked.c_str(), 0444);
  {
    kvtest::ScopedFilePermissionsEnforced enforced;
    EXPECT_EQ(EACCES, kv::fs::ReplaceUserFile(locked, "x"));
  }
  EXPECT_EQ(kOld, kvtest::ReadFileBytes(locked));

  // A file given up before its commit leaves the old one and nothing else.
  {
    kv::fs::ReplacementFile file;
    ASSERT_EQ(0, file.Open(kept));
    EXPECT_EQ(0, file.Write("given up"));
    EXPECT_NE(file.WritePath(), kept);
  }
  EXPECT_EQ("new", kvtest::ReadFileBytes(kept));
  EXPECT_EQ((std::vector<std::string>{"folder.csv", "fresh.csv", "kept.csv", "link.csv", "linked.csv", "locked.csv",
                                      "pipe.csv"}),
            Names(dir));
}

// A link that points to no file yet: the file it points to is made with the content and the
// link stays a link, for a link written with an absolute or a relative path and for a chain of
// links; nothing is left beside the link or the new file.
TEST(ReplacementFile, ALinkThatPointsNowhereGetsItsFileAndStaysALink) {
  const std::string dir = kvtest::MakeTempDir("dangle");
  const std::string there = kvtest::MakeTempDir("dangle-target");
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
    std::string made;                                        // the file that gets the content
  };
  const std::vector<Case> cases = {
      {"absolute", {{dir + "/abs.csv", there + "/abs-real.csv"}}, there + "/abs-real.csv"},
      {"relative", {{dir + "/rel.csv", "sub/../rel-real.csv"}}, dir + "/rel-real.csv"},
      {"chain", {{dir + "/first.csv", "second.csv"}, {dir + "/second.csv", there + "/chain-real.csv"}},
       there + "/chain-real.csv"},
  };
  std::filesystem::create_directory(dir + "/sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [link, to] : c.links) ASSERT_EQ(0, ::symlink(to.c_str(), link.c_str()));
    std::string why = "unchanged";
    EXPECT_EQ(0, kv::fs::ReplaceUserFile(c.links.front().first, "through the link", &why));
    EXPECT_EQ("unchanged", why);
    for (const auto& [link, to] : c.links) EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    EXPECT_EQ("through the link", kvtest::ReadFileBytes(c.made));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.made)));
  }
  EXPECT_EQ((std::vector<std::string>{"abs.csv", "first.csv", "rel-real.csv", "rel.csv", "second.csv", "sub"}),
            Names(dir));
  EXPECT_EQ((std::vector<std::string>{"abs-real.csv", "chain-real.csv"}), Names(there));

  // A link into a folder that does not exist: the folder is named, and the link stays.
  const std::string nowhere = dir + "/nowhere.csv";
  ASSERT_EQ(0, ::symlink((there + "/missing/x.csv").c_str(), nowhere.c_str()));
  std::string why;
  EXPECT_EQ(ENOENT, kv::fs::ReplaceUserFile(nowhere, "x", &why));
  EXPECT_EQ("Cannot create a temporary file in \"" + there + "/missing\": " + std::strerror(ENOENT), why);
  EXPECT_TRUE(std::filesystem::is_symlink(nowhere));
}

// Every start of a replacement that cannot be made says why in words the user can act on: the
// folder that takes no new file and the system's cause (for a file that is there as for a new
// name), the name that is longer than the file system takes, a folder given for a file. A
// name that the file system takes is written even when the temporary file's name would not be.
TEST(ReplacementFile, ARefusedStartNamesItsCause) {
  kvtest::SmallDisk disk(256 * 1024, "ro");
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string dir = kvtest::MakeTempDir("cause");
  WriteBytes(disk.path() + "/there.csv", kOld);
  ASSERT_TRUE(disk.SetReadOnly(true));
  const std::string readOnly = "Cannot create a temporary file in \"" + disk.path() + "\": " + std::strerror(EROFS);
  const std::string longName(256, 'n');
  std::filesystem::create_directory(dir + "/folder.csv");
  struct Case {
    std::string name, path;
    int err;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a file in a folder that takes no change", disk.path() + "/there.csv", EROFS, readOnly},
      {"a new name there", disk.path() + "/new.csv", EROFS, readOnly},
      {"a name too long", dir + "/" + longName, ENAMETOOLONG,
       "The name of the file is too long: 256 bytes, where the file system takes at most 255."},
      {"a folder name too long", dir + "/" + longName + "/x.csv", ENAMETOOLONG,
       "The name of the folder \"" + longName +
           "\" is too long: 256 bytes, where the file system takes at most 255."},
      {"a folder", dir + "/folder.csv", EISDIR, "This is a folder, not a file: give the name of a file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::fs::ReplacementFile file;
    EXPECT_EQ(c.err, file.Open(c.path));
    EXPECT_EQ(c.why, file.OpenFailure());
    std::string why;
    EXPECT_EQ(c.err, kv::fs::ReplaceUserFile(c.path, "new", &why));
    EXPECT_EQ(c.why, why);
    // The text a writer of an export shows.
    EXPECT_EQ("'" + c.path + "'\n" + c.why, std::string(ExportFileError(c.path, c.err, why).what()));
  }
  EXPECT_EQ(kOld, kvtest::ReadFileBytes(disk.path() + "/there.csv"));
  EXPECT_EQ(std::vector<std::string>{"there.csv"}, disk.Names());
  ASSERT_TRUE(disk.SetReadOnly(false));

  // The longest names the file system takes are written, in place of a file or anew.
  for (const std::size_t length : {245u, 250u, 255u}) {
    const std::string path = dir + "/" + std::string(length - 4, 'k') + ".csv";
    EXPECT_EQ(0, kv::fs::ReplaceUserFile(path, "first")) << length;
    EXPECT_EQ(0, kv::fs::ReplaceUserFile(path, "second")) << length;
    EXPECT_EQ("second", kvtest::ReadFileBytes(path));
  }
  EXPECT_EQ(4u, Names(dir).size());
}
