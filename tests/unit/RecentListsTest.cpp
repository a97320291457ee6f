// The recent lists, the connection bookkeeping formats and the Help links, without windows.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "app/ConnectionBookkeeping.h"
#include "app/RecentLists.h"
#include "app/ResourceLinks.h"
#include "platform/registry/Profile.h"

namespace {

const std::string kSep = kv::kDsnLessSeparator;
const std::string kFileSep = "E0999B26-D27F-4b5a-B5F2-DD16369A4347";

kv::RecentList DsnLessList(int size = 16) {
  return kv::RecentList({"Recently Used Lists\\Recent \"DSN-less\" Logins", "DSNLessLogin%d", false}, size);
}

}  // namespace

TEST(RecentLists, EntriesAreStoredWithTheSlashEscapeAndReadBack) {
  ASSERT_TRUE(kv::DeleteProfileSection("Recently Used Lists"));
  kv::RecentList files({"Recently Used Lists\\Recent File List", "File%d", true}, 16);
  ASSERT_TRUE(files.Add("/srv/sql/a.sql"));
  ASSERT_TRUE(files.Add("/srv/sql/b.sql"));
  ASSERT_TRUE(files.Write());
  EXPECT_EQ(kv::GetProfileString("Recently Used Lists\\Recent File List", "File1"),
            "4EE7D9ECF765srv4EE7D9ECF765sql4EE7D9ECF765b.sql");
  EXPECT_EQ(kv::GetProfileString("Recently Used Lists\\Recent File List", "File2"),
            "4EE7D9ECF765srv4EE7D9ECF765sql4EE7D9ECF765a.sql");

  // Removing an entry and writing again leaves no stale name behind.
  files.Remove(0);
  ASSERT_TRUE(files.Write());
  EXPECT_EQ(kv::ProfileEntryNames("Recently Used Lists\\Recent File List"), std::vector<std::string>{"File1"});

  kv::RecentList again({"Recently Used Lists\\Recent File List", "File%d", true}, 16);
  again.Read();
  ASSERT_EQ(again.Count(), 1);
  EXPECT_EQ(again.Entry(0), "/srv/sql/a.sql");
  EXPECT_EQ(kv::UnescapeRecentEntry(kv::EscapeRecentEntry("a/b//c")), "a/b//c");
}

// Two programs with the same list: each writes what it used over what the other wrote, and what
// one took out stays out.
TEST(RecentLists, TwoProgramsWritingOneListKeepWhatEachUsed) {
  ASSERT_TRUE(kv::DeleteProfileSection("Recently Used Lists"));
  const kv::RecentListSpec spec{"Recently Used Lists\\Recent File List", "File%d", true};
  kv::RecentList a(spec, 16), b(spec, 16);
  a.Read();
  b.Read();
  a.Add("/q/a1.sql");
  a.Add("/q/a2.sql");
  b.Add("/q/b1.sql");
  b.Add("/q/b2.sql");
  ASSERT_TRUE(a.Write());
  ASSERT_TRUE(b.Write());
  kv::RecentList read(spec, 16);
  auto entries = [&] {
    read.Read();
    std::vector<std::string> list;
    for (int i = 0; i < read.Count(); ++i) list.push_back(read.Entry(i));
    return list;
  };
  EXPECT_EQ(entries(), (std::vector<std::string>{"/q/b2.sql", "/q/b1.sql", "/q/a2.sql", "/q/a1.sql"}));
  // The second to write holds the whole list now.
  EXPECT_EQ(b.Count(), 4);

  // A takes a2 out; B, which knows nothing of it, opens b1 again.
  ASSERT_EQ(a.Entry(0), "/q/a2.sql");
  a.Remove(0);
  b.Add("/q/b1.sql");
  ASSERT_TRUE(b.Write());
  ASSERT_TRUE(a.Write());
  EXPECT_EQ(entries(), (std::vector<std::string>{"/q/b1.sql", "/q/b2.sql", "/q/a1.sql"}));
  // A program that changed nothing writes nothing over the others.
  kv::RecentList idle(spec, 16);
  idle.Read();
  ASSERT_TRUE(a.Write());
  a.Add("/q/c.sql");
  ASSERT_TRUE(a.Write());
  ASSERT_TRUE(idle.Write());
  EXPECT_EQ(entries().front(), "/q/c.sql");
}

TEST(RecentLists, MergeKeepsTheirEntriesBehindOursWithinTheSize) {
  const std::vector<std::string> none;
  struct Case {
    const char* what;
    std::vector<std::string> base, ours, removed, theirs;
    bool fileList;
    int size;
    std::vector<std::string> merged;
  } cases[] = {
      {"nothing changed here: theirs stands", {"x", "y"}, {"x", "y"}, none, {"z", "x"}, true, 16, {"z", "x"}},
      {"ours in front, theirs without them", {"x", "y"}, {"y", "n", "x"}, none, {"z", "y", "x"}, true, 16,
       {"y", "n", "z", "x"}},
      // A full list: what fell off the end here is no removal, the other's use of it stays.
      {"full", {"1", "2", "3"}, {"n", "1", "2"}, none, {"3", "1", "2"}, true, 3, {"n", "3", "1"}},
      {"removed here", {"x", "y"}, {"x"}, {"y"}, {"y", "x", "z"}, true, 16, {"x", "z"}},
      {"removed, then used again", {"x", "y"}, {"y", "x"}, {"y"}, {"x"}, true, 16, {"y", "x"}},
      // A "DSN-less" login replaces the other's entry of the same display part.
      {"same display part", {}, {"DB" + kSep + "new"}, none, {"db" + kSep + "old", "o"}, false, 16,
       {"DB" + kSep + "new", "o"}},
      {"file paths compare exactly", {}, {"/A.sql"}, none, {"/a.sql"}, true, 16, {"/A.sql", "/a.sql"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::MergeRecentEntries(c.base, c.ours, c.removed, c.theirs, c.fileList, c.size), c.merged) << c.what;
}

TEST(RecentLists, NewEntriesGoOnTopAndReplaceTheirOlderSelves) {
  kv::RecentList files({"Recently Used Lists\\Recent File List", "File%d", true}, 16);
  files.Add("/q/one.sql");
  files.Add("/q/two.sql");
  files.Add("/q/../q/one.sql");  // the same file, written another way
  ASSERT_EQ(files.Count(), 2);
  EXPECT_EQ(files.Entry(0), "/q/one.sql");
  EXPECT_EQ(files.Entry(1), "/q/two.sql");

  // A "DSN-less" login whose display part is listed already, in another case, replaces it.
  kv::RecentList logins = DsnLessList();
  logins.Add("db | SQLite3 | ..." + kSep + "DRIVER={SQLite3};Database=/a.db");
  logins.Add("other | X | ..." + kSep + "DRIVER=X");
  logins.Add("DB | sqlite3 | ..." + kSep + "DRIVER={SQLite3};Database=/b.db");
  ASSERT_EQ(logins.Count(), 2);
  EXPECT_EQ(logins.Entry(0), "DB | sqlite3 | ..." + kSep + "DRIVER={SQLite3};Database=/b.db");

  // Texts without the separator compare whole, without regard to case.
  kv::RecentList sources({"Recently Used Lists\\Recent Data Sources", "DataSourceN%d", false}, 16);
  sources.Add("\\Sales");
  sources.Add("\\SALES");
  EXPECT_EQ(sources.Count(), 1);
  EXPECT_FALSE(sources.Add(""));
}

TEST(RecentLists, SizeComesFromMaxItemsAndTheOldestDropsOut) {
  for (int maxItems : {0, -3, 40}) EXPECT_EQ(kv::RecentListSize(maxItems), 16) << maxItems;
  EXPECT_EQ(kv::RecentListSize(1), 1);
  EXPECT_EQ(kv::RecentListSize(16), 16);

  kv::RecentList logins = DsnLessList(40);
  for (int i = 1; i <= 20; ++i) logins.Add("entry " + std::to_string(i));
  ASSERT_EQ(logins.Count(), 16);
  EXPECT_EQ(logins.Entry(0), "entry 20");
  EXPECT_EQ(logins.Entry(15), "entry 5");

  kv::RecentList small = DsnLessList(2);
  small.Add("a");
  small.Add("b");
  small.Add("c");
  ASSERT_EQ(small.Count(), 2);
  EXPECT_EQ(small.Entry(1), "b");
}

TEST(RecentLists, MenuLabelsNumberAndEscapeTheDisplayNames) {
  const struct {
    int n;
    const char* prefix;
  } prefixes[] = {{1, "&1 "}, {9, "&9 "}, {10, "1&0 "}, {11, "1&1 "}, {16, "1&6 "}, {23, "2&3 "}};
  for (const auto& p : prefixes) EXPECT_EQ(kv::RecentMenuPrefix(p.n), p.prefix) << p.n;

  kv::RecentList logins = DsnLessList();
  for (int i = 11; i >= 1; --i) logins.Add("R&D " + std::to_string(i) + " | d/x | ..." + kSep + "DRIVER=d");
  const std::vector<std::string> labels = logins.MenuLabels("/opt/kv");
  ASSERT_EQ(labels.size(), 11u);
  // The display part alone, "/" back in place, "&" shown as itself.
  EXPECT_EQ(labels[0], "&1 R&&D 1 | d/x | ...");
  EXPECT_EQ(labels[8], "&9 R&&D 9 | d/x | ...");
  EXPECT_EQ(labels[9], "1&0 R&&D 10 | d/x | ...");
  EXPECT_EQ(labels[10], "1&1 R&&D 11 | d/x | ...");
}

TEST(RecentLists, DisplayNamesOfFilesAndDataSources) {
  kv::RecentList files({"Recently Used Lists\\Recent File List", "File%d", true}, 16);
  const std::string longPath = "/" + std::string(110, 'd') + "/deep/report.sql";
  files.Add(longPath);
  files.Add("/home/u/q.sql");
  files.Add("/opt/kv/sample.sql");
  EXPECT_EQ(files.DisplayName(0, "/opt/kv"), "sample.sql");  // beside the program
  EXPECT_EQ(files.DisplayName(1, "/opt/kv"), "/home/u/q.sql");
  EXPECT_EQ(files.DisplayName(2, "/opt/kv"), "report.sql");  // too long to show whole

  kv::RecentList sources({"Recently Used Lists\\Recent Data Sources", "DataSourceN%d", false}, 16);
  sources.Add("/etc/odbc/sales.dsnFILEDSN=");
  sources.Add("\\Inventory");
  EXPECT_EQ(sources.DisplayName(0, ""), "Inventory");
  EXPECT_EQ(sources.DisplayName(1, ""), "/etc/odbc/sales.dsn");
  // Chosen again, each becomes the connection string of its data source.
  EXPECT_EQ(kv::RecentDataSourceConnectString(sources.Entry(0)), "DSN=Inventory");
  EXPECT_EQ(kv::RecentDataSourceConnectString(sources.Entry(1)), "FILEDSN=/etc/odbc/sales.dsn");
  // A name cannot smuggle in entries of its own.
  EXPECT_EQ(kv::RecentDataSourceConnectString("\\a;UID=x"), "DSN={a;UID=x}");

  const auto [shown, connect] = kv::SplitRecentDsnLessEntry("c | d | ..." + kSep + "DRIVER={d};X=1");
  EXPECT_EQ(shown, "c | d | ...");
  EXPECT_EQ(connect, "DRIVER={d};X=1");
}

TEST(ConnectionBookkeeping, RecentDsnLessEntriesNameTheDriverAndHoldNoPassword) {
  // The requested driver, or the one the string names, is the middle part.
  EXPECT_EQ(kv::RecentDsnLessEntry(" main on db ", "SQL Server ", "DRIVER={SQL Server};SERVER=h;UID=u"),
            "main on db | SQL Server | ..." + kSep + "DRIVER={SQL Server};SERVER=h;UID=u");
  EXPECT_EQ(kv::RecentDsnLessEntry("c", "", "Driver={My }} Driver};Database=/d.db;PWD={se;cret}"),
            "c | My } Driver | ..." + kSep + "Driver={My }} Driver};Database=/d.db");
  // A data source, or an empty caption, gives no entry.
  EXPECT_EQ(kv::RecentDsnLessEntry("c", "x", "DSN=Sales;UID=u"), "");
  EXPECT_EQ(kv::RecentDsnLessEntry("  ", "x", "DRIVER=x"), "");

  const struct {
    const char* connect;
    const char* driver;
  } drivers[] = {{"DRIVER={PostgreSQL Unicode};SERVER=h", "PostgreSQL Unicode"},
                 {"server=h;driver=SQLite3;x=1", "SQLite3"},
                 {"APP={DRIVER=fake};DRIVER={real}", "real"},
                 {"{Bare Name}", "Bare Name"},
                 {"  ", ""}};
  for (const auto& d : drivers) EXPECT_EQ(kv::ExtractDriverName(d.connect), d.driver) << d.connect;
}

TEST(ConnectionBookkeeping, RememberedFilesKeepOneEntryPerFileAndConnectionAndTheNewest1024) {
  std::list<std::string> files;
  kv::RememberFileConnection(files, "/q/a.sql", "db on h", "DRIVER=x;\r\nSERVER=h;PWD=pw\n", 1024);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.front(), "/q/a.sql" + kFileSep + "db on h" + kFileSep + "DRIVER=x;SERVER=h");

  kv::RememberFileConnection(files, "/q/b.sql", "db on h", "DRIVER=x", 1024);
  kv::RememberFileConnection(files, "/Q/A.SQL", "DB ON H", "DRIVER=y", 1024);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.back(), "/Q/A.SQL" + kFileSep + "DB ON H" + kFileSep + "DRIVER=y");

  for (int i = 0; i < 1030; ++i) kv::RememberFileConnection(files, "/f" + std::to_string(i), "c", "DRIVER=x", 1024);
  ASSERT_EQ(files.size(), 1024u);
  EXPECT_EQ(files.back(), "/f1029" + kFileSep + "c" + kFileSep + "DRIVER=x");
}

TEST(ResourceLinks, StoredLinesBecomeSortedUniqueLinks) {
  const std::string text =
      "Zeta|https://z.example\n"
      "no bar here\n"
      "  Alpha | https://a.example  \n"
      "|https://nameless.example\n"
      "Nameless URL|\n"
      "Zeta|https://z.example\n"
      "alpha|https://lower.example\n"
      "Last|https://lost.example";  // no final line break: not a line
  const std::vector<kv::ResourceLink> links = kv::ParseResourceLinks(text);
  EXPECT_EQ(links, (std::vector<kv::ResourceLink>{{"Alpha", "https://a.example"},
                                                  {"Zeta", "https://z.example"},
                                                  {"alpha", "https://lower.example"}}));
  EXPECT_EQ(kv::ResourceLinksText(links), "Alpha|https://a.example\nZeta|https://z.example\nalpha|https://lower.example\n");

  // The defaults, as the menu lists them.
  std::vector<std::string> names;
  for (const auto& link : kv::ParseResourceLinks(kv::DefaultResourceLinksText())) names.push_back(link.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Microsoft ODBC Driver for SQL Server", "ODBC Scalar Functions",
                                             "Oracle Data Access Components (ODAC)", "SQL in 10 Minutes"}));
}

TEST(ResourceLinks, OnlyPlainWebAndFileLinksAreOpened) {
  const struct {
    const char* url;
    bool opened;
  } cases[] = {{"https://example.com/a?b=c#d", true},
               {"HTTP://example.com", true},
               {"file:///opt/kv/readme.htm", true},
               {"javascript:alert(1)", false},
               {"ftp://example.com", false},
               {"/usr/bin/xterm", false},
               {"https://example.com/\" --new-window \"x", false},
               {"https://exa\nmple.com", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(kv::IsOpenableResourceLink(c.url), c.opened) << c.url;

  // The readme beside the program, blanks and all encoded.
  EXPECT_EQ(kv::ReadmeUrl("/opt/my kv"), "file:///opt/my%20kv/readme.htm");
  EXPECT_EQ(kv::ReadmeUrl("/opt/kv#1", "CommentsFeedback"), "file:///opt/kv%231/readme.htm#CommentsFeedback");
}

TEST(ResourceLinks, AFirstLoadStoresTheDefaults) {
  ASSERT_TRUE(kv::DeleteProfileEntry("General", "SQLURLs"));
  EXPECT_EQ(kv::LoadResourceLinksText(), kv::DefaultResourceLinksText());
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(kv::GetProfileBinary("General", "SQLURLs", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kv::DefaultResourceLinksText());
  // A stored value, even one without links, is used as it stands.
  ASSERT_TRUE(kv::StoreResourceLinksText(""));
  EXPECT_EQ(kv::LoadResourceLinksText(), "");
  EXPECT_TRUE(kv::ParseResourceLinks(kv::LoadResourceLinksText()).empty());
}
