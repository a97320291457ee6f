// A save run that publishes its last file waits for the desktop's program that opens it. With
// an opener of the test's own first on PATH that takes 30 s, the wait can be ended as any run:
// Query > Cancel Executing Query (Esc) is offered meanwhile, and closing the window asks to
// cancel the run and ends the wait on Yes; the opener goes on alone, and the window then closes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/stc/stc.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/LinkOpener.h"
#include "common/ui/CommandState.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "exec/ExportDialogRules.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/spreadsheet/XlsxWorkbook.h"
#include "querywin/CloseRules.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"
#include "support/ExportDialogAnswer.h"
#include "support/MainFrameTest.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"
#include "support/UserConnect.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using kvtest::Press;
using kvtest::WaitFor;

class PublishWait : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = kvtest::MakeTempDir("publishwait");
    connect = kvtest::SqliteConnectString(dir + "/t.db");
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return kvtest::NextAnswer(answers, (r.style & wxYES_NO) ? wxNO : wxOK);
    });
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      boxes.push_back("task");
      d.ClickButton(TDID_CANCEL);
    });
    // The desktop's opener: notes its process, then takes 30 s.
    bin = dir + "/bin";
    ASSERT_EQ(0, std::system(("mkdir -p '" + bin + "'").c_str()));
    pidFile = dir + "/opener.pid";
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho $$ > '" << pidFile << "'\nexec sleep 30\n";
    ASSERT_EQ(0, std::system(("chmod +x '" + bin + "/xdg-open'").c_str()));
    path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    kv::spreadsheet::SetWorkbookOpener(nullptr);
    SetLinkOpener(nullptr);
    InstallQueryWindowConnector();
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(20, 20, 1400, 1000);
    frame->Show();
    kvtest::PumpFor(50);
  }
  void TearDown() override {
    if (frame) {
      for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames))
        if (std::shared_ptr<QueryRunData> data = w->GetChildFrame()->RunData()) runs.push_back(data);
      kvtest::DestroyQuietly(frame);
      kvtest::PumpFor(50);
    }
    for (auto& data : runs) EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
    if (const pid_t opener = OpenerPid(); opener > 0) ::kill(opener, SIGKILL);
    setenv("PATH", path.c_str(), 1);
    SetQueryWindowConnector(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  pid_t OpenerPid() const {
    std::ifstream in(pidFile);
    long pid = 0;
    in >> pid;
    return static_cast<pid_t>(pid);
  }
  bool OpenerRuns() const {
    const pid_t pid = OpenerPid();
    return pid > 0 && ::kill(pid, 0) == 0;
  }
  std::string Status(CChildFrame* f) const { return f->m_pStatusBar->GetStatusText(0).utf8_string(); }
  std::string Shown(CChildFrame* f) const { return f->Panes()->Text()->GetText().utf8_string(); }

  // The SQL saved through the Execute and Save As dialog, answered with `file`: by Ctrl+F5 (a
  // delimited file), else by Query > Execute and Save As > HTML Files. Returns once the opener
  // of the published file has started.
  bool StartPublishing(CChildFrame* f, const std::string& sql, const std::string& file, bool html) {
    f->m_pQryView->SetText(wxString::FromUTF8(sql));
    f->m_pQryView->SetSavePoint();
    runs.push_back(f->RunData());
    kvtest::AnswerSaveAs answer(file);
    kvtest::FocusForInput(f->m_pQryView);
    if (html)
      kvcmd::RunCommand(f->m_pQryView, qwid::kHtmlFiles);
    else
      Press(WXK_F5, wxMOD_CONTROL);
    return WaitFor([&] { return OpenerPid() > 0; }, 60000);
  }

  std::string dir, connect, bin, pidFile, path;
  CMainFrame* frame = nullptr;
  std::vector<std::shared_ptr<QueryRunData>> runs;
  std::vector<std::string> boxes;
  std::vector<int> answers;
};

}  // namespace

// A workbook: Cancel is offered while the window waits for the opener; Ctrl+F4 asks to cancel
// the run, Yes ends the wait while the opener still runs, and the next Ctrl+F4 closes.
TEST_F(PublishWait, ClosingWhilePublishingAWorkbookEndsTheWaitOnYes) {
  ExportDialogSettings settings;
  settings.exportToExcel = true;
  WriteExportDialogSettings(settings);
  CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, connect);
  ASSERT_NE(f, nullptr);
  const std::string file = dir + "/out.csv";
  ASSERT_TRUE(StartPublishing(f, "select 1 as a, 'x' as b", file, false));
  EXPECT_EQ(Status(f), "Executing query batch and publishing '" + file + ".xlsx' ...");
  EXPECT_TRUE(f->Execution()->IsPublishing());
  EXPECT_TRUE(kvcmd::QueryCommand(f->m_pQryView, qwid::kCancelQuery).enabled);

  answers = {wxYES};
  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_F4, wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return !f->RunData()->m_bExecuting.load() && f->Execution()->RunCompleted(); }, 60000));
  // The wait ended, not the opener.
  EXPECT_TRUE(OpenerRuns());
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0], kv::closerules::PromptText(kv::closerules::Prompt::AskCancelRun));
  EXPECT_EQ(Status(f), "Query batch canceled");
  const std::string text = Shown(f);
  EXPECT_THAT(text, HasSubstr("Saved '" + file + "' successfully."));
  EXPECT_THAT(text, HasSubstr("Query canceled by user."));
  EXPECT_THAT(text, Not(HasSubstr("Published")));
  // The workbook was whole before the opener started.
  struct stat st {};
  EXPECT_EQ(::stat((file + ".xlsx").c_str(), &st), 0);

  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_F4, wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return frame->m_childFrames.empty(); }));
  EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
}

// A run of two result sets publishes its last file, which the run named: while the window waits
// for the opener, the status bar names that workbook, not the one of the name given.
TEST_F(PublishWait, TheStatusNamesTheWorkbookActuallyPublished) {
  ExportDialogSettings settings;
  settings.exportToExcel = true;
  WriteExportDialogSettings(settings);
  CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, connect);
  ASSERT_NE(f, nullptr);
  const std::string file = dir + "/pgm.csv";
  ASSERT_TRUE(StartPublishing(f, "select 1 as a\nGO\nselect 2 as b", file, false));
  const std::string last = f->RunData()->m_exportOptions.strLastTextFile;
  EXPECT_THAT(last, testing::MatchesRegex(dir + "/pgm_1_[0-9a-f]{32}\\.csv"));
  EXPECT_EQ(Status(f), "Executing query batch and publishing '" + last + ".xlsx' ...");
  struct stat st {};
  EXPECT_EQ(::stat((last + ".xlsx").c_str(), &st), 0);
  EXPECT_NE(::stat((file + ".xlsx").c_str(), &st), 0);

  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !f->RunData()->m_bExecuting.load() && f->Execution()->RunCompleted(); }, 60000));
  EXPECT_THAT(Shown(f), HasSubstr("Saved '" + last + "' successfully."));
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// A page for the browser: Esc while the window waits for the opener ends the wait.
TEST_F(PublishWait, EscWhilePublishingAPageEndsTheWait) {
  ExportDialogSettings settings;
  settings.openHtml = true;
  WriteExportDialogSettings(settings);
  CChildFrame* f = kvtest::OpenWindowByConnectionString(frame, connect);
  ASSERT_NE(f, nullptr);
  const std::string file = dir + "/page.htm";
  ASSERT_TRUE(StartPublishing(f, "select 1 as a", file, true));
  EXPECT_TRUE(f->Execution()->IsPublishing());
  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !f->RunData()->m_bExecuting.load() && f->Execution()->RunCompleted(); }, 60000));
  EXPECT_TRUE(OpenerRuns());
  EXPECT_EQ(Status(f), "Query batch canceled");
  EXPECT_THAT(Shown(f), HasSubstr("Saved '" + file + "' successfully."));
  EXPECT_THAT(Shown(f), Not(HasSubstr("Published")));
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}
