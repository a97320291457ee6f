#pragma once
// The main window's placement, kept as one text value "Settings" / "WindowPos": ten numbers
// "flags,show command,min x,min y,max x,max y,left,top,right,bottom".
#include <string>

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

}  // namespace kv
