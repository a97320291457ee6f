// The rows of View Contents' value view: lines and their ends, wrapping after blanks or, in a
// value without blanks, between characters; and the places of characters in a row, also far
// along a row of megabytes. Characters are 10 pixels wide here (20 outside ASCII), tabs stop
// every 8 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/ValueTextLayout.h"

namespace {

GlyphWidths TestWidths() {
  return GlyphWidths([](char32_t cp) { return cp < 0x80 ? 10 : 20; }, 8);
}

std::vector<std::string> Rows(const std::string& text, int wrapWidth) {
  GlyphWidths widths = TestWidths();
  ValueTextLayout layout;
  layout.Build(text, widths, wrapWidth);
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < layout.RowCount(); ++r)
    rows.push_back(text.substr(layout.RowStart(r), layout.RowEnd(r) - layout.RowStart(r)));
  return rows;
}

}  // namespace

TEST(ValueTextLayout, RowsOfLinesAndOfWrappedLines) {
  using R = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string text;
    int wrap;
    R rows;
  };
  const std::vector<Case> cases = {
      {"empty", "", 0, {""}},
      {"LF, CR LF and a lone CR end lines", "a\nb\r\nc\rd", 0, {"a", "b", "c", "d"}},
      {"a line end at the end leaves an empty row", "a\r\n", 0, {"a", ""}},
      {"empty lines stay", "\n\n", 0, {"", "", ""}},
      {"no wrapping: a long line is one row", std::string(500, 'x'), 0, {std::string(500, 'x')}},
      {"wrapped after the last blank that fits", "one two three fours", 100, {"one two ", "three ", "fours"}},
      {"a value without blanks wraps between characters", "abcdefghijklmnopqrstuvwxy", 100,
       {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"a word longer than a row starts its own row and is cut", "ab cdefghijklmnop", 100,
       {"ab ", "cdefghijkl", "mnop"}},
      {"blanks reach past the width and end their row", "abcdefghij   k", 100, {"abcdefghij   ", "k"}},
      {"wide characters take their width", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 100,
       {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
      {"a tab reaches the next stop and is a blank", "a\tbcdefghijkl", 100, {"a\t", "bcdefghijk", "l"}},
      {"each line wraps on its own", "abcdefghijkl\nxy", 100, {"abcdefghij", "kl", "xy"}},
      {"a row narrower than a character still takes one", "abc", 5, {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rows, Rows(c.text, c.wrap)) << c.what;
}

TEST(ValueTextLayout, PlacesOfCharactersFarAlongALongRow) {
  // Three megabytes in one line: the layout keeps marks along it, so that finding a place does
  // not walk the row from its start, and gives the same places a walk would.
  std::string text;
  for (int i = 0; text.size() < 3'000'000; ++i) text += i % 97 == 0 ? "\xc3\xa9" : (i % 31 == 0 ? "\t" : "x");
  text += "\nEND";
  GlyphWidths widths = TestWidths();
  ValueTextLayout layout;
  layout.Build(text, widths, 0);
  ASSERT_EQ(2u, layout.RowCount());
  const std::size_t end = layout.RowEnd(0);
  ASSERT_EQ(text.size() - 4, end);

  // Walk the row once, noting the place of every character.
  std::vector<std::size_t> offsets;
  std::vector<std::int64_t> xs;
  std::int64_t x = 0;
  for (std::size_t at = 0; at < end;) {
    char32_t cp;
    const std::size_t n = ValueTextLayout::Decode(text, at, cp);
    offsets.push_back(at);
    xs.push_back(x);
    x += widths.Advance(cp, x);
    at += n;
  }
  EXPECT_EQ(x, layout.MaxWidth());
  EXPECT_EQ(x, layout.XOf(0, end, widths));
  for (std::size_t k : {std::size_t(0), std::size_t(1), std::size_t(4095), std::size_t(4096), std::size_t(4097),
                        offsets.size() / 2, offsets.size() - 1}) {
    EXPECT_EQ(xs[k], layout.XOf(0, offsets[k], widths)) << k;
    // Any point inside a character finds that character.
    EXPECT_EQ(std::make_pair(offsets[k], xs[k]), layout.CharAt(0, xs[k], widths)) << k;
    const std::int64_t next = k + 1 < xs.size() ? xs[k + 1] : x;
    EXPECT_EQ(offsets[k], layout.CharAt(0, next - 1, widths).first) << k;
  }
  EXPECT_EQ(end, layout.CharAt(0, x + 1000, widths).first);
  EXPECT_EQ(1u, layout.RowOf(end + 1));
  EXPECT_EQ("END", text.substr(layout.RowStart(1), layout.RowEnd(1) - layout.RowStart(1)));
}

TEST(ValueTextLayout, StepsBackOverWholeCharacters) {
  const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z\xff";
  EXPECT_EQ(11u, ValueTextLayout::Previous(text, 12));  // a broken byte is a character of its own
  EXPECT_EQ(10u, ValueTextLayout::Previous(text, 11));
  EXPECT_EQ(6u, ValueTextLayout::Previous(text, 10));
  EXPECT_EQ(3u, ValueTextLayout::Previous(text, 6));
  EXPECT_EQ(1u, ValueTextLayout::Previous(text, 3));
  EXPECT_EQ(0u, ValueTextLayout::Previous(text, 1));
  EXPECT_EQ(0u, ValueTextLayout::Previous(text, 0));
}
