#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/StringHelpers.h"

TEST(FindNoCase, FindsFromStartAndRefusesBadStarts) {
  const std::string t = "select x GO";
  EXPECT_EQ(FindNoCase(t, "go", 0), 9);
  EXPECT_EQ(FindNoCase(t, "SELECT", 0), 0);
  EXPECT_EQ(FindNoCase(t, "go", 10), -1);
  EXPECT_EQ(FindNoCase(t, "go", 12), -1);
  EXPECT_EQ(FindNoCase(t, "go", -1), -1);
  EXPECT_EQ(FindNoCase(t, "", 11), 11);
  EXPECT_EQ(FindNoCase(t, static_cast<const char*>(nullptr), 0), -1);
  // Non-ASCII bytes compare exactly and positions stay byte positions.
  EXPECT_EQ(FindNoCase("\xc3\xa9t\xc3\xa9 GO", "go", 0), 6);
}

TEST(WholeWord, SeparatorsAndEdges) {
  const std::string t = "first_name names";
  EXPECT_TRUE(IsWholeWordAt(4, 6, t));    // "name" after "_"
  EXPECT_FALSE(IsWholeWordAt(4, 11, t));  // "name" inside "names"
  EXPECT_TRUE(IsWholeWordAt(5, 11, t));   // "names" ends the text
  EXPECT_TRUE(IsWholeWordAt(16, 0, t));
  EXPECT_FALSE(IsWholeWordAt(4, -1, t));
  EXPECT_FALSE(IsWholeWordAt(4, 14, t));
  EXPECT_FALSE(IsWholeWordAt(2, 1, "\xc3\xa9go"));  // a byte from 128 up is part of a word
  for (char c : std::string("\t\n\r .,;()[]_\"'")) EXPECT_TRUE(IsWordSeparator(c)) << int(c);
  EXPECT_TRUE(IsWordSeparator('\0'));
  for (char c : std::string("aZ09\xc3")) EXPECT_FALSE(IsWordSeparator(c)) << int(c);
}

TEST(FileNames, SanitisingAndStems) {
  // One "_" per character, whatever number of bytes it takes; a byte that begins no character
  // of UTF-8 counts as one.
  const std::pair<std::string, std::string> cases[] = {
      {"\xc3\x84rger.txt", "_rger_txt"},        // 2 bytes
      {"K\xc3\xb6ln", "K_ln"},                  // ö
      {"\xe2\x82\xac" "100", "_100"},           // €, 3 bytes
      {"a\xf0\x9f\x98\x80" "b", "a_b"},         // an emoji, 4 bytes
      {"caf\xe9 2", "caf__2"},                  // a Windows-1252 byte, then a blank
      {"\xe2\x82", "__"},                       // a character cut short
      {"\xc3\xb6\xc3\xb6-x_y", "___x_y"},
      {"", ""},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(SanitizeFileName(name), file) << name;
  EXPECT_EQ(SanitizeName("a-b_c", '-'), "a-b-c");
  EXPECT_EQ(SanitizeName(static_cast<const char*>(nullptr), '_'), "");
  EXPECT_EQ(MakeFileNameFromText("SELECT *\r\nFROM t", "", ""), "SELECT____FROM_");
  EXPECT_EQ(MakeFileNameFromText("[dbo].[Orders]", "[", "]"), "dbo_Orders");
  EXPECT_EQ(MakeFileNameFromText("\"a b\"", "\"", "\""), "a_b");
  // The 15-byte cut never leaves half a character behind as an extra "_".
  EXPECT_EQ(MakeFileNameFromText("SELECT * FROM \xc3\xb6l", "", ""), "SELECT___FROM_");
  EXPECT_EQ(MakeFileNameFromText("SELECT * FROM\xc3\xb6l", "", ""), "SELECT___FROM_");
  EXPECT_EQ(MakeFileNameFromText("SELECT *\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", "", ""), "SELECT____");
}

TEST(Validators, SeparatorAndDelimiterRules) {
  EXPECT_TRUE(ContainsNoWhitespace(""));
  EXPECT_TRUE(ContainsNoWhitespace("GO"));
  for (const char* s : {"G O", "GO\t", "\rGO", "G\nO"}) EXPECT_FALSE(ContainsNoWhitespace(s)) << s;
  EXPECT_TRUE(IsSingleRepeatedChar(""));
  EXPECT_TRUE(IsSingleRepeatedChar(","));
  EXPECT_TRUE(IsSingleRepeatedChar("|||"));
  EXPECT_TRUE(IsSingleRepeatedChar("\xc2\xa7\xc2\xa7"));  // a two-byte character twice
  EXPECT_FALSE(IsSingleRepeatedChar(",;"));
  EXPECT_FALSE(IsSingleRepeatedChar("\xc2\xa7\xc2\xa8"));
  EXPECT_EQ(GetIntMaxText(), "2147483647");
}

TEST(TextEdits, TrimAndReplace) {
  EXPECT_EQ(Trim(" \t\r\nabc \v\f"), "abc");
  EXPECT_EQ(TrimRight("  a  "), "  a");
  EXPECT_EQ(ReplaceAll("State:a State:b", "State:", "State: "), "State: a State: b");
}

// Widths counted in characters (a multi-byte character is one): lines that fit stay, blanks
// break where a word fits, a word wider than a line is cut between whole characters.
TEST(WrapToWidth, BreaksAtBlanksAndWithinWordsTooWide) {
  auto chars = [](std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  const struct {
    const char* text;
    int width;
    const char* wrapped;
  } cases[] = {
      {"short", 10, "short"},
      {"two words\nand  more", 10, "two words\nand  more"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"DRIVER=SQLite3;Database=/tmp/x.db", 10, "DRIVER=SQL\nite3;Datab\nase=/tmp/x\n.db"},
      {"'/a/very/long/path.sql'\nFile not found.", 8, "'/a/very\n/long/pa\nth.sql'\nFile not\nfound."},
      {"ab abcdefgh cd", 4, "ab\nabcd\nefgh\ncd"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9\n\xc3\xa9"},
      {"abc", 0, "a\nb\nc"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapToWidth(c.text, c.width, chars), c.wrapped) << c.text;
}

// Memory runs out for real (the address space limited to a little more than the test takes, in
// a process of its own): a text grown until it can grow no more still takes a report after it,
// with its start kept; so it does when not a byte more can be had besides.
TEST(AppendWhenMemoryIsShort, TheTailGetsInWhenMemoryHasRunOut) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer reserves its shadow memory in the address space a limit would cut";
#endif
  auto run = [](bool exhaust) {
    std::ifstream status("/proc/self/status");
    std::string line;
    unsigned long long inUse = 0;
    while (std::getline(status, line))
      if (line.rfind("VmSize:", 0) == 0) inUse = std::stoull(line.substr(7)) * 1024;
    std::vector<void*> ballast;
    ballast.reserve(1 << 20);
    std::string text;
    text.reserve(1 << 20);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = inUse + (96ull << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    const std::string piece = "0123456789abcdef";
    try {
      for (;;) text += piece;
    } catch (const std::bad_alloc&) {
    }
    // Not even a small block is left.
    for (void* p; exhaust && ballast.size() < ballast.capacity() && (p = std::malloc(4096)) != nullptr;)
      ballast.push_back(p);
    const std::size_t before = text.size();
    const std::string tail = "\n\n<eb1>Memory exception occurred.</eb1>";
    AppendWhenMemoryIsShort(text, tail);
    // The tail ends the text; before it stands the text's start, at most the tail's room cut.
    bool ok = before > (16u << 20) && text.size() + 4 >= before &&
              text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    for (std::size_t i = 0; ok && i + tail.size() < text.size(); ++i) ok = text[i] == piece[i % piece.size()];
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(false), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(run(true), testing::ExitedWithCode(0), "");
}

