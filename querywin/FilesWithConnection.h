#pragma once
// The remembered files: each query file opened or saved in a connected window, with the
// connection it was used with. An entry is the path, a separator, the connection's caption, the
// separator and the connection string (never with a password). This is the logic of the "Open
// Files with Connection" dialog: splitting entries, filtering them, and the texts it shows.
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kv::fwc {

inline constexpr const char* kSeparator = "E0999B26-D27F-4b5a-B5F2-DD16369A4347";
inline constexpr const char* kNotFoundPrefix = "[Not found] ";
// Files of this size or more are not opened (nor read by the contents filter).
inline constexpr std::uint64_t kMaxFileSize = 0x0FFFFFFF;

struct Entry {
  std::string path;
  std::string caption;
  std::string connect;
};

// False when the separator does not occur twice.
bool SplitEntry(std::string_view entry, Entry& out);
std::string JoinEntry(const Entry& entry);

// Column 0 of a row without its "[Not found] ".
std::string StripNotFoundPrefix(std::string_view text);

// The filter strings of a filter text: the pieces between ";" that are not empty, unchanged
// (blanks kept), each once.
std::set<std::string> ParseFilterStrings(std::string_view text);

// An empty set or an empty text matches. Otherwise the first occurrence of any filter string in
// the text matches (with whole word, only that first occurrence counts).
bool MatchesFilters(std::string_view text, const std::set<std::string>& filters, bool matchCase, bool wholeWord);

struct Filter {
  std::string text;  // the filter combo's text
  bool fileNames = true;
  bool fileContents = false;
  bool connections = true;
  bool connectionStrings = false;
  bool matchCase = false;
  bool wholeWord = false;
  // Inactive: an empty text, or no "look at" box checked.
  bool Inactive() const;
};

// What filling needs of the disk (tests answer it themselves).
struct Disk {
  std::function<bool(const std::string& path)> exists;
  // The whole text of a file; false with an error text when it cannot be read.
  std::function<bool(const std::string& path, std::string& text, std::string& error)> read;
};
Disk RealDisk();

struct Row {
  std::string shownPath;  // with "[Not found] " when the file is missing
  Entry entry;
};

// The rows the dialog shows for the remembered entries (given oldest first; rows come newest
// first). Stops at the first error (the rows so far stay) with its text.
std::vector<Row> FilterEntries(const std::list<std::string>& oldestFirst, const Filter& filter, const Disk& disk,
                               std::string& error);

// Removes the entry (exact comparison); true when it was there.
bool RemoveEntry(std::list<std::string>& entries, const Entry& entry);

// "999 bytes", "0.98 KB", "1.00 MB": bytes up to 3 digits, KB up to 6, MB beyond.
std::string FormatFileSize(std::uint64_t size);

// The properties text of a row: the file's name, size and time (or "File not found."), its
// connection and its connection string.
std::string PropertiesText(const std::string& path, bool exists, std::uint64_t size, const std::string& modified,
                           const std::string& caption, const std::string& connect);

// The driver library a stored string would load without an installed driver's name: the value
// of DRIVER (or SETUP) when it is not one of `installed`; empty when the string names none.
std::string UnregisteredDriver(std::string_view connect, const std::vector<std::string>& installed);

}  // namespace kv::fwc
