/*
 * Carries groups of options between the profile and plain structs, and checks the numbers and
 * separator that a user types. Each Read fills a struct from stored values, with a default for
 * what is missing and a repair for some numbers out of range; the Write methods store the fields
 * under the same names. The Check functions return a message on failure and nothing on success,
 * and those for numbers hand over the parsed value only when it is in range. Reading and writing
 * share no state beyond the profile passed in.
 */
#include "app/OptionSettings.h"

#include <cctype>
#include <climits>

#include "app/RecentLists.h"
#include "common/StringHelpers.h"
#include "connection/DbmsInfo.h"

namespace kvopt {
namespace {

// Flags are stored as integers, and any number other than zero reads as true.
bool GetBool(const kv::IProfile& p, const char* section, const char* name, bool def) {
  return p.GetInt(section, name, def ? 1 : 0) != 0;
}

// A value outside the range is replaced by the fallback, not moved to the nearest bound: a stored
// tab size of 0 becomes 4, not 1.
int InRangeOr(int value, int low, int high, int fallback) {
  return value < low || value > high ? fallback : value;
}

// A required number in low..high; `required` is the message for an empty text.
std::optional<std::string> CheckRange(const std::string& text, long long low, long long high,
                                      const std::string& required, int& value) {
  // Trimming first makes a text of blanks count as empty, so it gets the message for a required
  // field.
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return required;
  const long long n = ParseDecimal(trimmed);
  // The comparison is made in long long, before narrowing. A huge entry such as 99999999999 is
  // therefore refused instead of wrapping into a valid int.
  if (n < low || n > high)
    return "Please enter a number between " + std::to_string(low) + " and " + std::to_string(high) + ".";
  // The one place that sets `value`; on each error path the caller's number stays as it was.
  value = static_cast<int>(n);
  return std::nullopt;
}

}  // namespace

// `themeDefault` counts only while no theme choice is stored.
EnvironmentOptions EnvironmentOptions::Read(const kv::IProfile& p, bool themeDefault) {
  EnvironmentOptions o;
  o.displayOpenConnections = GetBool(p, kEnvConnections, "Display OC in CM", false);
  o.displayDisconnectPrompt = GetBool(p, kEnvConnections, "Display Disconnect Prompt", true);
  o.populateFindWhat = GetBool(p, kEnvFind, "Populate Find What", true);
  o.closeFindDialog = GetBool(p, kEnvFind, "Close Find Dialog", false);
  o.displayInfoMessages = GetBool(p, kEnvFind, "Display Info Messages", true);
  o.explorerTheme = GetBool(p, kEnvOther, "Explorer Theme", themeDefault);
  return o;
}

// Leaves out the theme, which WriteExplorerTheme stores on its own; saving the whole struct takes
// both calls.
void EnvironmentOptions::WriteConnectionsAndFind(kv::IProfile& p) const {
  p.WriteInt(kEnvConnections, "Display OC in CM", displayOpenConnections);
  p.WriteInt(kEnvConnections, "Display Disconnect Prompt", displayDisconnectPrompt);
  p.WriteInt(kEnvFind, "Populate Find What", populateFindWhat);
  p.WriteInt(kEnvFind, "Close Find Dialog", closeFindDialog);
  p.WriteInt(kEnvFind, "Display Info Messages", displayInfoMessages);
}

void EnvironmentOptions::WriteExplorerTheme(kv::IProfile& p) const {
  p.WriteInt(kEnvOther, "Explorer Theme", explorerTheme);
}

EditorOptions EditorOptions::Read(const kv::IProfile& p) {
  EditorOptions o;
  o.tabSize = InRangeOr(p.GetInt(kEditor, "Tab Size", 4), 1, kMaxTabSize, 4);
  o.saveTabsAsSpaces = GetBool(p, kEditor, "Save Tabs As Spaces", false);
  // The largest limit is also the default, so a missing, zero, negative or oversized number gives
  // the full undo depth.
  o.maxUndoLimit = InRangeOr(p.GetInt(kEditor, "Max Undo Limit", kMaxUndoLimit), 1, kMaxUndoLimit, kMaxUndoLimit);
  o.defaultEditor = GetBool(p, kEditor, "Default Editor", false);
  o.wordWrap = GetBool(p, kEditor, "WrapWord", false);
  return o;
}

void EditorOptions::WriteDefaultEditor(kv::IProfile& p) const { p.WriteInt(kEditor, "Default Editor", defaultEditor); }

// Leaves out the default-editor flag, which WriteDefaultEditor stores separately. A new editor
// option has to be added to one of the two as well as to Read.
void EditorOptions::WriteEditing(kv::IProfile& p) const {
  p.WriteInt(kEditor, "Tab Size", tabSize);
  p.WriteInt(kEditor, "Save Tabs As Spaces", saveTabsAsSpaces);
  p.WriteInt(kEditor, "Max Undo Limit", maxUndoLimit);
  p.WriteInt(kEditor, "WrapWord", wordWrap ? 1 : 0);
}

NewConnectionOptions NewConnectionOptions::Read(const kv::IProfile& p) {
  NewConnectionOptions o;
  o.loginTimeout = p.GetInt(kNewConnections, "Login Time-Out", 70);
  // Only negative numbers are repaired: 0 is a valid time-out and is kept.
  if (o.loginTimeout < 0) o.loginTimeout = 70;
  o.batchSeparator = NormalizeBatchSeparator(p.GetString(kNewConnections, "Batch Separator", "GO"));
  // The spelling of this name is what finds the stored value. Write and the settings import use it
  // too, so it can only change in all of them together.
  o.doNotExecContinuously = GetBool(p, kNewConnections, "Do Not Exec Continuosly", true);
  o.useQuotedIdentifiers = GetBool(p, kNewConnections, "Use QI", true);
  o.displayDbmsNameVersion = GetBool(p, kNewConnections, "Display DBMS Name Version", false);
  o.autoCommit = GetBool(p, kTransactions, "Auto Commit", true);
  o.isolationLevel = p.GetInt(kTransactions, "Isolation Level", 0);
  return o;
}

// Starts from the struct's own member defaults without consulting the profile, and writes nothing
// itself. The name and version display is turned on here, although Read falls back to off for it.
NewConnectionOptions NewConnectionOptions::ResetAll() {
  NewConnectionOptions o;
  o.displayDbmsNameVersion = true;
  return o;
}

void NewConnectionOptions::Write(kv::IProfile& p) const {
  p.WriteInt(kNewConnections, "Login Time-Out", loginTimeout);
  // An empty separator is stored as a marker text, so the stored value is never empty. Read passes
  // whatever it finds through NormalizeBatchSeparator.
  p.WriteString(kNewConnections, "Batch Separator", batchSeparator.empty() ? "<NULL>" : batchSeparator);
  p.WriteInt(kNewConnections, "Do Not Exec Continuosly", doNotExecContinuously);
  p.WriteInt(kNewConnections, "Use QI", useQuotedIdentifiers);
  p.WriteInt(kNewConnections, "Display DBMS Name Version", displayDbmsNameVersion);
  p.WriteInt(kTransactions, "Auto Commit", autoCommit);
  p.WriteInt(kTransactions, "Isolation Level", isolationLevel);
}

ResultsOptions ResultsOptions::Read(const kv::IProfile& p) {
  ResultsOptions o;
  o.trimTrailingWsc = GetBool(p, kResultsGeneral, "Trim Trailing WSC", true);
  o.beep = GetBool(p, kResultsGeneral, "Beep", false);
  o.msAccuracy = GetBool(p, kResultsGeneral, "Ms Accuracy", true);
  o.sortColumn = GetBool(p, kResultsGrid, "Sort Column", true);
  o.autoAdjustColWidth = GetBool(p, kResultsGrid, "Auto Adjust Col Width", false);
  o.checkMemoryUsage = GetBool(p, kResultsGrid, "Check Memory Usage", true);
  o.sizeColsToFit = GetBool(p, kResultsGrid, "Size Cols to Fit", true);
  o.textTabSize = InRangeOr(p.GetInt(kResultsText, "Tab Size", 4), 1, kMaxTabSize, 4);
  o.textSaveTabsAsSpaces = GetBool(p, kResultsText, "Save Tabs As Spaces", false);
  o.textWordWrap = GetBool(p, kResultsText, "WrapWord", false);
  return o;
}

void ResultsOptions::Write(kv::IProfile& p) const {
  p.WriteInt(kResultsGeneral, "Trim Trailing WSC", trimTrailingWsc);
  p.WriteInt(kResultsGeneral, "Beep", beep);
  p.WriteInt(kResultsGeneral, "Ms Accuracy", msAccuracy);
  // Stored as the opposite of Sort Column, so the two can't both be on after a write. Read looks
  // at Sort Column alone, which makes that one decisive if they disagree.
  p.WriteInt(kResultsGrid, "Select Column", !sortColumn);
  p.WriteInt(kResultsGrid, "Sort Column", sortColumn);
  p.WriteInt(kResultsGrid, "Auto Adjust Col Width", autoAdjustColWidth);
  p.WriteInt(kResultsGrid, "Check Memory Usage", checkMemoryUsage);
  p.WriteInt(kResultsGrid, "Size Cols to Fit", sizeColsToFit);
  p.WriteInt(kResultsText, "Tab Size", textTabSize);
  p.WriteInt(kResultsText, "Save Tabs As Spaces", textSaveTabsAsSpaces);
  p.WriteInt(kResultsText, "WrapWord", textWordWrap ? 1 : 0);
}

ExplorerOptions ExplorerOptions::Read(const kv::IProfile& p, bool fullRowDefault) {
  ExplorerOptions o;
  o.includeColNamesInSql = GetBool(p, kObjectExplorer, "Include Col Names in SQL", true);
  o.includeSchemaAndTnWhenCopyCols = GetBool(p, kObjectExplorer, "Include Schema and TN when Copy Cols", true);
  o.showLines = GetBool(p, kObjectExplorer, "Show Lines", false);
  // Showing lines rules out full-row selection: with both stored as 1, the flag still reads as
  // false. `showLines` must therefore be read first.
  o.fullRowSelect = !o.showLines && GetBool(p, kObjectExplorer, "Full Row Select", fullRowDefault);
  o.hide = GetBool(p, kObjectExplorer, "Hide", false);
  o.expandAll = GetBool(p, kObjectExplorer, "Expand All", false);
  return o;
}

void ExplorerOptions::Write(kv::IProfile& p) const {
  p.WriteInt(kObjectExplorer, "Include Col Names in SQL", includeColNamesInSql);
  p.WriteInt(kObjectExplorer, "Include Schema and TN when Copy Cols", includeSchemaAndTnWhenCopyCols);
  p.WriteInt(kObjectExplorer, "Show Lines", showLines);
  p.WriteInt(kObjectExplorer, "Full Row Select", FullRowSelectApplies());
  p.WriteInt(kObjectExplorer, "Hide", hide);
  p.WriteInt(kObjectExplorer, "Expand All", expandAll);
}

RecentListOptions RecentListOptions::Read(const kv::IProfile& p) {
  RecentListOptions o;
  // The raw number goes to RecentListSize without a range check here; its result is what the
  // struct holds.
  o.maxItems = kv::RecentListSize(p.GetInt(kRecentLists, "Max Items", kMaxRecentItems));
  return o;
}

void RecentListOptions::Write(kv::IProfile& p) const { p.WriteInt(kRecentLists, "Max Items", maxItems); }

// Reads leading blanks, one optional sign and then digits, and stops at the first other character:
// " 12abc" gives 12 and "-7" gives -7. A text without digits gives 0.
long long ParseDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a
    // further 7 still fits and gives LLONG_MAX exactly, while an 8 returns the limit. Results at
    // the limits then fail the range check in CheckRange.
    if (n > (LLONG_MAX - digit) / 10) return negative ? LLONG_MIN : LLONG_MAX;
    n = n * 10 + digit;
  }
  return negative ? -n : n;
}

std::optional<std::string> CheckTabSize(const std::string& text, int& value) {
  return CheckRange(text, 1, kMaxTabSize, "Tab size (in spaces) is a required field. The default value is 4.", value);
}

std::optional<std::string> CheckUndoLimit(const std::string& text, int& value) {
  return CheckRange(text, 1, kMaxUndoLimit,
                    "Maximum undo limit is a required field. The default value is " + std::to_string(kMaxUndoLimit) + ".",
                    value);
}

// Zero is allowed here, unlike in the other number checks. The upper bound is INT_MAX, so an
// accepted number fits `value`.
std::optional<std::string> CheckLoginTimeout(const std::string& text, int& value) {
  return CheckRange(text, 0, INT_MAX, "Login Time-out is a required field. The default value is Zero.", value);
}

std::optional<std::string> CheckMaxRecentItems(const std::string& text, int& value) {
  return CheckRange(text, 1, kMaxRecentItems,
                    "Number of items to display in recently used lists is a required field. The default value is 16.",
                    value);
}

// An empty text is accepted and means no separator; otherwise a single whitespace character is
// enough to refuse it.
std::optional<std::string> CheckBatchSeparator(const std::string& text) {
  if (!text.empty() && !ContainsNoWhitespace(text)) return std::string("Invalid Query batch separator.");
  return std::nullopt;
}

}  // namespace kvopt
