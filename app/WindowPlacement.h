#pragma once
// The main window's placement, kept as one text value "Settings" / "WindowPos": ten numbers
// "flags,show command,min x,min y,max x,max y,left,top,right,bottom".
#include <optional>
#include <string>
#include <vector>

namespace kv {

// Show commands as stored.
enum ShowCommand : unsigned {
  SW_HIDE = 0,
  SW_SHOWNORMAL = 1,
  SW_SHOWMINIMIZED = 2,
  SW_SHOWMAXIMIZED = 3,
  SW_SHOW = 5,
  SW_MINIMIZE = 6,
  SW_RESTORE = 9,
};
inline constexpr unsigned WPF_RESTORETOMAXIMIZED = 2;

struct WindowPlacement {
  unsigned flags = 0;
  unsigned showCmd = SW_SHOWNORMAL;
  int minX = -1, minY = -1, maxX = -1, maxY = -1;
  int left = 0, top = 0, right = 0, bottom = 0;
};

std::string FormatWindowPlacement(const WindowPlacement& wp);
// True only when the text holds exactly ten numbers.
bool ParseWindowPlacement(const std::string& text, WindowPlacement& wp);

bool ReadWindowPlacement(WindowPlacement& wp);
bool WriteWindowPlacement(const WindowPlacement& wp);

// A rectangle on the desktop, in pixels.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Where a stored normal rectangle opens on the desktop of today: on the work area it overlaps
// most (the primary one when it overlaps none: a monitor since removed, a hand-edited value), no
// larger than that area and wholly inside it, so the title bar and the menus can be reached.
// Nothing when the stored rectangle has no area or there is no work area: the window then opens
// as without a stored place.
std::optional<ScreenRect> FitToWorkArea(const WindowPlacement& wp, const std::vector<ScreenRect>& workAreas,
                                        std::size_t primary);

}  // namespace kv
