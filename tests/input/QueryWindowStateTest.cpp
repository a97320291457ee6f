// What a query window shows after its runs, driven by real keys and clicks in a real window on
// SQLite: the title, the output toggle and the line/column pane follow the run, grid columns
// show the values they were measured on, a double-click opens one View Contents, Clear All
// leaves what is left showing, and a save run names its file.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/stc/stc.h>

#include <functional>
#include <memory>
#include <string>

#include "common/ui/WarningBeep.h"
#include "exec/ExecBlocks.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/QueryWindowFixture.h"
#include "support/UiActions.h"

namespace {

using kvtest::Press;
using kvtest::PumpFor;

class QueryWindowState : public kvtest::QueryWindowFixture {
 protected:
  void SetUp() override {
    kvtest::QueryWindowFixture::SetUp();
    f = NewConnectedWindow();
    ASSERT_NE(f, nullptr);
    f->m_strBatchSeparator = "GO";
  }
  // Replaces the editor's text by typing, then presses F5 and waits for the run's end.
  void TypeAndRun(const char* sql) {
    kvtest::FocusForInput(f->m_pQryView);
    Press('A', wxMOD_CONTROL);
    kvtest::Type(sql);
    ASSERT_EQ(f->m_pQryView->GetText().utf8_string(), sql);
    PressF5();
  }
  void PressF5() {
    kvtest::FocusForInput(f->m_pQryView);
    Press(WXK_F5);
    ASSERT_TRUE(WaitForRun(f));
    PumpFor(100);
  }
  std::string Title() const { return f->GetDocumentTitle().utf8_string(); }
  CChildFrame* f = nullptr;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, QueryWindowState, testing::Values("SQLite"));

TEST_P(QueryWindowState, TitleOutputToggleAndLineColumnFollowTheRun) {
  // A run without result sets: only messages. Ctrl+Alt+O hides and shows the output row.
  TypeAndRun("create table kv_state (a int)");
  EXPECT_EQ(Pane(f, 0), "Query batch completed");
  EXPECT_EQ(Title().substr(Title().find(" - ")), " - Untitled_1* - (create table kv...)");
  ASSERT_TRUE(f->m_bOutputVisible);
  Press('O', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_FALSE(f->m_bOutputVisible);
  Press('O', wxMOD_CONTROL | wxMOD_ALT);
  EXPECT_TRUE(f->m_bOutputVisible);

  // Each run gives the title its snippet.
  TypeAndRun("select 1 as a, 2 as b union all select 3, 4");
  EXPECT_EQ(Title().substr(Title().find(" - ")), " - Untitled_1* - (select 1 as a, ...)");
  TypeAndRun("select 5 as c");
  EXPECT_EQ(Title().substr(Title().find(" - ")), " - Untitled_1* - (select 5 as c)");

  // The pane names the grid's current cell, then the caret in the messages.
  TypeAndRun("select 1 as a, 2 as b union all select 3, 4");
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_TRUE(grid && grid->IsShown());
  kvtest::ClickCell(grid, 1, 1);
  EXPECT_EQ(Pane(f, 4), "Ln 2, Col 2");
  kvtest::ClickCell(grid, 0, 0);
  EXPECT_EQ(Pane(f, 4), "Ln 1, Col 1");
  Press('M', wxMOD_CONTROL | wxMOD_ALT);
  wxStyledTextCtrl* text = f->Panes()->Text();
  ASSERT_TRUE(text->IsShown());
  Press(WXK_END);
  EXPECT_EQ(Pane(f, 4), wxString::Format("Ln 1, Col %d", text->GetLineLength(0) + 1).utf8_string());
}

TEST_P(QueryWindowState, GridColumnsShowTheValuesTheyWereMeasuredOn) {
  f->m_pQryView->SetText(
      "with recursive c(x) as (select 1 union all select x + 1 from c limit 100000) "
      "select 'name' || substr('000000' || x, -7) as n, 'Customer ' || x as customer, x as i from c");
  PressF5();
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_TRUE(grid && grid->IsShown());
  ASSERT_EQ(grid->ShownRows(), 100000);
  wxClientDC dc(grid->GetGridWindow());
  dc.SetFont(grid->GetDefaultCellFont());
  // The cell draws its text one pixel in from each side.
  for (int col = 1; col <= 3; ++col) {
    for (int row = 1; row <= 7; ++row) {
      const wxString value = grid->GetCellText(row, col);
      EXPECT_GE(grid->GetColSize(col - 1), dc.GetTextExtent(value).x + 2) << value;
    }
  }
  dc.SetFont(grid->GetLabelFont());
  EXPECT_GE(grid->GetRowLabelSize(), dc.GetTextExtent("100000").x + 4);
}

TEST_P(QueryWindowState, OneDoubleClickOpensOneViewContents) {
  TypeAndRun("select 'one' as a union all select 'two'");
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_TRUE(grid && grid->IsShown());
  // Each dialog that comes up is counted and closed, and the watch goes on for the next. The
  // watch may still be looking when the test ends: it holds nothing of the test's own then.
  auto dialogs = std::make_shared<int>(0);
  auto watch = std::make_shared<std::function<void()>>();
  *watch = [dialogs, again = std::weak_ptr<std::function<void()>>(watch)] {
    kvtest::WhenModal([dialogs, again](wxDialog* dialog) {
      ++*dialogs;
      dialog->EndModal(wxID_CANCEL);
      if (const auto next = again.lock()) (*next)();
    }, 3000);
  };
  (*watch)();
  kvtest::WaitOutDoubleClick();
  kvtest::DoubleClickPoint(grid->GetGridWindow(), grid->CalcScrolledPosition(grid->CellToRect(0, 0).GetTopLeft()) +
                                                       wxPoint(5, 5));
  PumpFor(1500);
  EXPECT_EQ(*dialogs, 1);
}

TEST_P(QueryWindowState, ClearAllShowsWhatIsLeftAndHidesAnEmptyRow) {
  // A grid and an error: the messages show, Ctrl+Alt+M shows the grid.
  f->m_bStopOnError = false;
  f->m_pQryView->SetText("select 1 as a\nGO\nselect * from kv_no_such_table");
  PressF5();
  ASSERT_EQ(f->GridCount(), 1);
  kvtest::FocusForInput(f->Panes()->Text());
  Press('M', wxMOD_CONTROL | wxMOD_ALT);
  ASSERT_TRUE(f->Panes()->ActiveGrid()->IsShown());
  answers = {wxYES, wxYES};
  // The grid goes; the messages show, with their caption.
  kvtest::FocusForInput(f->Panes()->ActiveGrid());
  Press(WXK_DELETE, wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_EQ(f->GridCount(), 0);
  EXPECT_EQ(f->Panes()->Caption(), "Messages");
  EXPECT_EQ(Pane(f, 3), "Messages");
  EXPECT_TRUE(f->Panes()->Text()->IsShown());
  EXPECT_FALSE(f->Panes()->Text()->IsEmpty());
  EXPECT_TRUE(f->m_bOutputVisible);
  // Then the messages go, and the empty row with them.
  kvtest::FocusForInput(f->Panes()->Text());
  Press(WXK_DELETE, wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(f->Panes()->Text()->IsEmpty());
  EXPECT_FALSE(f->m_bOutputVisible);
  EXPECT_EQ(Pane(f, 0), "");
}

TEST_P(QueryWindowState, SaveRunNamesItsFileAndCountsWhatItSaved) {
  const std::string dir = kvtest::MakeTempDir("qwsave");
  f->m_strBatchSeparator.clear();
  f->m_pQryView->SetText("select 1 as a");
  struct Case {
    int format;
    bool publishExcel, publishHtml;
    std::string file, status;
  } cases[] = {
      {1, false, false, "s.csv", "Executing query batch and saving '" + dir + "/s.csv' ..."},
      {2, false, false, "s.htm", "Executing query batch and saving '" + dir + "/s.htm' ..."},
  };
  for (const Case& c : cases) {
    ExportOptions choices;
    choices.nFormat = c.format;
    choices.bPublishExcel = c.publishExcel;
    choices.bPublishHtml = c.publishHtml;
    choices.strPath = dir + "/" + c.file;
    f->ExecuteAndSave(choices);
    // While it runs: the file in pane 0, no result set saved yet.
    EXPECT_EQ(f->m_pStatusBar->GetStatusText(0).utf8_string(), c.status);
    EXPECT_EQ(f->m_pStatusBar->GetStatusText(3).utf8_string(), "Number of result sets saved: 0");
    ASSERT_TRUE(WaitForRun(f));
    EXPECT_EQ(Pane(f, 3), "Number of result sets saved: 1");
  }
}

TEST_P(QueryWindowState, BeepAndMemoryLimitOptionsAreRead) {
  // A window made with the defaults is silent and stops a fill at 92 % page-file use.
  const int before = WarningBeepCount();
  TypeAndRun("select 1 as a");
  EXPECT_EQ(WarningBeepCount(), before);
  EXPECT_EQ(f->Panes()->PageFileLimit(), 92);
  // One made with "Beep" on and "Check Memory Usage" off beeps at the end and stops at 93 %.
  kv::AppProfile().WriteInt("Options\\Results\\General", "Beep", 1);
  kv::AppProfile().WriteInt("Options\\Results\\Grid", "Check Memory Usage", 0);
  f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  f->m_strBatchSeparator = "GO";
  TypeAndRun("select 1 as a");
  EXPECT_EQ(WarningBeepCount(), before + 1);
  EXPECT_EQ(f->Panes()->PageFileLimit(), 93);
}

TEST_P(QueryWindowState, EditorsTakeThePreferredFaceWithoutAStoredFont) {
  // The editors' one font is made by the first editor of the process: this test's window. It is
  // a fixed-pitch face: narrow and wide letters take the same room, as the editor measures them.
  CQryView* view = f->m_pQryView;
  EXPECT_EQ(view->TextWidth(wxSTC_STYLE_DEFAULT, "iiiiiiiiii"), view->TextWidth(wxSTC_STYLE_DEFAULT, "WWWWWWWWWW"))
      << view->StyleGetFaceName(wxSTC_STYLE_DEFAULT).utf8_string();
  const wxString face = frame->PreferredEditorFace();
  if (face.empty()) GTEST_SKIP() << "no fixed-pitch face installed";
  EXPECT_EQ(view->StyleGetFaceName(wxSTC_STYLE_DEFAULT), face);
}
