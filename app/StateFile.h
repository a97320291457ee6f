#pragma once
// The state file "ooefs.dat": remembered folders per connection, remembered connections per
// query file, and key/value pairs (the object explorer's filters among them). Plain text,
// one entry per line, written with CRLF and read with either line end.
#include <cstddef>
#include <list>
#include <map>
#include <string>

namespace kv {

// A folder-location line: connection key + this separator + folder.
inline constexpr const char* kFolderLocationSeparator = "BA989919-4439-47B3-8C25-D133335C5804";
// A file line: path + this separator + connection caption + this separator + connection string.
inline constexpr const char* kFileConnectionSeparator = "E0999B26-D27F-4b5a-B5F2-DD16369A4347";

inline constexpr std::size_t kMaxFolderLocations = 512;
inline constexpr std::size_t kMaxFilesWithConnection = 1024;

struct StateData {
  std::list<std::string> folderLocations;      // newest first
  std::list<std::string> filesWithConnection;  // oldest first
  std::map<std::string, std::string> stateValues;  // byte-wise key order; first value of a key wins
};

// Reads the file into `data`. A missing file is created empty (mode 0600) and counts as read.
// When the file cannot be opened or read completely, returns false with an error text and
// leaves `data` as it was: a file that was not read whole must never be replaced later.
// Lines beyond the limits are skipped; of the file lines the newest (last) ones are kept.
bool LoadStateFile(const std::string& path, StateData& data, std::string& error);

// Writes `data` through a temporary file in the same folder (mode 0600), synced and renamed
// over `path`, so the old file survives any failure. Returns false with an error text when
// the file was not replaced.
bool WriteStateFile(const std::string& path, const StateData& data, std::string& error);

// The text of a file error for `path`: "'path'\n" followed by the system's text of `err`.
std::string StateFileErrorText(const std::string& path, int err);

}  // namespace kv
