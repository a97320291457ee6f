#pragma once
// The program's three recent lists (files, data sources, "DSN-less" logins): their entries,
// newest first, how a new entry replaces an old one, how they are stored in the settings and
// how they read in a menu. No window here; the main frame builds the menus from these texts.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

// Every "/" of a stored entry is written as this text, and read back as "/".
inline constexpr const char* kRecentSlashEscape = "4EE7D9ECF765";
std::string EscapeRecentEntry(std::string_view text);
std::string UnescapeRecentEntry(std::string_view text);

// The list size of the setting "Max Items": 1 to 16, anything else 16.
int RecentListSize(int maxItems);

// The menu prefix of item n (1-based): "&1 " to "&9 ", "1&0 ", then "1&1 ", "2&3 " and so on.
std::string RecentMenuPrefix(int n);

// Where a list lives in the settings and how its entries are named ("File%d" numbered from 1).
struct RecentListSpec {
  std::string section;
  std::string entryFormat;
  bool fileList = false;
};

class RecentList {
 public:
  RecentList(RecentListSpec spec, int size);

  // Adds a text (as the user sees it; stored escaped) as the newest entry. A file path is
  // made absolute and replaces the entry of the same path; another text replaces the entry
  // whose part before the "DSN-less" separator (the whole text when it has none) is the same
  // without regard to case. The oldest entry drops out of a full list. False when the text
  // cannot be an entry (empty, or a path too long to be one).
  bool Add(std::string_view text);
  // Takes an entry out of the list, also out of what another running program wrote (see Write).
  void Remove(int index);

  int Size() const { return m_size; }
  int Count() const { return static_cast<int>(m_entries.size()); }
  // The entry as stored (escaped) and as used ("/" back in place).
  const std::string& Stored(int index) const { return m_entries.at(static_cast<size_t>(index)); }
  std::string Entry(int index) const { return UnescapeRecentEntry(Stored(index)); }
  const RecentListSpec& Spec() const { return m_spec; }

  // The text an entry shows: a "DSN-less" entry its display part, a file in the program's
  // folder its name, a long path its name, a data source its DSN name or file DSN path.
  std::string DisplayName(int index, std::string_view programFolder) const;
  // The menu items: prefix and display name with every "&" doubled, in list order.
  std::vector<std::string> MenuLabels(std::string_view programFolder) const;

  // Reads the entries from the settings (entries past the size and empty ones are skipped),
  // and writes them back. Another running program may have written the section since this one
  // read it: the write reads it again under the store's lock and keeps what the other wrote
  // (MergeRecentEntries), and the list then holds what was written.
  void Read();
  bool Write(std::string* error = nullptr);

 private:
  RecentListSpec m_spec;
  int m_size;
  std::vector<std::string> m_entries;
  std::vector<std::string> m_base;     // the section as last read or written
  std::vector<std::string> m_removed;  // entries taken out since then
};

// The entries of a list of `size` after this program's changes since it read `base` (its list
// is `ours` now, `removed` holds the entries it took out) are put on `theirs` (the section as
// another running program left it): the entries this program put in front come first, then
// theirs without those and without the ones removed here. An entry is the same as another as Add
// compares them (the path of a file; the part before the "DSN-less" separator without regard to
// case). Entries are in their stored form.
std::vector<std::string> MergeRecentEntries(const std::vector<std::string>& base, const std::vector<std::string>& ours,
                                            const std::vector<std::string>& removed,
                                            const std::vector<std::string>& theirs, bool fileList, int size);

// The connection string of a recent data source: "FILEDSN=" and the text before "FILEDSN="
// for a file DSN entry, else "DSN=" and the text after the last "\".
std::string RecentDataSourceConnectString(std::string_view entry);

// A recent "DSN-less" entry's display part and connection string (the whole entry and an
// empty string when it has no separator).
std::pair<std::string, std::string> SplitRecentDsnLessEntry(std::string_view entry);

}  // namespace kv
