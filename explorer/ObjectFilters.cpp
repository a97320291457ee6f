/*
 * Converts folder filters between their stored text form and a form that can be tested against
 * names. A FilterSetting becomes text in FormatFilterValue and comes back through
 * ParseFilterValue, while BuildFolderFilterKeys gives the keys for the caller's map of stored
 * values. FolderFilter parses both halves and splits their strings once, at construction, so
 * Passes only has to compare. The header layout is shared by the formatter and the parser, and the
 * two must change together.
 */
#include "explorer/ObjectFilters.h"

#include <algorithm>

#include "common/StringHelpers.h"
#include "explorer/SchemaItems.h"

namespace {

// Must equal the length of kFilterValueMarker, because the parsers skip this many characters to
// reach the strings. Too small a value would leave part of the marker in the first string.
constexpr size_t kMarkerLength = 36;

// The number of one character, as the C library's atoi reads a one-character text.
int DigitOf(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Every position where `sought` occurs in `text`, in order.
template <class Fn>
bool AnyOccurrence(const std::string& text, const std::string& sought, bool matchCase, Fn accept) {
  // Positions are int because FindNoCase reports a miss as a negative number; the case-sensitive
  // branch converts npos to the same -1.
  int from = 0;
  while (from <= static_cast<int>(text.size())) {
    int at = -1;
    if (!matchCase) {
      at = FindNoCase(text, sought, from);
    } else if (size_t found = text.find(sought, static_cast<size_t>(from)); found != std::string::npos) {
      at = static_cast<int>(found);
    }
    if (at < 0) return false;
    if (accept(at)) return true;
    // Moves on by one character, not by the length of the match, so overlapping occurrences are
    // tried too. An occurrence that isn't a whole word doesn't end the search.
    from = at + 1;
  }
  return false;
}

bool Occurs(const std::string& text, const std::string& sought, bool matchCase, bool wholeWord) {
  return AnyOccurrence(text, sought, matchCase, [&](int at) {
    return !wholeWord || IsWholeWordAt(static_cast<int>(sought.size()), at, text);
  });
}

}  // namespace

std::string FolderFilterPrefix(int folderKind) {
  switch (UnsortedFolderKind(folderKind)) {
    case kKindTablesFolder:
      return "Tables_";
    case kKindViewsFolder:
      return "Views_";
    case kKindProceduresFolder:
      return "Procs_";
    case kKindSystemTablesFolder:
      return "SystemTables_";
    case kKindSynonymsFolder:
      return "AliasesSynonyms_";
    case kKindTempTablesFolder:
      return "TempTables_";
    default:
      return {};
  }
}

// For the tables folder and the caption "srv1.db" the keys are "Tables_Name_srv1_db" and
// "Tables_Schema_srv1_db". Both output strings are overwritten.
void BuildFolderFilterKeys(int folderKind, const std::string& connectionCaption, std::string& nameKey,
                           std::string& schemaKey) {
  const std::string prefix = FolderFilterPrefix(folderKind);
  const std::string connection = SanitizeName(connectionCaption, '_');
  nameKey = prefix + "Name_" + connection;
  schemaKey = prefix + "Schema_" + connection;
}

std::string FormatFilterValue(const FilterSetting& setting) {
  std::string strings;
  for (char c : setting.strings)
    if (c != '\r' && c != '\n') strings += c;
  // Each header field is one character wide, which ParseFilterValue relies on. Operator 1 with
  // match case on and whole word off gives "1_1_0" before the marker.
  return std::to_string(std::clamp(setting.op, 0, 2)) + "_" + (setting.matchCase ? "1" : "0") + "_" +
         (setting.wholeWord ? "1" : "0") + kFilterValueMarker + strings;
}

FilterSetting ParseFilterValue(const std::string& value) {
  FilterSetting out;
  if (value.empty()) return out;
  // The first marker is the right one even if the typed strings contain the same text, since the
  // header before it never does.
  const size_t marker = value.find(kFilterValueMarker);
  if (marker != std::string::npos) {
    const std::string header = value.substr(0, marker);
    // The fields sit at positions 0, 2 and 4 with "_" between them. Each is read only if the
    // header reaches that far, so "2_1" sets the operator and match case and leaves whole word
    // off.
    if (header.size() > 0) out.op = DigitOf(header[0]);
    if (header.size() > 2) out.matchCase = DigitOf(header[2]) != 0;
    if (header.size() > 4) out.wholeWord = DigitOf(header[4]) != 0;
    out.strings = value.substr(marker + kMarkerLength);
  } else {
    out.op = DigitOf(value[0]);
    out.strings = value.size() > 2 ? value.substr(2) : std::string();
  }
  // Only the digits 3 to 9 end up here. A character that isn't a digit was already read as 0,
  // which is kFilterEquals.
  if (out.op < 0 || out.op > 2) out.op = kFilterContains;
  return out;
}

std::string FilterStringsPart(const std::string& value) {
  const size_t marker = value.find(kFilterValueMarker);
  if (marker != std::string::npos) return value.substr(marker + kMarkerLength);
  return value.size() > 2 ? value.substr(2) : std::string();
}

std::set<std::string> SplitFilterStrings(const std::string& text) {
  std::set<std::string> out;
  // The added ";" ends the last piece, so the loop needs no special case after it. "a; b;;a" gives
  // the pieces "a", "b", "" and "a", and the set keeps "a" and "b".
  const std::string all = text + ";";
  size_t start = 0;
  for (size_t at = all.find(';'); at != std::string::npos; start = at + 1, at = all.find(';', start)) {
    std::string piece = TrimLeft(std::string_view(all).substr(start, at - start));
    if (!piece.empty()) out.insert(piece);
  }
  return out;
}

// Equals and Contains pass when one string fits; Does Not Contain passes only when none occurs.
// Equals ignores the whole-word flag. An object without a schema passes any schema filter, because
// the empty text is accepted before the operator is looked at.
bool MatchesFilter(const std::string& text, int op, bool matchCase, bool wholeWord,
                   const std::set<std::string>& strings) {
  if (strings.empty() || text.empty()) return true;
  switch (op) {
    case kFilterEquals:
      for (const std::string& s : strings)
        if (matchCase ? text == s : EqualsNoCase(text, s)) return true;
      return false;
    case kFilterContains:
      for (const std::string& s : strings)
        if (Occurs(text, s, matchCase, wholeWord)) return true;
      return false;
    case kFilterDoesNotContain:
      for (const std::string& s : strings)
        if (Occurs(text, s, matchCase, wholeWord)) return false;
      return true;
    // Not reached with a parsed setting, whose operator ParseFilterValue keeps within 0 to 2.
    default:
      return false;
  }
}

// Members are initialized in the order of their declaration, so m_name and m_schema must stay
// declared before the sets that are split from them.
FolderFilter::FolderFilter(const std::string& nameValue, const std::string& schemaValue)
    : m_name(ParseFilterValue(nameValue)),
      m_schema(ParseFilterValue(schemaValue)),
      m_names(SplitFilterStrings(m_name.strings)),
      m_schemas(SplitFilterStrings(m_schema.strings)) {}

bool FolderFilter::Passes(const std::string& name, const std::string& schema) const {
  return MatchesFilter(name, m_name.op, m_name.matchCase, m_name.wholeWord, m_names) &&
         MatchesFilter(schema, m_schema.op, m_schema.matchCase, m_schema.wholeWord, m_schemas);
}

// Repeated calls don't add the mark twice: "Tables" becomes "Tables (filtered)", stays so while a
// filter is set, and goes back to "Tables" once both are empty.
std::string FolderCaptionWithFilterMark(const std::string& caption, const std::string& nameValue,
                                        const std::string& schemaValue) {
  const size_t mark = caption.find(" (");
  const bool filtered = !FilterStringsPart(nameValue).empty() || !FilterStringsPart(schemaValue).empty();
  if (filtered && mark == std::string::npos) return caption + " (filtered)";
  if (!filtered && mark != std::string::npos) return caption.substr(0, mark);
  return caption;
}

// Looks the key up without inserting it. A stored empty value can't be told from a missing key.
std::string GetStoredValue(const std::map<std::string, std::string>& values, const std::string& key) {
  auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}

void SetStoredValue(std::map<std::string, std::string>& values, const std::string& key, const std::string& value) {
  values[key] = value;
}
