#pragma once
// Text from outside (a driver's values and messages) for a window: wxString::FromUTF8 gives an
// empty string for bytes that are not valid UTF-8, so one bad byte would blank a whole cell or
// pane. Here each such byte shows as U+FFFD and the rest stays.
#include <wx/string.h>

#include <string_view>

wxString WxFromUtf8(std::string_view bytes);
