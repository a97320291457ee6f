/*
 * Turns the remembered strings into dialog rows and into the texts shown for them. FilterEntries
 * does the main work: it splits each string, tests the parts that the filter names and reaches
 * files only through the Disk functions, which RealDisk binds to the file system. A row keeps its
 * split Entry, and JoinEntry must rebuild the stored string from it exactly, because RemoveEntry
 * finds it by comparison. UnregisteredDriver stands apart and checks a connection string against a
 * list of driver names.
 */
#include "querywin/FilesWithConnection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "common/ConnectString.h"
#include "common/StringHelpers.h"
#include "querywin/SqlFile.h"

namespace kv::fwc {

// Only the first two separators count; a third would stay inside `connect`. `out` is left
// untouched when the result is false.
bool SplitEntry(std::string_view entry, Entry& out) {
  const std::string_view sep = kSeparator;
  const std::size_t first = entry.find(sep);
  if (first == std::string_view::npos) return false;
  const std::size_t second = entry.find(sep, first + sep.size());
  if (second == std::string_view::npos) return false;
  out.path = std::string(entry.substr(0, first));
  out.caption = std::string(entry.substr(first + sep.size(), second - first - sep.size()));
  out.connect = std::string(entry.substr(second + sep.size()));
  return true;
}

std::string JoinEntry(const Entry& e) { return e.path + kSeparator + e.caption + kSeparator + e.connect; }

std::string StripNotFoundPrefix(std::string_view text) {
  const std::string_view prefix = kNotFoundPrefix;
  if (text.substr(0, prefix.size()) == prefix) text.remove_prefix(prefix.size());
  return std::string(text);
}

std::set<std::string> ParseFilterStrings(std::string_view text) {
  std::set<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    // ";;a; b;" gives "a" and " b": empty pieces are skipped and the blank is kept.
    if (end > start) out.insert(std::string(text.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

bool MatchesFilters(std::string_view text, const std::set<std::string>& filters, bool matchCase, bool wholeWord) {
  // A filter text of nothing but semicolons gives an empty set, so each part that is tested then
  // matches.
  if (filters.empty() || text.empty()) return true;
  for (const std::string& f : filters) {
    int at;
    if (matchCase) {
      const std::size_t pos = text.find(f);
      at = pos == std::string_view::npos ? -1 : static_cast<int>(pos);
    } else {
      at = FindNoCase(text, f, 0);
    }
    if (at < 0) continue;
    if (!wholeWord || IsWholeWordAt(static_cast<int>(f.size()), at, text)) return true;
  }
  return false;
}

bool Filter::Inactive() const {
  return text.empty() || !(fileNames || fileContents || connections || connectionStrings);
}

Disk RealDisk() {
  Disk d;
  d.exists = [](const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts as existing, while a folder or a
    // device does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  d.read = [](const std::string& path, std::string& text, std::string& error) {
    // Read as the editor reads it, so that the filter sees the SQL the file opens to.
    sqlfile::LoadedFile file = sqlfile::ReadSqlFile(path);
    switch (file.result) {
      case sqlfile::ReadResult::Ok:
        text = std::move(file.text);
        return true;
      case sqlfile::ReadResult::TooLarge:
        // The same limit as opening: a huge file is not read into memory to be filtered.
        text.clear();
        return true;
      case sqlfile::ReadResult::NotFound:
      case sqlfile::ReadResult::Failed:
        break;
      case sqlfile::ReadResult::BrokenMark:
        error = "'" + path + "'.\nThe file could not be read. " + file.error;
        return false;
    }
    // NotFound can end here although `exists` was asked before, since the file may vanish between
    // the two calls.
    error = "'" + path + "'.\nThe file could not be read.";
    return false;
  };
  return d;
}

std::vector<Row> FilterEntries(const std::list<std::string>& oldestFirst, const Filter& filter, const Disk& disk,
                               std::string& error) {
  std::vector<Row> rows;
  error.clear();
  const bool active = !filter.Inactive();
  const std::set<std::string> filters = active ? ParseFilterStrings(filter.text) : std::set<std::string>{};
  // One path may stand in several entries with different connections. These sets carry the result
  // of the contents test from one entry to the next, so a file is read at most once in a call.
  std::set<std::string> matched, examined;
  auto matches = [&](std::string_view text) {
    return MatchesFilters(text, filters, filter.matchCase, filter.wholeWord);
  };
  for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
    Entry e;
    if (!SplitEntry(*it, e)) continue;
    // An inactive filter shows each entry that splits and skips the tests below. Otherwise the
    // first hit decides, and the contents come last because they need the disk.
    bool shown = !active;
    if (!shown && filter.fileNames && matches(e.path)) shown = true;
    if (!shown && filter.connections && matches(e.caption)) shown = true;
    if (!shown && filter.connectionStrings && matches(e.connect)) shown = true;
    if (!shown && filter.fileContents) {
      // Paths name files case-sensitively here: the path itself is the key.
      if (matched.count(e.path)) {
        shown = true;
      } else if (!examined.count(e.path)) {
        examined.insert(e.path);
        if (disk.exists(e.path)) {
          std::string text;
          // `read` has filled `error` by now. The caller must look at it, as the rows alone do not
          // tell that the list was cut short.
          if (!disk.read(e.path, text, error)) return rows;
          // MatchesFilters takes an empty text as a match. Without the first test, empty files and
          // those too large to read, which also come back empty, would be shown.
          if (!text.empty() && matches(text)) {
            matched.insert(e.path);
            shown = true;
          }
        }
      }
    }
    if (!shown) continue;
    Row row;
    // The path must be used before the next line moves `e` into the row.
    row.shownPath = disk.exists(e.path) ? e.path : kNotFoundPrefix + e.path;
    row.entry = std::move(e);
    rows.push_back(std::move(row));
  }
  return rows;
}

bool RemoveEntry(std::list<std::string>& entries, const Entry& entry) {
  // The path in `entry` must be the stored one, without the not-found prefix, or nothing is equal.
  // Of several equal entries only the first is erased.
  const std::string joined = JoinEntry(entry);
  const auto it = std::find(entries.begin(), entries.end(), joined);
  if (it == entries.end()) return false;
  entries.erase(it);
  return true;
}

// The unit follows the count of decimal digits but the division uses 1024, so values below one
// occur: 1000 gives "0.98 KB" and 1000000 gives "0.95 MB".
std::string FormatFileSize(std::uint64_t size) {
  const std::string digits = std::to_string(size);
  char buf[64];
  if (digits.size() <= 3) return digits + " bytes";
  if (digits.size() <= 6) {
    std::snprintf(buf, sizeof buf, "%.2f KB", static_cast<double>(size) / 1024.0);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(size) / 1048576.0);
  return buf;
}

std::string PropertiesText(const std::string& path, bool exists, std::uint64_t size, const std::string& modified,
                           const std::string& caption, const std::string& connect) {
  // `size` and `modified` are used only when `exists` is true.
  std::string text = exists ? path + " - Properties\n\nLogical size: " + FormatFileSize(size) +
                                  "; Date modified: " + modified
                            : path + " - Properties\n\nFile not found.";
  text += "\n\n" + caption;
  if (!connect.empty()) text += " - Connection String\n\n" + connect;
  return text + "\n\n[Press Ctrl+C to copy.]";
}

std::string UnregisteredDriver(std::string_view connect, const std::vector<std::string>& installed) {
  for (const char* key : {"DRIVER", "SETUP"}) {
    const std::optional<std::string> value = GetConnectStringValue(connect, key);
    if (!value || value->empty()) continue;
    const std::string name = Trim(*value);
    const bool known = std::any_of(installed.begin(), installed.end(),
                                   [&](const std::string& d) { return EqualsNoCase(d, name); });
    // A known DRIVER does not end the loop: SETUP is still tested. Names are compared trimmed and
    // without regard to case.
    if (!known) return name;
  }
  return {};
}

}  // namespace kv::fwc
