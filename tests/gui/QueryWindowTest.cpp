// Query windows under a real main frame: creation by Ctrl+Shift+D, the window list, the layout of
// panes, opening and saving files byte for byte, titles, the reload prompt and the close rules.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/aui/aui.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/ui/KorvaneApp.h"
#include "common/ui/FontDialog.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "exec/QueryRunData.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/QuerySession.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/HideableSplitterWnd.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "resources/CommandIds.h"
#include "support/MainFrameTest.h"
#include "support/TestEnv.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

using kvtest::Pump;

// A main frame with every prompt answered by the test and recorded.
class QueryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([this](const MessageBoxRequest& request) {
      const long style = request.style;
      messages.push_back(request.text);
      return kvtest::NextAnswer(answers, (style & wxYES_NO) ? wxNO : wxOK);
    });
    kvui::SetFileAnswerer([this](const kvui::FileRequest& r) {
      fileRequests.push_back(r);
      return nextFile;
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
  }
  void TearDown() override {
    for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
      w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
      w->GetChildFrame()->m_bExecuting = false;
      w->GetChildFrame()->m_bDisconnected = true;
    }
    frame->Destroy();
    Pump();
    // Boxes after this test are answered with their default button, never left waiting.
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
      return (request.style & wxYES_NO) ? wxYES : wxOK;
    });
    kvui::SetFileAnswerer({});
  }

  CChildFrame* NewWindow(const wxString& path = {}) {
    IQueryWindow* w = frame->NewQueryWindow({}, path);
    Pump();
    return w ? w->GetChildFrame() : nullptr;
  }

  void Type(CChildFrame* f, const std::string& text) {
    f->m_pQryView->AddTextRaw(text.data(), static_cast<int>(text.size()));
    Pump();
  }

  CMainFrame* frame = nullptr;
  std::vector<wxString> messages;
  std::vector<int> answers;
  std::vector<kvui::FileRequest> fileRequests;
  wxString nextFile;
};

}  // namespace

TEST_F(QueryWindowTest, QueryDisconnectedOpensListedWindowsWithTheirPanes) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = 'D';
  key.SetControlDown(true);
  key.SetShiftDown(true);
  frame->ProcessWindowEvent(key);
  Pump();
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  wxCommandEvent cmd(wxEVT_MENU, kvid::kNewQueryDisconnected);
  frame->ProcessWindowEvent(cmd);
  Pump();
  ASSERT_EQ(frame->m_childFrames.size(), 2u);
  EXPECT_EQ(frame->GetNotebook()->GetPageCount(), 2u);

  CChildFrame* first = frame->m_childFrames[0]->GetChildFrame();
  CChildFrame* second = frame->m_childFrames[1]->GetChildFrame();
  EXPECT_EQ(first->GetDocumentTitle(), "[Disconnected] - Untitled_1 - (New Query)");
  EXPECT_EQ(second->GetDocumentTitle(), "[Disconnected] - Untitled_2 - (New Query)");
  // The editor and the explorer are shown; the result row waits for output.
  ASSERT_NE(first->m_pQryView, nullptr);
  EXPECT_TRUE(first->m_wndSplitterInner->IsSplit() || first->m_bDisconnected);
  EXPECT_FALSE(first->m_wndSplitterOuter->IsSplit());
  EXPECT_FALSE(first->m_bOutputVisible);
  EXPECT_NE(first->GetResultView(), nullptr);
  EXPECT_NE(first->GetSchemaView(), nullptr);
  EXPECT_EQ(first->m_pStatusBar->GetFieldsCount(), 5);
  EXPECT_EQ(first->m_pStatusBar->GetStatusText(0), "Disconnected");

  wxString title;
  EXPECT_EQ(frame->GetChildFrameNumber(second, &title), 2);
  EXPECT_EQ(title, second->GetDocumentTitle());
  frame->ActivateChildFrame(first);
  Pump();
  EXPECT_EQ(frame->GetActiveChild(), first);
  frame->ActivateNextWindow(false);
  Pump();
  EXPECT_EQ(frame->GetActiveChild(), second);

  // Closing continues the counter: numbers are never reused.
  first->Close();
  Pump();
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  EXPECT_EQ(frame->GetChildFrameNumber(second, &title), 1);
  CChildFrame* third = NewWindow();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetDocumentTitle(), "[Disconnected] - Untitled_3 - (New Query)");
}

TEST_F(QueryWindowTest, PanesSizeAndToggle) {
  CChildFrame* f = NewWindow();
  ASSERT_NE(f, nullptr);
  // A connected-looking window shows the explorer column at a quarter of the width.
  f->m_bDisconnected = false;
  f->UpdateObjectExplorerPane(false);
  f->SetObjectExplorerVisible(true);
  f->ResizePanes(301, 800);
  EXPECT_EQ(f->m_wndSplitterInner->GetFirstPaneSize(), 200);
  // The hidden result row keeps the ideal height (2 x 301) / 3 for when it shows.
  EXPECT_EQ(f->m_wndSplitterOuter->GetFirstPaneSize(), 200);

  f->ActivateObjectExplorerPane();
  f->OnObjectExplorer();  // hide while active: the editor takes over
  EXPECT_FALSE(f->m_bObjectExplorerVisible);
  EXPECT_FALSE(f->m_wndSplitterInner->IsSplit());
  f->OnObjectExplorer();
  EXPECT_TRUE(f->m_wndSplitterInner->IsSplit());
  EXPECT_EQ(f->m_wndSplitterInner->GetFirstPaneSize(), 200);

  f->OnOutput();
  EXPECT_TRUE(f->m_bOutputVisible);
  EXPECT_TRUE(f->m_wndSplitterOuter->IsSplit());
  f->OnOutput();
  EXPECT_FALSE(f->m_wndSplitterOuter->IsSplit());
}

TEST_F(QueryWindowTest, F6CyclesPanes) {
  CChildFrame* f = NewWindow();
  ASSERT_NE(f, nullptr);
  f->SetObjectExplorerVisible(true);
  // Result row hidden, explorer shown: forward from the editor goes to the explorer.
  f->CyclePaneFocus(true, f->m_pQryView);
  Pump();
  EXPECT_EQ(f->ActivePane(), 0);
  f->CyclePaneFocus(true, f->GetSchemaView());
  EXPECT_EQ(f->ActivePane(), 1);
  // Explorer and result row both hidden: backward from the editor stays put.
  f->SetObjectExplorerVisible(false);
  f->ActivateEditorPane();
  Pump();
  f->CyclePaneFocus(false, f->m_pQryView);
  Pump();
  EXPECT_EQ(f->ActivePane(), 1);
  // With the result row shown, forward from the editor goes to the results, and from there
  // (explorer hidden) back to the editor.
  f->OnOutput();
  f->CyclePaneFocus(true, f->m_pQryView);
  EXPECT_EQ(f->ActivePane(), 2);
  f->CyclePaneFocus(true, f->GetResultView());
  EXPECT_EQ(f->ActivePane(), 1);
}

TEST_F(QueryWindowTest, FilesRoundTripThroughOpenAndSave) {
  const std::string dir = kvtest::MakeTempDir("gui_roundtrip");
  const std::vector<std::pair<std::string, std::string>> files = {
      {"crlf.sql", "select 1\r\nfrom t\r\n"},
      {"cp1252.sql", "select 'caf\xE9 \x80'\r\n-- \x93quoted\x94\r\n"},
      {"lf.sql", "select '\xC3\xA9t\xC3\xA9'\nfrom t\n"},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    WriteBytes(path, bytes);
    CChildFrame* f = NewWindow(wxString::FromUTF8(path));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetDocumentPath(), wxString::FromUTF8(path));
    EXPECT_TRUE(f->GetDocumentTitle().StartsWith("[Disconnected] - " + wxString::FromUTF8(name) + " - (select "))
        << f->GetDocumentTitle();
    f->m_pDocument->OnFileSave();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(kvtest::ReadFileBytes(path), bytes);
    // A new line typed into the file uses its own line end, and the rest stays untouched.
    f->m_pQryView->DocumentEnd();
    f->m_pQryView->NewLine();
    f->m_pDocument->OnFileSave();
    const bool crlf = bytes.find("\r\n") != std::string::npos;
    EXPECT_EQ(kvtest::ReadFileBytes(path), bytes + (crlf ? "\r\n" : "\n"));
  }
}

TEST_F(QueryWindowTest, TitleMarksChangesAndSnippet) {
  CChildFrame* f = NewWindow();
  ASSERT_NE(f, nullptr);
  Type(f, "select * from customers where 1 = 1");
  EXPECT_EQ(f->GetDocumentTitle(), "[Disconnected] - Untitled_1* - (select * from c...)");
  EXPECT_EQ(f->GetTitle(), f->GetDocumentTitle());  // the tab shows it
  Type(f, " and 2 = 2");  // later edits leave the title alone
  EXPECT_EQ(f->GetDocumentTitle(), "[Disconnected] - Untitled_1* - (select * from c...)");

  // Saving a new document proposes its name with ".sql" in the folder for its connection.
  const std::string dir = kvtest::MakeTempDir("gui_title");
  nextFile = wxString::FromUTF8(dir + "/saved.sql");
  f->m_pDocument->OnFileSave();
  ASSERT_EQ(fileRequests.size(), 1u);
  EXPECT_EQ(fileRequests[0].fileName, "Untitled_1.sql");
  EXPECT_EQ(kvtest::ReadFileBytes(dir + "/saved.sql"), "select * from customers where 1 = 1 and 2 = 2");
  EXPECT_EQ(f->GetDocumentTitle(), "[Disconnected] - saved.sql - (select * from c...)");
  EXPECT_FALSE(f->IsDocumentModified());
  // The next file dialog starts in the folder just used.
  EXPECT_EQ(frame->GetInitialFileFolder(f, false), wxString::FromUTF8(dir));

  // A refresh after a change of connection: the caption's own " - " becomes " -- ", and the
  // snippet is the SQL of the last run.
  f->m_bDisconnected = false;
  f->m_strServerName = "SRV - A";
  f->m_strDatabase = "Sales";
  f->m_strUserName = "sa";
  f->RunData()->m_strRunText = "select 2";
  f->m_pDocument->SetTitle(nullptr);
  EXPECT_EQ(f->GetDocumentTitle(), "\"SRV -- A\".\"Sales\" (sa) - saved.sql - (select 2)");
  f->m_bDisconnected = true;
}

TEST_F(QueryWindowTest, SaveTabsAsSpaces) {
  kv::AppProfile().WriteInt("Options\\Editor", "Save Tabs As Spaces", 1);
  CChildFrame* f = NewWindow();
  ASSERT_NE(f, nullptr);
  Type(f, "\tx");
  const std::string path = kvtest::MakeTempDir("gui_tabs") + "/tabs.sql";
  nextFile = wxString::FromUTF8(path);
  f->m_pDocument->OnFileSave();
  EXPECT_EQ(kvtest::ReadFileBytes(path), "    x");
  EXPECT_EQ(f->m_pQryView->GetUtf8Text(), "    x");  // the editor keeps the blanks
}

TEST_F(QueryWindowTest, LargeFileIsRefused) {
  const std::string dir = kvtest::MakeTempDir("gui_large");
  const std::string big = dir + "/big.sql";
  WriteBytes(big, "");
  ASSERT_EQ(truncate(big.c_str(), 268435455), 0);
  IQueryWindow* w = frame->NewQueryWindow({}, wxString::FromUTF8(big));
  Pump();
  EXPECT_EQ(w, nullptr);
  EXPECT_TRUE(frame->m_bOpenFailed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "'" + wxString::FromUTF8(big) + "'\nThe file size is too large to open.");
  // The untitled window stays open and usable.
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  EXPECT_EQ(frame->m_childFrames[0]->GetDocumentPath(), "");
}

TEST_F(QueryWindowTest, FailedSaveKeepsOriginal) {
  const std::string path = kvtest::MakeTempDir("gui_failsave") + "/keep.sql";
  const std::string original = "select 1\r\n";
  WriteBytes(path, original);
  CChildFrame* f = NewWindow(wxString::FromUTF8(path));
  ASSERT_NE(f, nullptr);
  Type(f, std::string(100000, 'x'));
  const wxString marked = f->GetDocumentTitle();
  EXPECT_NE(marked.Find("keep.sql*"), wxNOT_FOUND);
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  f->m_pDocument->OnFileSave();
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].StartsWith("'" + wxString::FromUTF8(path) + "'\n"));
  EXPECT_EQ(kvtest::ReadFileBytes(path), original);
  EXPECT_EQ(f->GetDocumentTitle(), marked);
  EXPECT_TRUE(f->IsDocumentModified());
}

TEST_F(QueryWindowTest, ReloadPromptWhenFileChangesOnDisk) {
  const std::string path = kvtest::MakeTempDir("gui_reload") + "/r.sql";
  WriteBytes(path, "one");
  CChildFrame* f = NewWindow(wxString::FromUTF8(path));
  ASSERT_NE(f, nullptr);
  f->CheckDocumentChangedOnDisk();
  EXPECT_TRUE(messages.empty());  // unchanged: no question

  WriteBytes(path, "two!");
  answers = {wxNO};
  f->CheckDocumentChangedOnDisk();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].EndsWith("Do you want to reload it?"));
  f->CheckDocumentChangedOnDisk();
  EXPECT_EQ(messages.size(), 1u);  // no again until the next change
  EXPECT_EQ(f->m_pQryView->GetUtf8Text(), "one");

  Type(f, "+");  // unsaved edits ask the stronger question
  WriteBytes(path, "three");
  answers = {wxYES};
  f->CheckDocumentChangedOnDisk();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].EndsWith("lose the changes made in this window?"));
  EXPECT_EQ(f->m_pQryView->GetUtf8Text(), "three");
  EXPECT_FALSE(f->IsDocumentModified());
  EXPECT_EQ(f->GetDocumentTitle().Find('*'), wxNOT_FOUND);
}

TEST_F(QueryWindowTest, CloseRules) {
  CChildFrame* f = NewWindow();
  ASSERT_NE(f, nullptr);
  Type(f, "select 1");
  // Cancel in the save question keeps the window open and clears the closing state.
  answers = {wxCANCEL};
  f->Close();
  Pump();
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  EXPECT_FALSE(f->m_bClosing);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].StartsWith("Save changes to:\n'Untitled_1'?"));
  EXPECT_EQ(f->GetDocumentTitle(), "[Disconnected] - Untitled_1* - (select 1)");

  // A connected window with a running batch asks to cancel and stays open, answer as it may.
  f->m_bDisconnected = false;
  f->m_bExecuting = true;
  messages.clear();
  answers = {wxYES};
  f->Close();
  Pump();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].EndsWith("Do you want to cancel the query batch?"));
  EXPECT_EQ(frame->m_childFrames.size(), 1u);
  // While the cancel is pending, a second close only informs.
  f->m_bCancelPending = true;
  messages.clear();
  f->Close();
  Pump();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].Find("attempt to cancel a query batch"), wxNOT_FOUND);
  EXPECT_EQ(frame->m_childFrames.size(), 1u);

  // A disconnected window never asks about runs; "No" to saving closes it.
  f->m_bDisconnected = true;
  messages.clear();
  answers = {wxNO};
  f->Close();
  Pump();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].StartsWith("Save changes to:"));
  EXPECT_TRUE(frame->m_childFrames.empty());
  EXPECT_EQ(frame->GetNotebook()->GetPageCount(), 0u);
}

TEST_F(QueryWindowTest, ResultsInTextWarningCanBeTurnedOffEverywhere) {
  CChildFrame* a = NewWindow();
  CChildFrame* b = NewWindow();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  int shown = 0;
  CKVTaskDialog::SetTestAnswerer([&](CKVTaskDialog& dlg) {
    ++shown;
    dlg.ClickVerification(true);
    dlg.ClickButton(TDID_OK);
  });
  a->OnResultsInText();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(a->m_bResultsInText);
  EXPECT_FALSE(a->m_bResultsInTextWarning);
  EXPECT_FALSE(b->m_bResultsInTextWarning);
  EXPECT_EQ(kv::AppProfile().GetInt("General", "Results In Text Warning", 1), 0);
  // Switching off, and on again in the other window, shows nothing more.
  a->OnResultsInText();
  b->OnResultsInText();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(a->m_bResultsInText);
  EXPECT_TRUE(b->m_bResultsInText);
  CKVTaskDialog::SetTestAnswerer(nullptr);
}

TEST_F(QueryWindowTest, FilesOfConnectedWindowsAreRememberedWithoutPassword) {
  const std::string dir = kvtest::MakeTempDir("gui_remember");
  const std::string path = dir + "/q.sql";
  WriteBytes(path, "select 1");
  CChildFrame* f = NewWindow();
  ASSERT_NE(f, nullptr);
  // What the connection code leaves in a connected window.
  f->m_bDisconnected = false;
  f->m_bHasConnectionHandle = true;
  f->m_strConnectNoPwd = "DRIVER=SQLite3;Database=" + dir + "/t.db;PWD={a;b}";
  auto& files = KorvaneApp()->m_filesWithConnection;
  files.clear();
  ASSERT_TRUE(f->OpenDocument(wxString::FromUTF8(path), false));
  ASSERT_TRUE(f->OpenDocument(wxString::FromUTF8(path), true));  // once, however often
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.back().rfind(path + "E0999B26-D27F-4b5a-B5F2-DD16369A4347", 0), 0u);
  EXPECT_EQ(files.back().find("PWD"), std::string::npos);
  EXPECT_EQ(files.back().find("a;b"), std::string::npos);
  // The folder is remembered for the connection and proposed next time.
  EXPECT_EQ(frame->GetInitialFileFolder(f, false), wxString::FromUTF8(dir));
  files.clear();
  f->m_bHasConnectionHandle = false;
  f->m_bDisconnected = true;
}

TEST_F(QueryWindowTest, StatusPanes) {
  CChildFrame* f = NewWindow();
  ASSERT_NE(f, nullptr);
  Type(f, "abc\ndef");
  // A selection made backwards: the line of its start, the column of its later end.
  f->m_pQryView->SetAnchor(6);
  f->m_pQryView->SetCurrentPos(1);
  EXPECT_EQ(f->m_pQryView->LineColText(), "Ln 1, Col 7");
  f->m_pQryView->SetSelection(5, 5);
  EXPECT_EQ(f->m_pQryView->LineColText(), "Ln 2, Col 2");

  // The result panes are empty while the result row is hidden, and the result pane grows for
  // a long caption but never shrinks below its measured width.
  f->SetStatusText("");
  EXPECT_EQ(f->m_pStatusBar->GetStatusText(3), "");
  f->OnOutput();
  f->m_strResultCaption = "Results grid #1 of 1; 3 row(s); 2 col(s)";
  f->SetStatusText("");
  EXPECT_EQ(f->m_pStatusBar->GetStatusText(3), "Results grid #1 of 1; 3 row(s); 2 col(s)");
  EXPECT_EQ(f->m_pStatusBar->GetStatusWidth(3), f->m_cxPaneResultInfo);
  f->m_strResultCaption = std::string(120, 'W');
  f->SetStatusText("");
  EXPECT_GT(f->m_pStatusBar->GetStatusWidth(3), f->m_cxPaneResultInfo);
  f->m_strResultCaption = "x";
  f->SetStatusText("");
  EXPECT_EQ(f->m_pStatusBar->GetStatusWidth(3), f->m_cxPaneResultInfo);
}

namespace {
// Records what the window asks of its connection and run.
class RecordingSession : public IQuerySession {
 public:
  explicit RecordingSession(std::vector<std::string>& log) : log_(log) {}
  void CancelQueryBatch() override { log_.push_back("cancel"); }
  bool PromptCommitPending() override {
    log_.push_back("commit-prompt");
    return allowClose;
  }
  void ResumeTransactionAfterClose() override { log_.push_back("resume"); }
  void StopWorkers() override { log_.push_back("stop-workers"); }
  void StopExecTimer() override { log_.push_back("stop-timer"); }
  void CloseStatement() override { log_.push_back("close-statement"); }
  void RollbackOpenTransaction() override { log_.push_back("rollback"); }
  void CloseConnections() override { log_.push_back("close-connections"); }
  bool allowClose = true;

 private:
  std::vector<std::string>& log_;
};
}  // namespace

TEST_F(QueryWindowTest, CloseOfAConnectedWindowReleasesItsSessionInOrder) {
  CChildFrame* f = NewWindow();
  ASSERT_NE(f, nullptr);
  std::vector<std::string> log;
  auto session = std::make_unique<RecordingSession>(log);
  RecordingSession* s = session.get();
  f->SetSession(std::move(session));
  f->m_bDisconnected = false;
  f->m_bHasConnectionHandle = true;
  f->m_bTransactionOpen = true;  // opened, never used: rolled back at teardown

  // Cancel in the commit question leaves the window and its transaction alone.
  s->allowClose = false;
  f->Close();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"commit-prompt"}));
  ASSERT_EQ(frame->m_childFrames.size(), 1u);

  // Cancel in the save question: still open, and manual commit gets its transaction back.
  s->allowClose = true;
  Type(f, "x");
  log.clear();
  answers = {wxCANCEL};
  f->Close();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"commit-prompt", "resume"}));
  EXPECT_FALSE(f->m_bClosing);
  ASSERT_EQ(frame->m_childFrames.size(), 1u);

  log.clear();
  answers = {wxNO};
  f->Close();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"commit-prompt", "stop-workers", "stop-timer",
                                           "close-statement", "rollback", "close-connections"}));
  EXPECT_TRUE(frame->m_childFrames.empty());
}

TEST_F(QueryWindowTest, SaveAllStopsAtTheFirstCancelledPrompt) {
  CChildFrame* a = NewWindow();
  CChildFrame* b = NewWindow();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  Type(a, "select 'a'");
  Type(b, "select 'b'");
  nextFile = "";  // the first prompt is cancelled
  b->m_pDocument->OnFileSaveAll();
  ASSERT_EQ(fileRequests.size(), 1u);
  EXPECT_EQ(fileRequests[0].fileName, "Untitled_1.sql");
  EXPECT_EQ(frame->GetActiveChild(), a);  // the window without a file came forward first

  // Both saved when both prompts are answered.
  const std::string dir = kvtest::MakeTempDir("gui_saveall");
  fileRequests.clear();
  int n = 0;
  kvui::SetFileAnswerer([&](const kvui::FileRequest& r) {
    fileRequests.push_back(r);
    return wxString::FromUTF8(dir + "/f" + std::to_string(++n) + ".sql");
  });
  a->m_pDocument->OnFileSaveAll();
  EXPECT_EQ(fileRequests.size(), 2u);
  EXPECT_EQ(kvtest::ReadFileBytes(dir + "/f1.sql"), "select 'a'");
  EXPECT_EQ(kvtest::ReadFileBytes(dir + "/f2.sql"), "select 'b'");
}

TEST_F(QueryWindowTest, ConnectorDecidesWhetherANewWindowStays) {
  int calls = 0;
  bool succeed = false;
  QueryWindowConnectRequest seen;
  SetQueryWindowConnector([&](IQueryWindow&, const QueryWindowConnectRequest& r) {
    ++calls;
    seen = r;
    return succeed;
  });
  frame->m_strRequestedConnect = "DRIVER=SQLite3";
  EXPECT_EQ(frame->NewQueryWindow("DSN=x", {}, "db1"), nullptr);
  Pump();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.connect, "DSN=x");
  EXPECT_EQ(seen.initialDatabase, "db1");
  EXPECT_TRUE(frame->m_childFrames.empty());
  EXPECT_EQ(frame->GetNotebook()->GetPageCount(), 0u);
  EXPECT_TRUE(frame->m_strRequestedConnect.empty());  // used once, success or not

  succeed = true;
  IQueryWindow* w = frame->NewQueryWindow("DSN=x");
  Pump();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->IsDisconnected());
  // A window asked to stay disconnected is never connected.
  ASSERT_NE(frame->NewQueryWindow({}, {}, {}, true), nullptr);
  EXPECT_EQ(calls, 2);
  SetQueryWindowConnector(nullptr);
  w->SetDisconnected(true);
}

TEST_F(QueryWindowTest, HideOptionOpensWindowsWithoutTheExplorer) {
  SetQueryWindowConnector([](IQueryWindow&, const QueryWindowConnectRequest&) { return true; });
  IQueryWindow* shown = frame->NewQueryWindow("DSN=x");
  kv::AppProfile().WriteInt("Options\\Object Explorer", "Hide", 1);
  IQueryWindow* hidden = frame->NewQueryWindow("DSN=x");
  SetQueryWindowConnector(nullptr);
  Pump();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(shown->GetChildFrame()->m_bObjectExplorerVisible);
  EXPECT_TRUE(shown->GetChildFrame()->m_wndSplitterInner->IsSplit());
  EXPECT_FALSE(hidden->GetChildFrame()->m_bObjectExplorerVisible);
  EXPECT_FALSE(hidden->GetChildFrame()->m_wndSplitterInner->IsSplit());
  shown->SetDisconnected(true);
  hidden->SetDisconnected(true);
}

TEST_F(QueryWindowTest, TextTheFileEncodingCannotHoldIsSavedOnlyWhenAllowed) {
  const std::string path = kvtest::MakeTempDir("gui_encoding") + "/w.sql";
  const std::string original = "select 'caf\xE9'\r\n";
  WriteBytes(path, original);
  CChildFrame* f = NewWindow(wxString::FromUTF8(path));
  ASSERT_NE(f, nullptr);
  f->m_pQryView->DocumentEnd();
  Type(f, "-- \xCE\xA9");  // a Greek omega: no Windows-1252 byte for it
  answers = {wxNO};
  f->m_pDocument->OnFileSave();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].Find("UTF-8"), wxNOT_FOUND);
  EXPECT_EQ(kvtest::ReadFileBytes(path), original);
  EXPECT_TRUE(f->IsDocumentModified());
  answers = {wxYES};
  f->m_pDocument->OnFileSave();
  EXPECT_EQ(kvtest::ReadFileBytes(path), "select 'caf\xC3\xA9'\r\n-- \xCE\xA9");
  EXPECT_FALSE(f->IsDocumentModified());
}

// The editor font goes to every open editor and is stored; Cancel changes nothing.
TEST_F(QueryWindowTest, EditorFontReachesEveryEditorAndIsStored) {
  CChildFrame* a = NewWindow();
  CChildFrame* b = NewWindow();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const wxFont before = b->m_pQryView->StyleGetFont(wxSTC_STYLE_DEFAULT);
  wxString askedTitle;
  SetFontDialogAnswerer([&](const FontDialogRequest& r) -> std::optional<wxFont> {
    askedTitle = r.title;
    return std::nullopt;
  });
  a->m_pQryView->OnEditorFont();
  EXPECT_EQ(askedTitle, "Editor Font");
  EXPECT_EQ(b->m_pQryView->StyleGetFont(wxSTC_STYLE_DEFAULT).GetPointSize(), before.GetPointSize());

  // The stored values go to the program's settings store.
  kv::SetProfileRegistryKey("Marlowen");
  kv::SetProfileName("Korvane (using ODBC) 6.1");
  const int size = before.GetPointSize() + 5;
  SetFontDialogAnswerer([&](const FontDialogRequest& r) -> std::optional<wxFont> {
    wxFont f = r.initial;
    f.SetPointSize(size);
    return f;
  });
  a->m_pQryView->OnEditorFont();
  SetFontDialogAnswerer(nullptr);
  EXPECT_EQ(b->m_pQryView->StyleGetFont(wxSTC_STYLE_DEFAULT).GetPointSize(), size);
  EXPECT_LT(kv::GetProfileInt("Options\\Editor\\Font", "Height", 0), 0);
}
