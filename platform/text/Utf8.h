#pragma once
// One code point at a time to and from UTF-8, for every layer that walks text itself (the
// component runtime's UTF-16 strings, the settings store's escaping, the editor's files), and
// text from outside (a driver's values, messages) made fit for places that hold only valid
// UTF-8: the screen, the clipboard, a workbook.
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the code point at byte i of valid or invalid UTF-8; its length in bytes, 0 when the
// bytes there are no valid sequence (cut short, overlong, a surrogate or above U+10FFFF).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp);

inline constexpr char32_t kReplacementChar = 0xFFFD;

// True when every byte belongs to a valid sequence.
bool IsValidUtf8(std::string_view s);

// The text with each byte that starts no valid sequence replaced by U+FFFD, so that one
// undecodable byte marks its place and costs nothing around it. Valid text comes back as it is.
std::string ToValidUtf8(std::string_view s);

// The longest start of the text of at most maxBytes bytes that cuts no valid sequence in two: a
// cut that would fall inside a character ends before it.
std::string_view Utf8Prefix(std::string_view s, std::size_t maxBytes);

// Number of code points of UTF-8 text (the bytes that begin one), in one pass without decoding.
std::size_t CountUtf8CodePoints(std::string_view s);

}  // namespace kv
