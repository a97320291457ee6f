#pragma once
// One code point at a time to and from UTF-8, for every layer that walks text itself (the
// component runtime's UTF-16 strings, the settings store's escaping, the editor's files).
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the code point at byte i of valid or invalid UTF-8; its length in bytes, 0 when the
// bytes there are no valid sequence (cut short, overlong, a surrogate or above U+10FFFF).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp);

}  // namespace kv
