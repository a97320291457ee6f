/*
 * Moves a font between a LogFont and one profile section, value by value. The face name passes
 * through TruncateCodePoints in both directions, so a longer name is cut both when stored and when
 * read.
 */
#include "common/LogFont.h"

#include "platform/registry/Profile.h"

namespace kv {

// Counts the bytes that begin a character and cuts just before the one that would exceed the
// limit. With maxChars 2, the bytes 61 C3 A9 62 have beginnings at 0, 1 and 3, so the cut falls at
// 3 and the two-byte character stays whole.
std::string TruncateCodePoints(const std::string& text, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte that does not continue a sequence begins a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == maxChars) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

void ReadLogFont(const std::string& section, LogFont& font, bool boldAndSize, int* bold, int* size) {
  font.weight = GetProfileInt(section, "Weight", 0);
  // The casts keep the low eight bits, so a stored 256 reads as 0.
  font.italic = static_cast<unsigned char>(GetProfileInt(section, "Italic", 0));
  font.underline = static_cast<unsigned char>(GetProfileInt(section, "Underline", 0));
  font.pitchAndFamily = static_cast<unsigned char>(GetProfileInt(section, "PitchAndFamily", 0));
  font.charSet = static_cast<unsigned char>(GetProfileInt(section, "CharSet", 1));
  font.faceName = TruncateCodePoints(GetProfileString(section, "FaceName", "System"), kMaxFaceNameChars);
  if (boldAndSize) {
    if (bold) *bold = GetProfileInt(section, "Bold", 0);
    if (size) *size = GetProfileInt(section, "Size", 0);
  }
}

bool WriteLogFont(const LogFont& font, const std::string& section, bool boldAndSize, int bold, int size) {
  bool ok = WriteProfileInt(section, "Height", font.height);
  // The write stands left of the && so that it still runs after an earlier one has failed; the
  // result is true only when all succeeded.
  ok = WriteProfileInt(section, "Weight", font.weight) && ok;
  ok = WriteProfileInt(section, "Italic", font.italic) && ok;
  ok = WriteProfileInt(section, "Underline", font.underline) && ok;
  ok = WriteProfileInt(section, "PitchAndFamily", font.pitchAndFamily) && ok;
  ok = WriteProfileInt(section, "CharSet", font.charSet) && ok;
  ok = WriteProfileString(section, "FaceName", TruncateCodePoints(font.faceName, kMaxFaceNameChars)) && ok;
  if (boldAndSize) {
    ok = WriteProfileInt(section, "Bold", bold) && ok;
    ok = WriteProfileInt(section, "Size", size) && ok;
  }
  return ok;
}

}  // namespace kv
