// The editor's text commands on texts and selections, with LF and CRLF line ends.
#include <gtest/gtest.h>

#include <string>

#include "querywin/TextCommands.h"

using namespace kv::textcmd;

namespace {

// A text with "[" and "]" marking the selection (both removed), or "|" marking an empty one.
struct Marked {
  std::string text;
  int start = 0;
  int end = 0;
};

Marked Parse(std::string s) {
  Marked m;
  const size_t caret = s.find('|');
  if (caret != std::string::npos) {
    s.erase(caret, 1);
    m.start = m.end = static_cast<int>(caret);
  } else {
    m.start = static_cast<int>(s.find('['));
    s.erase(m.start, 1);
    m.end = static_cast<int>(s.find(']'));
    s.erase(m.end, 1);
  }
  m.text = s;
  return m;
}

// The text after the command, with the new selection marked the same way.
std::string Show(const std::string& text, const Outcome& o) {
  std::string out = ApplyEdits(text, o.edits);
  if (o.selStart == o.selEnd) return out.insert(o.selStart, "|");
  out.insert(o.selEnd, "]");
  return out.insert(o.selStart, "[");
}

std::string Crlf(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct LineCase {
  const char* name;
  LineOp op;
  const char* before;
  const char* after;
};

class LineOperations : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineOperations, ChangeTheTouchedLinesAndSelectThemWhole) {
  const LineCase& c = GetParam();
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CRLF" : "LF");
    const Marked m = Parse(crlf ? Crlf(c.before) : c.before);
    const Outcome o = ModifySelectedLines(m.text, m.start, m.end, c.op, 4);
    EXPECT_EQ(crlf ? Crlf(c.after) : c.after, Show(m.text, o));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineOperations,
    ::testing::Values(
        // Indent puts a tab before every line, empty ones included.
        LineCase{"indent", LineOp::Indent, "a[b\n\nc]d\n", "[\tab\n\t\n\tcd]\n"},
        // Outdent: a tab; blanks up to the tab size; fewer blanks with the tab after them;
        // one blank; a line without leading white space stays.
        LineCase{"outdent", LineOp::Outdent, "[\tx\n  \ty\n      z\n w\nv]", "[x\ny\n  z\nw\nv]"},
        // "--" goes to column 1, before the indentation, also on blank and empty lines; a line
        // already commented after its indentation stays.
        LineCase{"comment", LineOp::Comment, "[  word\n  --word\n\n  ]", "[--  word\n  --word\n--\n--  ]"},
        // Uncomment removes the first "--" after the indentation and keeps the indentation.
        LineCase{"uncomment", LineOp::Uncomment, "[  --word\n----x\nno--]", "[  word\n--x\nno--]"},
        // A selection ending at the very start of a line leaves that line out: middle of line 3
        // to the start of line 6 changes lines 3 to 5.
        LineCase{"end at line start", LineOp::Comment, "1\n2\nt[hree\n4\n5\n]6\n",
                 "1\n2\n[--three\n--4\n--5]\n6\n"},
        LineCase{"one line, part selected", LineOp::Indent, "x\nse[le]ct\ny", "x\n[\tselect]\ny"}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(LineOperations, EmptySelectionChangesNothing) {
  const Marked m = Parse("ab|c\n");
  const Outcome o = ModifySelectedLines(m.text, m.start, m.end, LineOp::Indent, 4);
  EXPECT_FALSE(o.Changed());
  EXPECT_EQ(m.start, o.selStart);
}

TEST(LineOperations, OneEditPerChangedLineEachAgainstTheTextBeforeIt) {
  // Lines are found afresh after each change, so later positions account for earlier edits.
  const Marked m = Parse("[a\n\tb\nc]");
  const Outcome o = ModifySelectedLines(m.text, m.start, m.end, LineOp::Outdent, 4);
  ASSERT_EQ(1u, o.edits.size());
  const Outcome in = ModifySelectedLines(m.text, m.start, m.end, LineOp::Comment, 4);
  ASSERT_EQ(3u, in.edits.size());
  EXPECT_EQ(0, in.edits[0].position);
  EXPECT_EQ(4, in.edits[1].position);  // "--a\n" before it
  EXPECT_EQ(9, in.edits[2].position);
}

TEST(LineOperations, LooksAtTheFirst4095CharactersOfALine) {
  // 4094 blanks and "--": the second dash is the 4096th character and is not looked at, so
  // the line counts as not commented; the change is still made at its start.
  const std::string line = std::string(4094, ' ') + "--x";
  const Outcome o = ModifySelectedLines(line, 0, static_cast<int>(line.size()), LineOp::Comment, 4);
  ASSERT_EQ(1u, o.edits.size());
  EXPECT_EQ(0, o.edits[0].position);
  const std::string shorter = std::string(4093, ' ') + "--x";
  EXPECT_FALSE(ModifySelectedLines(shorter, 0, static_cast<int>(shorter.size()), LineOp::Comment, 4).Changed());
}

TEST(Tabify, ReplacesRunsOfTabSizeBlanksLiterally) {
  struct Case {
    const char* before;
    bool tabify;
    const char* after;
  } cases[] = {
      {"[a        b]", true, "[a\t\tb]"},
      {"[a     b]", true, "[a\t b]"},
      {"[\t\tx]", false, "[        x]"},
      {"p[a  \n    b]q", true, "p[a  \n\tb]q"},  // runs never join across what is left
      {"[a b]", true, "[a b]"},              // nothing to do: no change, no undo step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const Marked m = Parse(c.before);
    const Outcome o = Tabify(m.text, m.start, m.end, 4, c.tabify);
    EXPECT_EQ(c.after, Show(m.text, o));
  }
  const Marked m = Parse("[a b]");
  EXPECT_FALSE(Tabify(m.text, m.start, m.end, 4, true).Changed());
}

TEST(ChangeCase, FollowsEveryScriptAndReselects) {
  struct Case {
    const char* before;
    bool upper;
    const char* after;
  } cases[] = {
      {"select [from t\r\nwhere] x", true, "select [FROM T\r\nWHERE] x"},
      {"[ÉCOLE Straße ΣΟΦΊΑ]", false, "[école straße σοφία]"},
      {"x[école]", true, "x[ÉCOLE]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const Marked m = Parse(c.before);
    EXPECT_EQ(c.after, Show(m.text, ChangeCase(m.text, m.start, m.end, c.upper)));
  }
}

TEST(BlockComments, RecognisesOneBlockCommentWithoutSurroundingBlanks) {
  struct Case {
    const char* text;
    bool block;
  } cases[] = {{"/* a */", true}, {"  /*a*/\r\n", true}, {"/*/", true}, {"/**/", true},
               {"/* a", false},   {"a */", false},       {"*/ /*", false}, {"/", false}};
  for (const Case& c : cases) EXPECT_EQ(c.block, IsBlockComment(c.text)) << c.text;
}

TEST(BlockComments, CommentAndUncommentTable) {
  struct Case {
    const char* before;
    bool comment;  // else uncomment
    const char* after;
  } cases[] = {
      {"x [select 1] y", true, "x [/*select 1*/] y"},
      {"[  /* a */  ]", true, "[  /* a */  ]"},  // already one: nothing happens
      // The first "/*" and the last "*" with the character after it go; blanks and an
      // asterisk inside stay.
      {"[  /* a * b */  ]", false, "[   a * b   ]"},
      {"[/**/]", false, "|"},
      // Three characters that read as one block comment stay intact.
      {"[/*/]", false, "[/*/]"},
      // Not one block comment: "--" comes off the lines instead.
      {"[--a\n  --b */]", false, "[a\n  b */]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const Marked m = Parse(c.before);
    const Outcome o = c.comment ? BlockComment(m.text, m.start, m.end) : Uncomment(m.text, m.start, m.end, 4);
    EXPECT_EQ(c.after, Show(m.text, o));
  }
}

TEST(BlockComments, CommentThenUncommentGivesTheTextBack) {
  for (const std::string& before : {std::string("[select *\r\n  from t]"), std::string("[ a ]")}) {
    const Marked m = Parse(before);
    const Outcome c = BlockComment(m.text, m.start, m.end);
    const std::string commented = ApplyEdits(m.text, c.edits);
    const Outcome u = Uncomment(commented, c.selStart, c.selEnd, 4);
    EXPECT_EQ(m.text, ApplyEdits(commented, u.edits));
    EXPECT_EQ(m.start, u.selStart);
    EXPECT_EQ(m.end, u.selEnd);
  }
}

}  // namespace
