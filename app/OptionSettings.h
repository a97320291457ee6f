#pragma once
// The user's preferences of the "Options" sections and "Recently Used Lists": how each is read
// (defaults and clamps), how the option dialogs check what the user typed, and how the values
// are written back. The dialogs show and edit these values; the owners of the options (the main
// frame, the query windows, their editors, result views and explorers) read them from the
// profile and take new values when the main frame applies a dialog.
#include <optional>
#include <string>

#include "querywin/Profile.h"

namespace kvopt {

inline constexpr const char* kEnvConnections = "Options\\Environment\\Connections";
inline constexpr const char* kEnvFind = "Options\\Environment\\Find and Replace";
inline constexpr const char* kEnvOther = "Options\\Environment\\Other";
inline constexpr const char* kEditor = "Options\\Editor";
inline constexpr const char* kNewConnections = "Options\\New Connections";
inline constexpr const char* kTransactions = "Options\\New Connections\\Transactions";
inline constexpr const char* kResultsGeneral = "Options\\Results\\General";
inline constexpr const char* kResultsGrid = "Options\\Results\\Grid";
inline constexpr const char* kResultsText = "Options\\Results\\Text";
inline constexpr const char* kObjectExplorer = "Options\\Object Explorer";
inline constexpr const char* kRecentLists = "Recently Used Lists";

// Largest values the dialogs accept.
inline constexpr int kMaxTabSize = 64;
inline constexpr int kMaxUndoLimit = 700;
inline constexpr int kMaxRecentItems = 16;

struct EnvironmentOptions {
  bool displayOpenConnections = false;
  bool displayDisconnectPrompt = true;
  bool populateFindWhat = true;
  bool closeFindDialog = false;
  bool displayInfoMessages = true;
  bool explorerTheme = true;

  // The theme's default is whether the desktop has the explorer look (always here).
  static EnvironmentOptions Read(const kv::IProfile& p, bool themeDefault);
  // The five values of the connections and find sections; the theme is written apart, after the
  // windows took it.
  void WriteConnectionsAndFind(kv::IProfile& p) const;
  void WriteExplorerTheme(kv::IProfile& p) const;
};

struct EditorOptions {
  int tabSize = 4;
  bool saveTabsAsSpaces = false;
  int maxUndoLimit = kMaxUndoLimit;
  bool defaultEditor = false;
  bool wordWrap = false;

  static EditorOptions Read(const kv::IProfile& p);
  void WriteDefaultEditor(kv::IProfile& p) const;
  // "Tab Size", "Save Tabs As Spaces", "Max Undo Limit", "WrapWord".
  void WriteEditing(kv::IProfile& p) const;
};

struct NewConnectionOptions {
  int loginTimeout = 70;
  // As shown: "" means batches are not split (stored as "<NULL>").
  std::string batchSeparator = "GO";
  bool doNotExecContinuously = true;
  bool useQuotedIdentifiers = true;
  bool displayDbmsNameVersion = false;
  bool autoCommit = true;
  int isolationLevel = 0;  // index of IsolationLevelName

  static NewConnectionOptions Read(const kv::IProfile& p);
  // What Reset All shows: the defaults, with the DBMS name and version displayed.
  static NewConnectionOptions ResetAll();
  void Write(kv::IProfile& p) const;
};

struct ResultsOptions {
  bool trimTrailingWsc = true;
  bool beep = false;
  bool msAccuracy = true;
  bool sortColumn = true;  // else "Select Column"
  bool autoAdjustColWidth = false;
  bool checkMemoryUsage = true;
  bool sizeColsToFit = true;
  int textTabSize = 4;
  bool textSaveTabsAsSpaces = false;
  bool textWordWrap = false;

  static ResultsOptions Read(const kv::IProfile& p);
  void Write(kv::IProfile& p) const;
  // The page-file use at which a run stops.
  int PageFileLimit() const { return checkMemoryUsage ? 92 : 93; }
};

struct ExplorerOptions {
  bool includeColNamesInSql = true;
  bool includeSchemaAndTnWhenCopyCols = true;
  bool showLines = false;
  bool fullRowSelect = true;  // only while showLines is off
  bool hide = false;
  bool expandAll = false;

  // The full-row default is whether the desktop has the explorer look (always here).
  static ExplorerOptions Read(const kv::IProfile& p, bool fullRowDefault);
  // Full-row selection is stored as set only when it is set and lines are off.
  void Write(kv::IProfile& p) const;
  bool FullRowSelectApplies() const { return fullRowSelect && !showLines; }
};

struct RecentListOptions {
  int maxItems = kMaxRecentItems;
  static RecentListOptions Read(const kv::IProfile& p);
  void Write(kv::IProfile& p) const;
};

// The value of a decimal text as the C library's atoi reads it (leading blanks, a sign, the
// digits up to the first other character; text that is no number is 0), saturated to 64 bits.
long long ParseDecimal(const std::string& text);

// The checks of the dialogs' edit boxes: the message the dialog shows, or nothing with the value
// in `value`. The texts are trimmed first.
std::optional<std::string> CheckTabSize(const std::string& text, int& value);
std::optional<std::string> CheckUndoLimit(const std::string& text, int& value);
std::optional<std::string> CheckLoginTimeout(const std::string& text, int& value);
std::optional<std::string> CheckMaxRecentItems(const std::string& text, int& value);
// A batch separator with a blank, tab or line end is refused; an empty one is accepted.
std::optional<std::string> CheckBatchSeparator(const std::string& text);

}  // namespace kvopt
