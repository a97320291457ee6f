#pragma once
// The installed ODBC drivers as the driver menus offer them.
#include <string>
#include <vector>

namespace kv {

// At most this many drivers are read from the driver manager.
inline constexpr int kMaxDriverMenuItems = 2048;

// The driver names the driver manager reports (SQLDrivers), sorted byte-wise and case-
// sensitively, each once; the first 2048 reported. Empty when the driver manager cannot be
// asked.
std::vector<std::string> ListOdbcDriverNames();

}  // namespace kv
