/*
 * Converts between the bytes of a file and the UTF-8 text used in memory. DecodeFileBytes looks
 * for a mark first, then validates or converts what follows; EncodeForFile goes the other way,
 * starting with the mark. UTF-16 input passes through a decoder that carries half units and half
 * pairs from one call to the next, so its Finish must follow the last Feed. Small helpers find
 * line ends, replace tabs and count or cut by code points.
 */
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

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Covers both halves; Unit tests for a high half first, so there a match means a low half without
// its partner.
bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

void AppendUnit(std::string& out, char16_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  if (bigEndian) {
    out += high;
    out += low;
  } else {
    out += low;
    out += high;
  }
}

// Appends to what `out` already holds, which keeps a mark written before it. On invalid UTF-8 it
// returns false and leaves the part converted so far in `out`.
bool Utf8ToUtf16(std::string_view utf8, bool bigEndian, std::string& out) {
  // Two bytes for each input byte is enough: ASCII doubles, and longer sequences need no more than
  // their own length.
  out.reserve(out.size() + utf8.size() * 2);
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp;
    const size_t n = DecodeUtf8(utf8, i, cp);
    if (n == 0) return false;
    i += n;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper ten bits give 0xD83D and its lower ten 0xDE00.
      cp -= 0x10000;
      AppendUnit(out, static_cast<char16_t>(0xD800 + (cp >> 10)), bigEndian);
      AppendUnit(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), bigEndian);
    } else {
      AppendUnit(out, static_cast<char16_t>(cp), bigEndian);
    }
  }
  return true;
}

}  // namespace

const char* EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Windows1252: return "Windows-1252";
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: return "UTF-16";
  }
  return "";
}

std::string_view MarkBytes(const FileEncoding& encoding) {
  if (!encoding.mark) return {};
  switch (encoding.encoding) {
    case Encoding::Utf8: return kUtf8Mark;
    // Windows-1252 has no mark, so the flag has no effect for it.
    case Encoding::Windows1252: return {};
    case Encoding::Utf16Le: return kUtf16LeMark;
    case Encoding::Utf16Be: return kUtf16BeMark;
  }
  return {};
}

// `declared` is left untouched when no mark is found. A head shorter than a mark is allowed, as
// substr then yields just the bytes there are.
std::size_t FindMark(std::string_view head, Encoding& declared) {
  if (head.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    declared = Encoding::Utf8;
    return kUtf8Mark.size();
  }
  if (head.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) {
    declared = Encoding::Utf16Le;
    return kUtf16LeMark.size();
  }
  if (head.substr(0, kUtf16BeMark.size()) == kUtf16BeMark) {
    declared = Encoding::Utf16Be;
    return kUtf16BeMark.size();
  }
  return 0;
}

// The qualifier is needed: without it the function would call itself.
bool IsValidUtf8(std::string_view bytes) { return kv::IsValidUtf8(bytes); }

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char b : bytes) {
    char32_t cp = b;
    // Byte 0x80 becomes U+20AC, while the undefined 0x81 keeps its number and becomes U+0081.
    if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0) cp = kHigh[b - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsWindows1252Character(unsigned char byte) {
  return byte < 0x80 || byte >= 0xA0 || kHigh[byte - 0x80] != 0;
}

// Replaces the contents of `out`; after a false return it holds only the characters converted
// before the failure.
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
    // Only code points from 0x100 up get here, so the zero entries of the table cannot match.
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

std::string DecodeUnmarked(std::string_view bytes, Encoding* found) {
  const bool utf8 = IsValidUtf8(bytes);
  if (found) *found = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
  return utf8 ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

void Utf16Decoder::Unit(char16_t unit, std::string& out) {
  if (high_ != 0) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // The halves 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      return;
    }
    // A high half not followed by its low half.
    AppendUtf8(out, kReplacementChar);
    wellFormed_ = false;
    high_ = 0;
  }
  // A unit that broke a pair is still handled for itself: 0xD800 followed by 0x0041 writes U+FFFD
  // and then "A".
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
  } else if (IsSurrogate(unit)) {
    AppendUtf8(out, kReplacementChar);
    wellFormed_ = false;
  } else {
    AppendUtf8(out, unit);
  }
}

// Appends to `out` and may be called with pieces of any length, including none. An odd byte at the
// end is kept as the first half of the next unit.
void Utf16Decoder::Feed(std::string_view bytes, std::string& out) {
  size_t i = 0;
  // An empty piece must leave the kept byte waiting, since there is no second byte to join it
  // with.
  if (haveByte_ && !bytes.empty()) {
    const unsigned char second = static_cast<unsigned char>(bytes[0]);
    Unit(static_cast<char16_t>(bigEndian_ ? (byte_ << 8) | second : (second << 8) | byte_), out);
    haveByte_ = false;
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2) {
    const unsigned char a = static_cast<unsigned char>(bytes[i]);
    const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
    const char16_t unit = static_cast<char16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a);
    // Most text is ASCII: no surrogate to wait for, one byte out.
    if (unit < 0x80 && high_ == 0)
      out += static_cast<char>(unit);
    else
      Unit(unit, out);
  }
  if (i < bytes.size()) {
    byte_ = static_cast<unsigned char>(bytes[i]);
    haveByte_ = true;
  }
}

// One U+FFFD stands for the whole unfinished rest, even when both a high half and a single byte
// are left. The open state is reset, but the malformed flag stays set, so the decoder cannot be
// reused for a fresh text after an error.
bool Utf16Decoder::Finish(std::string& out) {
  if (high_ != 0 || haveByte_) {
    AppendUtf8(out, kReplacementChar);
    wellFormed_ = false;
    high_ = 0;
    haveByte_ = false;
  }
  return wellFormed_;
}

DecodedFile DecodeFileBytes(std::string bytes) {
  DecodedFile file;
  Encoding declared = Encoding::Utf8;
  const size_t markLength = FindMark(bytes, declared);
  if (markLength == 0) {
    if (IsValidUtf8(bytes)) {
      file.encoding = {Encoding::Utf8, false};
      file.text = std::move(bytes);
    } else {
      file.encoding = {Encoding::Windows1252, false};
      file.text = Windows1252ToUtf8(bytes);
    }
    return file;
  }
  // Set before the text is checked, so that a broken mark can still be named in the message.
  file.encoding = {declared, true};
  // This view points into `bytes`, so `bytes` may not be changed until the view has been used.
  const std::string_view rest = std::string_view(bytes).substr(markLength);
  if (declared == Encoding::Utf8) {
    if (IsValidUtf8(rest)) {
      bytes.erase(0, markLength);
      file.text = std::move(bytes);
    } else {
      file.markBroken = true;
    }
    return file;
  }
  Utf16Decoder decoder(declared == Encoding::Utf16Be);
  file.text.reserve(bytes.size());
  decoder.Feed(rest, file.text);
  if (!decoder.Finish(file.text)) {
    // The decoder has already written text with replacement characters; it is dropped so that none
    // of it reaches the caller.
    file.text.clear();
    file.markBroken = true;
  }
  return file;
}

std::string BrokenMarkText(Encoding declared) {
  const std::string name = EncodingName(declared);
  return "The file begins with a " + name + " byte-order mark, but its text is not valid " + name + ".";
}

// After a false return `out` may hold the mark and part of the text and must not be written. UTF-8
// text is copied without being validated.
bool EncodeForFile(std::string_view utf8, const FileEncoding& encoding, std::string& out) {
  out.assign(MarkBytes(encoding));
  switch (encoding.encoding) {
    case Encoding::Utf8:
      out.append(utf8);
      return true;
    case Encoding::Windows1252: {
      // A separate buffer is needed because Utf8ToWindows1252 clears its output, which would lose
      // anything already in `out`.
      std::string body;
      if (!Utf8ToWindows1252(utf8, body)) return false;
      out += body;
      return true;
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      return Utf8ToUtf16(utf8, encoding.encoding == Encoding::Utf16Be, out);
  }
  return false;
}

LineEnd DetectLineEnd(std::string_view text, LineEnd fallback) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') return LineEnd::Lf;
    // The next byte decides between "\r\n" and a lone "\r". Only the first line end counts, so a
    // file with mixed ends takes the style of its first line.
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
  }
  return fallback;
}

std::string ReplaceTabsWithSpaces(std::string_view text, int tabSize) {
  // A size of zero or less makes this empty, and tabs are then removed.
  const std::string blanks(tabSize > 0 ? static_cast<size_t>(tabSize) : 0, ' ');
  std::string out;
  out.reserve(text.size());
  // Going byte by byte cannot split a character, as a tab byte never occurs inside a longer UTF-8
  // sequence.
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
    // Continuation bytes have the form 10xxxxxx, so only the first byte of a character is counted.
    // For "aéb" and a count of 2 the cut comes at byte 3, before "b". The result points into the
    // caller's text.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (seen == count) return utf8.substr(0, i);
      ++seen;
    }
  }
  return utf8;
}

}  // namespace kv::sqltext
