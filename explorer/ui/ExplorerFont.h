#pragma once
// The one font of every object explorer of the program: the font chosen with the explorer's
// Font command in this session, else the stored "Options\Object Explorer\Font", else none (the
// tree keeps its own font).
#include <wx/font.h>

// Not ok when no font is chosen or stored.
wxFont SharedExplorerFont();
// The font chosen in this session (written to the settings by the Font command).
void SetSharedExplorerFont(const wxFont& font);
