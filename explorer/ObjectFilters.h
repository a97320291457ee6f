#pragma once
// Folder filters of the object explorer: a name filter and a schema filter per folder and per
// connection, each an operator, a list of strings, a match-case and a whole-word flag. They are
// kept as text values under keys that name the folder and the connection; the program's state
// file carries them between runs, so keys and values keep exactly this form.
#include <map>
#include <set>
#include <string>

// Between the header ("<operator>_<match case>_<whole word>") and the strings of a value.
inline constexpr const char* kFilterValueMarker = "E90DD04A-275E-45e7-8854-D72B6194345F";

enum FilterOperator : int { kFilterEquals = 0, kFilterContains = 1, kFilterDoesNotContain = 2 };

// One half of a folder filter as stored: an empty string list does not filter.
struct FilterSetting {
  int op = kFilterContains;
  bool matchCase = false;
  bool wholeWord = false;
  std::string strings;  // as typed, separated by ";"
};

// "Tables_", "Views_", "Procs_", "SystemTables_", "AliasesSynonyms_" or "TempTables_" for a
// folder kind (sorted kinds share their folder's); empty for any other kind.
std::string FolderFilterPrefix(int folderKind);

// The keys of a folder's two filters for a connection: prefix + "Name_" (or "Schema_") + the
// long connection caption with every character but letters, digits and "_" turned into "_".
void BuildFolderFilterKeys(int folderKind, const std::string& connectionCaption, std::string& nameKey,
                           std::string& schemaKey);

// The stored value: "<operator>_<match case>_<whole word>" + marker + strings. Line breaks are
// removed from the strings (a value is one line of the state file) and the operator is kept
// within its three values.
std::string FormatFilterValue(const FilterSetting& setting);
// Reads a value; values in other forms fall back as they always have (no marker: the operator
// from the first character and the strings from the third; a short header: flags off; an
// operator out of range: Contains).
FilterSetting ParseFilterValue(const std::string& value);
// The strings part of a value (what decides whether the half filters at all).
std::string FilterStringsPart(const std::string& value);

// The strings of a filter: cut at ";", leading blanks removed (trailing ones kept), empty
// pieces dropped, each string once.
std::set<std::string> SplitFilterStrings(const std::string& text);

// Whether a text passes one half of a filter. An empty set or an empty text passes. With
// whole word a string counts only where it stands as a whole word (every occurrence is tried).
bool MatchesFilter(const std::string& text, int op, bool matchCase, bool wholeWord,
                   const std::set<std::string>& strings);

// Both halves of a folder's filter, ready for the rows of a fill.
class FolderFilter {
 public:
  FolderFilter() = default;
  FolderFilter(const std::string& nameValue, const std::string& schemaValue);
  // The name first; the schema only when the name passed.
  bool Passes(const std::string& name, const std::string& schema) const;
  bool Filters() const { return !m_names.empty() || !m_schemas.empty(); }

 private:
  FilterSetting m_name, m_schema;
  std::set<std::string> m_names, m_schemas;
};

// A folder's text with or without " (filtered)": the mark is added when a strings part is not
// empty and the text has no " (" yet; cut off at " (" when both are empty.
std::string FolderCaptionWithFilterMark(const std::string& caption, const std::string& nameValue,
                                        const std::string& schemaValue);

// The value of a key, empty when absent; a write replaces an existing value.
std::string GetStoredValue(const std::map<std::string, std::string>& values, const std::string& key);
void SetStoredValue(std::map<std::string, std::string>& values, const std::string& key, const std::string& value);
