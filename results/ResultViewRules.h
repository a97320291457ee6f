#pragma once
// Rules of the result view that need no window: the settings of its text, the form of a Find
// in Files line, and the texts it shows.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// "Options\Results\Text" "Tab Size": outside 1..64 it is 4, and 4 is written back.
int ReadResultTextTabSize();
// "Options\Results\Text" "WrapWord" (default off).
bool ReadResultTextWordWrap();
// "Grid" "Wrap contents" of the View Contents dialog.
bool ReadViewContentsWrap();
void WriteViewContentsWrap(bool wrap);

// A Find in Files output line "path (line): text": its path (empty when no such file exists)
// and line number; in prefix mode the whole line is the path and the line is 1.
void ParseFoundLine(const std::string& line, bool prefixMode, std::string& path, int& lineNumber,
                    const std::function<bool(const std::string&)>& fileExists);

// The column name of a header text, without a sort mark (" >" or " <") after it.
std::string ColumnNameWithoutMark(const std::string& header);

// "Finished searching for: " + ("\n" when shown in a box) + "'" + text + "'".
std::string TextNotFoundMessage(const std::string& sought, bool inBox);

// Shortens a run's text results that the text view cannot hold whole (memory has run out), in
// place and without allocating: the text's first `headBytes` at most, ended after a line end in
// their second half (else at a character's start), then the run's last report (from the last
// "\n\n<eb" on), which says why, as it followed the whole text. Nothing changes when `headBytes` covers
// the whole text; a shortened text can be shortened again.
void ShortenTextResults(std::string& text, std::size_t headBytes);

// The longest line the text view is given once memory has run out. The view lays a line out
// whole whenever it draws it or moves the caret through it (some ten bytes of memory and about
// a microsecond for each byte), so a longer line would show blank and stop the caret.
inline constexpr std::size_t kLongestLineAfterMemoryStop = std::size_t{1} << 20;

// The number of bytes from the text's start in which no line is longer than `maxLine` bytes
// (its line end not counted): the whole text's size when no line is; else the start of the first
// longer line plus `maxLine`. Meant for ShortenTextResults, which ends a cut at a character.
std::size_t HeadWithShortLines(std::string_view text, std::size_t maxLine);

// True when the run's text reports that memory ran out ("Memory exception occurred." in the
// error tags a batch's report carries).
bool ReportsMemoryStop(std::string_view text);

// The question of Clear All.
inline constexpr const char* kClearAllQuestion =
    "The requested operation cannot be undone. Do you want to continue?";

// Key state of a wheel message: which buttons and modifier keys were down.
enum WheelKeyState : unsigned {
  kWheelLeftButton = 0x01,
  kWheelRightButton = 0x02,
  kWheelShift = 0x04,
  kWheelCtrl = 0x08,
  kWheelMiddleButton = 0x10,
  kWheelFirstExtraButton = 0x20,
  kWheelSecondExtraButton = 0x40,
};

// The first visible row of a grid after one wheel message over it, or -1 when the message is
// swallowed without scrolling: a key state of exactly one button or modifier (a combination
// scrolls), or a delta of exactly 32 or 64. One message moves by one notch whatever its
// delta: linesPerNotch rows, or pageLines for page scrolling (-1). Rows stay in 1 .. rowCount
// - 1 (row 0 is the header).
long WheelFirstVisibleRow(long firstVisible, long rowCount, int delta, unsigned keyState,
                          int linesPerNotch, int pageLines);

// Where Tab (or Shift+Tab) moves the current cell of a grid of rowCount rows and colCount
// columns (header row and row-number column included). moved is false when the cell stays;
// edge is -1 when the grid scrolls to its left edge, 1 to its right edge, 0 when it stays.
struct GridTabMove {
  bool moved = false;
  long row = 0;
  long col = 0;
  int edge = 0;
};
GridTabMove TabMove(long row, long col, long rowCount, long colCount, bool shift);

