// The delimited-text and HTML formats byte for byte, read back by our reader and by Python's
// csv module, and the output file names of a save run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "exec/ExportFormats.h"
#include "exec/OutputFileNames.h"
#include "support/TestEnv.h"

namespace {

// Runs small in-memory result sets through the delimited-text and HTML writers and compares the
// files byte for byte. TableSource acts as the cursor: a writer asks it for column descriptions,
// then takes values row by row until the end or a cancel. It cannot be rewound, so each write gets
// a new source. An ExportFile is opened before the writer runs, then closed to keep the result or
// discarded after a cancel. The remaining tests read a file back with DelimitedTextReader and
// Python, and check error texts and output file names.
struct Column {
  std::string name;
  int sqlType;
};

// A result set held in memory; `cancelAfterRows` marks the run canceled after so many rows.
class TableSource : public IExportSource {
 public:
  TableSource(std::vector<Column> columns, std::vector<std::vector<std::string>> rows)
      : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
  int ColumnCount() override { return static_cast<int>(m_columns.size()); }
  void DescribeColumn(int c, std::string& name, int& type) override {
    name = m_columns[c].name;
    type = m_columns[c].sqlType;
  }
  bool IsEOF() override { return m_row >= m_rows.size(); }
  // Indexes the current row without a check, so it may be called only while IsEOF is false.
  void GetValue(int c, std::string& v) override { v = m_rows[m_row][c]; }
  void MoveNext() override { ++m_row; }
  // A negative cancelAfterRows means never. With 10, the run counts as canceled once MoveNext has
  // been called ten times.
  bool IsCanceled() override { return cancelAfterRows >= 0 && static_cast<int>(m_row) >= cancelAfterRows; }
  int cancelAfterRows = -1;

 private:
  std::vector<Column> m_columns;
  std::vector<std::vector<std::string>> m_rows;
  std::size_t m_row = 0;
};

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Returns the bytes of the finished file. When the writer stops early the file is discarded, and
// the result is empty only if it is really gone from disk; otherwise the marker text makes the
// caller's comparison fail. Callers that need the writer's own result pass whole.
std::string WriteText(TableSource& src, const DelimitedTextSettings& settings, ExportCounts& counts,
                      bool* whole = nullptr) {
  const std::string path = kvtest::MakeTempDir("csv") + "/out.csv";
  ExportFile file;
  // EXPECT and not ASSERT, since ASSERT can be used only in functions that return void.
  EXPECT_EQ(0, file.Open(path));
  const bool ok = WriteDelimitedText(src, settings, file, counts);
  if (whole) *whole = ok;
  if (!ok) {
    file.Discard();
    return Exists(path) ? "still there" : "";
  }
  file.Close();
  return kvtest::ReadFileBytes(path);
}

}  // namespace

TEST(DelimitedText, BytesForTheCasesThatMatter) {
  // The fields q and d are the qualifier and delimiter, names asks for a header line, and excel
  // stands for publishing.
  struct Case {
    const char* what;
    std::string q, d;
    bool names, excel;
    std::vector<Column> cols;
    std::vector<std::vector<std::string>> rows;
    std::string expected;
  };
  // Line ends are always CR LF, and a lone LF inside a value becomes CR LF, while a lone CR and an
  // existing CR LF stay. Without a qualifier the value x plus CR is therefore written as x CR CR
  // LF. When publishing, empty names and values turn into <No name> and <NULL> with the delimiter
  // || but stay empty with a comma.
  const std::vector<Case> cases = {
      {"defaults", "\"", ",", true, false, {{"id", 4}, {"name", 12}}, {{"1", "x"}},
       "\"id\",\"name\"\r\n\"1\",\"x\"\r\n"},
      {"qualifier inside a value is doubled", "\"", ",", true, false, {{"a", 12}}, {{"say \"hi\""}},
       "\"a\"\r\n\"say \"\"hi\"\"\"\r\n"},
      {"other qualifier and delimiter", "'", "|", false, false, {{"a", 12}, {"b", 12}},
       {{"it's", "x|y"}}, "'it''s'|'x|y'\r\n"},
      {"tab-separated without qualifier", "", "\t", true, false, {{"a", 12}, {"b", 12}},
       {{"1", "2"}}, "a\tb\r\n1\t2\r\n"},
      {"line break inside a value", "\"", ",", false, false, {{"a", 12}}, {{"l1\nl2"}},
       "\"l1\r\nl2\"\r\n"},
      {"no rows: header alone", "\"", ",", true, false, {{"a", 12}}, {}, "\"a\"\r\n"},
      {"no rows, no names: empty file", "\"", ",", false, false, {{"a", 12}}, {}, ""},
      {"publishing with a long delimiter: placeholders", "\"", "||", true, true,
       {{"", 4}, {"b", 12}}, {{"", "v"}}, "\"<No name>\"||\"b\"\r\n\"<NULL>\"||\"v\"\r\n"},
      {"publishing with a comma: no placeholders", "\"", ",", true, true, {{"", 4}, {"b", 12}},
       {{"", "v"}}, "\"\",\"b\"\r\n\"\",\"v\"\r\n"},
      {"multi-byte qualifier doubled", "##", ";", false, false, {{"a", 12}}, {{"a##b"}},
       "##a####b##\r\n"},
      {"a CR LF inside a value stays one line end", "\"", ",", false, false, {{"a", 12}}, {{"cr\r\nlf"}},
       "\"cr\r\nlf\"\r\n"},
      {"lone CR stays, lone LF becomes CR LF, CR LF stays", "\"", ",", false, false, {{"a", 12}},
       {{"a\rb\nc\r\n\r\n"}}, "\"a\rb\r\nc\r\n\r\n\"\r\n"},
      {"without qualifier a CR ending a value or a name is not taken into the line end", "", ",", true,
       false, {{"n\r", 12}}, {{"x\r"}, {"y"}}, "n\r\r\nx\r\r\ny\r\n"},
      {"bytes that are not UTF-8 are written as they are", "\"", ",", false, false, {{"a", 12}},
       {{"caf\xe9"}}, "\"caf\xe9\"\r\n"},
  };
  for (const Case& c : cases) {
    TableSource src(c.cols, c.rows);
    DelimitedTextSettings s{c.q, c.d, c.names, c.excel};
    ExportCounts counts;
    EXPECT_EQ(c.expected, WriteText(src, s, counts)) << c.what;
    EXPECT_EQ(static_cast<int>(c.cols.size()), counts.columns) << c.what;
    // Counts records, not physical lines: the value with a line break inside still counts as one,
    // and the header adds one.
    EXPECT_EQ(static_cast<int>(c.rows.size()) + (c.names ? 1 : 0), counts.lines) << c.what;
  }
}

TEST(DelimitedText, PublishingRecordsNumericColumnsOnly) {
  // The source has no rows, so the choice rests on the described column types alone. Positions 0,
  // 2, 3 and 4 are recorded; 1 and 5, with types 12 and 91, are not.
  TableSource src({{"i", 4}, {"t", 12}, {"n", 2}, {"f", 8}, {"b", -5}, {"d", 91}}, {});
  ExportCounts counts;
  WriteText(src, DelimitedTextSettings{"\"", ",", true, true}, counts);
  EXPECT_EQ((std::set<int>{0, 2, 3, 4}), counts.numericColumns);
  TableSource plain({{"i", 4}}, {});
  // The same counts object goes in again still holding four positions, so the empty set afterwards
  // shows that the writer resets it.
  WriteText(plain, DelimitedTextSettings{"\"", ",", true, false}, counts);
  EXPECT_TRUE(counts.numericColumns.empty());
}

TEST(DelimitedText, CancelLeavesNoFile) {
  std::vector<std::vector<std::string>> rows(1000, {"v"});
  TableSource src({{"a", 12}}, rows);
  // The cancel comes at row 10 of 1000, well before the source runs out.
  src.cancelAfterRows = 10;
  ExportCounts counts;
  // Starts as true, so the false checked below must come from the writer.
  bool whole = true;
  EXPECT_EQ("", WriteText(src, DelimitedTextSettings{}, counts, &whole));
  EXPECT_FALSE(whole);
}

TEST(DelimitedText, ReaderAndPythonCsvGetTheValuesBack) {
  const std::vector<std::vector<std::string>> rows = {
      {"plain", "with \"quotes\" inside", "a,b", ""},
      {"\"", "\"\"", "line1\nline2", "x"},
  };
  TableSource src({{"a", 12}, {"b", 12}, {"c", 12}, {"d", 12}}, rows);
  const std::string dir = kvtest::MakeTempDir("rt");
  const std::string path = dir + "/rt.csv";
  ExportFile file;
  ASSERT_EQ(0, file.Open(path));
  ExportCounts counts;
  // No header is asked for, so the first line read back is already a data row.
  ASSERT_TRUE(WriteDelimitedText(src, DelimitedTextSettings{"\"", ",", false, false}, file, counts));
  file.Close();

  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  DelimitedTextReader reader(f, "\"", ",");
  std::vector<std::string> fields;
  for (const auto& row : rows) {
    // One call reads one record, even where a quoted value spans two physical lines. The LF in
    // line1\nline2 was written as CR LF, and the reader gives it back as LF, so the row compares
    // equal to the source.
    ASSERT_TRUE(reader.ReadLine(fields));
    EXPECT_EQ(row, fields);
  }
  // The line end after the last record does not produce an extra empty one.
  EXPECT_FALSE(reader.ReadLine(fields));
  std::fclose(f);

  // Python's csv module: each row's fields joined by "|", values' CR LF read back as LF.
  const std::string out = dir + "/py.txt";
  // Opening with newline='' keeps Python from translating line ends before the csv module sees
  // them. The output is the repr of the whole list of rows, which shows empty fields and quotes
  // plainly.
  const std::string cmd = "/usr/bin/python3 -c \"import csv,sys\nwith open(sys.argv[1], newline='') as f:\n"
                          "  rows=[[v.replace('\\r\\n','\\n') for v in r] for r in csv.reader(f)]\n"
                          "open(sys.argv[2],'w').write(repr(rows))\" " + path + " " + out;
  ASSERT_EQ(0, std::system(cmd.c_str()));
  EXPECT_EQ("[['plain', 'with \"quotes\" inside', 'a,b', ''], ['\"', '\"\"', 'line1\\nline2', 'x']]",
            kvtest::ReadFileBytes(out));
}

TEST(HtmlTable, PageBytesAndEscaping) {
  // Covers the four escaped characters, an empty name and an empty value, which both become
  // &nbsp;, and a value mixing LF with CR LF, where both end up as CR LF.
  TableSource src({{"a<b", 12}, {"", 12}}, {{"a<b>&c", ""}, {"\"q\"", "x\ny\r\nz"}});
  const std::string path = kvtest::MakeTempDir("htm") + "/o.htm";
  ExportFile file;
  ASSERT_EQ(0, file.Open(path));
  ExportCounts counts;
  ASSERT_TRUE(WriteHtmlTable(src, file, counts));
  file.Close();
  EXPECT_EQ(2, counts.columns);
  EXPECT_EQ(
      "<!DOCTYPE HTML>\r\n<HTML>\r\n<META charset=\"utf-8\">\r\n<FONT Face=\"Verdana\" size=\"2\">\r\n"
      "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">a&lt;b</TH>\r\n<TH align=\"left\">&nbsp;</TH>\r\n"
      "</TR>\r\n<TR>\r\n<TD valign=\"top\">a&lt;b&gt;&amp;c</TD>\r\n<TD valign=\"top\">&nbsp;</TD>\r\n"
      "</TR>\r\n<TR>\r\n<TD valign=\"top\">&quot;q&quot;</TD>\r\n<TD valign=\"top\">x\r\ny\r\nz</TD>\r\n"
      "</TR>\r\n</TABLE>\r\n</FONT>\r\n</HTML>",
      kvtest::ReadFileBytes(path));
}

TEST(HtmlTable, NoRowsKeepsTheHeaderAndNoColumnsWritesNothing) {
  TableSource src({{"a", 12}}, {});
  const std::string dir = kvtest::MakeTempDir("htm");
  // One ExportFile serves both outputs; it is closed before it is opened again with the next path.
  ExportFile file;
  ASSERT_EQ(0, file.Open(dir + "/a.htm"));
  ExportCounts counts;
  ASSERT_TRUE(WriteHtmlTable(src, file, counts));
  file.Close();
  EXPECT_NE(std::string::npos, kvtest::ReadFileBytes(dir + "/a.htm").find("<TH align=\"left\">a</TH>\r\n</TR>\r\n</TABLE>"));
  // With no columns the writer still reports success but writes no bytes, not even the page frame.
  TableSource none({}, {});
  ASSERT_EQ(0, file.Open(dir + "/b.htm"));
  ASSERT_TRUE(WriteHtmlTable(none, file, counts));
  file.Close();
  EXPECT_EQ("", kvtest::ReadFileBytes(dir + "/b.htm"));
}

TEST(ExportFile, UncreatableFileNamesPathAndCause) {
  ExportFile file;
  // Open reports failure through its return value, and the caller turns that number into an
  // ExportFileError together with the path.
  const int err = file.Open("/nonexistent-folder-kv/x.csv");
  EXPECT_NE(0, err);
  ExportFileError e("/nonexistent-folder-kv/x.csv", err);
  // rfind with position 0 tests whether the text starts with the quoted path.
  EXPECT_EQ(0u, std::string(e.what()).rfind("'/nonexistent-folder-kv/x.csv'\n", 0));
  // The quoted path and line break take 31 characters, so a size above 32 shows that a cause
  // follows them.
  EXPECT_GT(std::string(e.what()).size(), 32u);
}

TEST(OutputFileNames, NumberedUniqueAndTimestamped) {
  std::string p = "/out/res.csv";
  // Rewrites the path in place. A number of 1 adds _1 before the 32 hex digits, and -1 adds no
  // number. A path without an extension ends in a bare dot.
  MakeUniqueOutputFileName(1, p);
  EXPECT_TRUE(std::regex_match(p, std::regex("/out/res_1_[0-9a-f]{32}\\.csv"))) << p;
  p = "/out/res.csv";
  MakeUniqueOutputFileName(-1, p);
  EXPECT_TRUE(std::regex_match(p, std::regex("/out/res_[0-9a-f]{32}\\.csv"))) << p;
  p = "/out/noext";
  MakeUniqueOutputFileName(2, p);
  EXPECT_TRUE(std::regex_match(p, std::regex("/out/noext_2_[0-9a-f]{32}\\.")));

  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 2 January 2024, 03:04:05. The 7 passed
  // below is padded to 007 at the end of the name.
  t.tm_year = 2024 - 1900; t.tm_mon = 0; t.tm_mday = 2; t.tm_hour = 3; t.tm_min = 4; t.tm_sec = 5;
  const std::string dir = kvtest::MakeTempDir("ts");
  p = dir + "/res.csv";
  MakeTimestampedFileName(p, t, 7);
  EXPECT_EQ(dir + "/res_2024-01-02-03-04-05-007.csv", p);
  // Creates the file so that the name is taken. The second call with the same time must then add
  // 32 hex digits to stay unique.
  std::ofstream(p) << "x";
  std::string again = dir + "/res.csv";
  MakeTimestampedFileName(again, t, 7);
  EXPECT_TRUE(std::regex_match(again, std::regex(".*/res_2024-01-02-03-04-05-007_[0-9a-f]{32}\\.csv")))
      << again;
}
