#include "querywin/SqlText.h"

#include <cstdint>

#include "platform/text/Utf8.h"

namespace kv::sqltext {
namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; 0 marks the undefined ones, which
// are kept as the C1 control of the same number.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const size_t n = DecodeUtf8(bytes, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char b : bytes) {
    char32_t cp = b;
    if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0) cp = kHigh[b - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsWindows1252Character(unsigned char byte) {
  return byte < 0x80 || byte >= 0xA0 || kHigh[byte - 0x80] != 0;
}

bool Utf8ToWindows1252(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp;
    const size_t n = DecodeUtf8(utf8, i, cp);
    if (n == 0) return false;
    i += n;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    if (cp >= 0x80 && cp < 0xA0) {
      // Only the undefined bytes come back as C1 controls.
      if (kHigh[cp - 0x80] != 0) return false;
      out += static_cast<char>(cp);
      continue;
    }
    bool found = false;
    for (int k = 0; k < 32; ++k) {
      if (kHigh[k] == cp) {
        out += static_cast<char>(0x80 + k);
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::string DecodeFileBytes(std::string bytes, Encoding& encoding) {
  if (IsValidUtf8(bytes)) {
    encoding = Encoding::Utf8;
    return bytes;
  }
  encoding = Encoding::Windows1252;
  return Windows1252ToUtf8(bytes);
}

bool EncodeForFile(std::string_view utf8, Encoding encoding, std::string& out) {
  if (encoding == Encoding::Utf8) {
    out.assign(utf8);
    return true;
  }
  return Utf8ToWindows1252(utf8, out);
}

LineEnd DetectLineEnd(std::string_view text, LineEnd fallback) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') return LineEnd::Lf;
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
  }
  return fallback;
}

std::string ReplaceTabsWithSpaces(std::string_view text, int tabSize) {
  const std::string blanks(tabSize > 0 ? static_cast<size_t>(tabSize) : 0, ' ');
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t') {
      out += blanks;
    } else {
      out += c;
    }
  }
  return out;
}

size_t CountCodePoints(std::string_view utf8) { return CountUtf8CodePoints(utf8); }

std::string_view PrefixCodePoints(std::string_view utf8, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (seen == count) return utf8.substr(0, i);
      ++seen;
    }
  }
  return utf8;
}

}  // namespace kv::sqltext
