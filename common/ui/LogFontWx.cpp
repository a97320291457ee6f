/*
 * Converts fonts in both directions between LogFont values and wxFont, using the screen's vertical
 * pixels per inch to turn heights into points and back.
 */
#include "common/ui/LogFontWx.h"

#include <wx/fontenum.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>

#include <cmath>

namespace kv {
namespace {

constexpr unsigned char kFixedPitch = 1;  // low bits of PitchAndFamily
constexpr unsigned char kFamilyModern = 0x30;

int ScreenPpiY() {
  int ppi = wxGetDisplayPPI().y;
  return ppi > 0 ? ppi : 96;
}

}  // namespace

wxFont FontFromLogFont(const LogFont& lf) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // Either mark is enough: 0x30 has no pitch bits set but still selects the teletype family.
  bool fixed = (lf.pitchAndFamily & 0x3) == kFixedPitch || (lf.pitchAndFamily & 0xF0) == kFamilyModern;
  if (fixed) font = wxFont(font.GetPointSize(), wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  if (lf.height != 0) {
    // At 96 pixels per inch a height of -16 gives 16 * 72 / 96 = 12 points; zero keeps the default
    // size.
    double points = std::fabs(static_cast<double>(lf.height)) * 72.0 / ScreenPpiY();
    font.SetFractionalPointSize(points);
  }
  if (lf.weight > 0) font.SetNumericWeight(lf.weight);
  font.SetStyle(lf.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  font.SetUnderlined(lf.underline != 0);
  if (!lf.faceName.empty() && wxFontEnumerator::IsValidFacename(wxString::FromUTF8(lf.faceName)))
    font.SetFaceName(wxString::FromUTF8(lf.faceName));
  return font;
}

LogFont LogFontFromFont(const wxFont& font) {
  LogFont lf;
  // Rounding can shift a size slightly: 10 points at 96 per inch is 13.33, stored as -13, which
  // reads back as 9.75. A positive height comes back negative.
  lf.height = -static_cast<int>(std::lround(font.GetFractionalPointSize() * ScreenPpiY() / 72.0));
  lf.weight = font.GetNumericWeight();
  lf.italic = font.GetStyle() == wxFONTSTYLE_ITALIC ? 1 : 0;
  lf.underline = font.GetUnderlined() ? 1 : 0;
  lf.pitchAndFamily = font.IsFixedWidth() ? static_cast<unsigned char>(kFamilyModern | kFixedPitch) : 0;
  lf.charSet = 1;
  lf.faceName = TruncateCodePoints(font.GetFaceName().ToStdString(wxConvUTF8), kMaxFaceNameChars);
  return lf;
}

}  // namespace kv
