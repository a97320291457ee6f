/*
 * Keeps the main window's placement as one line of ten comma-separated numbers in the profile, and
 * fits a stored rectangle to the screens present now. Reading and writing go through the parser
 * and the formatter, which must agree on the order of the fields. FitToWorkArea works only on its
 * arguments, so the caller supplies the work areas and decides what to do when it returns nothing.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/registry/Profile.h"

namespace kv {

std::string FormatWindowPlacement(const WindowPlacement& wp) {
  return std::to_string(wp.flags) + "," + std::to_string(wp.showCmd) + "," + std::to_string(wp.minX) +
         "," + std::to_string(wp.minY) + "," + std::to_string(wp.maxX) + "," + std::to_string(wp.maxY) +
         "," + std::to_string(wp.left) + "," + std::to_string(wp.top) + "," + std::to_string(wp.right) +
         "," + std::to_string(wp.bottom);
}

// All or nothing: the numbers are gathered first and `wp` is assigned at the very end, so refused
// text leaves the caller's values as they were.
bool ParseWindowPlacement(const std::string& text, WindowPlacement& wp) {
  std::vector<long> numbers;
  std::size_t pos = 0;
  while (true) {
    auto comma = text.find(',', pos);
    std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    const char* begin = part.c_str();
    while (*begin == ' ') ++begin;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(begin, &end, 10);
    // An empty part, as in "1,,2" or after a trailing comma, fails on end == begin, and "12x"
    // fails on the leftover character. The range spans both signed and unsigned 32-bit values,
    // since the first two fields are unsigned and the rest signed.
    if (end == begin || *end != '\0' || errno != 0 || n < -2147483648L || n > 4294967295L) return false;
    numbers.push_back(n);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  if (numbers.size() != 10) return false;
  WindowPlacement out;
  out.flags = static_cast<unsigned>(numbers[0]);
  out.showCmd = static_cast<unsigned>(numbers[1]);
  out.minX = static_cast<int>(numbers[2]);
  out.minY = static_cast<int>(numbers[3]);
  out.maxX = static_cast<int>(numbers[4]);
  out.maxY = static_cast<int>(numbers[5]);
  out.left = static_cast<int>(numbers[6]);
  out.top = static_cast<int>(numbers[7]);
  out.right = static_cast<int>(numbers[8]);
  out.bottom = static_cast<int>(numbers[9]);
  wp = out;
  return true;
}

bool ReadWindowPlacement(WindowPlacement& wp) {
  // A missing entry reads as empty text and counts as no stored placement.
  std::string text = GetProfileString("Settings", "WindowPos", "");
  return !text.empty() && ParseWindowPlacement(text, wp);
}

std::optional<ScreenRect> FitToWorkArea(const WindowPlacement& wp, const std::vector<ScreenRect>& workAreas,
                                        std::size_t primary) {
  // The stored numbers may be anything a hand could write: worked out in 64 bits.
  const long long left = wp.left, top = wp.top;
  const long long width = static_cast<long long>(wp.right) - left;
  const long long height = static_cast<long long>(wp.bottom) - top;
  if (width <= 0 || height <= 0 || workAreas.empty()) return std::nullopt;
  // Length shared by two spans, 0 when they are apart: 100 to 900 against 0 to 500 gives min(900,
  // 500) - max(100, 0) = 400.
  auto overlap = [](long long a, long long aLength, long long b, long long bLength) {
    return std::max(0LL, std::min(a + aLength, b + bLength) - std::max(a, b));
  };
  // The primary area is the answer unless another overlaps; an index out of range falls back to
  // the first. The strict comparison below keeps the earlier area on a tie.
  std::size_t best = primary < workAreas.size() ? primary : 0;
  long long bestArea = 0;
  for (std::size_t i = 0; i < workAreas.size(); ++i) {
    const ScreenRect& a = workAreas[i];
    const long long area = overlap(left, width, a.x, a.width) * overlap(top, height, a.y, a.height);
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  const ScreenRect& area = workAreas[best];
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  ScreenRect out;
  out.width = static_cast<int>(std::min<long long>(width, area.width));
  out.height = static_cast<int>(std::min<long long>(height, area.height));
  // The furthest left edge that still keeps the window inside. For an area at 1920 that is 1920
  // wide and a window 800 wide it is 3040, so a stored left of 3500 becomes 3040. The size was cut
  // to the area first, so this is never below area.x, as clamp requires.
  const long long lastX = static_cast<long long>(area.x) + area.width - out.width;
  const long long lastY = static_cast<long long>(area.y) + area.height - out.height;
  out.x = static_cast<int>(std::clamp<long long>(left, area.x, lastX));
  out.y = static_cast<int>(std::clamp<long long>(top, area.y, lastY));
  return out;
}

bool WriteWindowPlacement(const WindowPlacement& wp) {
  return WriteProfileString("Settings", "WindowPos", FormatWindowPlacement(wp));
}

}  // namespace kv
