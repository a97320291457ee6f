/*
 * Keeps a newest-first list of texts in memory and moves it to and from numbered profile values.
 * Entries stay escaped in memory, so comparing, merging and storing work on the same form, and the
 * escape is undone only when an entry is shown or used. Read takes a snapshot beside the list; Add
 * and Remove then change memory alone. Write uses that snapshot to tell this program's changes
 * from those another program made to the same section, and starts a new snapshot once the save
 * succeeds.
 */
#include "app/RecentLists.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "app/ConnectionBookkeeping.h"
#include "common/ConnectString.h"
#include "common/StringHelpers.h"
#include "platform/registry/Profile.h"

namespace kv {

namespace {

// Also the number of slots Write reads and rewrites, whatever the size of the list itself.
constexpr int kMaxRecentItems = 16;
// Paths at least this long show their file name alone.
constexpr size_t kLongDisplayPath = 116;

// The format comes from the list's spec and goes straight to snprintf, so it must hold exactly one
// int conversion: "File%d" with 3 gives "File3". A name longer than 127 characters is cut.
std::string EntryName(const std::string& format, int n) {
  char name[128];
  std::snprintf(name, sizeof name, format.c_str(), n);
  return name;
}

// The part of an entry that identifies it: before the "DSN-less" separator, or all of it.
std::string_view MatchPart(std::string_view entry) {
  const size_t sep = entry.find(kDsnLessSeparator);
  return sep == std::string_view::npos ? entry : entry.substr(0, sep);
}

std::string FileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string EscapeRecentEntry(std::string_view text) { return ReplaceAll(text, "/", kRecentSlashEscape); }

std::string UnescapeRecentEntry(std::string_view text) { return ReplaceAll(text, kRecentSlashEscape, "/"); }

int RecentListSize(int maxItems) { return maxItems < 1 || maxItems > kMaxRecentItems ? kMaxRecentItems : maxItems; }

std::string RecentMenuPrefix(int n) {
  if (n < 10) return "&" + std::to_string(n) + " ";
  if (n == 10) return "1&0 ";
  const std::string digits = std::to_string(n);
  return digits.substr(0, 1) + "&" + digits.substr(1) + " ";
}

RecentList::RecentList(RecentListSpec spec, int size) : m_spec(std::move(spec)), m_size(RecentListSize(size)) {}

bool RecentList::Add(std::string_view text) {
  if (text.empty()) return false;
  std::string entry(text);
  if (m_spec.fileList) {
    std::error_code ec;
    // The error_code overload reports failure as a refused entry instead of an exception.
    // Normalizing is purely textual: "/a/b/../c.sql" becomes "/a/c.sql", and symbolic links are
    // not followed.
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(entry), ec);
    if (ec) return false;
    entry = full.lexically_normal().string();
    // Measured before escaping, because each "/" grows to twelve characters in the stored form.
    if (entry.size() >= PATH_MAX) return false;
  }
  const std::string stored = EscapeRecentEntry(entry);
  int match = -1;
  for (int i = 0; i < Count(); ++i) {
    const std::string& old = m_entries[static_cast<size_t>(i)];
    const bool same = m_spec.fileList ? old == stored : EqualsNoCase(MatchPart(old), MatchPart(stored));
    if (same) {
      match = i;
      break;
    }
  }
  // The old copy goes before the new one is put in front, so adding a known entry to a full list
  // moves it up and drops nothing.
  if (match >= 0) m_entries.erase(m_entries.begin() + match);
  m_entries.insert(m_entries.begin(), stored);
  if (Count() > m_size) m_entries.resize(static_cast<size_t>(m_size));
  return true;
}

void RecentList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  // Remembered until the next successful Write; without it the merge would find the entry still in
  // the profile and bring it back.
  m_removed.push_back(m_entries[static_cast<size_t>(index)]);
  m_entries.erase(m_entries.begin() + index);
}

std::string RecentList::DisplayName(int index, std::string_view programFolder) const {
  const std::string entry = Entry(index);
  const size_t sep = entry.find(kDsnLessSeparator);
  if (sep != std::string::npos) return entry.substr(0, sep);
  if (m_spec.fileList) {
    const std::string inProgramFolder = std::string(programFolder) + "/" + FileName(entry);
    // Only a file directly in the folder is shortened: with "/opt/app", "/opt/app/a.sql" shows as
    // "a.sql" but "/opt/app/sub/a.sql" keeps its path.
    if (!programFolder.empty() && entry == inProgramFolder) return FileName(entry);
    if (entry.size() < kLongDisplayPath) return entry;
    return FileName(entry);
  }
  const int fileDsn = FindNoCase(entry, "FILEDSN=");
  if (fileDsn >= 0) return entry.substr(0, static_cast<size_t>(fileDsn));
  const size_t backslash = entry.rfind('\\');
  return backslash == std::string::npos ? entry : entry.substr(backslash + 1);
}

std::vector<std::string> RecentList::MenuLabels(std::string_view programFolder) const {
  std::vector<std::string> labels;
  for (int i = 0; i < Count(); ++i) {
    const std::string shown = DisplayName(i, programFolder);
    // Stops rather than skips, so that label i still belongs to entry i.
    if (shown.empty()) break;
    labels.push_back(RecentMenuPrefix(i + 1) + ReplaceAll(shown, "&", "&&"));
  }
  return labels;
}

void RecentList::Read() {
  m_entries.clear();
  for (int n = 1; n <= m_size; ++n) {
    std::string stored = GetProfileString(m_spec.section, EntryName(m_spec.entryFormat, n), "");
    // Gaps in the numbering are closed here, so an index in memory need not match the number of
    // the stored value.
    if (!stored.empty()) m_entries.push_back(std::move(stored));
  }
  m_base = m_entries;
  m_removed.clear();
}

namespace {

void AddWrites(ProfileBatch& batch, const RecentListSpec& spec, const std::vector<std::string>& entries) {
  // Runs over all sixteen slots and deletes those past the end, so a list that became shorter
  // leaves no old values behind.
  for (int n = 1; n <= kMaxRecentItems; ++n) {
    const std::string name = EntryName(spec.entryFormat, n);
    if (n <= static_cast<int>(entries.size()))
      batch.WriteString(spec.section, name, entries[static_cast<size_t>(n - 1)]);
    else
      batch.DeleteEntry(spec.section, name);
  }
}

}  // namespace

bool RecentList::Write(std::string* error) {
  ProfileBatch batch;
  // What the session keeps when the settings cannot be read.
  AddWrites(batch, m_spec, m_entries);
  std::vector<std::string> merged = m_entries;
  const bool saved = batch.Commit(error, [&](const reg::Key& root) {
    std::vector<std::string> theirs;
    for (int n = 1; n <= kMaxRecentItems; ++n)
      if (auto v = ProfileStringIn(root, m_spec.section, EntryName(m_spec.entryFormat, n)); v && !v->empty())
        theirs.push_back(*v);
    // The merge works on what the profile holds now, and its result replaces the writes queued
    // before the commit.
    merged = MergeRecentEntries(m_base, m_entries, m_removed, theirs, m_spec.fileList, m_size);
    batch.Clear();
    AddWrites(batch, m_spec, merged);
  });
  // After a failed save the list, the snapshot and the removals stay as they were, so a later
  // Write can merge the same changes again.
  if (saved) {
    m_entries = merged;
    m_base = std::move(merged);
    m_removed.clear();
  }
  return saved;
}

std::vector<std::string> MergeRecentEntries(const std::vector<std::string>& base, const std::vector<std::string>& ours,
                                            const std::vector<std::string>& removed,
                                            const std::vector<std::string>& theirs, bool fileList, int size) {
  auto same = [fileList](const std::string& a, const std::string& b) {
    return fileList ? a == b : EqualsNoCase(MatchPart(a), MatchPart(b));
  };
  auto among = [&same](const std::string& entry, const std::vector<std::string>& list) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& e) { return same(entry, e); });
  };
  // Walked from the end, the entries of ours that stand in base in the same order are the ones
  // this program left as they were; those before them it put in front since.
  std::size_t kept = 0;
  // With base A, B, C and ours B, A, C (B was used again), C and A match from the end, but B now
  // lies behind the search position. So kept is 2 and only B counts as put in front.
  auto b = base.rbegin();
  for (auto o = ours.rbegin(); o != ours.rend(); ++o, ++kept) {
    b = std::find(b, base.rend(), *o);
    if (b == base.rend()) break;
    ++b;
  }
  std::vector<std::string> merged(ours.begin(), ours.end() - static_cast<std::ptrdiff_t>(kept));
  // An entry removed and later added again is in ours, so it does not count as gone.
  std::vector<std::string> gone;
  for (const std::string& r : removed)
    if (!among(r, ours)) gone.push_back(r);
  for (const std::string& entry : theirs)
    if (!among(entry, merged) && !among(entry, gone)) merged.push_back(entry);
  // The cut falls on the tail, so the entries this program put in front are the last to be lost.
  if (merged.size() > static_cast<std::size_t>(std::max(size, 0))) merged.resize(static_cast<std::size_t>(size));
  return merged;
}

std::string RecentDataSourceConnectString(std::string_view entry) {
  const int fileDsn = FindNoCase(entry, "FILEDSN=");
  // A path holding ";" or braces is quoted, so it cannot add entries of its own; a data source
  // name that could is never written unbraced (the connect refuses it).
  if (fileDsn >= 0) return "FILEDSN=" + QuoteConnectStringValue(entry.substr(0, static_cast<size_t>(fileDsn)));
  const size_t backslash = entry.rfind('\\');
  return DataSourceConnectString(backslash == std::string_view::npos ? entry : entry.substr(backslash + 1));
}

std::pair<std::string, std::string> SplitRecentDsnLessEntry(std::string_view entry) {
  const size_t sep = entry.find(kDsnLessSeparator);
  if (sep == std::string_view::npos) return {std::string(entry), {}};
  const size_t after = sep + std::string_view(kDsnLessSeparator).size();
  return {std::string(entry.substr(0, sep)), std::string(entry.substr(after))};
}

}  // namespace kv
