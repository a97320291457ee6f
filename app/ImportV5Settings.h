#pragma once
// The import of version 5.0's settings: its preferences, find histories, recent lists and
// filters are read from its key in the same store and written, renamed where the names
// changed, into this version's sections. Passwords of its remembered logins stay behind.
#include <string>

#include "platform/registry/RegistryStore.h"

namespace kv::settings {

inline constexpr const char* kV5ProductKey = "Software\\Marlowen\\Korvane (using ODBC) 5.0";
inline constexpr const char* kV6ProductKey = "Software\\Marlowen\\Korvane (using ODBC) 6.1";
// Between the shown part and the connection string of a remembered "DSN-less" login.
inline constexpr const char* kDsnLessSeparator = "AF514835-0A18-4079-B6F9-BBB2E4FCBB57";
// The old version's program, which marks its install folder.
inline constexpr const char* kV5ProgramFile = "KVODBC50.EXE";

struct V5ImportPlace {
  reg::RegistryStore* store = nullptr;
  std::string oldKey = kV5ProductKey;
  std::string newKey = kV6ProductKey;
  std::string stateFile;  // this version's state file
};

// True when the old version's key exists.
bool HasV5Settings(const V5ImportPlace& place);

// The suggested install folder of version 5.0.
std::string DefaultV5InstallFolder();

// True when `folder` holds the old version's program (its name compared without regard to case).
bool IsV5InstallFolder(const std::string& folder);

// An old remembered login in this version's form: "B | A | ..." + separator + connection
// string, from a shown part "A | B | C"; a shown part without both " | " stays as it is. An
// entry without a connection string (no separator, or nothing after it) takes its whole
// shown text as its connection string. Every password entry is dropped.
std::string ConvertV5DsnLessLoginEntry(const std::string& entry);

// Imports the old settings. From the menu (`atStartup` false) the current settings are
// replaced, except a set of this version's own values that survive; at start-up the window
// place comes along too. The old state file "ooefs.txt" of `installFolder` replaces this
// version's. True when the settings were imported; `message` then holds what went wrong
// with the state file, if anything. False with `error` when the store could not be saved
// (nothing changed then).
bool ImportV5Settings(const V5ImportPlace& place, bool atStartup, const std::string& installFolder,
                      std::string& message, std::string& error);

}  // namespace kv::settings
