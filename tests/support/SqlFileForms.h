#pragma once
// One SQL text in the forms editors on other systems save it: UTF-8 behind its byte-order mark,
// UTF-16 behind its mark in either byte order, and Windows-1252 without a mark. The bytes are
// made here, independently of the program's own encoder; the text may hold ASCII and the
// Latin-1 letters (U+00A0 to U+00FF) only. Also the same text in files whose bytes break the
// mark they begin with.
#include <string>
#include <vector>

namespace kvtest {

struct SqlFileForm {
  std::string name;  // a file name that says the form
  std::string (*bytes)(const std::string& utf8);
};

namespace forms {

// The code units of ASCII and Latin-1 UTF-8 text.
inline std::vector<unsigned> Latin1Units(const std::string& utf8) {
  std::vector<unsigned> units;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xC2 || c == 0xC3)
      units.push_back(((c & 0x03u) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu));
    else
      units.push_back(c);
  }
  return units;
}

inline std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (unsigned u : Latin1Units(utf8)) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

}  // namespace forms

// Every form, in this order.
inline std::vector<SqlFileForm> SqlFileForms() {
  return {
      {"utf8-mark.sql", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
      {"utf16le.sql", [](const std::string& t) { return forms::Utf16(t, false); }},
      {"utf16be.sql", [](const std::string& t) { return forms::Utf16(t, true); }},
      {"latin1.sql",
       [](const std::string& t) {
         std::string out;
         for (unsigned u : forms::Latin1Units(t)) out += static_cast<char>(u);
         return out;
       }},
  };
}

// A form whose bytes are not what its byte-order mark declares.
struct BrokenMarkForm {
  std::string name;
  std::string declared;  // the encoding the mark names, as the user is told
  std::string (*bytes)(const std::string& utf8);
};

// UTF-16 with one odd byte after its last unit, UTF-16 with half a surrogate pair between two
// lines, and a UTF-8 mark before Windows-1252 bytes (the text must hold a Latin-1 letter).
inline std::vector<BrokenMarkForm> BrokenMarkForms() {
  return {
      {"utf16le-odd.sql", "UTF-16", [](const std::string& t) { return forms::Utf16(t, false) + "\n"; }},
      {"utf16be-half.sql", "UTF-16",
       [](const std::string& t) { return forms::Utf16(t, true) + std::string("\xD8\x3D", 2) + forms::Utf16("\n", true).substr(2); }},
      {"utf8-mark-1252.sql", "UTF-8",
       [](const std::string& t) {
         std::string out = "\xEF\xBB\xBF";
         for (unsigned u : forms::Latin1Units(t)) out += static_cast<char>(u);
         return out;
       }},
  };
}

}  // namespace kvtest
