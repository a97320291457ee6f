#pragma once
// Text of SQL documents: the bytes of a file are kept exactly. A file is read as UTF-8 when
// it is valid UTF-8, else as Windows-1252, and written back in the same encoding with the
// line ends it came with and no byte-order mark.
#include <string>
#include <string_view>

namespace kv::sqltext {

enum class Encoding { Utf8, Windows1252 };

// The line-end convention new lines should use so that a file keeps its style.
enum class LineEnd { CrLf, Lf, Cr };

bool IsValidUtf8(std::string_view bytes);

// Every byte maps to one code point; the five bytes that Windows-1252 leaves undefined map
// to the C1 control with the same number, so that any byte sequence survives a round trip.
std::string Windows1252ToUtf8(std::string_view bytes);

// True for the bytes that are characters of Windows-1252: all but 0x81, 0x8D, 0x8F, 0x90, 0x9D.
bool IsWindows1252Character(unsigned char byte);

// False when the text holds a character that Windows-1252 cannot represent (or invalid UTF-8).
bool Utf8ToWindows1252(std::string_view utf8, std::string& out);

// Decodes file bytes into UTF-8 text and tells the encoding found (UTF-8 bytes are kept as they
// are, without a copy when moved in).
std::string DecodeFileBytes(std::string bytes, Encoding& encoding);

// Encodes UTF-8 text for writing; false when the encoding cannot hold the text.
bool EncodeForFile(std::string_view utf8, Encoding encoding, std::string& out);

// The line end the text uses first; `fallback` when it has none.
LineEnd DetectLineEnd(std::string_view text, LineEnd fallback = LineEnd::Lf);

// Every tab replaced by `tabSize` blanks (a plain replacement, not aligned to tab stops).
std::string ReplaceTabsWithSpaces(std::string_view text, int tabSize);

// Number of code points of valid UTF-8 text.
size_t CountCodePoints(std::string_view utf8);

// The first `count` code points of UTF-8 text.
std::string_view PrefixCodePoints(std::string_view utf8, size_t count);

}  // namespace kv::sqltext
