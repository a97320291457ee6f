// The results-in-text worker and the save worker on real drivers: text layout with headers,
// dashes and row counts, tagged errors, native SQL; result sets saved to files named as a run
// names them, byte for byte, and published as a workbook or to the browser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "common/LinkOpener.h"
#include "exec/ExcelPublisher.h"
#include "exec/SaveResults.h"
#include "exec/TextExecutor.h"
#include "platform/spreadsheet/XlsxWorkbook.h"
#include "support/ExecTestWindow.h"
#include "support/TestEnv.h"

using kvtest::ExecTestWindow;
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

class TextAndSave : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "SQLite") {
      connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("txt") + "/t.db");
    } else {
      connect = kvtest::PgConnectString();
      KV_REQUIRE_SERVER(connect, "PostgreSQL");
    }
    table = "kv_txt_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name();
    table = std::regex_replace(table, std::regex("[^A-Za-z0-9_]"), "_");
    w = std::make_unique<ExecTestWindow>(connect);
    ASSERT_TRUE(w->connected);
    Exec("create table " + table + " (id integer, name varchar(40), amount decimal(10,2))");
    Exec("insert into " + table + " values (1, 'alpha', 2.50)");
    Exec("insert into " + table + " values (2, 'say \"hi\"', -7)");
    Exec("insert into " + table + " values (3, null, null)");
  }
  void TearDown() override {
    if (w && w->connected) {
      try {
        Exec("drop table " + table);
      } catch (...) {
      }
    }
    w.reset();
    // Openers a test installed go only once no worker can call them any more.
    SetLinkOpener(nullptr);
    kv::spreadsheet::SetWorkbookOpener(nullptr);
  }
  void Exec(const std::string& sql) { w->db->ExecuteSQL(sql.c_str()); }
  bool IsPg() const { return GetParam() == "PostgreSQL"; }

  // Runs one batch through the text worker; returns the batch's error flag.
  int RunText(const std::string& batch, bool nativeSql = false, bool definition = false) {
    QueryRunData& d = *w->data;
    d.m_bResultsInText = true;
    d.m_bCanceled = false;
    d.m_bExecuting = true;
    d.m_queryContext.strBatch = batch;
    d.m_queryContext.bNativeSql = nativeSql;
    d.m_queryContext.bParseOnly = false;
    d.m_queryContext.bAdoxDefinition = definition;
    d.m_queryContext.nBatchStart = 5;
    // The completion may come after this function gave up on it: it writes to shared state,
    // never to this frame.
    auto error = std::make_shared<int>(-1);
    w->host->onTextBatchDone = [error](int e) { *error = e; };
    EXPECT_TRUE(StartTextBatchWorker(d));
    EXPECT_TRUE(w->host->RunUntil([error] { return *error != -1; }));
    d.m_bExecuting = false;
    return *error;
  }

  // Runs one batch through the save worker into `path`.
  int RunSave(const std::string& batch, const std::string& path, int format = 1) {
    QueryRunData& d = *w->data;
    d.m_bResultsInText = true;
    d.m_bCanceled = false;
    d.m_bExecuting = true;
    ExportOptions& o = d.m_exportOptions;
    o.pFrame = &d;
    o.nFormat = format;
    if (!path.empty()) o.strPath = path;  // set once per run; later batches keep what it became
    o.strBatch = batch;
    o.nBatchStart = 0;
    auto error = std::make_shared<int>(-1);
    w->host->onSaveBatchDone = [error](int e, long) { *error = e; };
    EXPECT_TRUE(StartSaveBatchWorker(d));
    EXPECT_TRUE(w->host->RunUntil([error] { return *error != -1; }));
    d.m_bExecuting = false;
    return *error;
  }

  int RunPublish() {
    auto done = std::make_shared<std::pair<int, long>>(-1, 0);
    w->host->onSaveBatchDone = [done](int e, long l) { *done = {e, l}; };
    EXPECT_TRUE(StartPublishWorker(*w->data));
    EXPECT_TRUE(w->host->RunUntil([done] { return done->first != -1; }));
    EXPECT_EQ(-1, done->second);
    return done->first;
  }

  std::string Text() const { return w->data->TextResultsCopy(); }

  std::string connect, table;
  std::unique_ptr<ExecTestWindow> w;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, TextAndSave, testing::Values("SQLite", "PostgreSQL"));

TEST_P(TextAndSave, TextLayoutOfResultSetsAndRowCounts) {
  // One column: values joined as they come. Two columns: the first column, a line end after each.
  ASSERT_EQ(0, RunText("select name from " + table + " where id < 3 order by id"));
  ASSERT_EQ(0, RunText("select id, name from " + table + " order by id"));
  // The end of a result set collects the driver's messages, which trims the text's end.
  EXPECT_EQ("name\n----\nalphasay \"hi\"\n\nid\n--\n1\n2\n3", Text());
  ASSERT_EQ(0, RunText("select name from " + table + " where id > 99"));
  EXPECT_EQ("name\n----\nalphasay \"hi\"\n\nid\n--\n1\n2\n3\n\nname\n----", Text());
  EXPECT_EQ("", w->data->MessagesCopy());
}

TEST_P(TextAndSave, UpdateThenSelectGivesRowCountThenHeaderAndDashes) {
  if (!IsPg()) GTEST_SKIP() << "one batch of two statements needs a driver with multiple result sets";
  ASSERT_EQ(0, RunText("update " + table + " set name = 'beta' where id = 1;\nselect name as \"Value\" from " +
                       table + " where id = 1"));
  EXPECT_EQ("[1 row(s) affected]\n\nValue\n-----\nbeta", Text());
}

TEST_P(TextAndSave, ErrorsAreTaggedIntoTheTextResults) {
  ASSERT_EQ(0, RunText("select 1 as one"));
  ASSERT_EQ(1, RunText("select * from no_such_table_kv_txt"));
  const std::string t = Text();
  EXPECT_THAT(t, StartsWith("one\n---\n1\n\n<eb1>"));
  EXPECT_THAT(t, HasSubstr("no_such_table_kv_txt"));
  EXPECT_THAT(t, testing::EndsWith("</eb1>"));
  ASSERT_EQ(1u, w->data->m_errorBatches.size());
  EXPECT_EQ(5, w->data->m_errorBatches.front().second);
  EXPECT_EQ("", w->data->MessagesCopy());
  // A definition request for a file database says why it cannot be served.
  ASSERT_EQ(1, RunText("Q1 // Using ADOX::Views", false, true));
  EXPECT_THAT(Text(), HasSubstr(std::string("<eb2>") + kDefinitionsUnavailableText + "</eb2>"));
}

TEST_P(TextAndSave, NativeSqlWithSeparator) {
  w->data->m_strBatchSeparator = "GO";
  ASSERT_EQ(0, RunText("select 1", true));
  ASSERT_EQ(0, RunText("select 2", true));
  EXPECT_EQ("select 1\nGO\nselect 2\nGO\n", Text());
}

TEST_P(TextAndSave, TwoResultSetsGoToTwoFilesByteForByte) {
  const std::string dir = kvtest::MakeTempDir("save");
  const std::string batch = "select id, name, amount from " + table + " order by id";
  ASSERT_EQ(0, RunSave(batch, dir + "/res.csv"));
  ASSERT_EQ(0, RunSave("select name from " + table + " where id = 1", ""));
  const std::string amount2 = IsPg() ? "2.50" : "2.5";
  EXPECT_EQ("\"id\",\"name\",\"amount\"\r\n\"1\",\"alpha\",\"" + amount2 +
                "\"\r\n\"2\",\"say \"\"hi\"\"\",\"-7" + std::string(IsPg() ? ".00" : "") +
                "\"\r\n\"3\",\"\",\"\"\r\n",
            ReadAll(dir + "/res.csv"));
  const std::string t = Text();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(t, m, std::regex("Saved '" + dir + "/res.csv' successfully.\n\nSaved '(" +
                                                dir + "/res_1_[0-9a-f]{32}\\.csv)' successfully.")))
      << t;
  EXPECT_EQ("\"name\"\r\n\"alpha\"\r\n", ReadAll(m[1].str()));
  EXPECT_EQ(2, w->data->m_nResultSetsSaved);

  // Python's csv module reads the quoted value back whole.
  const std::string out = dir + "/py.txt";
  const std::string cmd = "/usr/bin/python3 -c \"import csv,sys\nrows=list(csv.reader(open(sys.argv[1], newline='')))\n"
                          "open(sys.argv[2],'w').write(rows[2][1])\" " + dir + "/res.csv " + out;
  ASSERT_EQ(0, std::system(cmd.c_str()));
  EXPECT_EQ("say \"hi\"", ReadAll(out));
}

TEST_P(TextAndSave, FirstStatementWithoutColumnsSavesNothing) {
  if (!IsPg()) GTEST_SKIP() << "one batch of two statements needs a driver with multiple result sets";
  const std::string dir = kvtest::MakeTempDir("save");
  ASSERT_EQ(0, RunSave("update " + table + " set name = 'x' where id = 3;\nselect 1 as a", dir + "/r.csv"));
  EXPECT_EQ("[1 row(s) affected]", Text());
  EXPECT_FALSE(Exists(dir + "/r.csv"));
  // A statement without columns between two queries: its count, and the next query's file.
  ASSERT_EQ(0, RunSave("select 1 as a;\nupdate " + table + " set name = 'y' where id = 3;\nselect 2 as b",
                       dir + "/s.csv"));
  EXPECT_THAT(Text(), MatchesRegex(".*Saved '.*/s\\.csv' successfully\\.\n\n\\[1 row\\(s\\) affected\\]\n\n"
                                   "Saved '.*/s_1_[0-9a-f]+\\.csv' successfully\\."));
}

TEST_P(TextAndSave, HtmlFileAndBrowserPublishing) {
  const std::string dir = kvtest::MakeTempDir("my save");
  auto opened = std::make_shared<std::vector<std::string>>();
  SetLinkOpener([opened](const std::string& link, std::string&) {
    opened->push_back(link);
    return true;
  });
  const std::vector<std::string>& links = *opened;
  w->data->m_exportOptions.bPublishHtml = true;
  ASSERT_EQ(0, RunSave("select name from " + table + " where id = 1", dir + "/r.htm", 2));
  EXPECT_EQ(
      "<!DOCTYPE HTML>\r\n<HTML>\r\n<META charset=\"utf-8\">\r\n<FONT Face=\"Verdana\" size=\"2\">\r\n"
      "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">name</TH>\r\n</TR>\r\n<TR>\r\n"
      "<TD valign=\"top\">alpha</TD>\r\n</TR>\r\n</TABLE>\r\n</FONT>\r\n</HTML>",
      ReadAll(dir + "/r.htm"));
  ASSERT_EQ(0, RunPublish());
  ASSERT_EQ(1u, links.size());
  EXPECT_THAT(links[0], MatchesRegex("file://.*/my%20save[0-9]*/r\\.htm"));
  EXPECT_THAT(Text(), testing::EndsWith("\n\nPublished '" + dir + "/r.htm' successfully."));
  EXPECT_EQ("", w->data->m_exportOptions.strLastHtmlFile);
}

TEST_P(TextAndSave, TimestampedNamesAndWorkbookPublishing) {
  const std::string dir = kvtest::MakeTempDir("save");
  QueryRunData& d = *w->data;
  d.m_bAppendStartTime = true;
  d.m_batchStart.local.tm_year = 124;
  d.m_batchStart.local.tm_mon = 5;
  d.m_batchStart.local.tm_mday = 7;
  d.m_batchStart.milliseconds = 42;
  d.m_exportOptions.bPublishExcel = true;
  auto workbooks = std::make_shared<std::vector<std::string>>();
  kv::spreadsheet::SetWorkbookOpener([workbooks](const std::string& p, std::string&) {
    workbooks->push_back(p);
    return true;
  });
  const std::vector<std::string>& opened = *workbooks;
  ASSERT_EQ(0, RunSave("select id, name, amount from " + table + " order by id", dir + "/n.csv"));
  ASSERT_EQ(0, RunSave("select id from " + table + " where id = 2", ""));
  const std::string first = dir + "/n_2024-06-07-00-00-00-042.csv";
  EXPECT_TRUE(Exists(first));
  EXPECT_EQ(first, d.m_exportOptions.strPath);
  EXPECT_THAT(d.m_exportOptions.strLastTextFile, MatchesRegex(".*/n_2024-06-07-00-00-00-042_1_[0-9a-f]{32}\\.csv"));
  ASSERT_EQ(0, RunPublish());
  ASSERT_EQ(1u, opened.size());
  EXPECT_THAT(opened[0], testing::EndsWith(".csv.xlsx"));
  EXPECT_THAT(Text(), testing::EndsWith("Published '" + opened[0] + "' successfully."));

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

TEST_P(TextAndSave, CancelDuringASaveLeavesNoFileAndNoSavedLine) {
  const std::string dir = kvtest::MakeTempDir("cancel");
  const std::string path = dir + "/big.csv";
  // PostgreSQL's driver reads the whole result before the first row is written: a million rows
  // keep the write long enough to cancel, yet well inside the query time-out on a loaded machine.
  const std::string rows = IsPg() ? "select n, repeat('x', 50) from generate_series(1, 1000000) as g(n)"
                                  : "with recursive s(n) as (select 1 union all select n + 1 from s "
                                    "where n < 3000000) select n, 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' from s";
  QueryRunData& d = *w->data;
  d.m_bResultsInText = true;
  d.m_bCanceled = false;
  d.m_bExecuting = true;
  ExportOptions& o = d.m_exportOptions;
  o.pFrame = &d;
  o.nFormat = 1;
  o.strPath = path;
  o.strBatch = rows;
  auto error = std::make_shared<int>(-1);
  w->host->onSaveBatchDone = [error](int e, long) { *error = e; };
  ASSERT_TRUE(StartSaveBatchWorker(d));
  // The user cancels once the file is being written (the worker posts nothing before its end,
  // so this side looks for the file itself).
  while (!Exists(path) && d.RunningThreads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(Exists(path)) << Text();
  d.m_bCancelPending = true;
  d.SetCanceled();
  ASSERT_TRUE(w->host->RunUntil([error] { return *error != -1; }));
  EXPECT_EQ(0, *error);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ("", Text());
  EXPECT_EQ(0, d.m_nResultSetsSaved);
}
