// Text and save runs in a real query window on real drivers: Ctrl+R then F5 lays result sets
// out as text with headers, dashes and row counts and tags errors where their batch stands,
// Ctrl+Shift+Q shows the driver's SQL, and a save run (Ctrl+F5) writes each result set to a
// file named as a run names it, byte for byte, publishes it as a workbook or to the browser, and leaves
// nothing behind when Esc cancels it. A text run that memory runs out under keeps what it read
// and says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/LinkOpener.h"
#include "exec/ExcelPublisher.h"
#include "exec/ExportDialogRules.h"
#include "platform/spreadsheet/XlsxWorkbook.h"
#include "results/ResultViewRules.h"
#include "support/ExportDialogAnswer.h"
#include "support/LiveWindowFixture.h"

using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

class TextAndSaveInWindow : public kvtest::LiveWindowFixture {
 protected:
  void SetUp() override {
    kvtest::LiveWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    table = Table("kv_txt");
    CKVDatabase db;
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    for (const std::string& sql : {"create table " + table + " (id integer, name varchar(40), amount decimal(10,2))",
                                  "insert into " + table + " values (1, 'alpha', 2.50)",
                                  "insert into " + table + " values (2, 'say \"hi\"', -7)",
                                  "insert into " + table + " values (3, null, null)"})
      db.ExecuteSQL(sql.c_str());
    SafeCloseDatabase(db);
    f = Connect();
    ASSERT_NE(f, nullptr);
  }
  void TearDown() override {
    kvtest::LiveWindowFixture::TearDown();
    // Openers a test installed go only once no worker can call them any more.
    SetLinkOpener(nullptr);
    kv::spreadsheet::SetWorkbookOpener(nullptr);
  }

  // Switches the window to results in text by its key.
  void TextMode() {
    if (f->m_bResultsInText) return;
    PressInEditor(f, 'R', wxMOD_CONTROL);
    ASSERT_TRUE(f->m_bResultsInText);
  }
  std::string Shown() const { return f->Panes()->Text()->GetText().utf8_string(); }

  // A save run of the SQL as the Execute and Save As dialog starts it with these choices.
  bool Save(const std::string& sql, ExportOptions choices) {
    f->m_pQryView->SetText(wxString::FromUTF8(sql));
    f->SetStatusText(wxString());
    f->ExecuteAndSave(choices);
    return WaitForRun(f);
  }
  static ExportOptions Choices(const std::string& path, int format = 1) {
    ExportOptions o;
    o.nFormat = format;
    o.strPath = path;
    return o;
  }

  std::string table;
  CChildFrame* f = nullptr;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, TextAndSaveInWindow, testing::Values("SQLite", "PostgreSQL"));

TEST_P(TextAndSaveInWindow, TextLayoutOfResultSetsRowCountsAndErrors) {
  TextMode();
  // One column: values joined as they come. Two columns: the first column, a line end after
  // each, the last one too, then the blank line before the next result.
  ASSERT_TRUE(Run(f, "select name from " + table + " where id < 3 order by id\nGO\nselect id, name from " + table +
                         " order by id\nGO\nselect name from " + table + " where id > 99"));
  EXPECT_EQ(Status(f), "Query batch completed");
  EXPECT_EQ(Shown(), "name\n----\nalphasay \"hi\"\n\nid\n--\n1\n2\n3\n\n\nname\n----");
  EXPECT_EQ(f->Panes()->Caption(), "Number of lines of text: 13");
  EXPECT_EQ(Messages(f), "");

  // An error is tagged into the text where its batch stands in the editor.
  const std::string script = "select 1 as one\nGO\nselect * from no_such_table_kv_txt";
  ASSERT_TRUE(Run(f, script));
  EXPECT_EQ(Status(f), "Query batch completed with errors");
  const std::string t = Shown();
  EXPECT_THAT(t, StartsWith("one\n---\n1\n\n<eb1>"));
  EXPECT_THAT(t, HasSubstr("no_such_table_kv_txt"));
  EXPECT_THAT(t, EndsWith("</eb1>"));
  ASSERT_EQ(1u, f->RunData()->m_errorBatches.size());
  EXPECT_EQ(static_cast<int>(script.find("select * from")), f->RunData()->m_errorBatches.front().second);
  EXPECT_EQ(Messages(f), "");
}

TEST_P(TextAndSaveInWindow, UpdateThenSelectGivesRowCountThenHeaderAndDashes) {
  if (!IsPg()) GTEST_SKIP() << "one batch of two statements needs a driver with multiple result sets";
  TextMode();
  ASSERT_TRUE(Run(f, "update " + table + " set name = 'beta' where id = 1;\nselect name as \"Value\" from " + table +
                         " where id = 1"));
  EXPECT_EQ(Shown(), "[1 row(s) affected]\n\nValue\n-----\nbeta");
}

// Every value of a result of several columns ends its line, the last one too, and a value
// that brings its own line end keeps it: the driver's messages collected at the end of a result
// take nothing from the values before them. A copy of the text holds the same.
TEST_P(TextAndSaveInWindow, ValuesKeepTheirLineEndsBeforeTheNextResult) {
  if (!IsPg()) GTEST_SKIP() << "one batch of three statements needs a driver with multiple result sets";
  TextMode();
  ASSERT_TRUE(Run(f, "select 1 as a, 2 as bb union all select 3, 4;\n"
                     "select 'p' || chr(10) as t union all select 'q' || chr(10);\n"
                     "select 'x' as c"));
  const std::string expected = "a\n-\n1\n3\n\n\nt\n-\np\nq\n\n\nc\n-\nx";
  EXPECT_EQ(expected, Shown());
  kvtest::PutTextOnClipboard("none");
  kvtest::FocusForInput(f->Panes()->Text());
  kvtest::Press('A', wxMOD_CONTROL);
  kvtest::Press('C', wxMOD_CONTROL);
  ASSERT_TRUE(kvtest::WaitFor([] { return kvtest::ReadClipboard("UTF8_STRING") != "none"; }, 5000));
  EXPECT_EQ(expected, kvtest::ReadClipboard("UTF8_STRING"));
}

TEST_P(TextAndSaveInWindow, NativeSqlOfEveryBatchThenGridsAgain) {
  if (!f->m_bHasSQLNativeSql) GTEST_SKIP() << "the driver has no native SQL";
  Start(f, "select 1\nGO\nselect 2", 'Q', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Shown(), "select 1\nGO\nselect 2\nGO\n");
  // Text mode was for that run only.
  EXPECT_FALSE(f->m_bResultsInText);
  ASSERT_TRUE(Run(f, "select 3 as c"));
  EXPECT_EQ(f->GridCount(), 1);
}

TEST_P(TextAndSaveInWindow, TwoResultSetsGoToTwoFilesByteForByte) {
  const std::string dir = kvtest::MakeTempDir("save");
  // Ctrl+F5, the file named in the dialog, double quotes and commas, no workbook.
  ExportDialogSettings settings;
  settings.qualifier = 0;
  settings.delimiter = ",";
  settings.columnNames = true;
  settings.exportToExcel = false;
  WriteExportDialogSettings(settings);
  {
    kvtest::AnswerSaveAs answer(dir + "/res.csv");
    Start(f, "select id, name, amount from " + table + " order by id\nGO\nselect name from " + table + " where id = 1",
          WXK_F5, wxMOD_CONTROL);
    ASSERT_TRUE(WaitForRun(f));
  }
  EXPECT_EQ(Status(f), "Query batch completed");
  const std::string amount2 = IsPg() ? "2.50" : "2.5";
  EXPECT_EQ("\"id\",\"name\",\"amount\"\r\n\"1\",\"alpha\",\"" + amount2 + "\"\r\n\"2\",\"say \"\"hi\"\"\",\"-7" +
                std::string(IsPg() ? ".00" : "") + "\"\r\n\"3\",\"\",\"\"\r\n",
            ReadAll(dir + "/res.csv"));
  const std::string t = Shown();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(t, m, std::regex("Saved '" + dir + "/res.csv' successfully.\n\nSaved '(" + dir +
                                                "/res_1_[0-9a-f]{32}\\.csv)' successfully.")))
      << t;
  EXPECT_EQ("\"name\"\r\n\"alpha\"\r\n", ReadAll(m[1].str()));
  EXPECT_EQ(f->Panes()->Caption(), "Number of result sets saved: 2");

  // Python's csv module reads the quoted value back whole.
  const std::string out = dir + "/py.txt";
  const std::string cmd = "/usr/bin/python3 -c \"import csv,sys\nrows=list(csv.reader(open(sys.argv[1], newline='')))\n"
                          "open(sys.argv[2],'w').write(rows[2][1])\" " + dir + "/res.csv " + out;
  ASSERT_EQ(0, std::system(cmd.c_str()));
  EXPECT_EQ("say \"hi\"", ReadAll(out));
}

TEST_P(TextAndSaveInWindow, AStatementWithoutColumnsSavesNothing) {
  if (!IsPg()) GTEST_SKIP() << "one batch of two statements needs a driver with multiple result sets";
  const std::string dir = kvtest::MakeTempDir("save");
  ASSERT_TRUE(Save("update " + table + " set name = 'x' where id = 3;\nselect 1 as a", Choices(dir + "/r.csv")));
  EXPECT_EQ("[1 row(s) affected]", Shown());
  EXPECT_FALSE(Exists(dir + "/r.csv"));
  // A statement without columns between two queries: its count, and the next query's file.
  ASSERT_TRUE(Save("select 1 as a;\nupdate " + table + " set name = 'y' where id = 3;\nselect 2 as b",
                   Choices(dir + "/s.csv")));
  EXPECT_THAT(Shown(), MatchesRegex("Saved '.*/s\\.csv' successfully\\.\n\n\\[1 row\\(s\\) affected\\]\n\n"
                                    "Saved '.*/s_1_[0-9a-f]+\\.csv' successfully\\."));
}

TEST_P(TextAndSaveInWindow, HtmlFileAndBrowserPublishing) {
  const std::string dir = kvtest::MakeTempDir("my save");
  auto opened = std::make_shared<std::vector<std::string>>();
  SetLinkOpener([opened](const std::string& link, std::string&) {
    opened->push_back(link);
    return true;
  });
  ExportOptions choices = Choices(dir + "/r.htm", 2);
  choices.bPublishHtml = true;
  ASSERT_TRUE(Save("select name from " + table + " where id = 1", choices));
  EXPECT_EQ(Status(f), "Query batch completed");
  EXPECT_EQ(
      "<!DOCTYPE HTML>\r\n<HTML>\r\n<META charset=\"utf-8\">\r\n<FONT Face=\"Verdana\" size=\"2\">\r\n"
      "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">name</TH>\r\n</TR>\r\n<TR>\r\n"
      "<TD valign=\"top\">alpha</TD>\r\n</TR>\r\n</TABLE>\r\n</FONT>\r\n</HTML>",
      ReadAll(dir + "/r.htm"));
  ASSERT_EQ(1u, opened->size());
  EXPECT_THAT(opened->at(0), MatchesRegex("file://.*/my%20save[0-9]*/r\\.htm"));
  EXPECT_EQ(Shown(), "Saved '" + dir + "/r.htm' successfully.\n\nPublished '" + dir + "/r.htm' successfully.");
  EXPECT_EQ("", f->RunData()->m_exportOptions.strLastHtmlFile);
}

// Saved values whose bytes are not UTF-8 (a blob cast to text; a latin1 column read with
// CHARSET=latin1): the HTML page, which declares UTF-8, holds each such byte as U+FFFD, as the
// grid shows it, and a reader of UTF-8 reads it whole; delimited text declares nothing and
// keeps the bytes as the database sent them.
class SavedBytesInWindow : public TextAndSaveInWindow {};

INSTANTIATE_TEST_SUITE_P(Drivers, SavedBytesInWindow, testing::Values("SQLite", "MariaDB"));

TEST_P(SavedBytesInWindow, HtmlIsUtf8ThroughoutAndDelimitedTextKeepsTheBytes) {
  std::string sql, bytes, marked;
  CChildFrame* w = f;
  if (IsMaria()) {
    const std::string latin = Table("kv_latin");
    CKVDatabase db;
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    db.ExecuteSQL(("create table " + latin + " (v varchar(20)) character set latin1").c_str());
    db.ExecuteSQL(("insert into " + latin + " values ('caf\xc3\xa9 & <b>')").c_str());
    SafeCloseDatabase(db);
    w = Connect(";CHARSET=latin1");
    ASSERT_NE(w, nullptr);
    sql = "select v from " + latin;
    bytes = "caf\xe9 & <b>";
    marked = "caf\xef\xbf\xbd &amp; &lt;b&gt;";
  } else {
    sql = "select cast(x'41fffe42' as text) as v";
    bytes = "A\xff\xfe" "B";
    marked = "A\xef\xbf\xbd\xef\xbf\xbd" "B";
  }
  const std::string dir = kvtest::MakeTempDir("bytes");
  ExportDialogSettings settings;
  settings.qualifier = 0;
  settings.delimiter = ",";
  settings.exportToExcel = false;
  settings.openHtml = false;
  WriteExportDialogSettings(settings);
  for (const auto& [name, type] : std::vector<std::pair<std::string, int>>{{"v.htm", 2}, {"v.csv", 1}}) {
    kvtest::AnswerSaveAs answer(dir + "/" + name, type);
    Start(w, sql, WXK_F5, wxMOD_CONTROL);
    ASSERT_TRUE(WaitForRun(w));
    EXPECT_EQ(Status(w), "Query batch completed");
  }

  const std::string html = ReadAll(dir + "/v.htm");
  EXPECT_NE(std::string::npos, html.find("<TD valign=\"top\">" + marked + "</TD>")) << html;
  // Python reads the page as the UTF-8 it declares, strictly, and its HTML parser gives the cell.
  std::ofstream(dir + "/read.py") << "import sys\nfrom html.parser import HTMLParser\n"
                                     "class Cells(HTMLParser):\n"
                                     "    def __init__(self):\n"
                                     "        super().__init__(); self.td = False; self.cells = []\n"
                                     "    def handle_starttag(self, tag, attrs):\n"
                                     "        self.td = tag == 'td'\n"
                                     "        if self.td: self.cells.append('')\n"
                                     "    def handle_endtag(self, tag): self.td = False\n"
                                     "    def handle_data(self, data):\n"
                                     "        if self.td: self.cells[-1] += data\n"
                                     "p = Cells()\n"
                                     "p.feed(open(sys.argv[1], encoding='utf-8', errors='strict').read())\n"
                                     "open(sys.argv[2], 'w', encoding='utf-8').write('|'.join(p.cells))\n";
  const std::string cmd = "/usr/bin/python3 '" + dir + "/read.py' '" + dir + "/v.htm' '" + dir + "/cells.txt' 2>/dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  const std::string cell = IsMaria() ? "caf\xef\xbf\xbd & <b>" : marked;
  EXPECT_EQ(cell, ReadAll(dir + "/cells.txt"));

  EXPECT_EQ("\"v\"\r\n\"" + bytes + "\"\r\n", ReadAll(dir + "/v.csv"));
}

TEST_P(TextAndSaveInWindow, TimestampedNamesAndWorkbookPublishing) {
  const std::string dir = kvtest::MakeTempDir("save");
  // What a command-line run that appends its start time gives the window.
  QueryRunData& d = *f->RunData();
  d.m_bAppendStartTime = true;
  d.m_batchStart.local.tm_year = 124;
  d.m_batchStart.local.tm_mon = 5;
  d.m_batchStart.local.tm_mday = 7;
  d.m_batchStart.milliseconds = 42;
  auto workbooks = std::make_shared<std::vector<std::string>>();
  kv::spreadsheet::SetWorkbookOpener([workbooks](const std::string& p, std::string&) {
    workbooks->push_back(p);
    return true;
  });
  ExportOptions choices = Choices(dir + "/n.csv");
  choices.bPublishExcel = true;
  ASSERT_TRUE(Save("select id, name, amount from " + table + " order by id\nGO\nselect id from " + table +
                       " where id = 2",
                   choices));
  EXPECT_EQ(Status(f), "Query batch completed");
  const std::string first = dir + "/n_2024-06-07-00-00-00-042.csv";
  EXPECT_TRUE(Exists(first));
  // The second result set's file takes the first one's name with its number.
  EXPECT_THAT(Shown(), MatchesRegex("Saved '.*/n_2024-06-07-00-00-00-042\\.csv' successfully\\.\n\n"
                                    "Saved '.*/n_2024-06-07-00-00-00-042_1_[0-9a-f]{32}\\.csv' successfully\\.\n\n"
                                    "Published '.*' successfully\\."));
  ASSERT_EQ(1u, workbooks->size());
  EXPECT_THAT(workbooks->at(0), EndsWith(".csv.xlsx"));
  EXPECT_THAT(Shown(), EndsWith("Published '" + workbooks->at(0) + "' successfully."));

  // The first file as a workbook too, read by openpyxl: the number columns are numbers.
  std::string error;
  kv::spreadsheet::SetWorkbookOpener([](const std::string&, std::string&) { return true; });
  ASSERT_TRUE(ExportToExcel(first, true, "\"", ",", {0, 2}, 3, error)) << error;
  const std::string out = dir + "/cells.txt";
  const std::string cmd = "/usr/bin/python3 -c \"import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                          "open(sys.argv[2],'w').write(repr([(c.value,c.data_type) for r in ws.iter_rows() for c in r]))\" " +
                          first + ".xlsx " + out;
  ASSERT_EQ(0, std::system(cmd.c_str()));
  EXPECT_EQ("[('id', 's'), ('name', 's'), ('amount', 's'), (1, 'n'), ('alpha', 's'), (2.5, 'n'), "
            "(2, 'n'), ('say \"hi\"', 's'), (-7, 'n'), (3, 'n'), (None, 'n'), (None, 'n')]",
            ReadAll(out));
}

// Ctrl+F5 publishing a workbook with the delimiter "," and with "||": the delimited file
// written for "||" holds "<NULL>" in its NULL fields, and both workbooks hold the same cells, a
// NULL an empty cell.
TEST_P(TextAndSaveInWindow, AWorkbookHoldsANullAsAnEmptyCellWhateverTheDelimiter) {
  const std::string dir = kvtest::MakeTempDir("nulls");
  auto workbooks = std::make_shared<std::vector<std::string>>();
  kv::spreadsheet::SetWorkbookOpener([workbooks](const std::string& p, std::string&) {
    workbooks->push_back(p);
    return true;
  });
  const std::string sql = "select id, name, amount from " + table + " where id <> 2 order by id";
  std::vector<std::string> cells;
  for (const std::string delimiter : {",", "||"}) {
    SCOPED_TRACE(delimiter);
    ExportDialogSettings settings;
    settings.qualifier = 0;
    settings.delimiter = delimiter;
    settings.delimiterList = "<,/><||/>";
    settings.exportToExcel = true;
    WriteExportDialogSettings(settings);
    const std::string file = dir + "/r" + std::to_string(cells.size()) + ".csv";
    {
      kvtest::AnswerSaveAs answer(file);
      Start(f, sql, WXK_F5, wxMOD_CONTROL);
      ASSERT_TRUE(WaitForRun(f));
    }
    ASSERT_EQ(workbooks->size(), cells.size() + 1) << Shown();
    EXPECT_EQ(workbooks->back(), file + ".xlsx");
    const std::string amount = IsPg() ? "2.50" : "2.5";
    const std::string null = delimiter == "," ? "" : "<NULL>";
    const std::string d = delimiter;
    EXPECT_EQ("\"id\"" + d + "\"name\"" + d + "\"amount\"\r\n\"1\"" + d + "\"alpha\"" + d + "\"" + amount +
                  "\"\r\n\"3\"" + d + "\"" + null + "\"" + d + "\"" + null + "\"\r\n",
              ReadAll(file));
    const std::string out = dir + "/cells.txt";
    const std::string cmd =
        "/usr/bin/python3 -c \"import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "open(sys.argv[2],'w').write(repr([(c.value,c.data_type) for r in ws.iter_rows() for c in r]))\" " +
        file + ".xlsx " + out;
    ASSERT_EQ(0, std::system(cmd.c_str()));
    cells.push_back(ReadAll(out));
  }
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_THAT(cells[0], StartsWith("[('id', 's'), ('name', 's'), ('amount', 's'), (1, 'n'), ('alpha', 's'), "));
  EXPECT_THAT(cells[0], EndsWith(", (3, 'n'), (None, 'n'), (None, 'n')]"));
  EXPECT_EQ(cells[0], cells[1]);
}

TEST_P(TextAndSaveInWindow, EscDuringASaveLeavesNoFileAndNoSavedLine) {
  const std::string dir = kvtest::MakeTempDir("cancel");
  const std::string path = dir + "/big.csv";
  // PostgreSQL's driver reads the whole result before the first row is written: a million rows
  // keep the write long enough to cancel, yet well inside the query time-out on a loaded machine.
  const std::string rows = IsPg() ? "select n, repeat('x', 50) from generate_series(1, 1000000) as g(n)"
                                  : "with recursive s(n) as (select 1 union all select n + 1 from s "
                                    "where n < 3000000) select n, 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' from s";
  f->m_pQryView->SetText(rows);
  f->SetStatusText(wxString());
  // The keyboard's focus is in the editor beforehand, so that Esc lands at once.
  kvtest::FocusForInput(f->m_pQryView);
  f->ExecuteAndSave(Choices(path));
  // The user presses Esc once the file is being written (beside its name, which it takes only
  // when whole).
  const auto writing = [&] {
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind("big.csv", 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(PumpUntil([&] { return writing() || !f->RunData()->m_bExecuting.load(); }));
  ASSERT_TRUE(writing()) << Shown();
  kvtest::Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Status(f), "Query batch canceled");
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  EXPECT_EQ(Shown(), "Query canceled by user.");
  EXPECT_EQ(f->Panes()->Caption(), "Number of result sets saved: 0");
}

namespace {

// The address space this process takes now, in bytes.
std::uint64_t AddressSpaceInUse() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

class TextOutOfMemory : public kvtest::LiveWindowFixture {
 protected:
  static std::string Shown(CChildFrame* f) {
    const wxCharBuffer bytes = f->Panes()->Text()->GetTextRaw();
    return std::string(bytes.data(), bytes.length());
  }
  // Runs the SQL with F5 in text mode while the address space is limited to 300 MB more than
  // the program takes, so that the text runs out of memory long before the rows do.
  bool RunShort(CChildFrame* f, const std::string& sql) {
    rlimit saved{};
    if (getrlimit(RLIMIT_AS, &saved) != 0) return false;
    rlimit limited = saved;
    limited.rlim_cur = AddressSpaceInUse() + (300ull << 20);
    if (setrlimit(RLIMIT_AS, &limited) != 0) return false;
    Start(f, sql);
    const bool ended = WaitForRun(f);
    setrlimit(RLIMIT_AS, &saved);
    return ended;
  }
  // Whether the text pane shows its start from the first column, and the caret goes down
  // through its first lines from the keyboard, one line a key, and to the text's end (Ctrl+End).
  static void ExpectReachableFromItsStart(CChildFrame* f) {
    wxStyledTextCtrl* text = f->Panes()->Text();
    EXPECT_EQ(0, text->GetXOffset()) << "the pane opens scrolled sideways";
    EXPECT_EQ(0, text->GetFirstVisibleLine());
    kvtest::FocusForInput(text);
    text->GotoPos(0);
    const int lines = std::min(text->GetLineCount(), 6);
    for (int line = 1; line < lines; ++line) {
      kvtest::Press(WXK_DOWN);
      EXPECT_TRUE(kvtest::WaitFor([&] { return text->GetCurrentLine() == line; }, 30000))
          << "the caret does not reach line " << line + 1;
    }
    kvtest::Press(WXK_END, wxMOD_CONTROL);
    EXPECT_TRUE(kvtest::WaitFor([&] { return text->GetCurrentPos() == text->GetLastPosition(); }, 30000));
    EXPECT_EQ(0, text->GetStatus()) << "the view could not lay out its text";
  }
};

// The same with lines wider than the pane, on PostgreSQL reading through a cursor.
class WideTextOutOfMemory : public TextOutOfMemory {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, TextOutOfMemory, testing::Values("SQLite"));
INSTANTIATE_TEST_SUITE_P(Drivers, WideTextOutOfMemory, testing::Values("PostgreSQL"));

// Ctrl+R, F5 on 20,000,000 rows of one column: the values join on one line, and the text runs
// out of memory long before the rows do. The pane shows the header, then the values from the
// first on, in order, as much of that line as the view can draw, and the memory message follows,
// tagged where its batch stands, as the run's error; it opens at its start and the caret reaches
// every line. The window's next run shows its text as ever.
TEST_P(TextOutOfMemory, TheTextReadStaysAndTheMemoryMessageFollowsIt) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer reserves its shadow memory in the address space a limit would cut";
#endif
  CChildFrame* f = ConnectThroughDialog(";StepAPI=1");
  ASSERT_NE(f, nullptr);
  PressInEditor(f, 'R', wxMOD_CONTROL);
  ASSERT_TRUE(f->m_bResultsInText);
  const std::string value = "padding text value number padding text value number ";
  const std::string sql = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<20000000) SELECT '" +
                          value + "' || x AS t FROM c";
  ASSERT_TRUE(RunShort(f, sql));

  EXPECT_EQ(Status(f), "Query batch completed with errors");
  const std::string shown = Shown(f);
  const std::string header = "t\n-\n";
  const std::string message = "\n\n<eb1>Memory exception occurred.</eb1>";
  ASSERT_THAT(shown, StartsWith(header + value + "1" + value + "2" + value + "3"));
  ASSERT_THAT(shown, EndsWith(message));
  // What stands between them is the values read, from the first on, none left out, as much of
  // their line as the view draws.
  const std::size_t read = shown.size() - header.size() - message.size();
  EXPECT_EQ(kLongestLineAfterMemoryStop, read);
  std::string expected;
  expected.reserve(read + 64);
  for (long x = 1; expected.size() < read; ++x) expected += value + std::to_string(x);
  expected.resize(read);
  EXPECT_TRUE(shown.compare(header.size(), read, expected) == 0) << "the values read are not the text shown";
  EXPECT_EQ(f->Panes()->Caption(), "Number of lines of text: 5");
  ASSERT_EQ(f->RunData()->m_errorBatches.size(), 1u);
  EXPECT_EQ(f->RunData()->m_errorBatches.front().second, 0);
  EXPECT_EQ(Messages(f), "");
  ExpectReachableFromItsStart(f);

  // The window runs the next batch as ever.
  ASSERT_TRUE(Run(f, "select 'after' as t"));
  EXPECT_EQ(Status(f), "Query batch completed");
  EXPECT_EQ(Shown(f), "t\n-\nafter");
  EXPECT_EQ(0, f->Panes()->Text()->GetXOffset());
}

// Two columns of lines wider than the pane (the first column is written, a line per value):
// while the run goes on the pane follows the text's end, far right on its last line; once
// memory has run out it opens at the text's start and first column, the values from the first
// on, the memory message after them. A later run shows its text from the first column too.
TEST_P(WideTextOutOfMemory, WideLinesOpenAtTheirStartAfterTheStop) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer reserves its shadow memory in the address space a limit would cut";
#endif
  CChildFrame* f = ConnectThroughDialog(";UseDeclareFetch=1;Fetch=2000");
  ASSERT_NE(f, nullptr);
  PressInEditor(f, 'R', wxMOD_CONTROL);
  ASSERT_TRUE(f->m_bResultsInText);
  const std::string x300(300, 'x');
  const std::string sql = "select repeat('x', 300) || i as w, i from generate_series(1, 20000000) i";
  ASSERT_TRUE(RunShort(f, sql));

  EXPECT_EQ(Status(f), "Query batch completed with errors");
  const std::string shown = Shown(f);
  ASSERT_THAT(shown, StartsWith("w\n-\n" + x300 + "1\n" + x300 + "2\n" + x300 + "3\n"));
  ASSERT_THAT(shown, EndsWith("\n\n<eb1>Memory exception occurred.</eb1>"));
  EXPECT_GT(shown.size(), 10u << 20) << "the text read was not kept";
  ExpectReachableFromItsStart(f);

  ASSERT_TRUE(Run(f, "select 'after' as t"));
  EXPECT_EQ(Shown(f), "t\n-\nafter");
  EXPECT_EQ(0, f->Panes()->Text()->GetXOffset()) << "a later run looks empty";
  EXPECT_EQ(f->Panes()->Caption(), "Number of lines of text: 3");
}

