// Real keys pressed in a connected query window (on an X server of this test's own): each key
// of a built command does its work with the focus in the editor, in a result grid and in the
// object explorer, and the Query menu opens by its mnemonic.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/ConnectSession.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ui/SchemaView.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/ChildToolBar.h"
#include "querywin/ui/QueryWindowIds.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "querywin/ui/CFStatusBar.h"
#include "support/MainFrameTest.h"
#include "support/OtherSession.h"
#include "support/QueryWindowFixture.h"
#include "support/TestEnv.h"

namespace {

using kvtest::Pump;
using kvtest::PumpUntil;

using kvtest::OtherValue;

class RealKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = std::make_shared<kv::MemoryProfile>();
    kv::SetAppProfile(profile);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return (r.style & wxYES_NO) ? wxNO : wxOK;
    });
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      boxes.push_back("task: " + d.BuildConfig().content);
      d.ClickButton(TDID_OK);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(20, 20, 1400, 1000);
    frame->Show();
    Pump();
  }
  void TearDown() override {
    kvtest::DestroyQuietly(frame);
    Pump();
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  // A new query window connected with the string.
  CChildFrame* Connect(const std::string& connect, bool autoCommit = true) {
    profile->WriteInt("Options\\New Connections\\Transactions", "Auto Commit", autoCommit ? 1 : 0);
    IQueryWindow* w = frame->NewQueryWindow();
    Pump();
    if (!w) return nullptr;
    CChildFrame* f = w->GetChildFrame();
    if (!f->Connect(connect.c_str(), nullptr, false, false, false)) return nullptr;
    Pump();
    return f;
  }
  std::string Sqlite() {
    const std::string path = kvtest::MakeTempDir("keys") + "/k.db";
    const std::string connect = kvtest::SqliteConnectString(path);
    CKVDatabase db;
    EXPECT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    db.ExecuteSQL("create table t (id integer primary key, label text)");
    db.ExecuteSQL("insert into t values (1, 'one'), (2, 'two'), (3, 'three')");
    SafeCloseDatabase(db);
    return connect;
  }

  // The keyboard's focus on the window, as a user's click would put it there.
  void FocusOn(wxWindow* w) {
    frame->Raise();
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + std::min(r.GetHeight() / 2, 40));
    Pump();
    w->SetFocus();
    EXPECT_TRUE(PumpUntil([&] {
      wxWindow* focus = wxWindow::FindFocus();
      return focus == w || (focus && w->IsDescendant(focus));
    })) << "the focus did not reach " << w->GetClassInfo()->GetClassName();
  }
  void Press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator sim;
    ASSERT_TRUE(sim.Char(key, modifiers));
    Pump();
  }
  bool WaitForRun(CChildFrame* f) {
    Pump();
    return PumpUntil([&] { return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting(); });
  }
  long Rows(CChildFrame* f) {
    ResultPanes* panes = f->Panes();
    CMSHFlexGrid* grid = panes ? panes->ActiveGrid() : nullptr;
    return grid ? panes->GridDataRows(grid) : -1;
  }

  std::shared_ptr<kv::MemoryProfile> profile;
  CMainFrame* frame = nullptr;
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(RealKeys, EditorRunsParsesTogglesAndDisconnects) {
  CChildFrame* f = Connect(Sqlite());
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->IsConnected());
  f->m_pQryView->SetText("select * from t where id <= 1");
  FocusOn(f->m_pQryView);

  // F5, Ctrl+E and Alt+X execute.
  Press(WXK_F5);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Rows(f), 1);
  f->m_pQryView->SetText("select * from t where id <= 2");
  FocusOn(f->m_pQryView);
  Press('e', wxMOD_CONTROL);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Rows(f), 2);
  f->m_pQryView->SetText("select * from t where id <= 3");
  FocusOn(f->m_pQryView);
  Press('x', wxMOD_ALT);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Rows(f), 3);

  // Ctrl+Alt+M shows the messages and the grid in turn.
  FocusOn(f->m_pQryView);
  ASSERT_TRUE(f->Panes()->CaptionIsGrid());
  Press('m', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_TRUE(f->Panes()->CaptionIsMessages());
  FocusOn(f->m_pQryView);
  Press('m', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_TRUE(f->Panes()->CaptionIsGrid());

  // Ctrl+Alt+Q parses: the driver's message, and the SQL is the SQL typed.
  const wxString bad = "select * from nosuch";
  f->m_pQryView->SetText(bad);
  FocusOn(f->m_pQryView);
  Press('q', wxMOD_CONTROL | wxMOD_ALT);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(f->m_pQryView->GetText(), bad);
  EXPECT_NE(f->Panes()->Text()->GetText().Find("no such table: nosuch"), wxNOT_FOUND);
  EXPECT_EQ(f->Panes()->GridCount(), 0);

  // F4 goes to the batch of the error.
  FocusOn(f->m_pQryView);
  f->m_pQryView->SetSelection(0, 0);
  Press(WXK_F4);
  EXPECT_EQ(f->m_pQryView->GetSelectedText(), bad);

  // Ctrl+Alt+O hides and shows the output; Ctrl+Alt+L and Ctrl+M the object explorer; Ctrl+R
  // switches results in text; F7 wraps the editor.
  FocusOn(f->m_pQryView);
  ASSERT_TRUE(f->m_bOutputVisible);
  Press('o', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_FALSE(f->m_bOutputVisible);
  FocusOn(f->m_pQryView);
  Press('o', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_TRUE(f->m_bOutputVisible);
  FocusOn(f->m_pQryView);
  ASSERT_TRUE(f->m_bObjectExplorerVisible);
  Press('l', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_FALSE(f->m_bObjectExplorerVisible);
  FocusOn(f->m_pQryView);
  Press('m', wxMOD_CONTROL);
  EXPECT_TRUE(f->m_bObjectExplorerVisible);
  FocusOn(f->m_pQryView);
  Press('r', wxMOD_CONTROL);
  EXPECT_TRUE(f->m_bResultsInText);
  ASSERT_EQ(boxes.size(), 1u);  // the warning that comes with the first switch
  boxes.clear();
  FocusOn(f->m_pQryView);
  Press('r', wxMOD_CONTROL);
  EXPECT_FALSE(f->m_bResultsInText);
  FocusOn(f->m_pQryView);
  const int wrap = f->m_pQryView->GetWrapMode();
  Press(WXK_F7);
  EXPECT_NE(f->m_pQryView->GetWrapMode(), wrap);

  // Ctrl+Shift+Q: the driver's own SQL, as text.
  f->m_pQryView->SetText("select 'abc'");
  FocusOn(f->m_pQryView);
  Press('q', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_NE(f->Panes()->Text()->GetText().Find("abc"), wxNOT_FOUND);
  EXPECT_FALSE(f->m_bResultsInText);

  // No Ctrl or Ctrl+Alt key types a control character.
  f->m_pQryView->SetText("x");
  f->m_pQryView->GotoPos(1);
  FocusOn(f->m_pQryView);
  for (int key : {'w', 'y', 'p'}) Press(key, wxMOD_CONTROL | wxMOD_ALT);
  Press('y', wxMOD_CONTROL);
  EXPECT_EQ(f->m_pQryView->GetText(), "x");

  // F11 disconnects, F9 connects again.
  FocusOn(f->m_pQryView);
  Press(WXK_F11);
  EXPECT_FALSE(f->IsConnected());
  EXPECT_TRUE(f->m_bDisconnected);
  FocusOn(f->m_pQryView);
  Press(WXK_F9);
  EXPECT_TRUE(PumpUntil([&] { return f->IsConnected(); }));
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(RealKeys, GridAndExplorerKeysReachTheWindowsCommands) {
  CChildFrame* f = Connect(Sqlite());
  ASSERT_NE(f, nullptr);
  f->m_strBatchSeparator = "GO";
  f->m_pQryView->SetText("select * from t\nGO\nselect id from t where id = 2\nGO\nselect 9");
  FocusOn(f->m_pQryView);
  Press(WXK_F5);
  ASSERT_TRUE(WaitForRun(f));
  ResultPanes* panes = f->Panes();
  ASSERT_EQ(panes->GridCount(), 3);

  // In a grid: Ctrl+1 to Ctrl+4 walk the grids, Ctrl+Alt+M the messages, F5 runs again.
  CMSHFlexGrid* grid = panes->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  FocusOn(grid);
  Press('3', wxMOD_CONTROL);
  EXPECT_EQ(panes->CurrentGrid(), 1);
  FocusOn(panes->ActiveGrid());
  Press('2', wxMOD_CONTROL);
  EXPECT_EQ(panes->CurrentGrid(), 2);
  FocusOn(panes->ActiveGrid());
  Press('4', wxMOD_CONTROL);
  EXPECT_EQ(panes->CurrentGrid(), 3);
  FocusOn(panes->ActiveGrid());
  Press('1', wxMOD_CONTROL);
  EXPECT_EQ(panes->CurrentGrid(), 2);
  FocusOn(panes->ActiveGrid());
  Press('m', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_TRUE(panes->CaptionIsMessages());
  FocusOn(panes->Text());
  Press('m', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_TRUE(panes->CaptionIsGrid());
  f->m_pQryView->SetText("select * from t");
  FocusOn(panes->ActiveGrid());
  Press(WXK_F5);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(panes->GridCount(), 1);
  EXPECT_EQ(Rows(f), 3);

  // In the object explorer: F5 runs the editor's SQL, Ctrl+Alt+O hides the output, F11
  // disconnects.
  CSchemaView* v = GetObjectExplorer(*f);
  ASSERT_NE(v, nullptr);
  f->m_pQryView->SetText("select * from t where id = 3");
  FocusOn(v);
  Press(WXK_F5);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Rows(f), 1);
  FocusOn(v);
  Press('o', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_FALSE(f->m_bOutputVisible);
  FocusOn(v);
  Press(WXK_F11);
  EXPECT_FALSE(f->IsConnected());
}

TEST_F(RealKeys, ExecuteFromTheQueryMenuByMnemonicTheToolbarAndTheContextMenu) {
  CChildFrame* f = Connect(Sqlite());
  ASSERT_NE(f, nullptr);
  f->m_pQryView->SetText("select * from t");
  FocusOn(f->m_pQryView);
  bool opened = false;
  frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    opened = true;
    e.Skip();
  });
  // Alt+Q opens the Query menu, E chooses Execute.
  Press('q', wxMOD_ALT);
  ASSERT_TRUE(PumpUntil([&] { return opened; }));
  Press('e');
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Rows(f), 3);

  // The toolbar's Execute button (the first of its group).
  f->m_pQryView->SetText("select * from t where id = 1");
  wxToolBar* group = f->m_wndToolBar->GroupOf(qwid::kExecute);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetToolPos(qwid::kExecute), 0);
  wxUIActionSimulator sim;
  const wxRect r = group->GetScreenRect();
  sim.MouseMove(r.GetLeft() + 10, r.GetTop() + r.GetHeight() / 2);
  Pump();
  sim.MouseClick();
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Rows(f), 1);

  // The editor's context menu: a right click in the text, E for Execute. The menu runs its own
  // loop until it closes, so the key is pressed from inside it once it is open.
  f->m_pQryView->SetText("select * from t where id < 3");
  FocusOn(f->m_pQryView);
  wxTimer press;
  press.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char('e'); });
  frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    if (e.IsPopup()) press.StartOnce(300);
    e.Skip();
  });
  const wxRect editor = f->m_pQryView->GetScreenRect();
  sim.MouseMove(editor.GetLeft() + 100, editor.GetTop() + 100);
  Pump();
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(Rows(f), 2);
}

TEST_F(RealKeys, CommitAndRollbackKeysAreSeenFromAnotherConnection) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  {
    CKVDatabase db;
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    db.ExecuteSQL("drop table if exists kv_keys");
    db.ExecuteSQL("create table kv_keys (n int)");
    SafeCloseDatabase(db);
  }
  CChildFrame* f = Connect(connect, false);
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(f->m_bAutoCommit);
  f->m_pQryView->SetText("insert into kv_keys values (1)");
  FocusOn(f->m_pQryView);
  Press(WXK_F5);
  ASSERT_TRUE(WaitForRun(f));
  EXPECT_EQ(OtherValue(connect, "select count(*) from kv_keys"), "0");
  FocusOn(f->m_pQryView);
  Press('j', wxMOD_CONTROL);
  EXPECT_EQ(OtherValue(connect, "select count(*) from kv_keys"), "1");

  f->m_pQryView->SetText("insert into kv_keys values (2)");
  FocusOn(f->m_pQryView);
  Press(WXK_F5);
  ASSERT_TRUE(WaitForRun(f));
  FocusOn(f->m_pQryView);
  Press('j', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_EQ(OtherValue(connect, "select count(*) from kv_keys"), "1");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}
