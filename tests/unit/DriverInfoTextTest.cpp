// The text rules of the driver information pages and report: the answers' texts, keyword
// lines, bit lists, the connect-string fallbacks, the data-type tables and the default name.
// Answers no real driver gives (0xFFFF limits, a transaction-less driver) come from a small
// table of answers; the reports of real drivers are checked in the live tests.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "drvinfo/DriverInfoReport.h"
#include "drvinfo/InfoHelpers.h"
#include "drvinfo/InfoPageData.h"

using namespace drvinfo;

namespace {

// Driver answers from a table; an item not in it fails as an unsupported item does.
class TableSource : public DriverInfoSource {
 public:
  std::map<SQLUSMALLINT, std::string> strings;
  std::map<SQLUSMALLINT, std::uint32_t> numbers;
  std::string connect;
  // Tests clear this to act as a closed connection.
  bool open = true;

  bool IsOpen() const override { return open; }
  std::string InfoString(SQLUSMALLINT item, size_t bytes) override {
    auto it = strings.find(item);
    // Cuts the answer as a buffer of the given size would, with one byte kept for the terminating
    // zero. A size of 0 would wrap around, so callers must pass at least 1.
    return it == strings.end() ? std::string() : it->second.substr(0, bytes - 1);
  }
  // Keeps the low 16 bits only: 65536 asked for this way would come back as 0.
  std::uint16_t InfoU16(SQLUSMALLINT item) override { return static_cast<std::uint16_t>(Number(item)); }
  std::uint32_t InfoU32(SQLUSMALLINT item) override { return Number(item); }
  // The numbers the pages asked for.
  std::set<SQLUSMALLINT> asked;
  // With the bitmap all zero, no API function is reported as supported.
  void Functions(SQLUSMALLINT (&bitmap)[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE]) override {
    for (auto& w : bitmap) w = 0;
  }
  std::string ConnectString() const override { return connect; }
  void ForEachType(const std::function<void(const TypeInfoRow&)>&) override {}

 private:
  std::uint32_t Number(SQLUSMALLINT item) {
    // Recorded before the lookup, so an item that the table lacks still counts as asked. The set
    // is never cleared and grows over the life of the source.
    asked.insert(item);
    auto it = numbers.find(item);
    return it == numbers.end() ? 0 : it->second;
  }
};

// Loading has to come first, because the text is written from what the page stored. The page is
// passed in so that a test can inspect its values and boxes afterwards.
std::string Section(InfoPageData& page, TableSource& source) {
  page.LoadData(source);
  std::string out;
  page.WriteText(source, out);
  return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool EndsWith(const std::string& text, const std::string& end) {
  // The size check must come first; without it the subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(DriverInfoText, YesNoAndSupportedTakeOnlyExactAnswers) {
  // Any answer other than exactly "Y" or "N" is shown unchanged, including the lower-case "y" and
  // the empty string.
  struct Case {
    const char* answer;
    const char* yesNo;
    const char* supported;
  } cases[] = {{"Y", "Yes", "Supported"}, {"N", "No", "Not Supported"}, {"y", "y", "y"}, {"", "", ""}, {"YES", "YES", "YES"}};
  for (const auto& c : cases) {
    EXPECT_EQ(YesNoText(std::string(c.answer)), c.yesNo) << c.answer;
    EXPECT_EQ(SupportedText(std::string(c.answer)), c.supported) << c.answer;
  }
}

TEST(DriverInfoText, KeywordListsSplitAndWrap) {
  EXPECT_EQ(SplitKeywords("FOO,BAR"), (std::vector<std::string>{"FOO", "BAR"}));
  EXPECT_EQ(SplitKeywords("ONE"), (std::vector<std::string>{"ONE"}));
  EXPECT_TRUE(SplitKeywords("").empty());
  // An empty item between two commas is kept, but the comma at the end adds none.
  EXPECT_EQ(SplitKeywords("A,,B,"), (std::vector<std::string>{"A", "", "B"}));

  // Items fill a line while the line and the item stay within the limit.
  EXPECT_EQ(WrapKeywords({"AAAA", "BBBB", "CCCC"}, 8), "AAAA,BBBB\nCCCC\n\n");
  // An item longer than the limit met on an empty line writes an empty line first.
  EXPECT_EQ(WrapKeywords({"LONGKEYWORD", "X"}, 5), "\nLONGKEYWORD\nX\n\n");
  // Even an empty list writes two line ends, one for the line and one blank line after it.
  EXPECT_EQ(WrapKeywords({}, 75), "\n\n");

  std::vector<std::string> odbc = SplitKeywords(kOdbcKeywords);
  EXPECT_EQ(odbc.size(), 236u);
  EXPECT_EQ(odbc.back(), "ZONE");
  EXPECT_NE(std::find(odbc.begin(), odbc.end(), "ROWS"), odbc.end());
  EXPECT_NE(std::find(odbc.begin(), odbc.end(), "SCHEMA"), odbc.end());
  // The comma that joins the last item isn't counted against the limit: above, "AAAA,BBBB" is 9
  // long under a limit of 8. Under 95 a line may therefore reach 96, the bound in the loop below.
  std::string lines = WrapKeywords(odbc, 95);
  EXPECT_EQ(lines.rfind("ABSOLUTE,ACTION,ADA,ADD,", 0), 0u);
  size_t start = 0;
  for (size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 96u);
}

TEST(DriverInfoText, SpecialCharactersInLinesOf75) {
  std::string chars(160, '#');
  // 160 characters split into 75, 75 and 10, and the short last line gets its line end too.
  EXPECT_EQ(WrapFixed(chars, 75), std::string(75, '#') + "\n" + std::string(75, '#') + "\n" + std::string(10, '#') + "\n");
  // Characters, not bytes: 80 two-byte letters make lines of 75 and 5 letters.
  std::string wide;
  for (int i = 0; i < 80; ++i) wide += "\xc3\xa9";
  std::string wrapped = WrapFixed(wide, 75);
  // The find gives a byte offset: 75 letters of two bytes each put the first line end at 150.
  EXPECT_EQ(wrapped.find('\n'), 150u);
}

TEST(DriverInfoText, UserServerAndPortComeFromTheConnectStringsOwnEntries) {
  // Keys match whole and in any case: "uid" works, while GUID=1 isn't taken for UID. Inside braces
  // a doubled closing brace stands for one, so "{u}}v}" gives "u}v", and the blanks around a port
  // are trimmed.
  struct Case {
    const char* connect;
    const char* driverServer;
    const char* user;
    const char* server;
  } cases[] = {
      {"ODBC;DRIVER={X};SERVER=db1;PORT=5432;UID=sa;", "", "sa", "db1:5432"},
      {"ODBC;DRIVER={X};User ID=scott;SRVR=s2", "", "scott", "s2"},
      {"ODBC;uid=bob;", "", "bob", ""},
      {"ODBC;Port=1;UID=a", "", "a", ""},                  // a port without a server adds nothing
      {"ODBC;Port= 77 ;UID=a", "host", "a", "host:77"},    // the driver's server gets the port
      // A password that holds the keys never gives them away.
      {"ODBC;DRIVER={X};PWD={x;UID=evil;Server=evil;Port=66};GUID=1", "", "", ""},
      {"ODBC;Server={a;b};UID={u}}v}", "", "u}v", "a;b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserFromConnectString(c.connect), c.user) << c.connect;
    EXPECT_EQ(ServerFromConnectString(c.driverServer, c.connect), c.server) << c.connect;
  }
}

TEST(DriverInfoText, FunctionSetsAndTheirAlignedLines) {
  // The two counts pin the function tables, so adding or dropping an entry means changing them
  // here as well.
  EXPECT_EQ(ApiFunctions().size(), 57u);
  EXPECT_EQ(ScalarFunctions().size(), 74u);
  TableSource s;
  // LOCATE and LOCATE2 have separate bits. Only the second is set, so the checks below expect
  // LOCATE2 as supported and LOCATE as not.
  s.numbers[SQL_STRING_FUNCTIONS] = SQL_FN_STR_CONCAT | SQL_FN_STR_LOCATE_2;
  s.numbers[SQL_SYSTEM_FUNCTIONS] = SQL_FN_SYS_IFNULL;
  FunctionsData page;
  std::string text = Section(page, s);
  // Names are right-aligned to 21 columns, two blanks plus the 19 letters of SQLProcedureColumns.
  // Shorter names get more blanks, for example 15 in front of IFNULL.
  EXPECT_TRUE(Contains(text, "\n  SQLProcedureColumns - Not Supported\n"));
  EXPECT_TRUE(Contains(text, "\n               IFNULL - Supported\n"));
  EXPECT_TRUE(Contains(text, "\n               CONCAT - Supported\n"));
  EXPECT_TRUE(Contains(text, "\n              LOCATE2 - Supported\n"));
  EXPECT_TRUE(Contains(text, "\n               LOCATE - Not Supported\n"));
  // Names sorted with case ignored; "_" sorts before letters.
  EXPECT_LT(text.find(" CHAR_LENGTH -"), text.find(" CHARACTER_LENGTH -"));
  // In ASCII "_" is 95, between "A" at 65 and "a" at 97. CHAR_LENGTH therefore comes before
  // CHARACTER_LENGTH only if the names are compared in lower case.
  EXPECT_LT(text.find(" SQLColAttribute -"), text.find(" SQLColumnPrivileges -"));
  size_t checked = 0;
  // Each true flag adds 1. The total of 3 stands for CONCAT, LOCATE2 and IFNULL, and shows that no
  // other scalar function was switched on by mistake.
  for (const auto& f : page.m_scalar) checked += f.supported;
  EXPECT_EQ(checked, 3u);
}

TEST(DriverInfoText, CodedAnswersBitListsAndLimits) {
  TableSource s;
  // A driver without transactions (none of the drivers here is one): nothing after the
  // capability is asked, and the boxes of the rest keep their cleared state.
  s.numbers[SQL_TXN_CAPABLE] = 0;
  s.numbers[SQL_TXN_ISOLATION_OPTION] = 0xF;
  s.numbers[SQL_LOCK_TYPES] = 0x2 | 0x4;
  s.numbers[SQL_BOOKMARK_PERSISTENCE] = 0x1;
  s.numbers[SQL_STATIC_SENSITIVITY] = 0x7;
  Misc1Data misc1;
  std::string m1 = Section(misc1, s);
  EXPECT_EQ(misc1.Value(1021), "None");
  // "<n/a>" marks a value that was not asked for, as distinct from "None", which is the text for
  // the capability answer 0.
  for (int id : {1022, 1024, 1029, 1030}) EXPECT_EQ(misc1.Value(id), "<n/a>");
  EXPECT_TRUE(Contains(m1, "\n  Trans. Isolation Levels - <none>\n"));
  EXPECT_TRUE(Contains(m1, "\n               Lock Types - <none>\n"));
  EXPECT_TRUE(Contains(m1, "\n     Bookmark Persistance - <none>\n"));
  EXPECT_TRUE(Contains(m1, "\n       Static Sensitivity - <none>\n"));
  for (SQLUSMALLINT item : {SQL_TXN_ISOLATION_OPTION, SQL_BOOKMARK_PERSISTENCE, SQL_LOCK_TYPES, SQL_STATIC_SENSITIVITY})
    EXPECT_EQ(0u, s.asked.count(item)) << item;
  // With transactions they are read.
  s.numbers[SQL_TXN_CAPABLE] = 2;
  // A new page object, so that nothing stored by the first load can show up in the second text.
  Misc1Data withTransactions;
  m1 = Section(withTransactions, s);
  // 0x2 and 0x4 select the second and third lock names; bit 0x1 is clear, so its name is left out.
  EXPECT_TRUE(Contains(m1, "\n               Lock Types - Exclusive,Unlock\n"));
  EXPECT_TRUE(Contains(m1, "\n     Bookmark Persistance - Close\n"));
  EXPECT_TRUE(Contains(m1, "\n       Static Sensitivity - Additions,Deletions,Updates\n"));

  // 0x7F sets seven bits, yet six names are listed. They come out in alphabetical order, not in
  // bit order.
  s.numbers[SQL_FETCH_DIRECTION] = 0x7F;
  s.numbers[SQL_NULL_COLLATION] = 3;
  Misc2Data misc2;
  std::string m2 = Section(misc2, s);
  EXPECT_TRUE(Contains(m2, "\n          Fetch Direction - Absolute,First,Last,Next,Prior,Relative\n"));
  EXPECT_FALSE(misc2.Check(1083)->checked);
  EXPECT_EQ(misc2.Value(1035), "");  // 3 has no text
  EXPECT_TRUE(EndsWith(m2, "\n            Catalog Usage - <none>\n"));

  s.numbers[SQL_ALTER_TABLE] = SQL_AT_ADD_COLUMN | SQL_AT_DROP_COLUMN;
  s.strings[SQL_OUTER_JOINS] = "P";
  SupportedSqlData sql;
  std::string q = Section(sql, s);
  // This list joins its items with a comma and a blank, unlike the bit lists above. The checks
  // compare exact text, so the spacing around the dashes counts as well.
  EXPECT_TRUE(Contains(q, "  ALTER TABLE Support - ADD, DROP\n"));
  EXPECT_TRUE(Contains(q, "Positioned Statements - <none>\n"));
  EXPECT_TRUE(Contains(q, "     Subquery Support -<none>\n"));
  EXPECT_TRUE(Contains(q, "        UNION Support -<none>\n\n"));
  EXPECT_TRUE(Contains(q, "   Outer Join Support - Partial\n"));

  // The largest 16-bit value is printed as a plain number and gets no special wording.
  s.numbers[SQL_MAX_COLUMN_NAME_LEN] = 0xFFFF;
  s.numbers[SQL_MAX_STATEMENT_LEN] = 65536;
  // All 32 bits are set, so the number must be printed unsigned; as a signed value it would show
  // as -1.
  s.numbers[SQL_MAX_ROW_SIZE] = 0xFFFFFFFF;
  // Only the add function is offered. The add intervals are therefore listed, while the diff list
  // is marked "<n/a>" and not available.
  s.numbers[SQL_TIMEDATE_FUNCTIONS] = SQL_FN_TD_TIMESTAMPADD;
  s.numbers[SQL_TIMEDATE_ADD_INTERVALS] = SQL_FN_TSI_SECOND | SQL_FN_TSI_YEAR;
  LimitsData limits;
  std::string l = Section(limits, s);
  EXPECT_TRUE(Contains(l, "   Max Column Name Length - 65535\n"));
  EXPECT_TRUE(Contains(l, "     Max Statement Length - 65536\n"));
  EXPECT_TRUE(Contains(l, "  Max Row Size (in bytes) - 4294967295\n"));
  EXPECT_TRUE(Contains(l, "     Max Tables In SELECT - <none>\n"));
  EXPECT_TRUE(Contains(l, "Timestamp Add Intervals:\nSecond,Year\n\n"));
  EXPECT_TRUE(Contains(l, "Timestamp Diff Intervals: <n/a>\n\n"));
  EXPECT_FALSE(limits.m_diff.available);

  DriverInfoData info;
  s.numbers[SQL_ACTIVE_STATEMENTS] = 1;
  s.numbers[SQL_FILE_USAGE] = 3;
  std::string d = Section(info, s);
  // This limit has no entry in the table, so it reads as 0 and shows as "No Limit"; the 1 set
  // above is shown as a number.
  EXPECT_EQ(info.Value(1018), "No Limit");
  EXPECT_EQ(info.Value(1019), "1");
  // The same number gave "None" on Misc1Data, so an id has a meaning only together with its page.
  EXPECT_EQ(info.Value(1021), "");
}

TEST(DriverInfoText, IdentifiersSectionWithDriverKeywordsAndSpecialCharacters) {
  TableSource s;
  s.strings[SQL_KEYWORDS] = "FOO,BAR";
  s.numbers[SQL_IDENTIFIER_CASE] = SQL_IC_MIXED;
  IdentifiersData ids;
  std::string text = Section(ids, s);
  EXPECT_EQ(ids.m_driverKeywords, (std::vector<std::string>{"FOO", "BAR"}));
  EXPECT_TRUE(Contains(text, "Driver-Specific Keywords\n------------------------\nFOO,BAR\n\n"));
  EXPECT_TRUE(Contains(text, "\n          Identifier Case - Mixed\n"));
  EXPECT_TRUE(EndsWith(text, "\n\nSpecial Characters\n------------------\n<none>\n\n\n"));
}

TEST(DriverInfoText, ClosedConnectionWritesNothing) {
  TableSource s;
  s.open = false;
  for (auto& page : MakeInfoPages()) EXPECT_EQ(Section(*page, s), "");
  std::vector<InfoPageData*> none;
  // With no pages the report still has its title and the cursor library line, even though the
  // connection is closed.
  EXPECT_EQ(WriteReport(s, none, false), "ODBC Driver Information\n-----------------------\n\nCursor Library is Not Loaded\n\n");
  // The first 49 characters are the title (23), its underline (23) and three line ends, so the
  // comparison starts at the cursor library line.
  EXPECT_EQ(WriteReport(s, none, true).substr(49), "Cursor Library is Loaded\n\n");
}

TEST(DriverInfoText, DataTypeTableRows) {
  const std::string header1 =
      "Native Type                                SQL Type                      Precision   Min Scale  Max Scale";
  // The offsets give the widths used for padding below: 43 for the name, then 73 - 43 = 30, 85 -
  // 73 = 12 and 96 - 85 = 11.
  EXPECT_EQ(header1.find("SQL Type"), 43u);
  EXPECT_EQ(header1.find("Precision"), 73u);
  EXPECT_EQ(header1.find("Min Scale"), 85u);
  EXPECT_EQ(header1.find("Max Scale"), 96u);

  // An unlisted type shows its number in place of a name. A minimum scale of 0 prints as "0",
  // while the precision and maximum scale that were never set print as "<n/a>", so zero and unset
  // must stay distinct.
  TypeInfoRow odd;
  odd.name = "strange";
  odd.dataType = -150;
  odd.minimumScale = 0;
  std::string row1 = DataTypesData::TableRow1(odd);
  EXPECT_EQ(row1, PadRight("strange", 43) + PadRight("-150", 30) + PadRight("<n/a>", 12) + PadRight("0", 11) +
                      "<n/a>      \n");

  TypeInfoRow text;
  text.name = "varchar";
  text.dataType = SQL_VARCHAR;
  text.precision = 255;
  text.literalPrefix = "'";
  text.literalSuffix = "'";
  text.createParams = "max length";
  text.nullable = 1;
  text.searchable = 3;
  text.caseSensitive = 1;
  // Skips the 43 columns of the name and takes the next 30 + 12, the type and precision columns.
  EXPECT_EQ(DataTypesData::TableRow1(text).substr(43, 42), PadRight("SQL_VARCHAR", 30) + PadRight("255", 12));
  EXPECT_EQ(DataTypesData::TableRow2(text).substr(43), "Yes       <n/a>     <n/a>     No     Yes\n");
  EXPECT_EQ(DataTypesData::TableRow3(text).substr(43), PadRight("','", 20) + PadRight("max length", 34) + "Yes\n");
  TypeInfoRow bare = text;
  bare.literalPrefix.reset();
  bare.literalSuffix.reset();
  bare.createParams.reset();
  bare.searchable = 7;
  EXPECT_EQ(DataTypesData::TableRow3(bare).substr(43), PadRight("<n/a>,<n/a>", 20) + PadRight("<none>", 34));

  // CONVERT targets wrap before column 76, continuing under the column; 2.x before 3.x.
  std::string row4 = DataTypesData::TableRow4(text, SQL_CVT_CHAR | SQL_CVT_VARCHAR | SQL_CVT_LONGVARCHAR |
                                                        SQL_CVT_DATE | SQL_CVT_TIMESTAMP, true);
  // The first two names take 20 columns, which ends at 63. Adding ",SQL_LONGVARCHAR" would reach
  // 79, so it moves to the next line; there the date name still fits, ending at 73.
  EXPECT_EQ(row4, PadRight("varchar", 43) + "SQL_CHAR,SQL_VARCHAR\n" + std::string(43, ' ') +
                      "SQL_LONGVARCHAR,SQL_DATE (2.x)\n" + std::string(43, ' ') + "SQL_TIMESTAMP (2.x)\n" +
                      std::string(43, ' ') + "SQL_TYPE_DATE (3.x)\n" + std::string(43, ' ') +
                      "SQL_TYPE_TIMESTAMP (3.x)\n\n");
  // An empty mask gets a text of its own, so the row is never left without a target column.
  EXPECT_EQ(DataTypesData::TableRow4(odd, 0, false), PadRight("strange", 43) + "<none or the type is new/driver-specific>\n\n");

  EXPECT_EQ(SqlTypeOf(101).name, "SQL_INTERVAL_YEAR");
  // The interval type is listed and has a name, but no conversion item belongs to it, which 0
  // expresses.
  EXPECT_EQ(SqlTypeOf(101).conversionItem, 0);
  EXPECT_FALSE(SqlTypeOf(-150).listed);
}

TEST(DriverInfoText, DefaultReportNames) {
  // Characters other than letters and digits become "_", one for each character and not for each
  // byte, so "Café" gives a single one before the separator. Only the last extension of the driver
  // is cut: "A.B.DLL" gives "A_B". Empty parts still leave their three separators.
  struct Case {
    std::string dbms, version, driver, driverVersion, name;
  } cases[] = {
      {"Acme DB", "5.1.2", "ACMEODBC.DLL", "05.01.0002", "[Acme_DB_5_1_2_ACMEODBC_05_01_0002]"},
      {"X", "1", "A.B.DLL", "2", "[X_1_A_B_2]"},
      {"X", "1", "libsqlite3odbc", "2", "[X_1_libsqlite3odbc_2]"},
      {"", "", "", "", "[___]"},
      {"Caf\xc3\xa9", "1", "d", "2", "[Caf__1_d_2]"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultReportName(c.dbms, c.version, c.driver, c.driverVersion), c.name);
  std::string longName = DefaultReportName(std::string(300, 'a'), "", "", "");
  // Long names are cut so that the result stays at 246 characters, here from a DBMS name of 300.
  EXPECT_EQ(longName.size(), 246u);
}
