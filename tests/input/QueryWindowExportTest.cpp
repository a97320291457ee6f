// Saving, F4 and the unattended end of a run in real query windows under the main frame:
// Execute and Save As writes its files and switches text mode back, F4 and Shift+F4 walk the
// run's errors with wrap-around, and a close-after-run window logs its summary and closes.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/textctrl.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/AppLog.h"
#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ExportDialogRules.h"
#include "exec/ui/ExportDialogEx.h"
#include "exec/ui/QueryExecution.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/ExportDialogAnswer.h"
#include "support/QueryWindowFixture.h"
#include "support/RealInput.h"
#include "support/TestEnv.h"

namespace {

using kvtest::Pump;
using kvtest::PumpUntil;
class QueryWindowExport : public kvtest::QueryWindowFixture {};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, QueryWindowExport, testing::Values("SQLite", "PostgreSQL"));

TEST_P(QueryWindowExport, F4AndShiftF4WalkTheErrorBatchesWithWrapAround) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  f->m_bStopOnError = false;
  f->m_strBatchSeparator = "GO";
  EXPECT_FALSE(Enabled(f, kvid::WindowId(32936)));
  const std::string sql = "select * from kv_missing_a\nGO\nselect 1\nGO\nselect * from kv_missing_b\n"
                          "GO\nselect * from kv_missing_c\n";
  F5(f, sql);
  ASSERT_TRUE(WaitForRun(f));
  ASSERT_EQ(3u, f->RunData()->m_errorBatches.size());
  EXPECT_TRUE(Enabled(f, kvid::WindowId(32936)));
  auto selected = [&] { return f->m_pQryView->GetSelectedText().utf8_string(); };
  std::vector<std::string> walk;
  messages.clear();
  for (int i = 0; i < 4; ++i) {
    Key(f, WXK_F4, false);
    walk.push_back(selected());
  }
  EXPECT_EQ((std::vector<std::string>{"select * from kv_missing_a", "select * from kv_missing_b",
                                      "select * from kv_missing_c", "select * from kv_missing_a"}),
            walk);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ("Reached starting point of the error batch search.", messages[0].utf8_string());
  // The message lines of the error are selected in the pane.
  const std::string pane = f->Panes()->Text()->GetSelectedText().utf8_string();
  EXPECT_NE(std::string::npos, pane.find("<eb1>")) << pane;

  // A new run starts a new walk; Shift+F4 first goes to the last error.
  F5(f, sql);
  ASSERT_TRUE(WaitForRun(f));
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = WXK_F4;
  key.SetShiftDown(true);
  f->ProcessWindowEvent(key);
  EXPECT_EQ("select * from kv_missing_c", selected());
}

TEST_P(QueryWindowExport, ExecuteAndSaveWritesFilesAndSwitchesTextModeBack) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  const std::string dir = kvtest::MakeTempDir("qwx");
  f->m_pQryView->SetText("select 1 as a, 'b' as b");
  ExportOptions choices;
  choices.nFormat = 2;
  choices.strPath = dir + "/r.htm";
  f->ExecuteAndSave(choices);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ("Query batch completed", f->Execution()->StatusText());
  EXPECT_NE(std::string::npos, ReadAll(dir + "/r.htm").find("<TD valign=\"top\">b</TD>"));
  EXPECT_EQ("Saved '" + dir + "/r.htm' successfully.", f->Panes()->Text()->GetText().utf8_string());
  EXPECT_EQ("Number of result sets saved: 1", f->Panes()->Caption());
  EXPECT_FALSE(f->RunData()->m_bResultsInText.load());
  // The next F5 fills a grid again.
  F5(f, "select 2 as c");
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(1, f->Panes()->GridCount());
}

TEST_P(QueryWindowExport, CloseAfterRunLogsTheSummaryAndCloses) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  std::string log;
  SetLogWriter([&](const std::string& t) { log += t; });
  const std::string dir = kvtest::MakeTempDir("qwx");
  f->m_pQryView->SetText("select 7 as n");
  f->m_pDocument->View()->SetSavePoint();
  f->m_bAutoCommit = true;
  f->m_bCloseAfterRun = true;
  f->m_bRunAndCloseSummary = true;
  ExportOptions choices;
  choices.nFormat = 1;
  choices.strPath = dir + "/n.csv";
  f->ExecuteAndSave(choices);
  // The window closes itself, and the main frame (the program) goes with it.
  ASSERT_TRUE(PumpUntil([&] { return wxTopLevelWindows.Find(frame) == nullptr; }));
  frame = nullptr;
  SetLogWriter(nullptr);
  EXPECT_EQ("\"n\"\r\n\"7\"\r\n", ReadAll(dir + "/n.csv"));
  EXPECT_EQ(0u, log.find("[]\nQuery batch completed\n\nSaved '" + dir + "/n.csv' successfully.\n\n"
                         "Query batch completed | ")) << log;
  EXPECT_NE(std::string::npos, log.find("* | Exec time: ")) << log;
  EXPECT_NE(std::string::npos, log.find(" | Number of result sets saved: 1\n\n*")) << log;
}

TEST_P(QueryWindowExport, ResultViewSelectAllWordWrapAndClearAll) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  F5(f, "select 1 as a, 2 as b union all select 3, 4");
  ASSERT_TRUE(WaitForRun(f));
  wxStyledTextCtrl* text = f->Panes()->Text();
  auto command = [&](int id) {
    wxCommandEvent cmd(wxEVT_MENU, id);
    text->ProcessWindowEvent(cmd);
    Pump();
  };
  // With a grid shown, Select All selects every cell and Word Wrap is not offered.
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  command(qwid::kEditSelectAll);
  EXPECT_EQ(1, grid->GetCurrentRow());
  EXPECT_EQ(2, grid->GetSelEndRow());
  EXPECT_EQ(2, grid->GetSelEndCol());
  wxUpdateUIEvent wrapState(qwid::kWordWrap);
  text->ProcessWindowEvent(wrapState);
  EXPECT_FALSE(wrapState.GetEnabled());

  // Text results: Select All, Word Wrap, and Clear All after its question.
  f->m_bResultsInText = true;
  F5(f, "select 'first line' as t");
  ASSERT_TRUE(WaitForRun(f));
  ASSERT_EQ("t\n-\nfirst line", text->GetText().utf8_string());
  command(qwid::kEditSelectAll);
  EXPECT_EQ("t\n-\nfirst line", text->GetSelectedText().utf8_string());
  const int wrap = text->GetWrapMode();
  command(qwid::kWordWrap);
  EXPECT_NE(wrap, text->GetWrapMode());
  answers = {wxNO};
  messages.clear();
  command(qwid::kEditClearAll);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ("The requested operation cannot be undone. Do you want to continue?", messages[0].utf8_string());
  EXPECT_EQ("t\n-\nfirst line", text->GetText().utf8_string());
  answers = {wxYES};
  command(qwid::kEditClearAll);
  EXPECT_EQ("", text->GetText().utf8_string());
  EXPECT_EQ("Results grid #0 of 0; 0 row(s); 0 col(s)", f->Panes()->Caption());
}

using kvtest::AnswerSaveAs;

// A bare file name typed into Execute and Save As is saved in the dialog's folder, never in
// the program's working folder, and the folder is what the next dialog starts in.
TEST_P(QueryWindowExport, ExecuteAndSaveAsSavesABareNameInTheDialogsFolder) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  const std::string dir = kvtest::MakeTempDir("bare");
  // An older build stored a file name here: it is no folder, so the dialog starts at home.
  ExportDialogSettings settings;
  settings.exportToExcel = false;  // no workbook to open: this is about where the file goes
  settings.initialDir = "relname.csv";
  WriteExportDialogSettings(settings);
  frame->SetSize(1400, 1000);  // the whole toolbar in view
  f->m_pQryView->SetText("select 1 as a");
  {
    AnswerSaveAs answer(dir + "/first");
    ASSERT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kExecuteAndSaveAs));
    ASSERT_TRUE(WaitForRun(f));
    EXPECT_EQ(answer.started.rfind(kvtest::TempHome() + "/", 0), 0u) << answer.started;
  }
  EXPECT_NE(std::string::npos, ReadAll(dir + "/first.csv").find('1'));
  EXPECT_EQ(dir + "/", kv::GetProfileString("Grid\\Export Options", "InitialDir"));
  {
    AnswerSaveAs answer("relname");
    ASSERT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kExecuteAndSaveAs));
    ASSERT_TRUE(WaitForRun(f));
    EXPECT_EQ(answer.started.rfind(dir + "/", 0), 0u) << answer.started;
  }
  EXPECT_EQ("Query batch completed", f->Execution()->StatusText()) << f->RunData()->TextResultsCopy();
  struct stat st {};
  EXPECT_EQ(0, ::stat((dir + "/relname.csv").c_str(), &st));
  EXPECT_NE(0, ::stat("relname.csv", &st));
  EXPECT_EQ(dir + "/", kv::GetProfileString("Grid\\Export Options", "InitialDir"));
}
