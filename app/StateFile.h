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
  bool operator==(const StateData&) const = default;
};

// Reads the file into `data`, under the file's lock when it can be had. A missing file is
// created empty (mode 0600) and counts as read. When the file cannot be opened or read
// completely, returns false with an error text and leaves `data` as it was: a file that was not
// read whole must never be replaced later. Lines beyond the limits are skipped; of the file
// lines the newest (last) ones are kept.
bool LoadStateFile(const std::string& path, StateData& data, std::string& error);

// Writes `data` through a temporary file in the same folder (mode 0600), synced and renamed
// over `path`, so the old file survives any failure. Returns false with an error text when
// the file was not replaced. Takes no lock: SaveStateFile is the program's way to write.
bool WriteStateFile(const std::string& path, const StateData& data, std::string& error);

// Another running instance of the program may have written the file since this one read it.
// What this instance changed since it read `base` is applied on top of `theirs` (the file as it
// is now), and the rest of `theirs` is kept:
// - a pair this instance added, changed or removed wins; every other pair is theirs;
// - folder lines this instance used since (its list's front, newest first) come first, then
//   theirs, without the lines this instance let go;
// - file lines this instance remembered since (its list's end, oldest first) come last and
//   replace theirs of the same file and caption; the lines this instance let go are dropped.
StateData MergeStateData(const StateData& base, const StateData& ours, const StateData& theirs);

// Saves this instance's state under the file's lock ("<path>.lock", which a load also takes):
// the file is read again, `ours` merged into it against `base` (MergeStateData) and the result
// written and handed back in `merged`, which this instance then holds as its own and as its
// next base. A file that is gone now takes `ours` as it is; one that cannot be read is not
// replaced. False with an error text when the file was not written.
bool SaveStateFile(const std::string& path, const StateData& base, const StateData& ours, StateData& merged,
                   std::string& error);

// The text of a file error for `path`: "'path'\n" followed by the system's text of `err`.
std::string StateFileErrorText(const std::string& path, int err);

}  // namespace kv
