// The result view's rules: found lines, header marks, the not-found text, the tab size and the
// text shown once memory has run out.
#include <gtest/gtest.h>

#include "platform/registry/Profile.h"
#include "results/ResultViewRules.h"

TEST(ResultViewRules, FoundLinesMarksTextsAndTabSize) {
  auto exists = [](const std::string& p) { return p == "/src/my file.sql"; };
  std::string path;
  int line = 0;
  ParseFoundLine("/src/my file.sql (12): select (1): x", false, path, line, exists);
  EXPECT_EQ("/src/my file.sql", path);
  EXPECT_EQ(12, line);
  ParseFoundLine("/gone.sql (3): x", false, path, line, exists);
  EXPECT_EQ("", path);
  EXPECT_EQ(3, line);
  ParseFoundLine("/src/my file.sql", true, path, line, exists);
  EXPECT_EQ("/src/my file.sql", path);
  EXPECT_EQ(1, line);
  ParseFoundLine("no marker here", false, path, line, exists);
  EXPECT_EQ("", path);

  EXPECT_EQ("name", ColumnNameWithoutMark("name >"));
  EXPECT_EQ("name", ColumnNameWithoutMark("name <"));
  EXPECT_EQ("a >b", ColumnNameWithoutMark("a >b"));
  EXPECT_EQ("Finished searching for: 'x'", TextNotFoundMessage("x", false));
  EXPECT_EQ("Finished searching for: \n'x'", TextNotFoundMessage("x", true));

  EXPECT_EQ(4, ReadResultTextTabSize());
  kv::WriteProfileInt("Options\\Results\\Text", "Tab Size", 8);
  EXPECT_EQ(8, ReadResultTextTabSize());
  kv::WriteProfileInt("Options\\Results\\Text", "Tab Size", 65);
  EXPECT_EQ(4, ReadResultTextTabSize());
  EXPECT_EQ(4, kv::GetProfileInt("Options\\Results\\Text", "Tab Size", 0));
}

TEST(ResultViewRules, WheelOverAGridMovesOneNotchWithinTheRows) {
  struct Case {
    long first, rows;
    int delta;
    unsigned keys;
    int lines, page;
    long expected;
  };
  const Case cases[] = {
      {1, 100, -120, 0, 3, 20, 4},                       // down a notch
      {1, 100, -960, 0, 3, 20, 4},                       // a large delta is still one notch
      {10, 100, 120, 0, 3, 20, 7},                       // up a notch
      {2, 100, 120, 0, 3, 20, 1},                        // never above the first data row
      {97, 100, -120, 0, 3, 20, 99},                     // never past the last row
      {1, 100, -120, 0, -1, 20, 21},                     // page scrolling
      {5, 100, -120, kWheelCtrl, 3, 20, -1},             // one modifier: swallowed
      {5, 100, -120, kWheelLeftButton, 3, 20, -1},       // one button: swallowed
      {5, 100, -120, kWheelSecondExtraButton, 3, 20, -1},
      {5, 100, -120, kWheelCtrl | kWheelShift, 3, 20, 8},  // two of them scroll
      {5, 100, 64, 0, 3, 20, -1},                        // these deltas are swallowed
      {5, 100, 32, 0, 3, 20, -1},
      {5, 100, -64, 0, 3, 20, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.delta << " " << c.keys << " " << c.lines);
    EXPECT_EQ(c.expected, WheelFirstVisibleRow(c.first, c.rows, c.delta, c.keys, c.lines, c.page));
  }
}

TEST(ResultViewRules, TabAndShiftTabWalkTheCellsRowByRow) {
  // 3 data rows, 2 data columns (rows 4 and columns 3 with the header row and number column).
  struct Case {
    long row, col;
    bool shift;
    bool moved;
    long toRow, toCol;
    int edge;
  };
  const Case cases[] = {
      {1, 1, false, true, 1, 2, 0},
      {1, 2, false, true, 2, 1, -1},  // to the next row, scrolled to the left edge
      {3, 2, false, false, 0, 0, 0},  // last cell stays
      {2, 2, true, true, 2, 1, 0},
      {2, 1, true, true, 1, 2, 1},    // to the previous row, scrolled to the right edge
      {1, 1, true, false, 0, 0, 0},   // first cell stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col << (c.shift ? " shift" : ""));
    const GridTabMove m = TabMove(c.row, c.col, 4, 3, c.shift);
    EXPECT_EQ(c.moved, m.moved);
    if (!m.moved) continue;
    EXPECT_EQ(c.toRow, m.row);
    EXPECT_EQ(c.toCol, m.col);
    EXPECT_EQ(c.edge, m.edge);
  }
}

// A text the view cannot hold whole keeps its start, ended after a line end in the second half
// of what fits (else at a character's start), and the run's last report after it.
TEST(ResultViewRules, AShortenedTextKeepsItsStartAndTheLastReport) {
  const std::string report = "\n\n<eb2>Memory exception occurred.</eb2>";
  const struct {
    std::string text;
    std::size_t head;
    std::string shown;
  } cases[] = {
      {"n\n-\n1\n2\n3\n4\n" + report, 9, "n\n-\n1\n2\n" + report},          // after the line end "2\n"
      {"n\n-\n1\n2\n3\n4\n" + report, 100, "n\n-\n1\n2\n3\n4\n" + report},  // it all fits
      {"t\n-\nabcdefghijkl" + report, 12, "t\n-\nabcdefgh" + report},        // no line end late enough
      {"t\n-\n\xc3\xa9\xc3\xa9\xc3\xa9" + report, 9, "t\n-\n\xc3\xa9\xc3\xa9" + report},  // a character stays whole
      {"<eb1>first</eb1>\n\nabc\ndef" + report, 22, "<eb1>first</eb1>\n\nabc\n" + report},
      {"t\n-\nabcdef", 9, "t\n-\nabcde"},                                    // no report
      {"t\n-\nabcdef" + report, 0, report.substr(2)},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ShortenTextResults(text, c.head);
    EXPECT_EQ(text, c.shown) << c.text << " to " << c.head;
  }
  // Shortened again, a shortened text keeps its last report.
  std::string text = std::string(1000, 'x') + "\n" + std::string(1000, 'y') + report;
  for (std::size_t head = text.size() / 2; head > 0; head /= 2) {
    ShortenTextResults(text, head);
    EXPECT_LE(text.size(), head + report.size());
    EXPECT_EQ(text.substr(text.size() - report.size()), report);
  }
}

// Once memory has run out the view gets no line longer than it can draw: the text is cut at the
// first line that runs past the bound, that line kept up to the bound, and the memory report
// follows as it followed the whole text. Lines within the bound, and a text without a memory
// report, stay as they are.
TEST(ResultViewRules, AfterAMemoryStopNoLineShownIsLongerThanTheViewDraws) {
  const struct {
    std::string text;
    std::size_t maxLine;
    std::size_t head;
  } cases[] = {
      {"t\n-\nabcdefghij", 4, 8},        // the values' line from its start, 4 bytes of it
      {"t\n-\nab\ncd\n", 4, 10},         // every line fits: the whole text
      {"abcdefgh\nx", 4, 4},             // the first line is already too long
      {"ab\ncdef\nghijklm\nz", 4, 12},   // "cdef" fits exactly, "ghijklm" does not
      {"", 4, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.head, HeadWithShortLines(c.text, c.maxLine)) << c.text;

  const std::string report = "\n\n<eb1>Memory exception occurred.</eb1>";
  const std::string values(5000, 'v');
  std::string text = "w\n-\n" + values + report;
  ASSERT_TRUE(ReportsMemoryStop(text));
  ShortenTextResults(text, HeadWithShortLines(text, 1000));
  EXPECT_EQ("w\n-\n" + values.substr(0, 1000) + report, text);

  EXPECT_TRUE(ReportsMemoryStop("a\n\n<eb2>Memory exception occurred.</eb2>\n\nb\n\n<eb3>x</eb3>"));
  EXPECT_FALSE(ReportsMemoryStop("w\n-\nMemory exception occurred."));  // a value, not a report
  EXPECT_FALSE(ReportsMemoryStop("\n\n<eb1>ERROR: out of memory</eb1>"));
}
