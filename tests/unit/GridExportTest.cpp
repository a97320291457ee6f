// Copying and exporting grid cells: the clipboard texts of each copy mode byte for byte, the HTML
// table and its clipboard document, and the delimited and HTML files of a grid range, read from
// the store in the grid's row order with long values whole.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "results/GridExport.h"
#include "support/TestEnv.h"

namespace {

// A store with the given header and rows (column 0 is the row numbers).
std::shared_ptr<GridStore> MakeStore(const std::vector<std::string>& names,
                                     const std::vector<std::vector<std::string>>& rows,
                                     const std::vector<int>& sqlTypes = {}) {
  auto store = std::make_shared<GridStore>(static_cast<int>(names.size()) + 1);
  for (std::size_t c = 0; c < names.size(); ++c)
    store->SetColumnHeader(static_cast<int>(c) + 1, names[c], c < sqlTypes.size() ? sqlTypes[c] : 12,
                           GridColumnKind::Text);
  for (const auto& row : rows) {
    store->BeginRow();
    for (const auto& v : row) store->AppendCell(v);
    store->EndRow();
  }
  store->SetRowCount(static_cast<std::int64_t>(rows.size()) + 1);
  return store;
}


}  // namespace

TEST(GridCopy, EachModeGivesItsBytes) {
  auto store = MakeStore({"x", "y"}, {{"a", "b"}, {"c", "d"}});
  const GridCells cells(store, 2);
  const GridRange all = cells.All();
  struct Case {
    GridCopyMode mode;
    GridRange range;
    std::string bytes;
  } cases[] = {
      {GridCopyMode::Data, all, "a\tb\r\nc\td"},
      {GridCopyMode::ColumnNames, all, "[x], [y]\r\n"},
      {GridCopyMode::NamesAndData, all, "x\ty\r\na\tb\r\nc\td"},
      // One cell: its text without a line end; one column's name: quoted with a line end.
      {GridCopyMode::Data, {2, 2, 1, 1}, "c"},
      {GridCopyMode::ColumnNames, {1, 2, 2, 2}, "[y]\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.bytes, GridCopyText(cells, c.range, c.mode, "[", "]")) << static_cast<int>(c.mode);
}

// Copied column names are for SQL: the connection's closing quote inside a name is doubled
// (a double quote, a backquote or a closing bracket), every other character stays, and names
// and data copied together stay as they are.
TEST(GridCopy, ColumnNamesDoubleTheClosingQuoteInside) {
  auto store = MakeStore({"we'ird \"col\"", "a`b]c", "plain"}, {{"1", "2", "3"}});
  const GridCells cells(store, 1);
  const GridRange all = cells.All();
  const struct {
    std::string prefix, suffix, bytes;
  } cases[] = {
      {"\"", "\"", "\"we'ird \"\"col\"\"\", \"a`b]c\", \"plain\"\r\n"},
      {"`", "`", "`we'ird \"col\"`, `a``b]c`, `plain`\r\n"},
      {"[", "]", "[we'ird \"col\"], [a`b]]c], [plain]\r\n"},
      {"", "", "we'ird \"col\", a`b]c, plain\r\n"},  // a driver without quotes
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.bytes, GridCopyText(cells, all, GridCopyMode::ColumnNames, c.prefix, c.suffix)) << c.prefix;
  EXPECT_EQ("we'ird \"col\"\ta`b]c\tplain\r\n1\t2\t3",
            GridCopyText(cells, all, GridCopyMode::NamesAndData, "\"", "\""));
}

TEST(GridCopy, ReadsRowsInTheGridsOrderWithLongValuesWholeAndNothingEscaped) {
  const std::string longValue(50000, 'L');
  auto store = std::make_shared<GridStore>(3);
  store->SetColumnHeader(1, "n", 4, GridColumnKind::Integer);
  store->SetColumnHeader(2, "v", 12, GridColumnKind::Text);
  store->BeginRow();
  store->AppendCell("1");
  store->AppendCell(longValue, "(double-click to view the contents) | k");
  store->EndRow();
  store->BeginRow();
  store->AppendCell("2");
  store->AppendCell("tab\there \"q\"");
  store->EndRow();
  // Shown sorted: store row 2 first.
  const GridCells cells(store, 2, {1, 0});
  EXPECT_EQ("2\ttab\there \"q\"\r\n1\t" + longValue, GridCopyText(cells, cells.All(), GridCopyMode::Data, "", ""));
}

TEST(GridCopy, HtmlTableEscapesAndMarksEmptyCells) {
  auto store = MakeStore({"name", ""}, {{"<b>&", ""}, {"plain", "x\"y"}});
  const GridCells cells(store, 2);
  const std::string table = GridHtmlTable(cells, cells.All());
  EXPECT_EQ(
      "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">name</TH>\r\n<TH align=\"left\">&nbsp;</TH>\r\n</TR>\r\n"
      "<TR>\r\n<TD valign=\"top\">&lt;b&gt;&amp;</TD>\r\n<TD valign=\"top\">&nbsp;</TD>\r\n</TR>\r\n"
      "<TR>\r\n<TD valign=\"top\">plain</TD>\r\n<TD valign=\"top\">x&quot;y</TD>\r\n</TR>\r\n</TABLE>",
      table);
  const std::string doc = HtmlClipboardDocument(table);
  EXPECT_EQ(0u, doc.find("<HTML>\r\n<HEAD>\r\n<META charset=\"utf-8\">"));
  EXPECT_NE(std::string::npos, doc.find("<!--StartFragment -->\r\n" + table + "<!--EndFragment -->\r\n</BODY>"));
}

TEST(GridExport, DelimitedFileHasNoLineEndAfterTheLastRowAndDoublesQualifiers) {
  const std::string dir = kvtest::MakeTempDir("gx");
  auto store = MakeStore({"a", "b", "c"}, {{"1", "say \"hi\"", "x"}, {"2", "", "line\nbreak"}, {"3", "z", "y"}});
  const GridCells cells(store, 3);
  GridExportRequest request;
  request.path = dir + "/e.csv";
  request.text.qualifier = "\"";
  request.text.delimiter = ",";
  // Rows 1-2 of all three columns, with names: header line, two rows, two line ends.
  GridExportResult result = ExportGridRange(cells, {1, 2, 1, 3}, request);
  ASSERT_TRUE(result.written) << result.error;
  EXPECT_EQ("\"a\",\"b\",\"c\"\r\n\"1\",\"say \"\"hi\"\"\",\"x\"\r\n\"2\",\"\",\"line\r\nbreak\"",
            kvtest::ReadFileBytes(request.path));
  EXPECT_EQ(2, result.counts.lines);
  EXPECT_EQ(3, result.counts.columns);

  // One cell without names: one qualified value and no line end.
  request.text.columnNames = false;
  result = ExportGridRange(cells, {3, 3, 2, 2}, request);
  ASSERT_TRUE(result.written);
  EXPECT_EQ("\"z\"", kvtest::ReadFileBytes(request.path));
}

TEST(GridExport, PublishingPlaceholdersAndNumericColumns) {
  const std::string dir = kvtest::MakeTempDir("gx");
  auto store = MakeStore({"", "n", "t"}, {{"", "5", ""}}, {12, 4, 12});
  const GridCells cells(store, 1);
  GridExportRequest request;
  request.path = dir + "/p.txt";
  request.text.qualifier = "";
  request.text.publishExcel = true;
  for (const auto& [delimiter, expected] : std::vector<std::pair<std::string, std::string>>{
           {"||", "<No name>||n||t\r\n<NULL>||5||<NULL>"}, {",", ",n,t\r\n,5,"}}) {
    request.text.delimiter = delimiter;
    const GridExportResult result = ExportGridRange(cells, cells.All(), request);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(expected, kvtest::ReadFileBytes(request.path)) << delimiter;
    EXPECT_EQ(std::set<int>{1}, result.counts.numericColumns);
  }
}

TEST(GridExport, HtmlPageDeclaresUtf8AndHoldsTheTable) {
  const std::string dir = kvtest::MakeTempDir("gx");
  auto store = MakeStore({"k"}, {{"ä<"}});
  const GridCells cells(store, 1);
  GridExportRequest request;
  request.path = dir + "/e.htm";
  request.format = 2;
  ASSERT_TRUE(ExportGridRange(cells, cells.All(), request).written);
  EXPECT_EQ("<!DOCTYPE HTML>\r\n<HTML>\r\n<META charset=\"utf-8\">\r\n<FONT Face=\"Verdana\" size=\"2\">\r\n"
            "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">k</TH>\r\n</TR>\r\n<TR>\r\n"
            "<TD valign=\"top\">ä&lt;</TD>\r\n</TR>\r\n</TABLE>\r\n</FONT>\r\n</HTML>",
            kvtest::ReadFileBytes(request.path));
}

TEST(GridExport, FailuresAndCancelling) {
  const std::string dir = kvtest::MakeTempDir("gx");
  auto store = MakeStore({"k"}, {{"1"}, {"2"}});
  const GridCells cells(store, 2);
  GridExportRequest request;
  request.path = dir + "/missing/e.csv";
  GridExportResult result = ExportGridRange(cells, cells.All(), request);
  EXPECT_FALSE(result.written);
  EXPECT_EQ(0u, result.error.find("'" + request.path + "'\n")) << result.error;

  // A cancelled export leaves no file behind.
  request.path = dir + "/c.csv";
  std::atomic<bool> cancel{true};
  result = ExportGridRange(cells, cells.All(), request, &cancel);
  EXPECT_TRUE(result.canceled);
  EXPECT_FALSE(std::ifstream(request.path).good());
}
