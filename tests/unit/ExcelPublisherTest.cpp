// Publishing a delimited file as a workbook, read back with openpyxl: values, which cells are
// numbers, the frozen header, the sheet name; the limits and what is left after a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "exec/ExcelPublisher.h"
#include "exec/ExportFormats.h"
#include "platform/spreadsheet/XlsxWorkbook.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Every cell of the first sheet as "A1=repr(value):type", and the sheet's name and frozen cell.
std::string Dump(const std::string& workbook, const std::string& dir) {
  const std::string script = dir + "/dump.py";
  std::ofstream(script) << "import openpyxl, sys\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "ws = wb.worksheets[0]\n"
                           "out = [ws.title, str(ws.freeze_panes)]\n"
                           "for row in ws.iter_rows():\n"
                           "  for c in row:\n"
                           "    if c.value is not None: out.append('%s=%r:%s' % (c.coordinate, c.value, c.data_type))\n"
                           "open(sys.argv[2], 'w').write('\\n'.join(out))\n";
  const std::string out = dir + "/dump.txt";
  const std::string cmd = "/usr/bin/python3 " + script + " '" + workbook + "' " + out;
  if (std::system(cmd.c_str()) != 0) return "openpyxl failed";
  return kvtest::ReadFileBytes(out);
}

struct OpenerRecorder {
  std::vector<std::string> opened;
  OpenerRecorder() {
    kv::spreadsheet::SetWorkbookOpener([this](const std::string& p, std::string&) {
      opened.push_back(p);
      return true;
    });
  }
  ~OpenerRecorder() { kv::spreadsheet::SetWorkbookOpener(nullptr); }
};

}  // namespace

TEST(ExcelPublisher, WorkbookHoldsValuesNumbersAndFrozenHeader) {
  const std::string dir = kvtest::MakeTempDir("xl");
  const std::string csv = dir + "/res.csv";
  std::ofstream(csv, std::ios::binary)
      << "\"id\",\"code\",\"amount\",\"big\",\"note\"\r\n"
         "\"1\",\"00123\",\"2.50\",\"12345678901234567890\",\"say \"\"hi\"\"\"\r\n"
         "\"-7\",\"x\",\"1e3\",\"42\",\"Grüße\r\nzwei\"\r\n"
         "\"\",\"\",\"abc\",\"\",\"\"\r\n";
  OpenerRecorder opener;
  std::string error;
  ASSERT_TRUE(ExportToExcel(csv, true, "\"", ",", {0, 2, 3}, 5, error)) << error;
  EXPECT_EQ(std::vector<std::string>{dir + "/res.csv.xlsx"}, opener.opened);
  EXPECT_EQ(
      "res_csv\nA2\n"
      "A1='id':s\nB1='code':s\nC1='amount':s\nD1='big':s\nE1='note':s\n"
      "A2=1:n\nB2='00123':s\nC2=2.5:n\nD2='12345678901234567890':s\nE2='say \"hi\"':s\n"
      "A3=-7:n\nB3='x':s\nC3=1000:n\nD3=42:n\nE3='Grüße\\nzwei':s\n"
      "C4='abc':s",
      Dump(dir + "/res.csv.xlsx", dir));
  // The text file is left as it was and no temporary file remains.
  EXPECT_NE(std::string::npos, kvtest::ReadFileBytes(csv).find("00123"));
  int files = 0;
  for (const char* f : {"/res.csv", "/res.csv.xlsx"}) files += Exists(dir + f);
  EXPECT_EQ(2, files);
}

// With a delimiter of two or more characters the file holds "<NULL>" for an empty value and
// "<No name>" for an empty name; the workbook holds empty cells there, as it does for the same
// result written with ","; where the placeholders are not written, such a text is a value.
TEST(ExcelPublisher, LongDelimiterSingleQuoteAndPlaceholders) {
  const std::string dir = kvtest::MakeTempDir("xl");
  struct Case {
    std::string delimiter, file, cells;
  };
  const std::vector<Case> cases = {
      {"||", "'<No name>'||'b'||'c'\r\n'3'||'<NULL>'||'it''s'\r\n'<NULL>'||'<No name>'||'<NULL>'\r\n",
       "A2\nB1='b':s\nC1='c':s\nA2=3:n\nC2=\"it's\":s\nB3='<No name>':s"},
      {",", "'','b','c'\r\n'3','','it''s'\r\n'','<No name>',''\r\n",
       "A2\nB1='b':s\nC1='c':s\nA2=3:n\nC2=\"it's\":s\nB3='<No name>':s"},
      {",", "'<No name>','b','c'\r\n'3','<NULL>','x'\r\n",
       "A2\nA1='<No name>':s\nB1='b':s\nC1='c':s\nA2=3:n\nB2='<NULL>':s\nC2='x':s"},
  };
  const std::string csv = dir + "/a-very-long-file-name-for-a-sheet-of-data.txt";
  OpenerRecorder opener;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(csv, std::ios::binary) << c.file;
    std::string error;
    ASSERT_TRUE(ExportToExcel(csv, true, "'", c.delimiter, {0}, 3, error)) << error;
    EXPECT_EQ("a_very_long_file_name_for_a_sh\n" + c.cells, Dump(csv + ".xlsx", dir));
    EXPECT_EQ(c.file, kvtest::ReadFileBytes(csv));
  }
}

TEST(ExcelPublisher, FailuresLeaveTheWorkbookThatWasThere) {
  const std::string dir = kvtest::MakeTempDir("xl");
  OpenerRecorder opener;
  std::string error;
  // A missing text file.
  EXPECT_FALSE(ExportToExcel(dir + "/missing.csv", true, "\"", ",", {}, 1, error));
  EXPECT_EQ(0u, error.rfind("'" + dir + "/missing.csv'\n", 0)) << error;
  // A value longer than a cell holds, over an earlier workbook of the same name.
  const std::string csv = dir + "/long.csv";
  std::ofstream(csv, std::ios::binary) << "\"" << std::string(40000, 'x') << "\"\r\n";
  std::ofstream(csv + ".xlsx") << "old";
  EXPECT_FALSE(ExportToExcel(csv, false, "\"", ",", {}, 1, error));
  EXPECT_NE(std::string::npos, error.find("32767")) << error;
  EXPECT_EQ("old", kvtest::ReadFileBytes(csv + ".xlsx"));
  EXPECT_TRUE(opener.opened.empty());
  // More columns than a sheet holds.
  EXPECT_FALSE(ExportToExcel(csv, false, "\"", ",", {}, 20000, error));
  EXPECT_NE(std::string::npos, error.find("16384")) << error;
  EXPECT_EQ("old", kvtest::ReadFileBytes(csv + ".xlsx"));

  // A workbook the disk has no room for: the cause, under the workbook's name, and the earlier
  // workbook as it was.
  kvtest::SmallDisk disk(1024 * 1024);
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string text = disk.path() + "/out.csv";
  {
    std::ofstream out(text, std::ios::binary);
    for (int r = 0; r < 20000; ++r) out << "\"" << r * 7919 % 100003 << "\",\"value " << r << "\"\r\n";
  }
  std::ofstream(text + ".xlsx") << "old workbook";
  ASSERT_TRUE(disk.FillLeaving(16 * 1024));
  EXPECT_FALSE(ExportToExcel(text, false, "\"", ",", {0}, 2, error));
  EXPECT_EQ("'" + text + ".xlsx'\nThe disk is full.", error);
  EXPECT_EQ("old workbook", kvtest::ReadFileBytes(text + ".xlsx"));
  EXPECT_EQ((std::vector<std::string>{"out.csv", "out.csv.xlsx"}), disk.Names());
  EXPECT_TRUE(opener.opened.empty());
}

TEST(ExcelPublisher, SheetNamesCutAtThirtyBytesNeverHalfACharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"/d/res.csv.xlsx", "res_csv"},
      {"/d/" + std::string(40, 'a') + ".xlsx", std::string(30, 'a')},
      // 29 bytes, then a character of two: the cut falls inside it, so it goes whole.
      {"/d/" + std::string(29, 'a') + "\xc3\xb6xyz.csv.xlsx", std::string(29, 'a')},
      {"/d/[x]" + std::string(30, 'b') + ".xlsx", "x" + std::string(27, 'b')},
  };
  for (const auto& [path, sheet] : cases) EXPECT_EQ(WorkbookSheetName(path), sheet) << path;
}

TEST(ExcelPublisher, RoundTripNumbers) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"0", true},          {"-12.5", true},       {"1e5", true},
               {"+3", true},         {"0.000123", true},    {"123456789012345", true},
               {"1234567890123456", false}, {"12345678901234567890", false},
               {"1.0000000000000001", false}, {"1e400", false}, {"1e-400", false},
               {"", false},          {"1,234", false},      {"12a", false},
               {".", false},         {"1e", false},         {"100000000000000000000", true}};
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(c.number, IsRoundTripNumber(c.text, v)) << c.text;
  }
}

TEST(ExcelPublisher, BytesThatAreNotUtf8ShowAsReplacementsAndSpoilNoOtherCell) {
  const std::string dir = kvtest::MakeTempDir("xl");
  const std::string csv = dir + "/bad.csv";
  std::ofstream(csv, std::ios::binary) << "\"bad\",\"good\"\r\n\"caf\xe9\",\"ok\"\r\n\"\xff\xfe\",\"\xc3\xa9\"\r\n";
  OpenerRecorder opener;
  std::string error;
  ASSERT_TRUE(ExportToExcel(csv, true, "\"", ",", {}, 2, error)) << error;
  EXPECT_EQ("bad_csv\nA2\nA1='bad':s\nB1='good':s\nA2='caf\xef\xbf\xbd':s\nB2='ok':s\n"
            "A3='\xef\xbf\xbd\xef\xbf\xbd':s\nB3='\xc3\xa9':s",
            Dump(dir + "/bad.csv.xlsx", dir));
}
