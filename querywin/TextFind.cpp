/*
 * Finds and replaces occurrences in UTF-8 text and keeps the state of a wrapping search. With
 * match case the bytes are compared directly; without it both texts are folded to code points and
 * hits are mapped back to byte offsets. The whole-word test then filters candidates by the text
 * around them. FindSequence and ReplaceAllWrapping do no matching themselves: they choose the
 * ranges and leave the search to the callbacks passed in.
 */
#include "querywin/TextFind.h"

#include <algorithm>
#include <vector>

#include "common/StringHelpers.h"
#include "platform/text/Utf8.h"
#include "querywin/SqlText.h"
#include "querywin/TextCommands.h"

namespace kv::textfind {
namespace {

// Code points folded to lower case, with the byte offset where each begins (one entry more
// than code points: the end). A byte that starts no valid sequence stands for itself.
struct Folded {
  std::vector<char32_t> cps;
  // For "aéb" the offsets are 0, 1, 3, 4, so a match of the "é" alone is 3 - 1 = 2 bytes long.
  std::vector<int> offsets;
};

Folded Fold(std::string_view text) {
  Folded f;
  f.cps.reserve(text.size());
  f.offsets.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) {
      // Two equal stray bytes still match each other.
      cp = 0x110000 + static_cast<unsigned char>(text[i]);  // never equal to a real character
      n = 1;
    } else {
      cp = textcmd::ToLowerChar(cp);
    }
    f.offsets.push_back(static_cast<int>(i));
    f.cps.push_back(cp);
    i += n;
  }
  f.offsets.push_back(static_cast<int>(text.size()));
  return f;
}

// Every occurrence, in order, as (position, length in bytes), by the case rule only.
template <class Visit>
void ForEachRaw(std::string_view text, std::string_view sought, bool matchCase, Visit visit) {
  if (sought.empty()) return;
  if (matchCase) {
    // Stepping by one byte also reports overlapping occurrences: "aa" in "aaa" is visited at 0 and
    // 1. The visitor ends the walk by returning false.
    for (size_t at = text.find(sought); at != std::string_view::npos; at = text.find(sought, at + 1)) {
      if (!visit(static_cast<int>(at), static_cast<int>(sought.size()))) return;
    }
    return;
  }
  const Folded t = Fold(text);
  const Folded s = Fold(sought);
  const size_t m = s.cps.size();
  if (m == 0 || t.cps.size() < m) return;
  for (size_t k = 0; k + m <= t.cps.size(); ++k) {
    if (std::equal(s.cps.begin(), s.cps.end(), t.cps.begin() + static_cast<std::ptrdiff_t>(k))) {
      // The length is measured in the text, since a letter and its other case may take different
      // numbers of UTF-8 bytes.
      if (!visit(t.offsets[k], t.offsets[k + m] - t.offsets[k])) return;
    }
  }
}

// The first occurrence at or after `start` by the case rule only: position and byte length.
bool FindRaw(std::string_view text, std::string_view sought, int start, bool matchCase, int& pos, int& len) {
  if (start < 0 || start > static_cast<int>(text.size())) return false;
  if (matchCase) {
    const size_t at = text.find(sought, static_cast<size_t>(start));
    if (at == std::string_view::npos) return false;
    pos = static_cast<int>(at);
    len = static_cast<int>(sought.size());
    return true;
  }
  bool found = false;
  // Positions in the substring are relative, hence the added start. If start falls inside a
  // multi-byte character, the rest of that character folds as stray bytes and matches no real
  // character.
  ForEachRaw(text.substr(start), sought, false, [&](int p, int l) {
    pos = start + p;
    len = l;
    found = true;
    return false;
  });
  return found;
}

}  // namespace

int FindInText(std::string_view text, std::string_view sought, int start, FindOptions options) {
  if (sought.empty()) return -1;
  int pos = 0, len = 0;
  while (FindRaw(text, sought, start, options.matchCase, pos, len)) {
    if (!options.wholeWord || IsWholeWordAt(len, pos, text)) return pos;
    // One byte on, not past the occurrence, so that an overlapping candidate still gets its word
    // test.
    start = pos + 1;
  }
  return -1;
}

int FindFromLine(std::string_view text, std::string_view sought, int line, FindOptions options) {
  size_t start = 0;
  for (int n = 1; start <= text.size(); ++n) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (n >= line) {
      // Only the line is passed on, so the word test sees its ends as the ends of the text, and a
      // hit needs the line's start added. A `line` below 1 acts as 1.
      const int at = FindInText(text.substr(start, end - start), sought, 0, options);
      if (at >= 0) return static_cast<int>(start) + at;
    }
    if (end == text.size()) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return -1;
}

int FindLastInText(std::string_view text, std::string_view sought, int end, FindOptions options) {
  end = std::clamp(end, 0, static_cast<int>(text.size()));
  int last = -1;
  ForEachRaw(text, sought, options.matchCase, [&](int pos, int len) {
    // Ends only grow from one occurrence to the next, so the first one past `end` stops the walk:
    // "ab" in "abab" with end 3 gives 0, as the second ends at 4.
    if (pos + len > end) return false;
    if (!options.wholeWord || IsWholeWordAt(len, pos, text)) last = pos;
    return true;
  });
  return last;
}

int ReplaceAllInText(std::string& text, std::string_view find, std::string_view replace, FindOptions options) {
  if (find.empty()) return 0;
  int count = 0;
  std::string out;
  out.reserve(text.size());
  size_t lineStart = 0;
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find_first_of("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    int at = 0, pos = 0, len = 0;
    while (FindRaw(line, find, at, options.matchCase, pos, len)) {
      if (options.wholeWord && !IsWholeWordAt(len, pos, line)) {
        at = pos + len;
        continue;
      }
      line.replace(pos, len, replace);
      ++count;
      // Going on after the inserted text keeps a replacement that contains the sought text from
      // being matched again, as with "a" replaced by "aa".
      at = pos + static_cast<int>(replace.size());
    }
    out += line;
    if (lineEnd == text.size()) break;
    const size_t breakLen = text.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1;
    out.append(text, lineEnd, breakLen);
    lineStart = lineEnd + breakLen;
  }
  text = std::move(out);
  return count;
}

int ReplaceAllWrapping(int start, int textLength,
                       const std::function<int(int from, int to, int& end)>& search,
                       const std::function<int(int start, int end)>& replace) {
  start = std::clamp(start, 0, textLength);
  int count = 0;
  int end = textLength;
  int matchEnd = 0;
  for (int from = start, hit; from <= end && (hit = search(from, end, matchEnd)) >= 0;) {
    const int inserted = replace(hit, matchEnd);
    ++count;
    // With 10 bytes and a match from 6 to 8 replaced by 5 bytes, end becomes 13 and the search
    // goes on at 11.
    end += inserted - (matchEnd - hit);
    from = hit + inserted;
  }
  // The replacements so far lie at or after start, so start itself has not moved.
  int stop = start;  // where the first pass began, as the text now stands
  for (int from = 0, hit; from <= stop && (hit = search(from, stop, matchEnd)) >= 0;) {
    const int inserted = replace(hit, matchEnd);
    ++count;
    stop += inserted - (matchEnd - hit);
    from = hit + inserted;
  }
  return count;
}

void FindSequence::BeginAt(int position) {
  m_first = false;
  m_wrapped = false;
  m_downward = true;
  m_origin = position;
}

void FindSequence::TextChanged(int position, int delta) {
  // A deletion that reaches across the origin stops it at the change: origin 10 with 8 bytes
  // removed at 5 gives 5, not 2.
  if (position < m_origin) m_origin = std::max(position, m_origin + delta);
}

int FindSequence::Next(int textLength, int selStart, int selEnd, bool downward, int soughtLength,
                       const RangeSearch& search) {
  if (selStart > selEnd) std::swap(selStart, selEnd);
  if (m_first || downward != m_downward) {
    m_origin = downward ? selStart : selEnd;
    m_wrapped = false;
    m_first = false;
    m_downward = downward;
  }
  // With 20 bytes, the caret at 8 and two-byte occurrences at 3 and 12, the first downward call
  // finds 12, the second misses in [13, 20), wraps and finds 3 in [0, 8), and the third misses in
  // [4, 8) and returns -1.
  int hit = -1;
  if (soughtLength > 0) {
    if (downward) {
      // Past the start of a selection, so that the occurrence selected now is passed.
      const int from = selStart != selEnd ? selStart + 1 : selStart;
      const int to = m_wrapped ? m_origin : textLength;
      if (from < to) hit = search(from, to, false);
      if (hit < 0 && !m_wrapped && m_origin > 0) {
        m_wrapped = true;
        hit = search(0, m_origin, false);
      }
    } else {
      const int from = m_wrapped ? m_origin : 0;
      if (from < selStart) hit = search(from, selStart, true);
      if (hit < 0 && !m_wrapped && m_origin < textLength) {
        m_wrapped = true;
        hit = search(m_origin, textLength, true);
      }
    }
  }
  if (hit < 0) m_first = true;
  return hit;
}

std::string NotFoundMessage(std::string_view sought, bool messageBox) {
  std::string text = "Finished searching for: ";
  if (messageBox) text += "\n";
  text += "'";
  text += sought;
  text += "'";
  return text;
}

std::string ReplacedMessage(int count, bool messageBox) {
  std::string text = std::to_string(count) + " occurrence(s) have been replaced";
  if (messageBox) text += ".";
  return text;
}

}  // namespace kv::textfind
