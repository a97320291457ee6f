// SQL documents keep their bytes: encoding and line ends survive a read and a write, large
// files and files whose bytes break their mark are refused, and a failed write leaves the
// target as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "querywin/SqlFile.h"
#include "querywin/SqlText.h"
#include "support/TestEnv.h"

using namespace kv;

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

namespace {

// UTF-16 bytes of ASCII text.
std::string Utf16(std::string_view ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) {
    out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

}  // namespace

// A file reads as the SQL it holds, without its mark, and is written back byte for byte.
TEST(SqlFile, RoundTripKeepsBytes) {
  using E = sqltext::Encoding;
  using L = sqltext::LineEnd;
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // what the editor holds
    sqltext::FileEncoding encoding;
    L lineEnd;
  };
  // "é", then U+1F600 (a surrogate pair in UTF-16), in each form.
  const std::string le = std::string("\xFF\xFE", 2) + Utf16("select '", false) + std::string("\xE9\0", 2) +
                         std::string("\x3D\xD8\x00\xDE", 4) + Utf16("'\r\nfrom t\r\n", false);
  const std::string be = std::string("\xFE\xFF", 2) + Utf16("select '", true) + std::string("\0\xE9", 2) +
                         std::string("\xD8\x3D\xDE\x00", 4) + Utf16("'\nfrom t\n", true);
  const Case cases[] = {
      {"crlf.sql", "select 1\r\nfrom t\r\n", "select 1\r\nfrom t\r\n", {E::Utf8, false}, L::CrLf},
      {"lf.sql", "select '\xC3\xA9'\nfrom t\n", "select '\xC3\xA9'\nfrom t\n", {E::Utf8, false}, L::Lf},
      {"cr.sql", "a\rb\r", "a\rb\r", {E::Utf8, false}, L::Cr},
      // "café – €" in Windows-1252, with the undefined byte 0x81 and a NUL kept too.
      {"cp1252.sql", std::string("select 'caf\xE9 \x96 \x80\x81'\r\n", 20) + std::string(1, '\0'),
       std::string("select 'caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC\xC2\x81'\r\n") + std::string(1, '\0'),
       {E::Windows1252, false}, L::CrLf},
      // The mark is read, not shown, and written back; none is ever added.
      {"utf8mark.sql", "\xEF\xBB\xBFselect '\xC3\xA9'\r\n", "select '\xC3\xA9'\r\n", {E::Utf8, true}, L::CrLf},
      {"utf8markonly.sql", "\xEF\xBB\xBF", "", {E::Utf8, true}, L::Lf},
      {"utf16le.sql", le, "select '\xC3\xA9\xF0\x9F\x98\x80'\r\nfrom t\r\n", {E::Utf16Le, true}, L::CrLf},
      {"utf16be.sql", be, "select '\xC3\xA9\xF0\x9F\x98\x80'\nfrom t\n", {E::Utf16Be, true}, L::Lf},
      {"utf16markonly.sql", "\xFF\xFE", "", {E::Utf16Le, true}, L::Lf},
  };
  const std::string dir = kvtest::MakeTempDir("roundtrip");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    WriteBytes(path, c.bytes);
    const auto lf = sqlfile::ReadSqlFile(path);
    ASSERT_EQ(lf.result, sqlfile::ReadResult::Ok);
    EXPECT_EQ(lf.text, c.text);
    EXPECT_TRUE(lf.encoding == c.encoding);
    EXPECT_EQ(lf.lineEnd, c.lineEnd);
    std::string out;
    ASSERT_TRUE(sqltext::EncodeForFile(lf.text, lf.encoding, out));
    ASSERT_EQ(sqlfile::WriteFileSafely(path, out), "");
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

// UTF-16 decoded a piece at a time, as Find in Files streams a file, gives the text of the
// whole, wherever the pieces cut a unit or a surrogate pair.
TEST(SqlText, Utf16DecodesInPiecesAsAWhole) {
  const std::string body = Utf16("a", false) + std::string("\xE9\0\x3D\xD8\x00\xDE", 6) + Utf16("\nb", false);
  const std::string expected = "a\xC3\xA9\xF0\x9F\x98\x80\nb";
  for (std::size_t cut = 0; cut <= body.size(); ++cut) {
    for (std::size_t cut2 = cut; cut2 <= body.size(); ++cut2) {
      sqltext::Utf16Decoder d(false);
      std::string out;
      d.Feed(std::string_view(body).substr(0, cut), out);
      d.Feed(std::string_view(body).substr(cut, cut2 - cut), out);
      d.Feed(std::string_view(body).substr(cut2), out);
      EXPECT_TRUE(d.Finish(out));
      EXPECT_EQ(expected, out) << cut << "," << cut2;
    }
  }
  // A lone low half, a high half before a plain unit, and a cut pair at the end are U+FFFD.
  sqltext::Utf16Decoder d(true);
  std::string out;
  d.Feed(std::string("\xDC\x00\0a\xD8\x3D\0b\xD8\x3D", 10), out);
  EXPECT_FALSE(d.WellFormed());
  EXPECT_FALSE(d.Finish(out));
  EXPECT_EQ("\xEF\xBF\xBD" "a\xEF\xBF\xBD" "b\xEF\xBF\xBD", out);
}

// Bytes that break the mark they begin with are read in no encoding: the file is refused with
// the encoding its mark names (UTF-16 cut inside a unit, half a surrogate pair, a UTF-8 mark
// before Windows-1252).
TEST(SqlFile, BytesThatBreakTheirMarkAreNotRead) {
  const std::string dir = kvtest::MakeTempDir("brokenmark");
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\xFF\xFEs\0e", 5), "UTF-16"},
      {std::string("\xFF\xFE\x3D\xD8s\0", 6), "UTF-16"},
      {std::string("\xFE\xFF\xDC\x00\0s", 6), "UTF-16"},
      {"\xEF\xBB\xBF" "caf\xE9", "UTF-8"},
  };
  for (const auto& [bytes, declared] : cases) {
    SCOPED_TRACE(declared + " " + std::to_string(bytes.size()));
    const std::string path = dir + "/broken.sql";
    WriteBytes(path, bytes);
    const auto lf = sqlfile::ReadSqlFile(path);
    EXPECT_EQ(lf.result, sqlfile::ReadResult::BrokenMark);
    EXPECT_EQ(lf.text, "");
    EXPECT_EQ(sqlfile::ReadErrorText(lf),
              "The file begins with a " + declared + " byte-order mark, but its text is not valid " + declared + ".");
  }
}

TEST(SqlFile, Windows1252DecodesToTheRightCharacters) {
  const sqltext::DecodedFile decoded = sqltext::DecodeFileBytes("caf\xE9 \x80");
  EXPECT_EQ(decoded.text, "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_TRUE(decoded.encoding == (sqltext::FileEncoding{sqltext::Encoding::Windows1252, false}));
  std::string out;
  EXPECT_FALSE(sqltext::Utf8ToWindows1252("\xCE\xA9", out));  // Greek omega has no byte
  EXPECT_TRUE(sqltext::Utf8ToWindows1252("\xE2\x82\xAC", out));
  EXPECT_EQ(out, "\x80");
  // Every byte survives decode and encode.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  ASSERT_TRUE(sqltext::Utf8ToWindows1252(sqltext::Windows1252ToUtf8(all), out));
  EXPECT_EQ(out, all);
}

TEST(SqlFile, RefusesLargeAndMissingFiles) {
  const std::string dir = kvtest::MakeTempDir("large");
  const std::string big = dir + "/big.sql";
  const std::string justBelow = dir + "/below.sql";
  // Sparse files: the size is what counts.
  ASSERT_EQ(truncate((WriteBytes(big, ""), big).c_str(), sqlfile::kMaxFileSize), 0);
  EXPECT_EQ(sqlfile::ReadSqlFile(big).result, sqlfile::ReadResult::TooLarge);
  ASSERT_EQ(truncate((WriteBytes(justBelow, ""), justBelow).c_str(), 1000), 0);
  EXPECT_EQ(sqlfile::ReadSqlFile(justBelow).result, sqlfile::ReadResult::Ok);
  EXPECT_EQ(sqlfile::ReadSqlFile(dir + "/missing.sql").result, sqlfile::ReadResult::NotFound);
  // Pipes and devices are refused instead of read without end.
  const std::string fifo = dir + "/pipe.sql";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(sqlfile::ReadSqlFile(fifo).result, sqlfile::ReadResult::Failed);
  EXPECT_EQ(sqlfile::ReadSqlFile("/dev/zero").result, sqlfile::ReadResult::Failed);
  EXPECT_EQ(sqlfile::TooLargeMessage("/a/b.sql"), "'/a/b.sql'\nThe file size is too large to open.");
  EXPECT_EQ(sqlfile::NotFoundMessage("/a/b.sql"), "'/a/b.sql'\nCannot open file. File not found.");
}

TEST(SqlFile, FailedWriteLeavesTargetIntact) {
  const std::string dir = kvtest::MakeTempDir("failsave");
  const std::string path = dir + "/keep.sql";
  const std::string original = "select 1\r\n";
  WriteBytes(path, original);
  // A file-size limit makes the write fail for real, whoever runs the test.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string err = sqlfile::WriteFileSafely(path, std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_NE(err, "");
  EXPECT_EQ(ReadBytes(path), original);
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "keep.sql");
  }
  EXPECT_EQ(entries, 1);
}

TEST(SqlFile, SaveKeepsModeAndFollowsLinks) {
  const std::string dir = kvtest::MakeTempDir("links");
  const std::string real = dir + "/real.sql";
  const std::string link = dir + "/link.sql";
  WriteBytes(real, "old");
  chmod(real.c_str(), 0640);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_EQ(sqlfile::WriteFileSafely(link, "new"), "");
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(real), "new");
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A save killed mid-write (here by the file-size limit, which kills a process at the write that
// crosses it) leaves its temporary file beside the file; the next save of the file removes it.
// Only such files go: not another file's, not names of another length or alphabet, not a folder
// or a link, and not the file of a writer still at work.
TEST(SqlFile, TheNextSaveRemovesTheTemporaryFileOfAKilledSave) {
  namespace fs = std::filesystem;
  const std::string folder = kvtest::MakeTempDir("killed_save");
  const std::string path = folder + "/big.sql";
  WriteBytes(path, "select 1;\n");
  WriteBytes(folder + "/linked.txt", "keep");
  const std::vector<std::string> others = {"big.sql.tmp.Ab12C", "big.sql.tmp.Ab12Cde", "big.sql.tmp.Ab-2Cd",
                                           "big.sql.tmpAb12Cd", "other.sql.tmp.Ab12Cd", "big.sql.tmp.Dir123",
                                           "big.sql.tmp.Lnk123", "big.sql.tmp.Liv123"};
  for (const std::string& name : others) WriteBytes(folder + "/" + name, "other");
  fs::remove(folder + "/big.sql.tmp.Dir123");
  fs::create_directory(folder + "/big.sql.tmp.Dir123");
  fs::remove(folder + "/big.sql.tmp.Lnk123");
  fs::create_symlink(folder + "/linked.txt", folder + "/big.sql.tmp.Lnk123");
  // A writer at work holds its temporary file locked.
  const int live = ::open((folder + "/big.sql.tmp.Liv123").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    signal(SIGXFSZ, SIG_DFL);
    rlimit fsize{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &fsize);
    sqlfile::WriteFileSafely(path, std::string(8 << 20, 'x'));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGXFSZ);
  auto names = [&folder] {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<std::string> expected = others;
  expected.push_back("big.sql");
  expected.push_back("linked.txt");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> left = names();
  ASSERT_EQ(expected.size() + 1, left.size()) << "the killed save left its temporary file";
  EXPECT_EQ("select 1;\n", ReadBytes(path));

  EXPECT_EQ("", sqlfile::WriteFileSafely(path, "select 2;\n"));
  EXPECT_EQ("select 2;\n", ReadBytes(path));
  EXPECT_EQ(expected, names());
  EXPECT_EQ("keep", ReadBytes(folder + "/linked.txt"));
  ::close(live);
}

TEST(SqlFile, UnchangedNeedsTimeAndSize) {
  sqlfile::FileStatus a{true, 1000, 10};
  EXPECT_TRUE(sqlfile::IsUnchanged(a, {true, 1000, 10}));
  EXPECT_FALSE(sqlfile::IsUnchanged(a, {true, 1000, 11}));  // same time, other size
  EXPECT_FALSE(sqlfile::IsUnchanged(a, {true, 2000, 10}));  // same size, other time
  EXPECT_FALSE(sqlfile::IsUnchanged(a, {}));
}

TEST(SqlText, TabsAndLineEnds) {
  EXPECT_EQ(sqltext::ReplaceTabsWithSpaces("\tx\n\t\ty", 4), "    x\n        y");
  EXPECT_EQ(sqltext::DetectLineEnd(""), sqltext::LineEnd::Lf);
  EXPECT_EQ(sqltext::DetectLineEnd("a\r\nb\n"), sqltext::LineEnd::CrLf);
  EXPECT_EQ(sqltext::PrefixCodePoints("\xC3\xA9\xC3\xA9x", 2), "\xC3\xA9\xC3\xA9");
}
