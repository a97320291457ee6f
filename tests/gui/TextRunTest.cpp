// Results in text and Execute and Save As through a query window's run: the text view with
// headers, dashes and row counts, saved files, the saved-sets caption, publishing after an
// error-free run, and text mode switched back after a save run.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/LinkOpener.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"
#include "exec/SaveRunSteps.h"
#include "exec/ui/QueryExecution.h"
#include "platform/spreadsheet/XlsxWorkbook.h"
#include "platform/uithread/ui/UiThread.h"
#include "results/ui/ResultPanes.h"
#include "support/RunWindow.h"
#include "support/TestEnv.h"

namespace {

using TextRunWindow = kvtest::RunWindow;


// Each test runs once per driver name. The parameter picks the connect string: SQLite gets a new
// file in a temporary folder, PostgreSQL the shared test server. SetUp only chooses a table name;
// a test that needs the table creates and drops it itself.
class TextRun : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "SQLite") {
      connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("trun") + "/t.db");
    } else {
      connect = kvtest::PgConnectString();
      KV_REQUIRE_SERVER(connect, "PostgreSQL");
    }
    // The process id keeps runs that share a server apart. A parameterised test's name ends in
    // "/0" or "/1", and the slash becomes "_" so that the table name needs no quoting in SQL.
    table = "kv_trun_" + std::to_string(::getpid()) + "_" +
            std::regex_replace(testing::UnitTest::GetInstance()->current_test_info()->name(),
                               std::regex("[^A-Za-z0-9]"), "_");
  }
  std::string connect, table;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, TextRun, testing::Values("SQLite", "PostgreSQL"));

TEST_P(TextRun, TextModeShowsRowCountsHeadersAndDashes) {
  TextRunWindow w(connect);
  ASSERT_TRUE(w.connected);
  w.db->ExecuteSQL(("create table " + table + " (id integer, name varchar(20))").c_str());
  w.db->ExecuteSQL(("insert into " + table + " values (1, 'one')").c_str());
  w.data->m_bResultsInText = true;
  // GO separates two batches, one giving a row count and one a result set. The alias is quoted
  // because PostgreSQL would fold a bare Value to lower case.
  w.Run("update " + table + " set name = 'uno' where id = 1\nGO\nselect name as \"Value\" from " + table);
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.exec->StatusText(), "Query batch completed");
  EXPECT_EQ(w.ViewText(), "[1 row(s) affected]\n\nValue\n-----\nuno");
  // The five lines are the count, the empty line, the header, the dashes and "uno".
  EXPECT_EQ(w.panes->Caption(), "Number of lines of text: 5");
  w.db->ExecuteSQL(("drop table " + table).c_str());
}

TEST_P(TextRun, ExecuteAndSaveWritesFilesPublishesAndSwitchesTextModeBack) {
  TextRunWindow w(connect);
  ASSERT_TRUE(w.connected);
  const std::string dir = kvtest::MakeTempDir("trun");
  std::vector<std::string> opened;
  // The opener only notes the path and reports success. It refers to the local vector, so it has
  // to be taken out before the test returns.
  kv::spreadsheet::SetWorkbookOpener([&](const std::string& p, std::string&) {
    opened.push_back(p);
    return true;
  });
  ExportOptions choices;
  choices.nFormat = 1;
  choices.strPath = dir + "/res.csv";
  choices.strQualifier = "\"";
  choices.strDelimiter = ",";
  choices.bColumnNames = true;
  choices.bPublishExcel = true;
  EXPECT_TRUE(SetExportOptions(*w.data, choices));
  w.Run("select 1 as a, 'x\"y' as b\nGO\nselect 2 as c");
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.exec->StatusText(), "Query batch completed");
  // The qualifier surrounds numbers and headers too, and is doubled inside a value: x"y is written
  // as "x""y".
  EXPECT_EQ(kvtest::ReadFileBytes(dir + "/res.csv"), "\"a\",\"b\"\r\n\"1\",\"x\"\"y\"\r\n");
  const std::string text = w.ViewText();
  // The first set takes the chosen name; the second gets "_1_" and 32 hex digits that vary, hence
  // a pattern. It must match the whole text, so an extra message fails the test.
  EXPECT_TRUE(std::regex_match(text, std::regex("Saved '" + dir + "/res\\.csv' successfully\\.\n\n"
                                                "Saved '(" + dir + "/res_1_[0-9a-f]{32}\\.csv)' successfully\\.\n\n"
                                                "Published '.*\\.csv\\.xlsx' successfully\\.")))
      << text;
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(w.panes->Caption(), "Number of result sets saved: 2");
  // Both flags are down after the run, so the options are given again before the failing batch.
  EXPECT_FALSE(w.data->m_bResultsInText.load());
  EXPECT_FALSE(w.data->m_bExecuteAndSave.load());
  kv::spreadsheet::SetWorkbookOpener(nullptr);

  // A failing batch: nothing is published and the error is tagged into the text.
  EXPECT_TRUE(SetExportOptions(*w.data, choices));
  w.Run("select * from no_such_table_kv_trun");
  ASSERT_TRUE(w.WaitForRun());
  EXPECT_EQ(w.exec->StatusText(), "Query batch completed with errors");
  // Only the tag is looked for, since the error's wording differs between drivers.
  EXPECT_NE(w.ViewText().find("<eb1>"), std::string::npos) << w.ViewText();
  EXPECT_EQ(1u, opened.size());
}
