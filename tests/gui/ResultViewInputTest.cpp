// The result view of a real query window under the main frame: the mouse wheel and Tab /
// Shift+Tab over a grid, Match Brace in the text, and the grid and text font commands with
// the fonts they share between windows and store.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/FontDialog.h"
#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/CommandMenu.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/MainFrameTest.h"
#include "support/TestEnv.h"

namespace {

using kvtest::Pump;
using kvtest::PumpUntil;

// Each test gets its own in-memory profile, main frame and open SQLite connection. Dialogs are
// answered by callbacks, so nothing waits for a user: SetUp installs them, the tests choose the
// font answer through a field, and TearDown replaces them.
class ResultViewInput : public ::testing::Test {
 protected:
  // The profile and both answerers go in before the frame is created, so whatever the frame does
  // while it comes up already meets them. A fatal assertion ends SetUp early but gtest still runs
  // TearDown, which is why that checks the frame and the database for null.
  void SetUp() override {
    connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("rv") + "/t.db");
    profile = std::make_shared<kv::MemoryProfile>();
    kv::SetAppProfile(profile);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxNO : wxOK; });
    // The callback captures the fixture, so it must be removed before the fixture goes away;
    // TearDown does that first.
    SetFontDialogAnswerer([this](const FontDialogRequest& request) {
      requests.push_back(request.title);
      return answer;
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
    db = std::make_unique<CKVDatabase>();
    ASSERT_TRUE(db->OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
  }
  // The order matters: the windows go first, then the run threads are waited for, and the
  // connection they use is closed last. The run data outlives its window because the fixture holds
  // a share of it.
  void TearDown() override {
    SetFontDialogAnswerer({});
    if (frame) {
      kvtest::DestroyQuietly(frame);
      Pump();
    }
    for (auto& data : runs) EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
    // Each run data lets go of its statement while the connection is still open, so none points to
    // a statement of a closed database.
    for (auto& data : runs) data->SetCurrentStatement(nullptr);
    if (db && db->IsOpen()) SafeCloseDatabase(*db);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  // Hands the window a bare pointer to the fixture's connection, so windows opened in one test
  // share it and the fixture remains its owner. Keeps the window's run data for TearDown. Returns
  // null when no window came up.
  CChildFrame* NewConnectedWindow() {
    IQueryWindow* w = frame->NewQueryWindow({}, {});
    Pump();
    CChildFrame* f = w ? w->GetChildFrame() : nullptr;
    if (f) {
      f->SetRunDatabase(db.get());
      runs.push_back(f->RunData());
    }
    return f;
  }
  // Executes the text as the menu command would and pumps events until the run has ended. True
  // means only that it ended in time: a query that fails in the database gives true as well.
  bool Run(CChildFrame* f, const std::string& sql) {
    f->m_pQryView->SetText(wxString::FromUTF8(sql));
    wxCommandEvent cmd(wxEVT_MENU, qwid::kExecute);
    f->ProcessWindowEvent(cmd);
    // Both conditions are needed: the executing flag can be clear while the script is still being
    // split.
    const bool done =
        PumpUntil([&] { return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting(); });
    Pump();
    return done;
  }
  static void Command(wxWindow* w, int id) {
    wxCommandEvent cmd(wxEVT_MENU, id);
    w->ProcessWindowEvent(cmd);
    Pump();
  }
  // A new update event starts out disabled, so a command that no handler enables reads as false.
  static bool Enabled(wxWindow* w, int id) {
    wxUpdateUIEvent e(id);
    e.SetEventObject(w);
    w->ProcessWindowEvent(e);
    return e.GetEnabled();
  }
  // Sends the grid a vertical wheel turn. Negative is down, and 120 is one notch, so -1200 stands
  // for ten notches in a single event.
  static void Wheel(CMSHFlexGrid* grid, int delta, bool ctrl = false) {
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.m_wheelRotation = delta;
    e.m_wheelDelta = 120;
    e.m_linesPerAction = 3;
    e.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    e.SetControlDown(ctrl);
    grid->ProcessWindowEvent(e);
    Pump();
  }
  // The event goes straight to the window's handlers, so the window needs no focus and no
  // character event follows.
  static void Key(wxWindow* w, int code, bool shift = false, bool ctrl = false) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetShiftDown(shift);
    key.SetControlDown(ctrl);
    w->ProcessWindowEvent(key);
    Pump();
  }

  std::string connect;
  std::shared_ptr<kv::MemoryProfile> profile;
  // Not owned by a smart pointer: the window is destroyed through DestroyQuietly in TearDown.
  CMainFrame* frame = nullptr;
  std::unique_ptr<CKVDatabase> db;
  std::vector<std::shared_ptr<QueryRunData>> runs;
  // Titles of the font dialogs asked for, in order, so the size also counts how often one was
  // opened.
  std::vector<wxString> requests;
  // What the next font dialog returns; empty stands for Cancel.
  std::optional<wxFont> answer;
};

// Row n holds n, 2n and 3n, up to 300, 600, 900. That is far more than fits in view, so the grid
// has room to scroll.
constexpr const char* kManyRows =
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
    "select i, i * 2 as b, i * 3 as c from n";

}  // namespace

TEST_F(ResultViewInput, WheelScrollsOneNotchAndTabWalksTheCells) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(Run(f, kManyRows));
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  // The end of the run does not mean the grid has taken every row, so each poll syncs it again
  // until all 300 are there.
  ASSERT_TRUE(PumpUntil([&] { grid->SyncRows(); return grid->ShownRows() == 300; }));
  ASSERT_EQ(1, grid->GetFirstVisibleRow());

  // One notch moves three lines: row 1 becomes row 4.
  Wheel(grid, -120);
  EXPECT_EQ(4, grid->GetFirstVisibleRow());
  Wheel(grid, -1200);  // a large delta is still one notch
  EXPECT_EQ(7, grid->GetFirstVisibleRow());
  Wheel(grid, -120, true);  // Ctrl held: no scrolling
  EXPECT_EQ(7, grid->GetFirstVisibleRow());
  // Three notches up from row 7 give 4, then 1, and the third has nowhere to go and stays at 1.
  Wheel(grid, 120);
  Wheel(grid, 120);
  Wheel(grid, 120);
  EXPECT_EQ(1, grid->GetFirstVisibleRow());

  // Tab walks right, then to the first column of the next row; Shift+Tab walks back.
  grid->SetCurrentRow(1);
  // Rows and columns count from 1. From (1,1) the three Tabs reach (1,2), (1,3) and (2,1), and
  // Shift+Tab returns to (1,3).
  grid->SetCurrentCol(1);
  Key(grid, WXK_TAB);
  EXPECT_EQ(2, grid->GetCurrentCol());
  Key(grid, WXK_TAB);
  Key(grid, WXK_TAB);
  EXPECT_EQ(2, grid->GetCurrentRow());
  EXPECT_EQ(1, grid->GetCurrentCol());
  Key(grid, WXK_TAB, true);
  EXPECT_EQ(1, grid->GetCurrentRow());
  EXPECT_EQ(3, grid->GetCurrentCol());
  // Shift+Tab in the first cell and Tab in the last cell leave the cell where it is.
  grid->SetCurrentRow(1);
  grid->SetCurrentCol(1);
  Key(grid, WXK_TAB, true);
  EXPECT_EQ(1, grid->GetCurrentRow());
  EXPECT_EQ(1, grid->GetCurrentCol());
  grid->SetFirstVisibleRow(300);
  grid->SetCurrentRow(300);
  grid->SetCurrentCol(3);
  Key(grid, WXK_TAB);
  EXPECT_EQ(300, grid->GetCurrentRow());
  EXPECT_EQ(3, grid->GetCurrentCol());
  // Back to a row out of view: the grid follows it.
  grid->SetCurrentRow(2);
  grid->SetCurrentCol(2);
  // Scrolling comes after the cell is set, so row 2 is out of view when Tab arrives. The first Tab
  // only moves to column 3.
  grid->SetFirstVisibleRow(250);
  Key(grid, WXK_TAB);
  EXPECT_EQ(2, grid->GetCurrentRow());
  Key(grid, WXK_TAB);  // last column of row 2 -> row 3, which is not in view
  EXPECT_EQ(3, grid->GetCurrentRow());
  EXPECT_TRUE(grid->IsRowVisible(3));
}

TEST_F(ResultViewInput, MatchBraceOnTheResultText) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  f->m_bResultsInText = true;
  ASSERT_TRUE(Run(f, "select '(a [b])' as t"));
  wxStyledTextCtrl* text = f->Panes()->Text();
  ASSERT_TRUE(text->GetText().EndsWith("\n(a [b])")) << text->GetText();
  // Find counts characters while the control counts bytes; the two agree here as long as the text
  // before the brace is ASCII.
  const int open = text->GetText().Find('(');
  text->SetSelection(open, open);
  ASSERT_TRUE(Enabled(text, qwid::kMatchBrace));
  Command(text, qwid::kMatchBrace);
  // In "(a [b])" the closing parenthesis is six places after the opening one; the inner pair at 3
  // and 5 must not be taken for it.
  EXPECT_EQ(open + 6, text->GetCurrentPos());
  Key(text, ']', false, true);  // Ctrl+] goes back
  EXPECT_EQ(open, text->GetCurrentPos());
  // Ctrl+Shift+L (the control's line deletion) does nothing to the results.
  text->SetReadOnly(false);
  // The control is writable at this point, so unchanged text shows that the key was ignored and
  // not that read-only mode stopped it.
  const wxString all = text->GetText();
  Key(text, 'L', true, true);
  EXPECT_EQ(all, text->GetText());
  text->SetReadOnly(true);
  text->SetSelection(open + 1, open + 1);  // at "a", after "(": still a brace before the caret
  EXPECT_TRUE(Enabled(text, qwid::kMatchBrace));
  // Between "a" and the space there is no brace on either side of the caret.
  text->SetSelection(open + 2, open + 2);
  EXPECT_FALSE(Enabled(text, qwid::kMatchBrace));

  // Not offered while a grid is shown.
  f->m_bResultsInText = false;
  ASSERT_TRUE(Run(f, "select 1 as a"));
  ASSERT_NE(f->Panes()->ActiveGrid(), nullptr);
  EXPECT_FALSE(Enabled(text, qwid::kMatchBrace));
}

TEST_F(ResultViewInput, FontCommandsReachEveryWindowAndAreStored) {
  CChildFrame* first = NewConnectedWindow();
  CChildFrame* second = NewConnectedWindow();
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(Run(first, "select 1 as a"));
  ASSERT_TRUE(Run(second, "select 2 as b"));
  CMSHFlexGrid* grid1 = first->Panes()->ActiveGrid();
  CMSHFlexGrid* grid2 = second->Panes()->ActiveGrid();
  ASSERT_TRUE(grid1 && grid2);
  wxStyledTextCtrl* text1 = first->Panes()->Text();

  // Cancel changes nothing.
  const wxFont before = grid1->GetFont();
  answer.reset();
  // Sent to the text control, yet the grid font is asked for: what the window shows decides, not
  // where the command came from.
  Command(text1, qwid::kEditorFont);
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("Grid Font", requests[0]);
  EXPECT_EQ(before.GetFractionalPointSize(), grid1->GetFont().GetFractionalPointSize());
  EXPECT_EQ(0, kv::GetProfileInt("Options\\Results\\Grid\\Font", "Height", 0));

  // A grid shown: the grid font of every window, stored with its bold flag and size.
  answer = wxFont(wxFontInfo(14).Family(wxFONTFAMILY_SWISS).Bold());
  Command(grid1, qwid::kEditorFont);
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("Grid Font", requests[1]);
  EXPECT_EQ(14, grid1->GetFont().GetPointSize());
  EXPECT_EQ(14, grid2->GetFont().GetPointSize());
  EXPECT_GE(grid2->GetFont().GetNumericWeight(), 700);
  EXPECT_NE(0, kv::GetProfileInt("Options\\Results\\Grid\\Font", "Height", 0));
  EXPECT_EQ(1, kv::GetProfileInt("Options\\Results\\Grid\\Font", "Bold", 0));
  // The size is stored in ten-thousandths of a point: 14 * 10000.
  EXPECT_EQ(140000, kv::GetProfileInt("Options\\Results\\Grid\\Font", "Size", 0));
  // A new grid takes the font too.
  ASSERT_TRUE(Run(second, "select 3 as c"));
  // The grid is fetched again because grid2 came from the earlier run.
  ASSERT_NE(second->Panes()->ActiveGrid(), nullptr);
  EXPECT_EQ(14, second->Panes()->ActiveGrid()->GetFont().GetPointSize());

  // No grid shown: the results text font of every window, stored without bold and size.
  first->m_bResultsInText = true;
  ASSERT_TRUE(Run(first, "select 'x' as t"));
  answer = wxFont(wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE));
  Command(text1, qwid::kEditorFont);
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("Results in Text Font", requests[2]);
  EXPECT_EQ(13, text1->StyleGetFont(wxSTC_STYLE_DEFAULT).GetPointSize());
  // The second window still shows a grid, but its hidden text takes the font too.
  EXPECT_EQ(13, second->Panes()->Text()->StyleGetFont(wxSTC_STYLE_DEFAULT).GetPointSize());
  EXPECT_NE(0, kv::GetProfileInt("Options\\Results\\Text\\Font", "Height", 0));
  EXPECT_EQ(0, kv::GetProfileInt("Options\\Results\\Text\\Font", "Size", 0));
}

TEST_F(ResultViewInput, TextContextMenuStatesFollowTheTextTheErrorsAndTheFilesNamed) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  f->m_bResultsInText = true;
  ASSERT_TRUE(Run(f, "select 'abcdef' as t"));
  wxStyledTextCtrl* text = f->Panes()->Text();
  ASSERT_GT(text->GetLength(), 6);
  // A label that is not in the menu fails the test by itself, so a misspelt item cannot pass as a
  // disabled one.
  auto enabled = [](CommandMenu& menu, const char* label) {
    const int id = menu.Menu().FindItem(label);
    EXPECT_NE(wxNOT_FOUND, id) << label;
    return id != wxNOT_FOUND && menu.Menu().IsEnabled(id);
  };
  const char* openItems[] = {"File with Current Connection", "File with Changed Connection...",
                             "File Disconnected", "File Location"};
  {
    CommandMenu menu;
    // An empty selection leaves nothing to copy, while the text itself can still be selected.
    text->SetSelection(2, 2);
    f->BuildResultTextMenu(menu, true, 0);
    EXPECT_FALSE(enabled(menu, "Copy"));
    EXPECT_TRUE(enabled(menu, "Select All"));
    EXPECT_FALSE(enabled(menu, "Go to Error Batch/Tag"));
    for (const char* item : openItems) EXPECT_FALSE(enabled(menu, item)) << item;
  }
  {
    // A click inside the selection keeps it; outside it moves the caret there.
    CommandMenu inside;
    text->SetSelection(2, 5);
    f->BuildResultTextMenu(inside, false, 3);
    EXPECT_TRUE(enabled(inside, "Copy"));
    EXPECT_EQ(2, text->GetSelectionStart());
    CommandMenu outside;
    f->BuildResultTextMenu(outside, false, 6);
    EXPECT_FALSE(enabled(outside, "Copy"));
    EXPECT_EQ(6, text->GetCurrentPos());
  }
  // A run with an error offers its error batch.
  f->m_bResultsInText = false;
  ASSERT_TRUE(Run(f, "select * from no_such_table_here"));
  {
    CommandMenu menu;
    f->BuildResultTextMenu(menu, true, 0);
    EXPECT_TRUE(enabled(menu, "Go to Error Batch/Tag"));
  }
  // Find in Files output: the line's file decides; a file that no longer exists disables them.
  const std::string dir = kvtest::MakeTempDir("fif");
  const std::string path = dir + "/found.sql";
  { std::ofstream(path) << "select 1\n"; }
  f->m_bFindInFilesOutput = true;
  text->SetReadOnly(false);
  // The first line names a file that exists, the second one that was never created.
  text->SetText(wxString::FromUTF8(path + " (3): select 1\n" + dir + "/gone.sql (2): x"));
  {
    CommandMenu menu;
    f->BuildResultTextMenu(menu, false, 1);
    EXPECT_EQ(path, f->m_strFoundPath);
    EXPECT_EQ(3, f->m_nFoundLine);
    EXPECT_TRUE(enabled(menu, "Go to Error Batch/Tag"));
    for (const char* item : openItems) EXPECT_TRUE(enabled(menu, item)) << item;
  }
  {
    CommandMenu menu;
    // Lines count from 0 here, so this is just inside the second line.
    f->BuildResultTextMenu(menu, false, text->PositionFromLine(1) + 1);
    // The previous menu had set the path, so an empty one shows that it is cleared for a line
    // without a usable file.
    EXPECT_EQ("", f->m_strFoundPath);
    EXPECT_FALSE(enabled(menu, "Go to Error Batch/Tag"));
    for (const char* item : openItems) EXPECT_FALSE(enabled(menu, item)) << item;
  }
}
