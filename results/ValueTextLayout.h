#pragma once
// The rows of a read-only text as a viewer draws them: its lines, or its lines wrapped to a
// width (after a blank where one fits, else between two characters, so that a value without
// blanks wraps too). Laying out is one pass over the text with a width per character and keeps
// a few bytes per row, so a value of tens of megabytes, even in one line, lays out in a fraction
// of a second; drawing then measures only the rows on screen. "\r\n", "\n" and "\r" end a line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Pixel widths of characters, each measured once.
class GlyphWidths {
 public:
  // `measure` gives the width of a character as drawn (see Shown); a tab reaches the next
  // multiple of `tabChars` blanks from its row's start.
  GlyphWidths(std::function<int(char32_t)> measure, int tabChars);

  // The width of `cp` drawn `x` pixels from the start of its row.
  int Advance(char32_t cp, std::int64_t x) {
    if (cp < 0x80) return cp == '\t' ? static_cast<int>(m_tab - x % m_tab) : m_ascii[cp];
    return Measured(cp);
  }
  // What stands on screen for a character: a control character (a tab excepted) as its
  // picture from the Control Pictures block, any other as itself.
  static char32_t Shown(char32_t cp);

 private:
  int Measured(char32_t cp);
  std::function<int(char32_t)> m_measure;
  int m_ascii[0x80] = {};
  std::unordered_map<char32_t, int> m_other;
  std::int64_t m_tab = 8;
};

class ValueTextLayout {
 public:
  // Lays out `text` (valid UTF-8, kept by the caller while the layout is used); `wrapWidth`
  // of 0 or less leaves every line one row.
  void Build(std::string_view text, GlyphWidths& widths, int wrapWidth);

  std::string_view Text() const { return m_text; }
  std::size_t RowCount() const { return m_rows.size(); }
  std::size_t RowStart(std::size_t row) const { return m_rows[row]; }
  // Where the row's characters end: before its line end, or where the next row starts.
  std::size_t RowEnd(std::size_t row) const;
  // The row that shows the character at `offset` (a row's end offset belongs to the row
  // after it when the line wrapped there).
  std::size_t RowOf(std::size_t offset) const;
  // The widest row, in pixels.
  std::int64_t MaxWidth() const { return m_maxWidth; }

  // Pixels from the row's start to the character at `offset` (in the row, or its end).
  std::int64_t XOf(std::size_t row, std::size_t offset, GlyphWidths& widths) const;
  // The character of the row under `x` pixels from its start, and where it begins; the row's
  // end when `x` lies beyond its last character.
  std::pair<std::size_t, std::int64_t> CharAt(std::size_t row, std::int64_t x, GlyphWidths& widths) const;

  // The character at `offset` and its length in bytes (a broken sequence counts as one byte).
  static std::size_t Decode(std::string_view text, std::size_t offset, char32_t& cp) {
    const auto b = static_cast<unsigned char>(text[offset]);
    if (b < 0x80) {
      cp = b;
      return 1;
    }
    return DecodeOther(text, offset, cp);
  }
  // The start of the character before `offset`.
  static std::size_t Previous(std::string_view text, std::size_t offset);

 private:
  static std::size_t DecodeOther(std::string_view text, std::size_t offset, char32_t& cp);
  void LayOutLine(std::size_t start, std::size_t end, GlyphWidths& widths, int wrapWidth);
  // Where to start walking a row towards a place: the last mark of the row before it.
  struct Mark {
    std::size_t offset;
    std::int64_t x;
  };
  Mark StartFor(std::size_t row, std::size_t offset, std::int64_t x) const;

  std::string_view m_text;
  std::vector<std::size_t> m_rows;
  // In long rows, every few kilobytes: a character's offset and its distance from the row's
  // start, so that no walk through a row is longer than that.
  std::vector<Mark> m_marks;
  std::int64_t m_maxWidth = 0;
};
