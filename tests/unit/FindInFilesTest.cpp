// Searching files: pattern and folder lists, the hit rule, the binary test, and whole searches
// over a small tree with overlapping folders, repeated patterns, binary files and link loops.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "querywin/FindInFiles.h"
#include "support/TestEnv.h"

namespace {
using namespace kv::fif;

void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Collects what a search writes, as the window would show it.
struct Collect : Sink {
  std::string text;
  std::vector<std::string> tags;
  void Output(std::string t, std::vector<std::string> g) override {
    text += t;
    tags.insert(tags.end(), g.begin(), g.end());
  }
  void Status(std::string) override {}
};

struct Result {
  std::string text;
  std::vector<std::string> tags;
  int occurrences, matching, searched;
};

Result RunSearch(Options o) {
  if (o.fileTypes.empty()) o.fileTypes = SplitPatterns(o.fileTypesText);
  if (o.folders.empty()) {
    std::string bad;
    EXPECT_TRUE(ParseFolders(o.lookInText, o.folders, bad)) << bad;
  }
  std::atomic<bool> stop{false};
  Collect sink;
  Search s(o, stop, sink);
  s.Run(10);
  return {sink.text, sink.tags, s.occurrences, s.matchingFiles, s.filesSearched};
}

TEST(FindInFilesLists, PatternsAreTrimmedAndRepeatsDropped) {
  EXPECT_EQ((std::vector<std::string>{"*.sql", "*.txt"}), SplitPatterns("*.sql;*.SQL; *.txt ;;"));
  EXPECT_EQ((std::vector<std::string>{"*.SQL", "a b"}), SplitPatterns(" *.SQL ; a b;*.sql"));
  EXPECT_TRUE(SplitPatterns(" ; ;").empty());
}

TEST(FindInFilesLists, FoldersAreNormalisedAndMustExist) {
  const std::string t = kvtest::MakeTempDir("fifl");
  std::filesystem::create_directories(t + "/a/b");
  std::vector<std::string> folders;
  std::string bad;
  ASSERT_TRUE(ParseFolders(" " + t + "/a/ ;" + t + "/a/b/;;" + t + "/a", folders, bad));
  EXPECT_EQ((std::vector<std::string>{t + "/a", t + "/a/b"}), folders);
  EXPECT_EQ("/", NormaliseFolder(" / "));
  EXPECT_FALSE(ParseFolders(t + "/a;" + t + "/missing/", folders, bad));
  EXPECT_EQ(t + "/missing", bad);
  Write(t + "/file", "x");
  EXPECT_FALSE(ParseFolders(t + "/file", folders, bad));
}

TEST(FindInFilesRules, OneHitPerLineAndWholeWordsResume) {
  struct Case {
    const char* line;
    const char* sought;
    bool matchCase, wholeWord;
    int at;
  } cases[] = {
      {"tab tab tab", "tab", false, false, 0},
      {"a\ttab b", "tab", false, true, 2},
      {"table tab", "tab", false, true, 6},  // resumes after the rejected match in "table"
      {"table", "tab", false, true, -1},
      {"SELECT x", "select", false, false, 0},
      {"SELECT x", "select", true, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.at, FindHit(c.line, c.sought, c.matchCase, c.wholeWord)) << c.line << " / " << c.sought;
  }
}

TEST(FindInFilesRules, WildcardsIgnoreCaseAndStarDotStarTakesEveryName) {
  EXPECT_TRUE(MatchesPattern("Query.SQL", "*.sql"));
  EXPECT_TRUE(MatchesPattern("README", "*.*"));
  EXPECT_TRUE(MatchesPattern("a1.txt", "a?.t*"));
  EXPECT_FALSE(MatchesPattern("query.sql.bak", "*.sql"));
  EXPECT_FALSE(MatchesPattern("abc.txt", "a?.txt"));
}

TEST(FindInFilesRules, BinaryBlocks) {
  const std::string lines = "select 1;\n";
  std::string lfText;
  while (lfText.size() < 8000) lfText += lines;
  EXPECT_FALSE(IsBinaryBlock(lfText.substr(0, kBinaryBlockSize)));      // LF-only text is text
  EXPECT_TRUE(IsBinaryBlock(std::string(kBinaryBlockSize, 'a')));       // a full block, no line
  EXPECT_FALSE(IsBinaryBlock(std::string(kBinaryBlockSize - 1, 'a')));  // shorter: the 7 % rule
  EXPECT_TRUE(IsBinaryBlock(std::string("abc\0def\n", 8)));
  auto withStray = [](int stray) {
    std::string b(1000, 'x');
    for (int i = 0; i < stray; ++i) b[i * 10] = '\x81';
    return b;
  };
  EXPECT_FALSE(IsBinaryBlock(withStray(70)));
  EXPECT_TRUE(IsBinaryBlock(withStray(71)));
  // Text that is no UTF-8 is Windows-1252: its letters are text, only its five undefined bytes
  // (0x81, 0x8D, 0x8F, 0x90, 0x9D) count.
  EXPECT_FALSE(IsBinaryBlock("caf\xe9 needle\n"));
  std::string accents(1000, 'x');
  for (int i = 0; i < 200; ++i) accents[i * 5] = "\xe9\xfc\x80\x9f\xa0"[i % 5];
  EXPECT_FALSE(IsBinaryBlock(accents));
  std::string undefined(1000, 'x');
  for (int i = 0; i < 71; ++i) undefined[i * 10] = "\x81\x8d\x8f\x90\x9d"[i % 5];
  EXPECT_TRUE(IsBinaryBlock(undefined));
  // UTF-8 characters are text however many there are.
  std::string cyrillic;
  while (cyrillic.size() < 1000) cyrillic += "\xd0\xb2\xd1\x8b\xd0\xb1\xd0\xbe\xd1\x80 ";
  EXPECT_FALSE(IsBinaryBlock(cyrillic));
  // UTF-16 with its mark is text by its characters, not by its zero bytes.
  auto utf16 = [](const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  EXPECT_FALSE(IsBinaryBlock(utf16(lfText, false).substr(0, kBinaryBlockSize)));
  EXPECT_FALSE(IsBinaryBlock(utf16("select 1;", true)));
  EXPECT_TRUE(IsBinaryBlock(utf16(std::string(kBinaryBlockSize, 'a'), false).substr(0, kBinaryBlockSize)));
  EXPECT_TRUE(IsBinaryBlock(utf16(std::string("a\0b\n", 4), false)));        // a NUL character
  // Half a surrogate pair makes broken text, which the search reports, not a binary file.
  EXPECT_FALSE(IsBinaryBlock(std::string("\xFF\xFE\x00\xDC\n\0", 6)));
  const std::string t = kvtest::MakeTempDir("fifb");
  Write(t + "/empty", "");
  EXPECT_FALSE(IsBinaryFile(t + "/empty"));
  EXPECT_FALSE(IsBinaryFile(t + "/missing"));
}

// a/one.sql, a/two.txt, a/b/three.sql, a/b/bin.sql (binary), a/b/loop -> a (a link loop),
// a/c/notes.SQL; searched as "a;a/b" with subfolders.
class FindInFilesTree : public ::testing::Test {
 protected:
  void SetUp() override {
    t = kvtest::MakeTempDir("fift");
    Write(t + "/a/one.sql", "select tab from t;\r\n-- tab tab tab\r\nnothing here\r\n");
    Write(t + "/a/two.txt", "a tab b\n");
    Write(t + "/a/b/three.sql", "table\ntable tab\n");
    Write(t + "/a/b/bin.sql", std::string("tab\0\0\0", 6));
    Write(t + "/a/c/notes.SQL", "TAB\n");
    std::filesystem::create_directory_symlink(t + "/a", t + "/a/b/loop");
  }
  std::string t;
};

TEST_F(FindInFilesTree, OverlappingFoldersAndPatternsGiveEachFileOnce) {
  Options o;
  o.findWhat = "tab";
  o.fileTypesText = "*.sql;*.SQL; *.txt ;;";
  o.lookInText = t + "/a;" + t + "/a/b";
  o.wholeWord = true;
  const Result r = RunSearch(o);
  const std::string a = t + "/a";
  EXPECT_EQ(a + "/one.sql (1): select tab from t;\r\n" +
                a + "/one.sql (2): -- tab tab tab\r\n" +
                a + "/b/three.sql (2): table tab\r\n" +
                a + "/c/notes.SQL (1): TAB\r\n" +
                a + "/two.txt (1): a tab b\r\n" +
                "\nTotal occurrences found: 5; Matching files: 4; Total files searched: 4",
            r.text);
  EXPECT_EQ((std::vector<std::string>{a + "/one.sql (1): ", a + "/one.sql (2): ", a + "/b/three.sql (2): ",
                                      a + "/c/notes.SQL (1): ", a + "/two.txt (1): "}),
            r.tags);
  // Either order of the folders gives the same hits.
  o.lookInText = t + "/a/b;" + t + "/a";
  const Result swapped = RunSearch(o);
  EXPECT_EQ(5, swapped.occurrences);
  EXPECT_EQ(4, swapped.searched);
}

TEST_F(FindInFilesTree, AllFilesPatternSearchesEveryFileOnceAndBinaryOnlyWhenAsked) {
  Options o;
  o.findWhat = "tab";
  o.lookInText = t + "/a";
  for (const char* types : {"*.sql;*.*", "*.*;*.sql"}) {
    o.fileTypesText = types;
    o.skipBinary = true;
    Result r = RunSearch(o);
    EXPECT_EQ(4, r.searched) << types;
    EXPECT_EQ(std::string::npos, r.text.find("bin.sql")) << types;
    o.skipBinary = false;
    r = RunSearch(o);
    EXPECT_EQ(5, r.searched) << types;
    EXPECT_NE(std::string::npos, r.text.find(t + "/a/b/bin.sql (1): tab")) << types;
  }
  // With "*.sql" first, the .sql files come before the others.
  o.fileTypesText = "*.sql;*.*";
  const Result r = RunSearch(o);
  EXPECT_LT(r.text.find("notes.SQL"), r.text.find("two.txt"));
}

TEST_F(FindInFilesTree, FileNamesOnlyAndErrorLines) {
  Options o;
  o.findWhat = "tab";
  o.fileTypesText = "*.sql";
  o.lookInText = t + "/a";
  o.subfolders = false;
  o.fileNamesOnly = true;
  Write(t + "/a/locked.sql", "tab\n");
  ::chmod((t + "/a/locked.sql").c_str(), 0);
  const bool root = ::geteuid() == 0;  // root opens any file
  const Result r = RunSearch(o);
  std::string expected = t + "/a/locked.sql (Error): Permission denied\r\n" + t + "/a/one.sql\r\n";
  if (root) expected = t + "/a/locked.sql\r\n" + t + "/a/one.sql\r\n";
  EXPECT_EQ(expected + "\nTotal occurrences found: " + (root ? "2" : "1") + "; Matching files: " +
                (root ? "2" : "1") + "; Total files searched: " + (root ? "2" : "1"),
            r.text);

  // A listed folder that vanished after the dialog: its error line, then the next folder.
  o.folders = {t + "/gone", t + "/a/c"};
  o.fileNamesOnly = false;
  const Result e = RunSearch(o);
  EXPECT_EQ(t + "/gone (Error): No such file or directory\r\n" + t + "/a/c/notes.SQL (1): TAB\r\n" +
                "\nTotal occurrences found: 1; Matching files: 1; Total files searched: 1",
            e.text);
}

// Files with a byte-order mark are searched in the characters the mark names, the mark no part
// of their first line; a UTF-16 file longer than the binary test's block and the search's
// reads is text, and its hits carry their own line numbers.
TEST(FindInFilesEncodings, MarkedFilesAreSearchedInTheirCharacters) {
  const std::string t = kvtest::MakeTempDir("fife");
  auto utf16 = [](const std::string& utf8, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      char16_t unit = static_cast<unsigned char>(utf8[i]);
      if (unit == 0xC3) unit = 0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);  // Latin-1 letters only
      const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  std::string longSql;
  for (int i = 0; i < 20000; ++i) longSql += "select " + std::to_string(i) + ";\r\n";
  Write(t + "/a8.sql", "\xEF\xBB\xBF" "h\xC3\xA9llo = 1\r\nselect 'h\xC3\xA9llo';\r\n");
  Write(t + "/b16le.sql", utf16(longSql + "select 'H\xC3\xA9LLO' as c;\r\n", false));
  Write(t + "/c16be.sql", utf16("h\xC3\xA9llo\nx\n", true));
  Write(t + "/d1252.sql", "select 'h\xE9llo';\n");
  Options o;
  o.findWhat = "h\xC3\xA9llo";
  o.fileTypesText = "*.sql";
  o.lookInText = t;
  o.wholeWord = true;
  const Result r = RunSearch(o);
  EXPECT_EQ(t + "/a8.sql (1): h\xC3\xA9llo = 1\r\n" + t + "/a8.sql (2): select 'h\xC3\xA9llo';\r\n" + t +
                "/b16le.sql (20001): select 'H\xC3\xA9LLO' as c;\r\n" + t + "/c16be.sql (1): h\xC3\xA9llo\r\n" + t +
                "/d1252.sql (1): select 'h\xC3\xA9llo';\r\n" +
                "\nTotal occurrences found: 5; Matching files: 4; Total files searched: 4",
            r.text);
}

// A stop asked for while a file is read ends its reading at the next line.
TEST(FindInFilesStop, AStopEndsTheFileBeingReadAndTheTotalsSaySo) {
  const std::string t = kvtest::MakeTempDir("fifs");
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "select 1; -- tab\n";
  Write(t + "/a.sql", lines);
  Write(t + "/b.sql", lines);
  struct StopAtFile : Collect {
    std::atomic<bool>* stop = nullptr;
    std::string file;
    void Status(std::string s) override {
      if (s == "Searching " + file) *stop = true;
    }
  } sink;
  std::atomic<bool> stop{false};
  sink.stop = &stop;
  sink.file = t + "/a.sql";
  Options o;
  o.findWhat = "tab";
  o.fileTypes = {"*.sql"};
  o.folders = {t};
  Search s(o, stop, sink);
  s.Run(10);
  EXPECT_EQ(t + "/a.sql (1): select 1; -- tab\r\n\nTotal occurrences found: 1; Matching files: 1; "
                "Total files searched: 1\nStopped.",
            sink.text);
}

// The job runs the search on its own thread and hands its output over in pieces; what the
// window has not taken yet stays bounded, and a stop frees a search that waits for the window.
class FindInFilesJob : public ::testing::Test {
 protected:
  void SetUp() override {
    t = kvtest::MakeTempDir("fifj");
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "select tab, " + std::to_string(i) + " from t;\n";
    for (int n = 0; n < 60; ++n) Write(t + "/f" + std::to_string(100 + n) + ".sql", lines);
    o.findWhat = "tab";
    o.fileTypes = {"*.sql"};
    o.folders = {t};
  }
  std::string t;
  Options o;
};

TEST_F(FindInFilesJob, ASlowWindowGetsAllTheOutputInOrderWhileLittleWaits) {
  const Result direct = RunSearch(o);
  ASSERT_GT(direct.text.size(), 4 * Job::kPendingLimit);
  Job job(o);
  job.Start();
  std::string text;
  std::vector<std::string> tags;
  std::size_t mostWaiting = 0;
  for (;;) {
    mostWaiting = std::max(mostWaiting, job.PendingBytes());
    Job::Pending p = job.Drain(4096);
    text += p.text;
    tags.insert(tags.end(), p.tags.begin(), p.tags.end());
    if (p.finished) {
      EXPECT_FALSE(p.stopped);
      EXPECT_TRUE(p.error.empty());
      break;
    }
    if (!p.more) job.WaitFinished(5);
  }
  EXPECT_EQ(direct.text, text);
  EXPECT_EQ(direct.tags, tags);
  // The bound, plus the one piece that reached it.
  EXPECT_LE(mostWaiting, Job::kPendingLimit + Search::kFlushBytes + 100);
}

TEST_F(FindInFilesJob, AStopFreesASearchThatWaitsForTheWindow) {
  Job job(o);
  job.Start();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (job.PendingBytes() < Job::kPendingLimit && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GE(job.PendingBytes(), Job::kPendingLimit);
  job.RequestStop();
  ASSERT_TRUE(job.WaitFinished(60000));
  Job::Pending p = job.Drain();
  EXPECT_TRUE(p.finished);
  EXPECT_TRUE(p.stopped);
  const std::string end = "\nStopped.";
  ASSERT_GT(p.text.size(), end.size());
  EXPECT_EQ(end, p.text.substr(p.text.size() - end.size()));
  EXPECT_LT(job.FilesSearched(), 60);
  EXPECT_EQ(static_cast<std::size_t>(job.Occurrences()), p.tags.size());
}

TEST(FindInFilesOutput, HeaderRepeatsTheOptions) {
  Options o;
  o.findWhat = " x ";
  o.fileTypesText = "*.sql";
  o.lookInText = "/tmp";
  o.matchCase = true;
  EXPECT_EQ(
      "             Find what: ' x '\n"
      "         Files of type: *.sql\n"
      "               Look in: /tmp\n"
      "            Match case: Yes\n"
      "      Match whole word: No\n"
      "    Look in subfolders: Yes\n"
      "Output file names only: No\n"
      "     Skip binary files: Yes\n\n",
      Header(o));
}

}  // namespace
