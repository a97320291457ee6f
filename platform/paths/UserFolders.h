#pragma once
// The per-user folders of the desktop (XDG base directories), with their usual defaults
// below HOME when the variables are unset or not absolute.
#include <string>

namespace kv::paths {

std::string HomeFolder();       // $HOME, else the password database's entry
std::string ConfigHome();       // $XDG_CONFIG_HOME, else ~/.config
std::string DataHome();         // $XDG_DATA_HOME, else ~/.local/share
std::string RuntimeFolder();    // $XDG_RUNTIME_DIR, else empty
std::string TempFolder();       // $TMPDIR, else /tmp

// The folder of the running executable (where the component and readme lie).
std::string ProgramFolder();

}  // namespace kv::paths
