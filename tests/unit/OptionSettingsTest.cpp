// The option values: defaults and clamps on read, the checks of the dialogs' edit boxes with
// their texts, and every value written under its name and type and read back by a later start
// from the settings file.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "app/OptionSettings.h"
#include "connection/CurrentConnOptions.h"
#include "platform/registry/Profile.h"
#include "platform/registry/RegistryStore.h"

namespace {

using kvopt::NewConnectionOptions;

// A number out of range falls back to the default, not to the nearest bound: tab size 65 gives 4,
// not 64, and a login time-out of -3 gives 70. For the undo limit the default 700 is also the
// upper bound, so 701 ends there either way.
TEST(OptionSettings, StoredValuesOutsideTheirRangesReadAsTheDefaults) {
  kv::MemoryProfile p;
  p.WriteInt(kvopt::kEditor, "Tab Size", 0);
  p.WriteInt(kvopt::kEditor, "Max Undo Limit", 701);
  p.WriteInt(kvopt::kEditor, "WrapWord", 5);
  p.WriteInt(kvopt::kResultsText, "Tab Size", 65);
  p.WriteInt(kvopt::kNewConnections, "Login Time-Out", -3);
  p.WriteInt(kvopt::kRecentLists, "Max Items", 17);
  // Both flags are stored as set, which the options themselves never write; the read has to settle
  // the conflict in favour of the lines.
  p.WriteInt(kvopt::kObjectExplorer, "Show Lines", 1);
  p.WriteInt(kvopt::kObjectExplorer, "Full Row Select", 1);
  EXPECT_EQ(kvopt::EditorOptions::Read(p).tabSize, 4);
  EXPECT_EQ(kvopt::EditorOptions::Read(p).maxUndoLimit, 700);
  EXPECT_TRUE(kvopt::EditorOptions::Read(p).wordWrap);
  EXPECT_EQ(kvopt::ResultsOptions::Read(p).textTabSize, 4);
  EXPECT_EQ(NewConnectionOptions::Read(p).loginTimeout, 70);
  EXPECT_EQ(kvopt::RecentListOptions::Read(p).maxItems, 16);
  // Lines shown: full-row selection reads as off whatever is stored.
  EXPECT_FALSE(kvopt::ExplorerOptions::Read(p, true).fullRowSelect);
  // Replaces the 17 from above to try the lower end: 0 gives the default 16, not the nearest
  // allowed value 1.
  p.WriteInt(kvopt::kRecentLists, "Max Items", 0);
  EXPECT_EQ(kvopt::RecentListOptions::Read(p).maxItems, 16);
}

// An empty profile stands for a first start, so these values are what a new user gets. Changing a
// default also changes the behaviour for everyone who never stored that option.
TEST(OptionSettings, NothingStoredGivesTheDefaults) {
  kv::MemoryProfile p;
  const auto env = kvopt::EnvironmentOptions::Read(p, true);
  EXPECT_FALSE(env.displayOpenConnections);
  EXPECT_TRUE(env.displayDisconnectPrompt);
  EXPECT_TRUE(env.populateFindWhat);
  EXPECT_FALSE(env.closeFindDialog);
  EXPECT_TRUE(env.displayInfoMessages);
  EXPECT_TRUE(env.explorerTheme);
  const auto nc = NewConnectionOptions::Read(p);
  EXPECT_EQ(nc.loginTimeout, 70);
  EXPECT_EQ(nc.batchSeparator, "GO");
  EXPECT_TRUE(nc.doNotExecContinuously && nc.useQuotedIdentifiers && nc.autoCommit);
  EXPECT_FALSE(nc.displayDbmsNameVersion);
  EXPECT_EQ(nc.isolationLevel, 0);
  const auto r = kvopt::ResultsOptions::Read(p);
  EXPECT_TRUE(r.trimTrailingWsc && r.msAccuracy && r.sortColumn && r.checkMemoryUsage && r.sizeColsToFit);
  EXPECT_FALSE(r.beep || r.autoAdjustColWidth || r.textWordWrap || r.textSaveTabsAsSpaces);
  // The limit is worked out from the options, not a field: 92 here with the memory check on, 93 in
  // the last test, where it is off.
  EXPECT_EQ(r.PageFileLimit(), 92);
  const auto x = kvopt::ExplorerOptions::Read(p, true);
  EXPECT_TRUE(x.includeColNamesInSql && x.includeSchemaAndTnWhenCopyCols && x.fullRowSelect);
  EXPECT_FALSE(x.showLines || x.hide || x.expandAll);
  // Reset All turns the DBMS name and version on, although nothing stored means off.
  EXPECT_TRUE(NewConnectionOptions::ResetAll().displayDbmsNameVersion);
  EXPECT_EQ(NewConnectionOptions::ResetAll().batchSeparator, "GO");
}

TEST(OptionSettings, StoredBatchSeparatorAsShown) {
  // The marker <NULL> is matched without regard to case and shown as an empty box. An empty text
  // or one with white space inside or at its end reads as GO, while ;; is taken as it stands.
  const struct {
    std::string stored;
    std::string shown;
  } cases[] = {{"<NULL>", ""}, {"<null>", ""}, {"<NuLl>", ""}, {"", "GO"}, {"G O", "GO"}, {"go\t", "GO"}, {";;", ";;"}};
  for (const auto& c : cases) {
    // Each case gets a new profile, so no separator is left over from the one before.
    kv::MemoryProfile p;
    p.WriteString(kvopt::kNewConnections, "Batch Separator", c.stored);
    EXPECT_EQ(NewConnectionOptions::Read(p).batchSeparator, c.shown) << c.stored;
  }
  // An empty separator is stored as "<NULL>" (no splitting), not as the default.
  kv::MemoryProfile p;
  NewConnectionOptions o;
  o.batchSeparator = "";
  o.Write(p);
  // Stored as an empty text, the choice of no splitting would come back as GO at the next read.
  // The fallback "?" makes a value that was not written at all fail here too.
  EXPECT_EQ(p.GetString(kvopt::kNewConnections, "Batch Separator", "?"), "<NULL>");
}

// What a dialog's check says of a text: the message, or the value taken.
template <class Check>
std::string Verdict(Check check, const std::string& text) {
  // A start value that no case expects: a check that reports no fault but forgets to set the
  // number shows up as = -12345.
  int value = -12345;
  std::optional<std::string> fault = check(text, value);
  // Fault and number are folded into one text, so one column of the table can hold either outcome.
  return fault ? *fault : "= " + std::to_string(value);
}

TEST(OptionSettings, EditBoxChecksNameTheFaultOrTakeTheValue) {
  const std::string tabRange = "Please enter a number between 1 and 64.";
  const std::string undoRequired = "Maximum undo limit is a required field. The default value is 700.";
  // The upper bound is the largest 32-bit int. The rows for the query time-out use this text too,
  // as both time-outs share the range.
  const std::string loginRange = "Please enter a number between 0 and 2147483647.";
  const struct {
    // The number checks share this signature, so one table can run them all. Blanks around a
    // number are ignored and reading stops at the first other character, so 8x gives 8. A text
    // without digits counts as 0, which is a fault for the tab size but a valid login time-out.
    // 2147483648 must not wrap to a negative number, and the longest row does not fit 64 bits
    // either.
    std::optional<std::string> (*check)(const std::string&, int&);
    std::string text;
    std::string verdict;
  } cases[] = {
      {kvopt::CheckTabSize, "", "Tab size (in spaces) is a required field. The default value is 4."},
      {kvopt::CheckTabSize, "  ", "Tab size (in spaces) is a required field. The default value is 4."},
      {kvopt::CheckTabSize, "0", tabRange},
      {kvopt::CheckTabSize, "65", tabRange},
      {kvopt::CheckTabSize, "x", tabRange},  // no number reads as 0
      {kvopt::CheckTabSize, " 8 ", "= 8"},
      {kvopt::CheckTabSize, "8x", "= 8"},
      {kvopt::CheckUndoLimit, "", undoRequired},
      {kvopt::CheckUndoLimit, "701", "Please enter a number between 1 and 700."},
      {kvopt::CheckUndoLimit, "700", "= 700"},
      {kvopt::CheckLoginTimeout, "", "Login Time-out is a required field. The default value is Zero."},
      {kvopt::CheckLoginTimeout, "2147483648", loginRange},
      {kvopt::CheckLoginTimeout, "99999999999999999999999", loginRange},
      {kvopt::CheckLoginTimeout, "-1", loginRange},
      {kvopt::CheckLoginTimeout, "0", "= 0"},
      {kvopt::CheckLoginTimeout, "abc", "= 0"},
      {kvopt::CheckLoginTimeout, "2147483647", "= 2147483647"},
      {kvopt::CheckMaxRecentItems, "",
       "Number of items to display in recently used lists is a required field. The default value is 16."},
      {kvopt::CheckMaxRecentItems, "0", "Please enter a number between 1 and 16."},
      {kvopt::CheckMaxRecentItems, "16", "= 16"},
      {kvconn::CheckQueryTimeout, "", "Query Time-out is a required field. The default value is Zero."},
      {kvconn::CheckQueryTimeout, "2147483648", loginRange},
      {kvconn::CheckQueryTimeout, "0", "= 0"},
      {kvconn::CheckQueryTimeout, "30", "= 30"},
  };
  for (const auto& c : cases) EXPECT_EQ(Verdict(c.check, c.text), c.verdict) << "'" << c.text << "'";

  // White space is refused wherever it stands: inside, at the end or at the start. value_or turns
  // a missing fault into an empty text, so the comparison fails cleanly instead of reading an
  // empty optional.
  for (const char* bad : {"G O", "GO\t", "\nGO"}) {
    EXPECT_EQ(kvopt::CheckBatchSeparator(bad).value_or(""), "Invalid Query batch separator.") << bad;
    EXPECT_EQ(kvconn::CheckCurrentBatchSeparator(bad).value_or(""), "Invalid Query batch separator.") << bad;
  }
  // The empty text is allowed because it means no splitting, and typing its stored form <NULL> is
  // allowed as well.
  for (const char* good : {"", "GO", "<NULL>", ";"}) {
    EXPECT_FALSE(kvopt::CheckBatchSeparator(good)) << good;
    EXPECT_FALSE(kvconn::CheckCurrentBatchSeparator(good)) << good;
  }
}

// Names and values must convert both ways, and the table order is fixed from the highest priority
// to the lowest. Anything unknown falls back to normal: the name lowest, in the wrong case, gives
// 0, and the value 7 gives Normal.
TEST(OptionSettings, ThreadPrioritiesByNameAndValue) {
  int i = 0;
  for (const char* name : {"Time critical", "Highest", "Above Normal", "Normal", "Below Normal", "Lowest"}) {
    EXPECT_STREQ(kvconn::kThreadPriorities[i].name, name);
    EXPECT_EQ(kvconn::ThreadPriorityName(kvconn::ThreadPriorityFromName(name)), name);
    ++i;
  }
  // -2 and 15 are the values Windows itself uses for its lowest and time-critical thread
  // priorities.
  EXPECT_EQ(kvconn::ThreadPriorityFromName("Lowest"), -2);
  EXPECT_EQ(kvconn::ThreadPriorityFromName("Time critical"), 15);
  EXPECT_EQ(kvconn::ThreadPriorityFromName("lowest"), 0);
  EXPECT_EQ(kvconn::ThreadPriorityName(7), "Normal");
  // The scale turns round: on Unix a larger nice value means less processor time, so the lower
  // priority -2 must give the larger number.
  EXPECT_GT(kvconn::ThreadPriorityNiceness(-2), kvconn::ThreadPriorityNiceness(-1));
  EXPECT_EQ(kvconn::ThreadPriorityNiceness(0), 0);
  // The argument says whether the driver quotes identifiers, and only that option follows it in
  // the two resets here.
  const auto reset = kvconn::CurrentConnOptions::ResetAll(false);
  EXPECT_EQ(reset.queryTimeout, 0);
  EXPECT_EQ(reset.batchSeparator, "GO");
  EXPECT_TRUE(reset.stopOnError);
  EXPECT_FALSE(reset.useQuotedIdentifiers);  // only where the driver quotes
  EXPECT_TRUE(kvconn::CurrentConnOptions::ResetAll(true).useQuotedIdentifiers);
}

// Every value in the settings file under its section, name and type, as a later start reads it.
TEST(OptionSettings, EveryValueIsWrittenUnderItsNameAndReadBackByTheNextStart) {
  // Drops any profile set earlier, so that AppProfile() is the one backed by the settings file
  // opened again below.
  kv::SetAppProfile(nullptr);
  kv::IProfile& p = kv::AppProfile();
  kvopt::EnvironmentOptions env;
  // Most values here and below are set to the opposite of their defaults, so a value that is not
  // written, or is written from a default, is caught. The find options left alone are expected in
  // the file as well, since a group is written whole.
  env.displayOpenConnections = true;
  env.displayDisconnectPrompt = false;
  env.closeFindDialog = true;
  env.explorerTheme = false;
  env.WriteConnectionsAndFind(p);
  env.WriteExplorerTheme(p);
  kvopt::EditorOptions ed;
  ed.tabSize = 8;
  ed.saveTabsAsSpaces = true;
  ed.maxUndoLimit = 99;
  ed.defaultEditor = true;
  ed.wordWrap = true;
  // The default editor flag and the editing values are written by separate calls; the file holds
  // all five only after both.
  ed.WriteDefaultEditor(p);
  ed.WriteEditing(p);
  NewConnectionOptions nc;
  // Zero is a valid time-out and must be stored as 0, not taken for unset and replaced by 70.
  nc.loginTimeout = 0;
  nc.batchSeparator = ";;";
  nc.doNotExecContinuously = false;
  nc.useQuotedIdentifiers = false;
  nc.displayDbmsNameVersion = true;
  nc.autoCommit = false;
  nc.isolationLevel = 3;
  nc.Write(p);
  kvopt::ResultsOptions rs;
  rs.trimTrailingWsc = false;
  rs.beep = true;
  rs.msAccuracy = false;
  rs.sortColumn = false;
  rs.checkMemoryUsage = false;
  rs.sizeColsToFit = false;
  rs.textTabSize = 2;
  rs.textWordWrap = true;
  rs.Write(p);
  kvopt::ExplorerOptions ex;
  ex.includeColNamesInSql = false;
  ex.showLines = true;
  ex.fullRowSelect = true;  // not stored as set while lines are shown
  ex.hide = true;
  ex.expandAll = true;
  ex.Write(p);
  kvopt::RecentListOptions rl;
  rl.maxItems = 5;
  rl.Write(p);

  // The file as a new start of the program finds it.
  kv::reg::RegistryStore later(kv::ProfileStore().FilePath());
  // Spelled out rather than taken from a constant: a changed key path would leave users' stored
  // options behind, and this makes it fail.
  const std::string root = "Software\\Marlowen\\Korvane (using ODBC) 6.1\\";
  // Section, name and type together are the stored format. Names count exactly as spelled, Do Not
  // Exec Continuosly included, because a corrected one would no longer find values already stored.
  const struct {
    const char* section;
    const char* name;
    // Wider than the stored 32 bits, so that -1 stays free as a marker beside every possible
    // unsigned value.
    long long dword;  // -1: a text value
    const char* text;
  } expected[] = {
      {"Options\\Environment\\Connections", "Display OC in CM", 1, nullptr},
      {"Options\\Environment\\Connections", "Display Disconnect Prompt", 0, nullptr},
      {"Options\\Environment\\Find and Replace", "Populate Find What", 1, nullptr},
      {"Options\\Environment\\Find and Replace", "Close Find Dialog", 1, nullptr},
      {"Options\\Environment\\Find and Replace", "Display Info Messages", 1, nullptr},
      {"Options\\Environment\\Other", "Explorer Theme", 0, nullptr},
      {"Options\\Editor", "Tab Size", 8, nullptr},
      {"Options\\Editor", "Save Tabs As Spaces", 1, nullptr},
      {"Options\\Editor", "Max Undo Limit", 99, nullptr},
      {"Options\\Editor", "Default Editor", 1, nullptr},
      {"Options\\Editor", "WrapWord", 1, nullptr},
      {"Options\\New Connections", "Login Time-Out", 0, nullptr},
      {"Options\\New Connections", "Batch Separator", -1, ";;"},
      {"Options\\New Connections", "Do Not Exec Continuosly", 0, nullptr},
      {"Options\\New Connections", "Use QI", 0, nullptr},
      {"Options\\New Connections", "Display DBMS Name Version", 1, nullptr},
      {"Options\\New Connections\\Transactions", "Auto Commit", 0, nullptr},
      {"Options\\New Connections\\Transactions", "Isolation Level", 3, nullptr},
      {"Options\\Results\\General", "Trim Trailing WSC", 0, nullptr},
      {"Options\\Results\\General", "Beep", 1, nullptr},
      {"Options\\Results\\General", "Ms Accuracy", 0, nullptr},
      {"Options\\Results\\Grid", "Select Column", 1, nullptr},
      {"Options\\Results\\Grid", "Sort Column", 0, nullptr},
      {"Options\\Results\\Grid", "Auto Adjust Col Width", 0, nullptr},
      {"Options\\Results\\Grid", "Check Memory Usage", 0, nullptr},
      {"Options\\Results\\Grid", "Size Cols to Fit", 0, nullptr},
      {"Options\\Results\\Text", "Tab Size", 2, nullptr},
      {"Options\\Results\\Text", "Save Tabs As Spaces", 0, nullptr},
      {"Options\\Results\\Text", "WrapWord", 1, nullptr},
      {"Options\\Object Explorer", "Include Col Names in SQL", 0, nullptr},
      {"Options\\Object Explorer", "Include Schema and TN when Copy Cols", 1, nullptr},
      {"Options\\Object Explorer", "Show Lines", 1, nullptr},
      {"Options\\Object Explorer", "Full Row Select", 0, nullptr},
      {"Options\\Object Explorer", "Hide", 1, nullptr},
      {"Options\\Object Explorer", "Expand All", 1, nullptr},
      {"Recently Used Lists", "Max Items", 5, nullptr},
  };
  for (const auto& e : expected) {
    const std::optional<kv::reg::Value> v = later.GetValue(root + e.section, e.name);
    // Stops at the first missing value, because the lines below read through v.
    ASSERT_TRUE(v) << e.section << " " << e.name;
    if (e.dword < 0) {
      // The type is compared before the content, since a number stored as text would be a
      // different format even if it looked the same.
      EXPECT_EQ(v->type, kv::reg::ValueType::String) << e.name;
      EXPECT_EQ(v->text, e.text) << e.name;
    } else {
      EXPECT_EQ(v->type, kv::reg::ValueType::Dword) << e.name;
      EXPECT_EQ(v->dword, static_cast<uint32_t>(e.dword)) << e.name;
    }
  }
  // And the options read back as they were written.
  EXPECT_EQ(kvopt::EditorOptions::Read(p).tabSize, 8);
  // Unlike the table, these reads go through the options' own rules, so they also show that the
  // values written lie within the accepted ranges: ;; is not turned into GO, nor 5 into 16.
  EXPECT_EQ(NewConnectionOptions::Read(p).batchSeparator, ";;");
  EXPECT_EQ(NewConnectionOptions::Read(p).isolationLevel, 3);
  EXPECT_EQ(kvopt::ResultsOptions::Read(p).PageFileLimit(), 93);
  // Set to true before the write, but lines are shown, so it comes back as off.
  EXPECT_FALSE(kvopt::ExplorerOptions::Read(p, true).fullRowSelect);
  EXPECT_EQ(kvopt::RecentListOptions::Read(p).maxItems, 5);
}

}  // namespace
