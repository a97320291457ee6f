// The part of a message line that navigation selects, and the tagged error block around a place
// in the messages.
#include <gtest/gtest.h>

#include <string>

#include "results/MessageNavigation.h"

TEST(MessageNavigation, LineSpanLeavesTheTagsOut) {
  struct Case {
    const char* line;
    std::size_t start, end;
  } cases[] = {
      {"<eb2>State: 42S02; no such table</eb2>", 5, 32},  // one-line error: between the tags
      {"<eb1>first line of an error", 5, 27},              // its first line: after the tag
      {"last line</eb1>", 0, 9},                            // its last line: up to the tag
      {"(1 row(s) affected)", 0, 19},                       // no tags: the whole line
      {"", 0, 1},                                           // an empty line: one character
  };
  for (const Case& c : cases) {
    const LineSpan span = MessageLineSpan(c.line);
    EXPECT_EQ(c.start, span.start) << c.line;
    EXPECT_EQ(c.end, span.end) << c.line;
  }
}

TEST(MessageNavigation, ErrorBlockAroundAPlace) {
  const std::string text = "ok\n<eb1>one\rtwo</eb1>\nmiddle\n<eb2>three</eb2>\n";
  const std::size_t inFirst = text.find("two");
  EXPECT_EQ("<eb1>one\rtwo</eb1>", ErrorBlockAround(text, inFirst));
  EXPECT_EQ("<eb2>three</eb2>", ErrorBlockAround(text, text.find("three")));
  EXPECT_EQ("<eb2>three</eb2>", ErrorBlockAround(text, text.find("<eb2>")));
  // Before any tag, or in a block whose closing tag is missing: nothing.
  EXPECT_EQ("", ErrorBlockAround(text, 1));
  EXPECT_EQ("", ErrorBlockAround("<eb3>unfinished", 7));
}
