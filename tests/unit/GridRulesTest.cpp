// The rules the grid worker applies by itself: measuring texts for column widths, column kinds
// from SQL types, long values, empty SQL_NO_DATA reports and the states that echo a cancel.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "connection/KVDBException.h"
#include "exec/ErrorTags.h"
#include "exec/GridExecutor.h"
#include "exec/QueryRunData.h"
#include "support/ExecTestHost.h"

TEST(GridRules, MeasuredCharactersAndTwips) {
  // Values: one more character when short (< 7) or on a high-DPI screen, never past the limit.
  EXPECT_EQ(CellMeasureChars(3, 70, false), 4);
  EXPECT_EQ(CellMeasureChars(6, 70, false), 7);
  // Length 7 is the first that counts as long, so 6 becomes 7 and 7 stays 7: both measure the
  // same.
  EXPECT_EQ(CellMeasureChars(7, 70, false), 7);
  EXPECT_EQ(CellMeasureChars(7, 70, true), 8);
  EXPECT_EQ(CellMeasureChars(200, 70, false), 70);
  // The limit cuts the text's own length, and the high-DPI character comes on top, so 70 gives 71
  // here while 200 gave 70 above.
  EXPECT_EQ(CellMeasureChars(70, 70, true), 71);
  // Names: "xx" on top; the extra character only on a high-DPI screen.
  EXPECT_EQ(HeaderMeasureChars(3, 70, false), 5);
  EXPECT_EQ(HeaderMeasureChars(3, 70, true), 6);
  // A longer name gets no extra character even on a high-DPI screen: 8 + 2 = 10, where the short
  // name above gave 3 + 2 + 1 = 6.
  EXPECT_EQ(HeaderMeasureChars(8, 70, true), 10);
  // The limit applies before "xx" is added: 100 is cut to 70, then 70 + 2 = 72.
  EXPECT_EQ(HeaderMeasureChars(100, 70, false), 72);
  // Twips: pixels x twips per pixel.
  EXPECT_EQ(WidthTwips(100, 15), 1500);
  EXPECT_EQ(WidthTwips(0, 15), 0);
  EXPECT_EQ(WidthTwips(10, 12), 120);
  // Characters are code points, not bytes.
  EXPECT_EQ(CountChars("ä€😀x"), 4);
}

// SQL_BIGINT belongs with the decimal and floating types, not with SQL_INTEGER, and binary data
// counts as text.
TEST(GridRules, ColumnKindsFromSqlTypes) {
  struct {
    int type;
    GridColumnKind kind;
  } cases[] = {
      {SQL_INTEGER, GridColumnKind::Integer},  {SQL_SMALLINT, GridColumnKind::Integer},
      {SQL_TINYINT, GridColumnKind::Integer},  {SQL_BIT, GridColumnKind::Integer},
      {SQL_NUMERIC, GridColumnKind::Numeric},  {SQL_DECIMAL, GridColumnKind::Numeric},
      {SQL_REAL, GridColumnKind::Numeric},     {SQL_BIGINT, GridColumnKind::Numeric},
      {SQL_FLOAT, GridColumnKind::Numeric},    {SQL_DOUBLE, GridColumnKind::Numeric},
      {9, GridColumnKind::DateTime},           {10, GridColumnKind::DateTime},
      {11, GridColumnKind::DateTime},          {SQL_TYPE_DATE, GridColumnKind::DateTime},
      {SQL_TYPE_TIME, GridColumnKind::DateTime}, {SQL_TYPE_TIMESTAMP, GridColumnKind::DateTime},
      {SQL_VARCHAR, GridColumnKind::Text},     {SQL_LONGVARCHAR, GridColumnKind::Text},
      {SQL_WVARCHAR, GridColumnKind::Text},    {SQL_VARBINARY, GridColumnKind::Text},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnKindForSqlType(c.type), c.kind) << c.type;
}

TEST(GridRules, LongValuesGetAReferenceWithAFreshKey) {
  std::string shown;
  // 43680 bytes is the longest value that stays in its cell; one byte more turns it into a
  // reference.
  EXPECT_FALSE(StoreLongCellValue(std::string(43680, 'a'), shown));
  ASSERT_TRUE(StoreLongCellValue(std::string(43681, 'a'), shown));
  const std::string prefix = "(double-click to view the contents) | ";
  // This must hold before the key is cut out, because substr throws when the text is shorter than
  // the prefix.
  ASSERT_EQ(shown.substr(0, prefix.size()), prefix);
  const std::string key = shown.substr(prefix.size());
  EXPECT_EQ(key.size(), 36u);  // 8-4-4-4-12 upper-case hexadecimal digits joined by "_"
  // The separators follow from the group lengths: 8, then 8 + 1 + 4 = 13, 18 and 23, which leaves
  // 12 digits up to the end at 36.
  for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(key[i], '_');
  std::string other;
  ASSERT_TRUE(StoreLongCellValue(std::string(50000, 'b'), other));
  EXPECT_NE(other, shown);
}

// False singles out the empty SQL_NO_DATA report. True covers the other cases tried here: another
// return code, a null pointer, and SQL_NO_DATA with text in either field.
TEST(GridRules, EmptyNoDataReportsAreNotErrors) {
  // The call may clear this argument, so it starts with a text whose loss would show.
  std::string value = "kept";
  CDBException error(SQL_ERROR);
  EXPECT_TRUE(IsEmptyNoDataException(&error, value));
  EXPECT_TRUE(IsEmptyNoDataException(nullptr, value));
  CDBException withText(SQL_NO_DATA);
  withText.m_strError = " no more data ";
  EXPECT_TRUE(IsEmptyNoDataException(&withText, value));
  CDBException withState(SQL_NO_DATA);
  withState.m_strStateNativeOrigin = "State: 02000";
  EXPECT_TRUE(IsEmptyNoDataException(&withState, value));
  // The four calls above share one value, so this single check proves that none of them cleared
  // it.
  EXPECT_EQ(value, "kept");
  CDBException blank(SQL_NO_DATA);
  // Whitespace counts as no text; both fields must be blank for the report to be empty.
  blank.m_strError = " \t";
  blank.m_strStateNativeOrigin = "\n";
  EXPECT_FALSE(IsEmptyNoDataException(&blank, value));
  EXPECT_EQ(value, "");
}

TEST(GridRules, StatesThatEchoACancel) {
  // Either spelling of a state counts, with or without a space after "State:", and also when it
  // stands in a later line of the report.
  for (const char* s : {"State: S1010; Native: 0; Origin: [x]", "State: HY010; Native: 0",
                        "State:HY008,Native:0", "State: 42P01; Native: 7\nState: S1008; Native: 0"})
    EXPECT_TRUE(IsCancelEcho(s)) << s;
  // A state code without "State:" before it does not match, nor does 57014.
  for (const char* s : {"State: 42P01; Native: 7", "State: 57014; Native: 0", "", "HY008"})
    EXPECT_FALSE(IsCancelEcho(s)) << s;
}

TEST(GridRules, AFatalGridErrorCarriesTheFrameAndIsTaggedOnce) {
  auto data = std::make_shared<QueryRunData>(std::make_shared<kvtest::ExecTestHost>());
  data->m_strResourceWarning = "It is recommended that you save your work.";
  // Text already in the messages must survive, with the error appended after a blank line.
  data->m_strMessages = "[3 row(s) returned (application specific)]";
  data->m_queryContext.nBatchStart = 12;
  // Only the context is passed, yet the messages and error batches of the run data that holds it
  // change too.
  ReportFatalGridError(&data->m_queryContext, "The cell could not be stored.");

  const std::string& error = data->m_queryContext.strError;
  EXPECT_TRUE(data->m_queryContext.bFatalGridError.load());
  // rfind with position 0 tests only the start of the string, so 0 means that it begins with this
  // text.
  EXPECT_EQ(error.rfind("The cell could not be stored.\r\n\r\n[Application specific] Fatal error.\r\n", 0), 0u);
  EXPECT_NE(error.find("memory"), std::string::npos);  // the snapshot of the memory figures
  EXPECT_TRUE(error.ends_with("\r\n\r\nIt is recommended that you save your work."));
  const std::string& m = data->m_strMessages;
  // Inside the tags each line break is a single "\r", where strError has "\r\n".
  EXPECT_EQ(m.rfind("[3 row(s) returned (application specific)]\n\n<eb1>The cell could not be stored.\r\r[Application specific] Fatal error.\r", 0), 0u);
  EXPECT_TRUE(m.ends_with("\r\rIt is recommended that you save your work.</eb1>"));
  // Checked with ASSERT because front() on an empty list is undefined. One entry means the error
  // was recorded once, and its second value is the batch start set above.
  ASSERT_EQ(data->m_errorBatches.size(), 1u);
  EXPECT_EQ(data->m_errorBatches.front().second, 12);
}
