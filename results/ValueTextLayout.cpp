#include "results/ValueTextLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/text/Utf8.h"

namespace {

// Marks are kept this many bytes apart in rows longer than that.
constexpr std::size_t kMarkBytes = 4096;

bool IsBlank(char32_t cp) { return cp == ' ' || cp == '\t'; }

}  // namespace

// --- widths

GlyphWidths::GlyphWidths(std::function<int(char32_t)> measure, int tabChars) : m_measure(std::move(measure)) {
  for (char32_t c = 0; c < 0x80; ++c) m_ascii[c] = std::max(0, m_measure(Shown(c)));
  m_tab = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::max(tabChars, 1)) * m_ascii[' ']);
}

char32_t GlyphWidths::Shown(char32_t cp) {
  if (cp < 0x20 && cp != '\t') return 0x2400 + cp;
  if (cp == 0x7F) return 0x2421;
  return cp;
}

int GlyphWidths::Measured(char32_t cp) {
  const auto found = m_other.find(cp);
  if (found != m_other.end()) return found->second;
  const int w = std::max(0, m_measure(Shown(cp)));
  m_other.emplace(cp, w);
  return w;
}

// --- layout

std::size_t ValueTextLayout::DecodeOther(std::string_view text, std::size_t offset, char32_t& cp) {
  const std::size_t n = kv::DecodeUtf8(text, offset, cp);
  if (n != 0) return n;
  cp = kv::kReplacementChar;
  return 1;
}

std::size_t ValueTextLayout::Previous(std::string_view text, std::size_t offset) {
  if (offset == 0) return 0;
  std::size_t p = offset - 1;
  // Back over at most three continuation bytes to the start of a valid sequence.
  for (std::size_t k = 0; k < 3 && p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80; ++k) --p;
  char32_t cp;
  if (p + Decode(text, p, cp) == offset) return p;
  return offset - 1;
}

void ValueTextLayout::Build(std::string_view text, GlyphWidths& widths, int wrapWidth) {
  m_text = text;
  m_rows.clear();
  m_marks.clear();
  m_maxWidth = 0;
  std::size_t start = 0;
  for (;;) {
    // The line ends at the first LF or CR.
    const char* from = text.data() + start;
    const std::size_t left = text.size() - start;
    const void* lf = std::memchr(from, '\n', left);
    const std::size_t upToLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : left;
    const void* cr = std::memchr(from, '\r', upToLf);
    const std::size_t end = start + (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - from) : upToLf);
    LayOutLine(start, end, widths, wrapWidth);
    if (end == text.size()) break;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    if (start == text.size()) {
      // The text ends with a line end: the empty line after it is a row too.
      m_rows.push_back(start);
      break;
    }
  }
  m_rows.shrink_to_fit();
  m_marks.shrink_to_fit();
}

void ValueTextLayout::LayOutLine(std::size_t start, std::size_t end, GlyphWidths& widths, int wrapWidth) {
  std::size_t rowStart = start;
  m_rows.push_back(rowStart);
  std::int64_t x = 0;
  std::size_t lastBreak = 0;  // after the last blank of the row; 0 while there is none
  std::size_t lastMark = start;
  std::size_t i = start;
  while (i < end) {
    char32_t cp;
    const std::size_t n = Decode(m_text, i, cp);
    const int w = widths.Advance(cp, x);
    if (wrapWidth > 0 && x + w > wrapWidth && i > rowStart && !IsBlank(cp)) {
      // The character goes to a new row: from the last blank when the row has one, else from
      // here. Blanks may reach past the width; they end the row they are in.
      m_maxWidth = std::max(m_maxWidth, x);
      rowStart = lastBreak > rowStart ? lastBreak : i;
      m_rows.push_back(rowStart);
      lastBreak = 0;
      x = 0;
      for (std::size_t j = rowStart; j < i;) {
        char32_t c;
        const std::size_t k = Decode(m_text, j, c);
        x += widths.Advance(c, x);
        j += k;
      }
      continue;
    }
    x += w;
    i += n;
    if (IsBlank(cp)) lastBreak = i;
    // Rows wrapped to a width are short; only a row that is a whole line grows long.
    if (wrapWidth <= 0 && i - lastMark >= kMarkBytes && i < end) {
      m_marks.push_back({i, x});
      lastMark = i;
    }
  }
  m_maxWidth = std::max(m_maxWidth, x);
}

std::size_t ValueTextLayout::RowEnd(std::size_t row) const {
  if (row + 1 >= m_rows.size()) return m_text.size();
  std::size_t end = m_rows[row + 1];
  if (end > m_rows[row] && m_text[end - 1] == '\n') {
    --end;
    if (end > m_rows[row] && m_text[end - 1] == '\r') --end;
  } else if (end > m_rows[row] && m_text[end - 1] == '\r') {
    --end;
  }
  return end;
}

std::size_t ValueTextLayout::RowOf(std::size_t offset) const {
  const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), offset);
  return it == m_rows.begin() ? 0 : static_cast<std::size_t>(it - m_rows.begin()) - 1;
}

ValueTextLayout::Mark ValueTextLayout::StartFor(std::size_t row, std::size_t offset, std::int64_t x) const {
  const std::size_t rowStart = m_rows[row];
  Mark from{rowStart, 0};
  if (m_marks.empty()) return from;
  // The marks of this row, in order of offset and of x alike.
  auto first = std::lower_bound(m_marks.begin(), m_marks.end(), rowStart,
                                [](const Mark& m, std::size_t o) { return m.offset < o; });
  auto last = std::lower_bound(first, m_marks.end(), RowEnd(row) + 1,
                               [](const Mark& m, std::size_t o) { return m.offset < o; });
  auto before = std::upper_bound(first, last, Mark{offset, x}, [](const Mark& want, const Mark& m) {
    return m.offset > want.offset || m.x > want.x;
  });
  if (before != first) from = *(before - 1);
  return from;
}

std::int64_t ValueTextLayout::XOf(std::size_t row, std::size_t offset, GlyphWidths& widths) const {
  const std::size_t end = std::min(offset, RowEnd(row));
  Mark at = StartFor(row, end, INT64_MAX);
  while (at.offset < end) {
    char32_t cp;
    const std::size_t n = Decode(m_text, at.offset, cp);
    at.x += widths.Advance(cp, at.x);
    at.offset += n;
  }
  return at.x;
}

std::pair<std::size_t, std::int64_t> ValueTextLayout::CharAt(std::size_t row, std::int64_t x,
                                                             GlyphWidths& widths) const {
  const std::size_t end = RowEnd(row);
  Mark at = StartFor(row, SIZE_MAX, x);
  while (at.offset < end) {
    char32_t cp;
    const std::size_t n = Decode(m_text, at.offset, cp);
    const int w = widths.Advance(cp, at.x);
    if (at.x + w > x) break;
    at.x += w;
    at.offset += n;
  }
  return {at.offset, at.x};
}
