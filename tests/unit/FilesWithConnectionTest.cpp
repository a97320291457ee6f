// The remembered files: entries, filter strings and matching, which rows a filter shows (with
// missing files and file contents), and the texts the dialog shows.
#include <gtest/gtest.h>

#include <map>

#include "querywin/FilesWithConnection.h"

namespace {
using namespace kv::fwc;

// Builds a stored line with JoinEntry, so the tests don't depend on how the separators are
// spelled.
std::string E(const std::string& path, const std::string& caption, const std::string& connect) {
  return JoinEntry({path, caption, connect});
}

TEST(RememberedFiles, EntriesSplitAtTheTwoSeparators) {
  Entry e;
  // The connection string has its own semicolons and equals signs, which must not be taken for
  // separators.
  ASSERT_TRUE(SplitEntry(E("/q/a.sql", "SQLite - t.db", "DRIVER=SQLite3;Database=/t.db"), e));
  EXPECT_EQ("/q/a.sql", e.path);
  EXPECT_EQ("SQLite - t.db", e.caption);
  EXPECT_EQ("DRIVER=SQLite3;Database=/t.db", e.connect);
  // One separator gives just two parts, and such a line is refused.
  EXPECT_FALSE(SplitEntry(std::string("/q/a.sql") + kSeparator + "caption only", e));
  EXPECT_EQ("/q/a.sql", StripNotFoundPrefix("[Not found] /q/a.sql"));
  EXPECT_EQ("/q/a.sql", StripNotFoundPrefix("/q/a.sql"));
}

TEST(RememberedFiles, FilterStringsAndMatching) {
  // Empty pieces between semicolons are dropped, but blanks are kept as part of a string.
  EXPECT_EQ((std::set<std::string>{"ab", "cd"}), ParseFilterStrings("ab;;cd;"));
  EXPECT_TRUE(ParseFilterStrings(";;;").empty());
  EXPECT_EQ((std::set<std::string>{" ab"}), ParseFilterStrings(" ab"));
  struct Case {
    const char* text;
    const char* filter;
    bool matchCase, wholeWord, matches;
  } cases[] = {
      {"/q/Sales.sql", "sales", false, false, true},
      {"/q/Sales.sql", "sales", true, false, false},
      {"ab/x.sql", " ab", false, false, false},  // the leading blank counts
      {"presales and sales", "sales", false, true, false},  // only the first occurrence is tried
      {"sales and presales", "sales", false, true, true},
      {"anything", "", false, false, true},
      {"", "x", false, false, true},
      {"/q/a.sql", "zz;a.s", false, false, true},
  };
  // One matching string is enough: "zz;a.s" accepts "/q/a.sql" through "a.s". An empty text passes
  // any filter. For whole words, "presales and sales" fails because the first "sales" starts at
  // offset 3, inside a word, and the search ends there.
  for (const Case& c : cases)
    EXPECT_EQ(c.matches, MatchesFilters(c.text, ParseFilterStrings(c.filter), c.matchCase, c.wholeWord))
        << c.text << " / " << c.filter;
}

// A disk of three files: one with "orders" in it, an empty one; /q/gone.sql is missing.
Disk FakeDisk(int* reads) {
  // Static, because the lambdas use the map after this function has returned.
  static const std::map<std::string, std::string> files = {{"/q/a.sql", "select * from orders"},
                                                           {"/q/empty.sql", ""},
                                                           {"/q/b.sql", "select 1"}};
  Disk d;
  d.exists = [](const std::string& p) { return files.count(p) > 0; };
  // Holds a copy of the pointer, so the caller's counter must outlive the Disk.
  d.read = [reads](const std::string& p, std::string& text, std::string&) {
    ++*reads;
    // at() throws for a path not in the map, so a filter that tried to read a missing file would
    // fail the test.
    text = files.at(p);
    return true;
  };
  return d;
}

TEST(RememberedFiles, RowsComeNewestFirstAndFiltersPickThem) {
  // Stored oldest first, the reverse of the order shown. The last line has no separators and gives
  // no row, so five entries make four rows; /q/a.sql appears twice because its two connections are
  // separate entries.
  const std::list<std::string> entries = {
      E("/q/a.sql", "SQLite - shop.db", "DRIVER=SQLite3;Database=/shop.db"),
      E("/q/gone.sql", "PostgreSQL - sales", ""),
      E("/q/empty.sql", "MariaDB - hr", "DRIVER=MariaDB;Server=h"),
      E("/q/a.sql", "MariaDB - hr", "DRIVER=MariaDB;Server=h"),
      "a damaged line",
  };
  int reads = 0;
  const Disk disk = FakeDisk(&reads);
  std::string error;
  // All fills share one error string and one read counter, which are checked once at the end.
  auto shown = [&](const Filter& f) {
    std::vector<std::string> out;
    for (const Row& r : FilterEntries(entries, f, disk, error)) out.push_back(r.shownPath + " | " + r.entry.caption);
    return out;
  };
  Filter all;
  EXPECT_EQ((std::vector<std::string>{"/q/a.sql | MariaDB - hr", "/q/empty.sql | MariaDB - hr",
                                      "[Not found] /q/gone.sql | PostgreSQL - sales", "/q/a.sql | SQLite - shop.db"}),
            shown(all));
  Filter byName;
  // The strings are alternatives and case is ignored by default, so "EMPTY" finds empty.sql.
  byName.text = "EMPTY;gone";
  EXPECT_EQ((std::vector<std::string>{"/q/empty.sql | MariaDB - hr", "[Not found] /q/gone.sql | PostgreSQL - sales"}),
            shown(byName));
  // Only semicolons: active, but no string, so everything matches.
  byName.text = ";;";
  EXPECT_FALSE(byName.Inactive());
  EXPECT_EQ(4u, shown(byName).size());
  // An entry with an empty connection string is shown whatever the strings when that box is on.
  Filter byString;
  // The caption "SQLite - shop.db" also contains "shop"; with names and captions switched off,
  // that row can come only from its connection string.
  byString.fileNames = byString.connections = false;
  byString.connectionStrings = true;
  byString.text = "shop";
  EXPECT_EQ((std::vector<std::string>{"[Not found] /q/gone.sql | PostgreSQL - sales", "/q/a.sql | SQLite - shop.db"}),
            shown(byString));
  // Contents: each file is read once per fill; empty and missing files never match.
  Filter byContents;
  byContents.fileNames = byContents.connections = false;
  byContents.fileContents = true;
  byContents.text = "orders";
  EXPECT_EQ((std::vector<std::string>{"/q/a.sql | MariaDB - hr", "/q/a.sql | SQLite - shop.db"}), shown(byContents));
  // Two entries name a.sql, but it is read once; empty.sql is the second read. The fills before
  // this one, which don't ask for contents, add nothing.
  EXPECT_EQ(2, reads);
  EXPECT_TRUE(error.empty());
}

TEST(RememberedFiles, RemovingTakesTheExactEntry) {
  std::list<std::string> entries = {E("/q/a.sql", "x", "DSN=a"), E("/q/a.sql", "y", "DSN=a")};
  // Paths are compared with case, so "/q/A.sql" removes nothing.
  EXPECT_FALSE(RemoveEntry(entries, {"/q/A.sql", "x", "DSN=a"}));
  // Both entries have the same path and connection string; the caption alone tells them apart.
  EXPECT_TRUE(RemoveEntry(entries, {"/q/a.sql", "y", "DSN=a"}));
  EXPECT_EQ(std::list<std::string>{E("/q/a.sql", "x", "DSN=a")}, entries);
}

TEST(RememberedFiles, SizesAndProperties) {
  EXPECT_EQ("999 bytes", FormatFileSize(999));
  // The unit changes at 1000 bytes but the divisor is 1024: 1000 / 1024 = 0.977, shown as 0.98 KB.
  EXPECT_EQ("0.98 KB", FormatFileSize(1000));
  EXPECT_EQ("1.00 MB", FormatFileSize(1048576));
  EXPECT_EQ("/q/a.sql - Properties\n\nLogical size: 0.98 KB; Date modified: 2026-01-02 10:00\n\nSQLite - t"
            " - Connection String\n\nDRIVER=SQLite3\n\n[Press Ctrl+C to copy.]",
            PropertiesText("/q/a.sql", true, 1000, "2026-01-02 10:00", "SQLite - t", "DRIVER=SQLite3"));
  // A missing file gets one line in place of size and date, and an empty connection string drops
  // both its heading and its block, leaving the bare caption.
  EXPECT_EQ("/q/b.sql - Properties\n\nFile not found.\n\nSQLite - t\n\n[Press Ctrl+C to copy.]",
            PropertiesText("/q/b.sql", false, 0, "", "SQLite - t", ""));
}

TEST(RememberedFiles, ADriverNamedByPathIsNotAnInstalledDriver) {
  const std::vector<std::string> installed = {"SQLite3", "MariaDB Unicode"};
  // An empty result means nothing to report: the braces are taken off and case is ignored, so
  // {sqlite3} is found as SQLite3.
  EXPECT_EQ("", UnregisteredDriver("DRIVER={sqlite3};Database=/t.db", installed));
  // A DSN alone names no driver, so there is nothing to look up.
  EXPECT_EQ("", UnregisteredDriver("DSN=shop;UID=me", installed));
  EXPECT_EQ("/tmp/evil.so", UnregisteredDriver("DRIVER=/tmp/evil.so;Database=x", installed));
  // SETUP is checked as DRIVER is, even beside a DSN, and the value that isn't in the list is
  // returned.
  EXPECT_EQ("libx.so", UnregisteredDriver("DSN=shop;SETUP=libx.so", installed));
}

}  // namespace
