#pragma once
// Between the stored font values and the fonts of the windows. The stored height is in
// pixels (negative: character height) as the settings have always kept it; points are
// height * 72 / pixels per inch of the screen. A face the machine lacks falls back to the
// closest installed one (a fixed-pitch face when the stored font asks for one).
#include <wx/font.h>

#include "common/LogFont.h"

namespace kv {

wxFont FontFromLogFont(const LogFont& lf);
LogFont LogFontFromFont(const wxFont& font);

}  // namespace kv
