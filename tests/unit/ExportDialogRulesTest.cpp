// The export dialog's rules: the delimiter list, the chosen path, delimiter checks, the
// question about existing files and the remembered settings.
#include <gtest/gtest.h>

#include <set>

#include "exec/ExportDialogRules.h"

// Exercises the export dialog's logic without a window: parsing and updating the delimiter list,
// completing the chosen path, checking a delimiter, wording the question about existing files, and
// storing the settings. Most checks compare a returned string with its exact text. Order matters
// in two places: UpdateDelimiterList changes the list passed to it, and the settings must be read
// for their defaults before they are written.
TEST(ExportDialogRules, DelimiterListKeepsNewestFirstAndSixteenAtMost) {
  std::vector<std::string> entries = ParseDelimiterList("  ");
  EXPECT_EQ((std::vector<std::string>{",", "\t", "|", ";", "~", "aaa", "bbbb", "ZZZZZ"}), entries);
  EXPECT_EQ(41u, std::string(kBuiltInDelimiterList).size());
  EXPECT_EQ("<#/><,/><\t/><|/><;/><~/><aaa/><bbbb/><ZZZZZ/>", UpdateDelimiterList("#", entries));
  // The list already starts with # from the call above. AAA matches aaa regardless of case, so
  // nothing is added. The empty delimiter below adds nothing either, which leaves 8 + 1 = 9
  // entries.
  EXPECT_EQ("<#/><,/><\t/><|/><;/><~/><aaa/><bbbb/><ZZZZZ/>", UpdateDelimiterList("AAA", entries));
  EXPECT_EQ(9u, ParseDelimiterList(UpdateDelimiterList("", entries)).size());

  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "<" + std::string(1, char('a' + i)) + "/>";
  EXPECT_EQ(16u, ParseDelimiterList(twenty).size());
  // X counts as a repeat of x, and text after the last closing mark is ignored.
  EXPECT_EQ((std::vector<std::string>{"x", "y"}), ParseDelimiterList("<x/><X/><y/>tail"));
}

TEST(ExportDialogRules, ChosenPathAndDelimiterChecks) {
  EXPECT_EQ("/d/report.csv", GetChosenPath("/d/report", 1));
  EXPECT_EQ("/d/report.TXT", GetChosenPath("/d/report.TXT", 1));
  // An extension that does not belong to the format is kept, and the right one is added after it.
  EXPECT_EQ("/d/report.dat.csv", GetChosenPath("/d/report.dat", 1));
  EXPECT_EQ("/d/report.htm", GetChosenPath("/d/report", 2));
  EXPECT_EQ("/d/r.HTML", GetChosenPath("/d/r.HTML", 2));

  EXPECT_EQ("", CheckDelimiter("||"));
  EXPECT_EQ("", CheckDelimiter(""));
  // A repeated character such as || is allowed, but different characters together are not.
  EXPECT_EQ("Delimiter field cannot contain mixed characters.", CheckDelimiter("|;"));
  EXPECT_EQ("Delimiter field cannot contain any of the following characters:\n\n<>/", CheckDelimiter("<"));
  EXPECT_EQ("Delimiter field cannot contain any of the following characters:\n\n<>/", CheckDelimiter("//"));
  EXPECT_EQ("'", QualifierForIndex(1));
  EXPECT_EQ("", QualifierForIndex(3));
}

TEST(ExportDialogRules, ExistingFilesAreAskedAboutOnce) {
  // Captures the set by value, because the returned function is used after the parameter is gone.
  auto only = [](std::set<std::string> present) {
    return [present](const std::string& p) { return present.count(p) != 0; };
  };
  EXPECT_EQ("'/d/r.csv'\n'/d/r.csv.xlsx'\nThese files already exist. Replace existing files?",
            ExistingFilesQuestion("/d/r.csv", "/d/r.csv.xlsx", only({"/d/r.csv", "/d/r.csv.xlsx"})));
  EXPECT_EQ("'/d/r.csv.xlsx'\nThis file already exists. Replace existing file?",
            ExistingFilesQuestion("/d/r.csv", "/d/r.csv.xlsx", only({"/d/r.csv.xlsx"})));
  EXPECT_EQ("'/d/r.csv'\nThis file already exists. Replace existing file?",
            ExistingFilesQuestion("/d/r.csv", "", only({"/d/r.csv"})));
  EXPECT_EQ("", ExistingFilesQuestion("/d/r.csv", "/d/r.csv.xlsx", only({})));
}

TEST(ExportDialogRules, SettingsRoundTripWithDefaults) {
  // Expects a store with no saved export settings, since the defaults are checked first.
  ExportDialogSettings s = ReadExportDialogSettings();
  EXPECT_EQ(0, s.qualifier);
  EXPECT_EQ("|", s.delimiter);
  EXPECT_TRUE(s.columnNames && s.exportToExcel && s.openHtml);
  s.qualifier = 1;
  s.delimiter = "";
  s.delimiterList = "<#/>";
  s.columnNames = false;
  s.initialDir = "/data/";
  WriteExportDialogSettings(s);
  ExportDialogSettings r = ReadExportDialogSettings();
  EXPECT_EQ(1, r.qualifier);
  // An empty delimiter does not come back empty but as <None>.
  EXPECT_EQ("<None>", r.delimiter);
  EXPECT_EQ("<#/>", r.delimiterList);
  EXPECT_FALSE(r.columnNames);
  EXPECT_EQ("/data/", r.initialDir);
}
