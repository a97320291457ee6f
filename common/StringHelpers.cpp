/*
 * Searches, compares, trims, sanitizes and wraps text held as bytes, independent of the C locale.
 * Letter case, blanks and word characters are judged by small ASCII helpers, so bytes of 128 and
 * above are never folded or trimmed. Functions that must keep a character whole step by UTF-8
 * sequences instead. ReplaceAll and the trims return new strings and leave their input alone.
 */
#include "common/StringHelpers.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
size_t Utf8SequenceLength(unsigned char lead) {
  // Continuation bytes 0x80 to 0xBF and bytes from 0xF8 up begin no sequence and count as 1.
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

// Returns a byte offset: "from" in "SELECT From" is found at 7. An empty sought text matches at
// start, even at the very end of the text.
int FindNoCase(std::string_view text, std::string_view sought, int start) {
  if (start < 0 || static_cast<size_t>(start) > text.size()) return -1;
  if (sought.empty()) return start;
  if (sought.size() > text.size()) return -1;
  // The size check above keeps this subtraction from wrapping; a start beyond last skips the loop
  // and gives -1.
  const size_t last = text.size() - sought.size();
  for (size_t i = static_cast<size_t>(start); i <= last; ++i) {
    size_t k = 0;
    while (k < sought.size() && LowerAscii(text[i + k]) == LowerAscii(sought[k])) ++k;
    if (k == sought.size()) return static_cast<int>(i);
  }
  return -1;
}

int FindNoCase(std::string_view text, const char* sought, int start) {
  // Building a string_view from a null pointer is undefined, so null is answered first.
  if (sought == nullptr) return -1;
  return FindNoCase(text, std::string_view(sought), start);
}

bool IsWordSeparator(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes of multi-byte characters count as parts of a word. The underscore, being punctuation,
  // does separate words.
  if (u >= 128) return false;
  if (u == 0 || u == '\t' || u == '\n' || u == '\r' || u == ' ') return true;
  // The C library's punctuation class: printable, not alphanumeric, not space.
  return u > 0x20 && u < 0x7F && !IsAsciiAlnum(u);
}

// Both neighbours of the match must be separators or the text's ends. In "a, id=1", length 2 at
// position 3 lies between a blank and "=", so it is a whole word.
bool IsWholeWordAt(int matchLength, int position, std::string_view text) {
  // The wider type keeps position plus matchLength from overflowing an int.
  const long long len = static_cast<long long>(text.size());
  if (position == 0 && matchLength == len) return true;
  if (position < 0 || matchLength < 0 || static_cast<long long>(position) + matchLength > len)
    return false;
  if (position > 0 && !IsWordSeparator(text[position - 1])) return false;
  const size_t after = static_cast<size_t>(position) + static_cast<size_t>(matchLength);
  return after >= text.size() || IsWordSeparator(text[after]);
}

// Works byte by byte, so a two-byte character becomes two replacements, where SanitizeFileName
// writes a single "_".
std::string SanitizeName(std::string_view text, char replacement) {
  std::string out(text);
  for (char& c : out) {
    if (c != replacement && !IsAsciiAlnum(static_cast<unsigned char>(c))) c = replacement;
  }
  return out;
}

std::string SanitizeName(const char* text, char replacement) {
  return text ? SanitizeName(std::string_view(text), replacement) : std::string();
}

std::string SanitizeFileName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsAsciiAlnum(c)) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    out += '_';
    // A character of several bytes is one character: one "_" for all of them. A byte that
    // begins no valid sequence stands for itself.
    char32_t cp = 0;
    const std::size_t n = c >= 0x80 ? kv::DecodeUtf8(text, i, cp) : 1;
    // The index moves by at least one byte even when nothing could be decoded, so the loop ends.
    i += n == 0 ? 1 : n;
  }
  return out;
}

std::string MakeFileNameFromText(std::string_view text, std::string_view quotePrefix,
                                 std::string_view quoteSuffix) {
  // At most 15 bytes, never half a character.
  std::string stem(kv::Utf8Prefix(text, 15));
  for (char& c : stem) {
    if (c == '\n' || c == '\r') c = '_';
  }
  // The quotes go after the cut, so the stem may end up shorter than 15 bytes. "[Order Details] x"
  // is cut to "[Order Details]" and, with bracket quotes, gives "Order_Details".
  if (!quotePrefix.empty()) stem = ReplaceAll(stem, quotePrefix, "");
  if (!quoteSuffix.empty()) stem = ReplaceAll(stem, quoteSuffix, "");
  return SanitizeFileName(stem);
}

bool ContainsNoWhitespace(std::string_view text) {
  return text.find_first_of(" \t\r\n") == std::string_view::npos;
}

// Compares whole characters of the first one's length, so a repeated two-byte character passes and
// "abab" does not. Empty text counts as true.
bool IsSingleRepeatedChar(std::string_view text) {
  if (text.empty()) return true;
  const size_t n = Utf8SequenceLength(static_cast<unsigned char>(text[0]));
  // A length that is no multiple of the first character's cannot be a repetition of it.
  if (n > text.size() || text.size() % n != 0) return false;
  const std::string_view first = text.substr(0, n);
  for (size_t i = n; i < text.size(); i += n) {
    if (text.substr(i, n) != first) return false;
  }
  return true;
}

std::string GetIntMaxText() { return std::to_string(INT_MAX); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsCSpace(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string TrimLeft(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsCSpace(text[begin])) ++begin;
  return std::string(text.substr(begin));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern matches everywhere without moving pos on, so the loop below would not end.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search goes on behind the hit in the source, so inserted text is not searched again.
    // This is what lets a quote be replaced by two of itself.
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

namespace {

// Bytes of the character at i (a stray byte counts as one).
size_t CharLength(std::string_view s, size_t i) {
  char32_t cp = 0;
  const size_t n = kv::DecodeUtf8(s, i, cp);
  return n == 0 ? 1 : n;
}

// Fills lines greedily, breaking at blanks, and the blank at a break is dropped. At width 5 with
// one unit per character, "ab cdefghi jk" becomes "ab", "cdefg" and "hi jk".
void WrapLine(std::string_view line, int width, const std::function<int(std::string_view)>& measure,
              std::string& out) {
  if (measure(line) <= width) {
    out += line;
    return;
  }
  std::vector<std::string> lines;
  std::string current;
  bool open = false;  // `current` holds the start of a line
  size_t pos = 0;
  for (;;) {
    // Without another blank this is line.size(), which marks the last word and ends the loop
    // below.
    const size_t blank = std::min(line.find(' ', pos), line.size());
    std::string_view word = line.substr(pos, blank - pos);
    if (open) {
      // The joined text is measured as a whole, so the blank's width counts too.
      std::string joined = current + " " + std::string(word);
      if (measure(joined) <= width) {
        current = std::move(joined);
      } else {
        lines.push_back(std::move(current));
        open = false;
      }
    }
    if (!open) {
      // The word starts a line; one wider than a line is cut between its characters.
      bool cut = false;
      while (!word.empty() && measure(word) > width) {
        // One character is taken even if it alone is too wide; otherwise the word would not get
        // shorter and the loop would not end.
        size_t take = CharLength(word, 0);
        while (take < word.size()) {
          const size_t next = take + CharLength(word, take);
          if (measure(word.substr(0, next)) > width) break;
          take = next;
        }
        lines.emplace_back(word.substr(0, take));
        word.remove_prefix(take);
        cut = true;
      }
      current = std::string(word);
      // A word used up by cutting, as when its last character alone is wider than the line, leaves
      // no line open, so no empty line follows. An empty word from a leading or doubled blank does
      // open one.
      open = !(cut && word.empty());
    }
    if (blank >= line.size()) break;
    pos = blank + 1;
  }
  if (open) lines.push_back(std::move(current));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
}

}  // namespace

// Wraps each line of the text on its own and puts the original line breaks back, a final one
// included.
std::string WrapToWidth(std::string_view text, int width, const std::function<int(std::string_view)>& measure) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    std::string wrapped;
    WrapLine(line, width, measure, wrapped);
    out += wrapped;
    if (nl == std::string_view::npos) break;
    out += '\n';
    pos = nl + 1;
  }
  return out;
}

void AppendWhenMemoryIsShort(std::string& text, std::string_view tail) noexcept {
  try {
    // If the append throws, the standard guarantees that text is unchanged, so the next attempt
    // starts from the full text.
    text += tail;
    return;
  } catch (const std::exception&) {
  }
  try {
    std::string exact;
    // Growing a string may ask for more than it needs; this asks for just the joined size. The
    // result is built apart, so text stays whole until the swap.
    exact.reserve(text.size() + tail.size());
    exact += text;
    exact += tail;
    text.swap(exact);
    return;
  } catch (const std::exception&) {
  }
  // Nothing more can be had: the tail takes the place of the text's last bytes.
  const std::size_t room = text.capacity();
  // A tail longer than the whole buffer keeps its end.
  if (tail.size() > room) tail = tail.substr(tail.size() - room);
  // With a capacity of 15, a full text and a tail of 4, 11 bytes of text stay. The loop below then
  // steps back to the start of a character, so that no half of one is left before the tail.
  std::size_t keep = std::min(text.size(), room - tail.size());
  while (keep > 0 && keep < text.size() && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  text.resize(keep);
  // keep plus the tail is at most the capacity, so this append needs no new memory.
  text.append(tail.data(), tail.size());
}
