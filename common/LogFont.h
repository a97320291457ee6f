#pragma once
// A font kept in the settings as separate values of one section ("Height", "Weight",
// "Italic", "Underline", "PitchAndFamily", "CharSet", "FaceName", and for the result grids
// also "Bold" and "Size"). Sections in use: "Options\Editor\Font", "Options\Results\Text\Font",
// "Options\Results\Grid\Font" (with Bold and Size) and "Options\Object Explorer\Font".
#include <string>

namespace kv {

struct LogFont {
  int height = 0;  // negative: character height in pixels at 96 pixels per inch scale
  int weight = 0;  // 400 normal, 700 bold
  unsigned char italic = 0;
  unsigned char underline = 0;
  unsigned char pitchAndFamily = 0;
  unsigned char charSet = 0;
  std::string faceName;  // at most 31 characters
};

inline constexpr std::size_t kMaxFaceNameChars = 31;
// PitchAndFamily of a fixed-pitch face of the modern family (as "Courier New" has it).
inline constexpr unsigned char kFixedPitchModern = 0x31;

// Reads every value but "Height" (the caller reads that one: 0 means no font is stored),
// with the defaults 0, CharSet 1 and FaceName "System". With boldAndSize also "Bold" and
// "Size" (default 0) into the two outputs.
void ReadLogFont(const std::string& section, LogFont& font, bool boldAndSize = false,
                 int* bold = nullptr, int* size = nullptr);

// Writes the font's values, "Height" included; with boldAndSize also "Bold" and "Size".
bool WriteLogFont(const LogFont& font, const std::string& section, bool boldAndSize = false,
                  int bold = 0, int size = 0);

// The first `maxChars` characters (code points) of a UTF-8 text.
std::string TruncateCodePoints(const std::string& text, std::size_t maxChars);

}  // namespace kv
