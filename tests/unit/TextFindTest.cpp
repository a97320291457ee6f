// Find and replace rules of the editor and result texts: occurrences with their options, the
// wrap-around of Find Next, Replace All inside a selection and over a whole text with wrap,
// the report texts, and the Go To numbers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "querywin/GoToRules.h"
#include "querywin/TextFind.h"

using namespace kv::textfind;

namespace {

TEST(FindInText, OptionsTable) {
  struct Case {
    const char* text;
    const char* sought;
    bool matchCase, wholeWord;
    int start;
    int expected;
  } cases[] = {
      {"Select x", "select", false, false, 0, 0},
      {"Select x", "select", true, false, 0, -1},
      {"ÉCOLE école", "école", false, false, 0, 0},  // case folds beyond ASCII
      {"ÉCOLE école", "école", true, false, 0, 7},
      {"tab1 tab", "tab", false, true, 0, 5},   // a digit joins a word
      {"tab_1", "tab", false, true, 0, 0},      // punctuation, "_" too, separates
      {"xtab tab", "tab", false, true, 2, 5},
      {"abc", "", false, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sought);
    EXPECT_EQ(c.expected, FindInText(c.text, c.sought, c.start, {c.matchCase, c.wholeWord}));
  }
  // From a line on: "id" stands on lines 2 and 4 (whole word only on line 4).
  const std::string lines = "id\r\nx idx\ny\r\nz id";
  EXPECT_EQ(0, FindFromLine(lines, "id", 1, {}));
  EXPECT_EQ(6, FindFromLine(lines, "id", 2, {}));
  EXPECT_EQ(15, FindFromLine(lines, "id", 2, {false, true}));
  EXPECT_EQ(-1, FindFromLine(lines, "id", 5, {}));
  EXPECT_EQ(6, FindLastInText("ab ab ab", "ab", 8, {}));
  EXPECT_EQ(3, FindLastInText("ab ab ab", "ab", 7, {}));
}

TEST(ReplaceAllInText, CountsAndKeepsLineEnds) {
  struct Case {
    const char* before;
    const char* find;
    const char* replace;
    bool matchCase, wholeWord;
    const char* after;
    int count;
  } cases[] = {
      {"a a a", "a", "b", false, false, "b b b", 3},
      {"A\r\na\nA", "a", "bb", true, false, "A\r\nbb\nA", 1},
      {"id idx id\r\nid", "id", "key", false, true, "key idx key\r\nkey", 3},
      // A replacement holding the sought text is not searched again.
      {"aa", "a", "aa", false, false, "aaaa", 2},
      {"no match", "zz", "y", false, false, "no match", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    std::string text = c.before;
    EXPECT_EQ(c.count, ReplaceAllInText(text, c.find, c.replace, {c.matchCase, c.wholeWord}));
    EXPECT_EQ(c.after, text);
  }
}

// Replace All over a string the way the editor drives it.
int ReplaceWrapping(std::string& text, int start, const std::string& find, const std::string& repl) {
  return ReplaceAllWrapping(
      start, static_cast<int>(text.size()),
      [&](int from, int to, int& end) {
        const int at = FindInText(text, find, from, {});
        end = at + static_cast<int>(find.size());
        return at >= 0 && end <= to ? at : -1;
      },
      [&](int at, int end) {
        text.replace(at, end - at, repl);
        return static_cast<int>(repl.size());
      });
}

TEST(ReplaceAllWrapping, RunsToTheEndThenFromTheStartUpToWhereItBegan) {
  std::string text = "a a a";
  EXPECT_EQ(3, ReplaceWrapping(text, 2, "a", "b"));  // caret at the second one
  EXPECT_EQ("b b b", text);

  // Replacements that hold the sought text, or shrink the text, neither loop nor skip.
  text = "a a a";
  EXPECT_EQ(3, ReplaceWrapping(text, 2, "a", "aa"));
  EXPECT_EQ("aa aa aa", text);
  text = "abc abc abc";
  EXPECT_EQ(3, ReplaceWrapping(text, 4, "abc", ""));
  EXPECT_EQ("  ", text);

  text = "none";
  EXPECT_EQ(0, ReplaceWrapping(text, 0, "x", "y"));
}

TEST(ReplaceAllWrapping, EightHundredOccurrences) {
  std::string text;
  for (int i = 0; i < 800; ++i) text += "x;";
  EXPECT_EQ(800, ReplaceWrapping(text, 100, "x", "yy"));
  EXPECT_EQ(std::string::npos, text.find('x'));
}

// Find Next / Find Previous presses over a string; answers each hit (or -1).
std::vector<int> Presses(const std::string& text, const std::string& sought, int caret, std::vector<bool> down) {
  FindSequence seq;
  int a = caret, b = caret;
  std::vector<int> hits;
  for (bool d : down) {
    const int hit = seq.Next(static_cast<int>(text.size()), a, b, d, static_cast<int>(sought.size()),
                             [&](int from, int to, bool up) {
                               const int at = up ? FindLastInText(text, sought, to, {}) : FindInText(text, sought, from, {});
                               return at >= from && at + static_cast<int>(sought.size()) <= to ? at : -1;
                             });
    hits.push_back(hit);
    if (hit >= 0) {
      a = hit;
      b = hit + static_cast<int>(sought.size());
    }
  }
  return hits;
}

TEST(FindSequence, WrapsOnceAndEndsWhereItBegan) {
  //                  0123456789
  const std::string t = "x ab ab ab";
  // Down from the middle: the rest, then the start up to the caret, then a miss.
  EXPECT_EQ((std::vector<int>{5, 8, 2, -1, 5}), Presses(t, "ab", 4, {true, true, true, true, true}));
  // Up from the middle wraps to the end.
  EXPECT_EQ((std::vector<int>{2, 8, 5, -1}), Presses(t, "ab", 4, {false, false, false, false}));
  // From the very start there is nothing to wrap to.
  EXPECT_EQ((std::vector<int>{2, 5, 8, -1}), Presses(t, "ab", 0, {true, true, true, true}));
  // Turning round starts a new sequence from the selection.
  EXPECT_EQ((std::vector<int>{5, 8, 5, 2, -1}), Presses(t, "ab", 4, {true, true, false, false, false}));
}

TEST(Reports, NotFoundAndReplacedTexts) {
  EXPECT_EQ("Finished searching for: \n'abc'", NotFoundMessage("abc", true));
  EXPECT_EQ("Finished searching for: 'abc'", NotFoundMessage("abc", false));
  EXPECT_EQ("3 occurrence(s) have been replaced.", ReplacedMessage(3, true));
  EXPECT_EQ("3 occurrence(s) have been replaced", ReplacedMessage(3, false));
}

TEST(GoToRules, ParsesLeadingDigits) {
  using kv::goto_rules::ParseGoToNumber;
  struct Case {
    const char* field;
    int value;
  } cases[] = {{" 12 ", 12},          {"12abc", 12},   {"abc", 0},         {"", 0},
               {"-5", -5},            {"+7", 7},       {"2147483647", INT_MAX},
               {"9999999999", INT_MAX}, {"-9999999999", INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(c.value, ParseGoToNumber(c.field)) << c.field;
}

TEST(GoToRules, ClampsAndSteps) {
  using kv::goto_rules::ResolveGoTo;
  struct Case {
    int n, count, current;
    bool previous, next;
    int target;
    const char* field;
  } cases[] = {
      {0, 10, 3, false, false, 1, "1"},       {99999, 10, 3, false, false, 10, "10"},
      {-5, 10, 3, false, false, 10, "10"},    {4, 10, 3, false, false, 4, ""},
      {0, 10, 3, false, true, 4, ""},         {0, 10, 10, false, true, 10, "10"},  // Next on the last line
      {0, 10, 1, true, false, 1, "1"},        // Previous on line 1 gives 0, taken as 1
      {600, 500, 7, false, false, 500, "500"},
  };
  for (const Case& c : cases) {
    const auto step = ResolveGoTo(c.n, c.count, c.current, c.previous, c.next);
    EXPECT_EQ(c.target, step.target) << c.n;
    EXPECT_EQ(c.field, step.fieldText) << c.n;
  }
}

}  // namespace
