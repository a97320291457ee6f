#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <list>
#include <map>
#include <vector>

#include "support/FileAccess.h"
#include "support/TestEnv.h"
#include "app/StateFile.h"

namespace fs = std::filesystem;

namespace {

const std::string S1 = kv::kFolderLocationSeparator;
const std::string S2 = kv::kFileConnectionSeparator;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

TEST(StateFile, MissingFileIsCreatedEmptyPrivateAndCountsAsRead) {
  std::string path = kvtest::MakeTempDir("state") + "/ooefs.dat";
  kv::StateData data;
  data.stateValues["old"] = "kept only in memory";
  std::string error;
  ASSERT_TRUE(kv::LoadStateFile(path, data, error)) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(data.stateValues.empty());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
}

TEST(StateFile, ReadsEveryKindAndWritesPairsInByteOrderThenFoldersThenFiles) {
  std::string path = kvtest::MakeTempDir("state") + "/ooefs.dat";
  // LF and CRLF lines mixed; unknown lines ignored; the last line has no line end.
  WriteBytes(path,
             "folderA" + S1 + "/home/u/a\r\n"
             "a|lower|with bar\n"
             "/q/one.sql" + S2 + "Cap1" + S2 + "DSN=x\r\n"
             "no separator at all\r\n"
             "B|upper\r\n"
             "a|second value loses\n"
             "folderB" + S1 + "/home/u/b\n"
             "/q/two.sql" + S2 + "Cap2" + S2 + "DSN=y");
  kv::StateData data;
  std::string error;
  ASSERT_TRUE(kv::LoadStateFile(path, data, error)) << error;
  EXPECT_EQ(data.stateValues.size(), 2u);
  EXPECT_EQ(data.stateValues["a"], "lower|with bar");
  EXPECT_EQ(data.stateValues["B"], "upper");
  EXPECT_EQ(data.folderLocations,
            (std::list<std::string>{"folderA" + S1 + "/home/u/a", "folderB" + S1 + "/home/u/b"}));
  EXPECT_EQ(data.filesWithConnection.size(), 2u);

  ASSERT_TRUE(kv::WriteStateFile(path, data, error)) << error;
  EXPECT_EQ(ReadBytes(path),
            "B|upper\r\n"
            "a|lower|with bar\r\n"
            "folderA" + S1 + "/home/u/a\r\n"
            "folderB" + S1 + "/home/u/b\r\n"
            "/q/one.sql" + S2 + "Cap1" + S2 + "DSN=x\r\n"
            "/q/two.sql" + S2 + "Cap2" + S2 + "DSN=y\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left beside it; the lock file of the reads and saves stays.
  std::vector<std::string> entries;
  for (auto& e : fs::directory_iterator(fs::path(path).parent_path())) entries.push_back(e.path().filename());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"ooefs.dat", "ooefs.dat.lock"}));
}

TEST(StateFile, SurplusLinesAreSkippedWithoutLosingLaterLines) {
  std::string path = kvtest::MakeTempDir("state") + "/ooefs.dat";
  std::string text;
  for (int i = 0; i < 600; ++i) text += "key" + std::to_string(i) + S1 + "/f/" + std::to_string(i) + "\r\n";
  for (int i = 0; i < 1030; ++i) text += "/q/" + std::to_string(i) + ".sql" + S2 + "C" + S2 + "DSN=d\r\n";
  text += "filter|after the surplus\r\n";
  WriteBytes(path, text);

  kv::StateData data;
  std::string error;
  ASSERT_TRUE(kv::LoadStateFile(path, data, error)) << error;
  ASSERT_EQ(data.folderLocations.size(), 512u);
  EXPECT_EQ(data.folderLocations.front(), "key0" + S1 + "/f/0");
  EXPECT_EQ(data.folderLocations.back(), "key511" + S1 + "/f/511");
  // Files are appended as they are used, so the newest are the last ones.
  ASSERT_EQ(data.filesWithConnection.size(), 1024u);
  EXPECT_EQ(data.filesWithConnection.front(), "/q/6.sql" + S2 + "C" + S2 + "DSN=d");
  EXPECT_EQ(data.filesWithConnection.back(), "/q/1029.sql" + S2 + "C" + S2 + "DSN=d");
  EXPECT_EQ(data.stateValues["filter"], "after the surplus");

  // In memory the lists may grow past the limits; the file keeps the limits.
  for (int i = 0; i < 10; ++i) {
    data.folderLocations.push_front("new" + std::to_string(i) + S1 + "/n");
    data.filesWithConnection.push_back("/q/new" + std::to_string(i) + ".sql" + S2 + "C" + S2 + "DSN=d");
  }
  ASSERT_TRUE(kv::WriteStateFile(path, data, error)) << error;
  kv::StateData again;
  ASSERT_TRUE(kv::LoadStateFile(path, again, error)) << error;
  ASSERT_EQ(again.folderLocations.size(), 512u);
  EXPECT_EQ(again.folderLocations.front(), "new9" + S1 + "/n");
  ASSERT_EQ(again.filesWithConnection.size(), 1024u);
  EXPECT_EQ(again.filesWithConnection.back(), "/q/new9.sql" + S2 + "C" + S2 + "DSN=d");
}

TEST(StateFile, DuplicateRulesOfReadingAndWriting) {
  std::string path = kvtest::MakeTempDir("state") + "/ooefs.dat";
  // Reading compares path (any case) and connection string; writing compares path and caption.
  WriteBytes(path,
             "/q/a.sql" + S2 + "Cap" + S2 + "DSN=one\r\n"
             "/Q/A.SQL" + S2 + "Cap" + S2 + "DSN=one\r\n"
             "/q/a.sql" + S2 + "Cap" + S2 + "DSN=two\r\n"
             "/q/b.sql" + S2 + "Other\r\n"
             "/Q/B.sql" + S2 + "Different\r\n");
  kv::StateData data;
  std::string error;
  ASSERT_TRUE(kv::LoadStateFile(path, data, error)) << error;
  EXPECT_EQ(data.filesWithConnection.size(), 3u);  // the path-only key of b matches both b lines

  data.folderLocations = {"conn" + S1 + "/Data/Dir", "conn" + S1 + "/data/dir", "conn" + S1 + "/other",
                          "no separator", "no separator"};
  ASSERT_TRUE(kv::WriteStateFile(path, data, error)) << error;
  EXPECT_EQ(ReadBytes(path),
            "conn" + S1 + "/Data/Dir\r\n"
            "conn" + S1 + "/other\r\n"
            "no separator\r\n"
            "/q/a.sql" + S2 + "Cap" + S2 + "DSN=one\r\n"
            "/q/b.sql" + S2 + "Other\r\n");
}

TEST(StateFile, UnreadableFileIsReportedAndLeavesTheStateAlone) {
  std::string path = kvtest::MakeTempDir("state") + "/ooefs.dat";
  WriteBytes(path, "k|v\r\n");
  ::chmod(path.c_str(), 0);
  kv::StateData data;
  data.stateValues["mine"] = "1";
  std::string error;
  {
    kvtest::ScopedFilePermissionsEnforced enforced;
    EXPECT_FALSE(kv::LoadStateFile(path, data, error));
  }
  EXPECT_EQ(error.rfind("'" + path + "'\n", 0), 0u) << error;
  EXPECT_EQ(data.stateValues, (std::map<std::string, std::string>{{"mine", "1"}}));
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(ReadBytes(path), "k|v\r\n");

  // A directory in its place opens but cannot be read: also not loaded.
  std::string dir = kvtest::MakeTempDir("state") + "/ooefs.dat";
  fs::create_directories(dir);
  EXPECT_FALSE(kv::LoadStateFile(dir, data, error));
  EXPECT_EQ(data.stateValues.size(), 1u);
}

TEST(StateFile, FailedWriteKeepsTheOldFile) {
  std::string folder = kvtest::MakeTempDir("state");
  std::string path = folder + "/ooefs.dat";
  WriteBytes(path, "k|old\r\n");
  kv::StateData data;
  data.stateValues["k"] = "new";
  std::string error;
  ::chmod(folder.c_str(), 0500);
  {
    kvtest::ScopedFilePermissionsEnforced enforced;
    EXPECT_FALSE(kv::WriteStateFile(path, data, error));
  }
  ::chmod(folder.c_str(), 0700);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadBytes(path), "k|old\r\n");
}

// Temporary files of a save that was killed go with the next save; other files stay.
TEST(StateFile, TheNextSaveRemovesTemporaryFilesLeftByAKilledOne) {
  std::string folder = kvtest::MakeTempDir("state");
  std::string path = folder + "/ooefs.dat";
  for (const char* name : {".ooefs.dat.a1B2c3", ".ooefs.dat.XXXXXX", ".ooefs.dat.keepme-longer", "other.txt"})
    WriteBytes(folder + "/" + name, std::string(1000, 'x'));
  kv::StateData data;
  data.stateValues["k"] = "v";
  std::string error;
  ASSERT_TRUE(kv::WriteStateFile(path, data, error)) << error;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".ooefs.dat.keepme-longer", "ooefs.dat", "other.txt"}));
}

// Another instance wrote the file since this one read it: its changes stay, this one's apply on
// top, whichever kind of entry.
TEST(StateFile, MergeKeepsAnotherInstancesChangesAndAppliesOnlyThisOnes) {
  auto folder = [](const std::string& key, const std::string& path) { return key + S1 + path; };
  auto file = [](const std::string& path, const std::string& caption, const std::string& connect) {
    return path + S2 + caption + S2 + connect;
  };
  kv::StateData base, ours, theirs;
  base.stateValues = {{"same", "1"}, {"weChange", "1"}, {"weRemove", "1"}, {"theyChange", "1"},
                      {"theyRemove", "1"}, {"bothChange", "1"}};
  ours.stateValues = {{"same", "1"}, {"weChange", "2"}, {"theyChange", "1"}, {"theyRemove", "1"},
                      {"bothChange", "ours"}, {"weAdd", "1"}};
  theirs.stateValues = {{"same", "1"}, {"weChange", "1"}, {"weRemove", "1"}, {"theyChange", "3"},
                        {"bothChange", "theirs"}, {"theyAdd", "1"}};

  // Folders, newest first: this instance used c again and then d, and let b go (its folder is
  // gone); the other used e.
  base.folderLocations = {folder("K1", "/a"), folder("K2", "/b"), folder("K3", "/c")};
  ours.folderLocations = {folder("K4", "/d"), folder("K3", "/c"), folder("K1", "/a")};
  theirs.folderLocations = {folder("K5", "/e"), folder("K1", "/a"), folder("K2", "/b"), folder("K3", "/c")};

  // Files, oldest first: this instance opened one.sql again with another string and then
  // three.sql; the other opened one.sql too, opened four.sql and let two.sql go.
  base.filesWithConnection = {file("/q/one.sql", "Cap", "DSN=a"), file("/q/two.sql", "Cap", "DSN=b")};
  ours.filesWithConnection = {file("/q/two.sql", "Cap", "DSN=b"), file("/q/one.sql", "Cap", "DSN=ours"),
                              file("/q/three.sql", "Cap", "DSN=c")};
  theirs.filesWithConnection = {file("/q/four.sql", "Cap", "DSN=d"), file("/Q/ONE.SQL", "Cap", "DSN=theirs")};

  kv::StateData merged = kv::MergeStateData(base, ours, theirs);
  EXPECT_EQ(merged.stateValues, (std::map<std::string, std::string>{{"same", "1"},
                                                                     {"weChange", "2"},
                                                                     {"theyChange", "3"},
                                                                     {"bothChange", "ours"},
                                                                     {"weAdd", "1"},
                                                                     {"theyAdd", "1"}}));
  EXPECT_EQ(merged.folderLocations,
            (std::list<std::string>{folder("K4", "/d"), folder("K3", "/c"), folder("K5", "/e"), folder("K1", "/a")}));
  EXPECT_EQ(merged.filesWithConnection,
            (std::list<std::string>{file("/q/four.sql", "Cap", "DSN=d"), file("/q/one.sql", "Cap", "DSN=ours"),
                                    file("/q/three.sql", "Cap", "DSN=c")}));

  // Nobody else wrote: this instance's state is saved as it is.
  EXPECT_EQ(kv::MergeStateData(base, ours, base), ours);
  // This instance changed nothing: the other's state stays as it is.
  EXPECT_EQ(kv::MergeStateData(base, base, theirs), theirs);
}

// Two instances read one file, and each saves: the second to save keeps the first's entries,
// and takes them into its own state for its next save.
TEST(StateFile, SavesOfTwoInstancesKeepBothAndAGoneOrUnreadableFileIsHandled) {
  const std::string folder = kvtest::MakeTempDir("state");
  const std::string path = folder + "/ooefs.dat";
  WriteBytes(path, "shared|0\r\n");
  std::string error;
  kv::StateData baseA, baseB;
  ASSERT_TRUE(kv::LoadStateFile(path, baseA, error)) << error;
  ASSERT_TRUE(kv::LoadStateFile(path, baseB, error)) << error;

  kv::StateData b = baseB, mergedB;
  b.stateValues["fromB"] = "1";
  b.filesWithConnection.push_back("/q/b.sql" + S2 + "Cap" + S2 + "DSN=b");
  ASSERT_TRUE(kv::SaveStateFile(path, baseB, b, mergedB, error)) << error;

  kv::StateData a = baseA, mergedA;
  a.stateValues["fromA"] = "1";
  a.stateValues.erase("shared");
  a.filesWithConnection.push_back("/q/a.sql" + S2 + "Cap" + S2 + "DSN=a");
  ASSERT_TRUE(kv::SaveStateFile(path, baseA, a, mergedA, error)) << error;
  const std::string both = "fromA|1\r\nfromB|1\r\n/q/b.sql" + S2 + "Cap" + S2 + "DSN=b\r\n/q/a.sql" + S2 + "Cap" +
                           S2 + "DSN=a\r\n";
  EXPECT_EQ(ReadBytes(path), both);
  kv::StateData reread;
  ASSERT_TRUE(kv::LoadStateFile(path, reread, error)) << error;
  EXPECT_EQ(mergedA, reread);

  // A's next save, with B's entries now its own, changes nothing of them.
  kv::StateData again;
  ASSERT_TRUE(kv::SaveStateFile(path, mergedA, mergedA, again, error)) << error;
  EXPECT_EQ(ReadBytes(path), both);

  // The file is gone: this instance's state is written as it is.
  fs::remove(path);
  ASSERT_TRUE(kv::SaveStateFile(path, mergedA, mergedA, again, error)) << error;
  EXPECT_EQ(ReadBytes(path), both);

  // The file cannot be read: what is in it is not written over.
  ::chmod(path.c_str(), 0);
  {
    kvtest::ScopedFilePermissionsEnforced enforced;
    EXPECT_FALSE(kv::SaveStateFile(path, mergedA, a, again, error));
  }
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(error.rfind("'" + path + "'\n", 0), 0u) << error;
  EXPECT_EQ(ReadBytes(path), both);
}

// Processes that save one file at the same moment, many times over: the lock lets each read and
// write in turn, so no save is lost between another's read and its write.
TEST(StateFile, ProcessesSavingAtOnceLoseNoEntry) {
  const std::string path = kvtest::MakeTempDir("state") + "/ooefs.dat";
  constexpr int kProcesses = 4, kSaves = 20;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < kSaves; ++i) {
        kv::StateData base, merged;
        std::string error;
        if (!kv::LoadStateFile(path, base, error)) ++failed;
        kv::StateData ours = base;
        ours.stateValues["p" + std::to_string(p) + "." + std::to_string(i)] = "1";
        if (!kv::SaveStateFile(path, base, ours, merged, error)) ++failed;
      }
      ::_exit(failed == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  kv::StateData data;
  std::string error;
  ASSERT_TRUE(kv::LoadStateFile(path, data, error)) << error;
  EXPECT_EQ(data.stateValues.size(), static_cast<std::size_t>(kProcesses * kSaves));
}
