/*
 * Converts between code points and UTF-8 bytes and makes arbitrary bytes valid. DecodeUtf8 holds
 * the rules of validity; checking, repairing and cutting text all step through it, passing over
 * ASCII without decoding. A result of 0 means nothing valid starts there, and each caller decides
 * how to move on.
 */
#include "platform/text/Utf8.h"

namespace kv {

// The caller passes a valid code point, as nothing is checked here. U+20AC takes the three-byte
// branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The byte at i must exist. On a 0 result cp may hold a half-built value, so look at the length
// first.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2; cp = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3; cp = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4; cp = b0 & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

namespace {

// Bytes from `i` up to the first one that is not ASCII.
std::size_t AsciiRun(std::string_view s, std::size_t i) {
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// Offset of the first byte that starts no valid sequence, or the size.
std::size_t FirstInvalid(std::string_view s) {
  std::size_t i = 0;
  while ((i = AsciiRun(s, i)) < s.size()) {
    char32_t cp;
    const std::size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) return i;
    i += n;
  }
  return s.size();
}

}  // namespace

bool IsValidUtf8(std::string_view s) { return FirstInvalid(s) == s.size(); }

std::string ToValidUtf8(std::string_view s) {
  std::size_t i = FirstInvalid(s);
  if (i == s.size()) return std::string(s);
  std::string out;
  out.reserve(s.size() + 16);
  out.append(s.substr(0, i));
  while (i < s.size()) {
    const std::size_t ascii = AsciiRun(s, i);
    out.append(s.substr(i, ascii - i));
    i = ascii;
    if (i == s.size()) break;
    char32_t cp;
    const std::size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) {
      AppendUtf8(out, kReplacementChar);
      // Moving one byte only lets a valid character right after a broken sequence survive: E2 82
      // 41 becomes two replacement characters and "A".
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::size_t CountUtf8CodePoints(std::string_view s) {
  std::size_t n = 0;
  // Continuation bytes (10xxxxxx) are not counted, so a stray one adds nothing.
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string_view Utf8Prefix(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  std::size_t i = 0;
  while (i < maxBytes) {
    char32_t cp = 0;
    const std::size_t n = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : DecodeUtf8(s, i, cp);
    const std::size_t step = n == 0 ? 1 : n;  // a stray byte stands for itself
    // With a limit of 3, "a" followed by a three-byte character stops at 1, since 1 + 3 passes the
    // limit.
    if (i + step > maxBytes) break;
    i += step;
  }
  return s.substr(0, i);
}

}  // namespace kv
