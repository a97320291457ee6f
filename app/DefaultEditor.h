#pragma once
// Registration of the program as the desktop's handler of SQL files: a desktop entry in
// $XDG_DATA_HOME/applications and the default-application entries of
// $XDG_CONFIG_HOME/mimeapps.list. Entries of other programs are left as they are.
#include <string>

namespace kv {

inline constexpr const char* kDesktopEntryName = "kvodbc61.desktop";

// True registers `programPath` (the program's absolute path), false removes the registration.
// Never raises; false when a file could not be written.
bool SetDefaultEditor(bool registerIt, const std::string& programPath);

// The Exec value of a desktop entry that opens one file with the program.
std::string DesktopExecLine(const std::string& programPath);

}  // namespace kv
