#include "app/WindowPlacement.h"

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
  std::string text = GetProfileString("Settings", "WindowPos", "");
  return !text.empty() && ParseWindowPlacement(text, wp);
}

bool WriteWindowPlacement(const WindowPlacement& wp) {
  return WriteProfileString("Settings", "WindowPos", FormatWindowPlacement(wp));
}

}  // namespace kv
