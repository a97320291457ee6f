/*
 * Turns profile values, strings and grid positions into what a result view needs. The settings
 * functions go to the profile on each call and keep no copy. HeadWithShortLines yields a byte
 * count that ShortenTextResults can take as its limit. The wheel and Tab functions only compute a
 * target; the caller does the scrolling or moving.
 */
#include "results/ResultViewRules.h"

#include <algorithm>
#include <cstdlib>

#include "common/ErrorText.h"
#include "platform/registry/Profile.h"

namespace {
constexpr const char* kTextSection = "Options\\Results\\Text";
}

int ReadResultTextTabSize() {
  int size = kv::GetProfileInt(kTextSection, "Tab Size", 4);
  if (size < 1 || size > 64) {
    size = 4;
    kv::WriteProfileInt(kTextSection, "Tab Size", 4);
  }
  return size;
}

bool ReadResultTextWordWrap() { return kv::GetProfileInt(kTextSection, "WrapWord", 0) != 0; }

bool ReadViewContentsWrap() { return kv::GetProfileInt("Grid", "Wrap contents", 0) != 0; }

void WriteViewContentsWrap(bool wrap) { kv::WriteProfileInt("Grid", "Wrap contents", wrap ? 1 : 0); }

void ParseFoundLine(const std::string& line, bool prefixMode, std::string& path, int& lineNumber,
                    const std::function<bool(const std::string&)>& fileExists) {
  // A line that does not parse returns with these values; a path that fileExists rejects is
  // cleared too, but the line number stays.
  path.clear();
  lineNumber = -1;
  if (prefixMode) {
    path = line;
    lineNumber = 1;
  } else {
    const std::size_t mark = line.find("): ");
    if (mark == std::string::npos) return;
    const std::string head = line.substr(0, mark);
    // The last blank divides path from number, so a path may hold blanks: "a b.sql (12): x" gives
    // "a b.sql" and 12.
    const std::size_t blank = head.rfind(' ');
    if (blank == std::string::npos) return;
    path = head.substr(0, blank);
    std::string rest = head.substr(blank + 1);
    if (!rest.empty() && rest[0] == '(') rest.erase(0, 1);
    lineNumber = std::atoi(rest.c_str());
  }
  if (!path.empty() && !fileExists(path)) path.clear();
}

std::string ColumnNameWithoutMark(const std::string& header) {
  for (const char* mark : {" >", " <"}) {
    const std::size_t at = header.find(mark);
    if (at != std::string::npos && at + 2 == header.size()) return header.substr(0, at);
  }
  return header;
}

std::string TextNotFoundMessage(const std::string& sought, bool inBox) {
  return std::string("Finished searching for: ") + (inBox ? "\n" : "") + "'" + sought + "'";
}

void ShortenTextResults(std::string& text, std::size_t headBytes) {
  if (headBytes >= text.size()) return;
  const std::size_t report = text.rfind("\n\n<eb");
  // The kept start ends before the report at the latest, so no part of the report is cut or
  // doubled.
  const std::size_t limit = std::min(headBytes, report == std::string::npos ? text.size() : report);
  std::size_t cut = limit;
  const std::size_t lineEnd = limit == 0 ? std::string::npos : text.rfind('\n', limit - 1);
  // With a limit of 100, ending at a line end must keep at least 50 bytes; otherwise one long line
  // could cost nearly all of the start.
  if (lineEnd != std::string::npos && lineEnd + 1 >= limit - limit / 2) {
    cut = lineEnd + 1;
  } else {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  if (report == std::string::npos) {
    text.resize(cut);
    return;
  }
  // The part between the cut and the report goes; the report follows the start as it followed
  // the whole text (the text only gets shorter, so it stays in the room it has).
  text.replace(cut, report + 2 - cut, cut == 0 ? "" : "\n\n");
}

std::size_t HeadWithShortLines(std::string_view text, std::size_t maxLine) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t length = (end == std::string_view::npos ? text.size() : end) - start;
    // With maxLine 4, "ab\nabcdef" gives 3 + 4 = 7.
    if (length > maxLine) return start + maxLine;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return text.size();
}

bool ReportsMemoryStop(std::string_view text) {
  // A batch's report stands between "<ebN>" and "</ebN>".
  const std::string closed = std::string(">") + kMemoryExceptionText + "</eb";
  // The tag characters on both sides make the words count only as the whole content of a report.
  return text.rfind(closed) != std::string_view::npos;
}

long WheelFirstVisibleRow(long firstVisible, long rowCount, int delta, unsigned keyState,
                          int linesPerNotch, int pageLines) {
  constexpr unsigned kAll = kWheelLeftButton | kWheelRightButton | kWheelShift | kWheelCtrl |
                            kWheelMiddleButton | kWheelFirstExtraButton | kWheelSecondExtraButton;
  // A single set bit leaves 0 here: Ctrl (0x08) is swallowed, Ctrl with Shift (0x0C) scrolls.
  const bool oneFlag = keyState != 0 && (keyState & (keyState - 1)) == 0 && (keyState & kAll) != 0;
  if (oneFlag || delta == 32 || delta == 64) return -1;
  const long lines = linesPerNotch == -1 ? pageLines : linesPerNotch;
  long row = firstVisible;
  if (delta < 0)
    row = std::min(firstVisible + lines, rowCount - 1);
  else if (delta > 0)
    row = firstVisible - lines;
  // The floor comes last, so a grid with only its header gives 1, although the limit of rowCount -
  // 1 is 0.
  return std::max(row, 1L);
}

GridTabMove TabMove(long row, long col, long rowCount, long colCount, bool shift) {
  GridTabMove move;
  const long lastCol = colCount - 1;
  const long lastRow = rowCount - 1;
  if (!shift) {
    if (col < lastCol) {
      move = {true, row, col + 1, 0};
    } else if (row < lastRow) {
      // Column 0 holds the row numbers, so the wrap lands in column 1. From the last cell no
      // branch applies and moved stays false.
      move = {true, row + 1, 1, -1};
    }
  } else {
    if (col > 1) {
      move = {true, row, col - 1, 0};
    } else if (row > 1) {
      move = {true, row - 1, lastCol, 1};
    }
  }
  return move;
}
