#pragma once
// The fonts of the lower panes, shared by every query window: the results-in-text font and the
// result grids' font, read from the settings on first use and replaced by the font commands.
#include <wx/font.h>

#include "results/ui/MSHFlexGrid.h"

// "Options\Results\Text\Font", else 10 points of a fixed-pitch face.
wxFont& SharedResultTextFont();
// "Options\Results\Grid\Font" (size 0 when none is stored).
GridFontSetting& SharedGridFontSetting();
