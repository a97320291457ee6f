// The result grid under a user's hands, on every driver: its context menu opened by a right
// press held as a hand holds it (on a header and on a data cell), by a quick click and by
// Shift+F10, each left open after the release and an item chosen from it; the column names
// copied from it quoted for SQL; and a double-click on a header's border, also on a column a
// drag has narrowed, sizing that column to its widest text.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

#include "querywin/ui/CommandMenu.h"
#include "support/LiveWindowFixture.h"

namespace {

using kvtest::Later;
using kvtest::PumpFor;

class GridByHand : public kvtest::LiveWindowFixture {
 protected:
  // Runs the SQL with F5 in a new connected window and focuses the grid it shows.
  CMSHFlexGrid* RunGrid(const std::string& sql) {
    f = Connect();
    if (!f || !Run(f, sql)) return nullptr;
    CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
    if (grid) {
      grid->SetFocus();
      PumpFor(50);
    }
    return grid;
  }
  static std::vector<std::string> Column(CMSHFlexGrid* grid, int col) {
    std::vector<std::string> out;
    for (int r = 1; r <= grid->ShownRows(); ++r) out.push_back(grid->CellText(r, col));
    return out;
  }
  // A point in a data cell (wx coordinates), in the grid window's client coordinates.
  static wxPoint CellPoint(CMSHFlexGrid* grid, int row, int col) {
    const wxRect rect = grid->CellToRect(row, col);
    return grid->CalcScrolledPosition(rect.GetTopLeft()) + wxPoint(6, rect.height / 2);
  }
  // A point in a column's header (from 0), in the header window's client coordinates.
  static wxPoint HeaderPoint(CMSHFlexGrid* grid, int col) {
    int x = 0, y = 0;
    grid->CalcScrolledPosition(grid->CellToRect(0, col).GetLeft(), 0, &x, &y);
    return wxPoint(x + 6, grid->GetColLabelSize() / 2);
  }

  // The right button pressed at a point of a window (client coordinates) and released `holdMs`
  // later, as a hand does it (0: pressed and released at once). 400 ms after the release the
  // menu the press opened is looked for and, when it is still open, the keys are typed into it.
  // The menu runs its own event loop from the press on, so everything after the press is timed.
  void RightPress(wxWindow* window, const wxPoint& client, int holdMs, const std::string& keys) {
    kvtest::WaitOutDoubleClick();
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(client));
    PumpFor(40);
    menuOpenAfterRelease = false;
    if (holdMs > 0) Later(holdMs, [] { wxUIActionSimulator().MouseUp(wxMOUSE_BTN_RIGHT); });
    Later(holdMs + 400, [this, keys] { TypeIntoMenu(keys); });
    if (holdMs > 0)
      sim.MouseDown(wxMOUSE_BTN_RIGHT);
    else
      sim.MouseClick(wxMOUSE_BTN_RIGHT);
    PumpFor(holdMs + 1000);
    kvtest::LastClick() = std::chrono::steady_clock::now();
  }
  void TypeIntoMenu(const std::string& keys) {
    menuOpenAfterRelease = CommandMenu::Showing() != nullptr;
    if (!menuOpenAfterRelease) return;
    wxUIActionSimulator sim;
    for (char c : keys) {
      wxMilliSleep(60);
      sim.Char(c);
    }
  }

  CChildFrame* f = nullptr;
  bool menuOpenAfterRelease = false;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, GridByHand, testing::Values("SQLite", "PostgreSQL", "MariaDB"));

// A right press held 150 ms on a header and on a data cell, a quick right click, and Shift+F10:
// each opens the grid's menu, the release leaves it open, and its items act on what the press
// chose: the whole column's sort from the header, the selected rows' sort from a cell inside
// them, the names of the clicked column (quoted for SQL) and the current cell from the keys.
TEST_P(GridByHand, TheContextMenuStaysOpenAfterTheRelease) {
  // A name holding both closing quotes drivers use, written in the driver's own quotes.
  const std::string weird = IsMaria() ? "`we'ird \"col\" ``x```" : "\"we'ird \"\"col\"\" `x`\"";
  CMSHFlexGrid* grid = RunGrid("select 3 as n, 'c' as " + weird + " union all select 1, 'a' union all select 2, 'b'");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(3, grid->ShownRows());
  ASSERT_EQ("we'ird \"col\" `x`", grid->CellText(0, 2));

  // Held on the header of n: "Sort 'n' &Ascending", which only the mouse reaches.
  RightPress(grid->GetGridColLabelWindow(), HeaderPoint(grid, 0), 150, "a");
  EXPECT_TRUE(menuOpenAfterRelease) << "the release closed the menu";
  EXPECT_EQ("n >", grid->CellText(0, 1));
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Column(grid, 1));

  // Rows 1 to 3 selected with the mouse, then held inside the selection on a data cell:
  // "Sort Selec&tion by 'n' Descending".
  kvtest::ClickCell(grid, 0, 0);
  kvtest::ClickCell(grid, 2, 0, wxMOUSE_BTN_LEFT, wxMOD_SHIFT);
  ASSERT_EQ(3, grid->SelEndRow());
  RightPress(grid->GetGridWindow(), CellPoint(grid, 1, 0), 150, "t");
  EXPECT_TRUE(menuOpenAfterRelease) << "the release closed the menu";
  EXPECT_EQ((std::vector<std::string>{"3", "2", "1"}), Column(grid, 1));
  EXPECT_EQ("n", grid->CellText(0, 1));

  // A quick click on the other header, then "Copy Column &Name(s)": that column's name in the
  // connection's quotes, the closing quote doubled inside it.
  kvtest::PutTextOnClipboard("none");
  RightPress(grid->GetGridColLabelWindow(), HeaderPoint(grid, 1), 0, "n");
  EXPECT_TRUE(menuOpenAfterRelease) << "the release closed the menu";
  const std::string quoted = IsMaria() ? "`we'ird \"col\" ``x```" : "\"we'ird \"\"col\"\" `x`\"";
  EXPECT_EQ(quoted + "\r\n", kvtest::ReadClipboard("UTF8_STRING"));

  // Shift+F10 on the current cell, then "&Copy".
  kvtest::ClickCell(grid, 2, 1);
  kvtest::PutTextOnClipboard("none");
  menuOpenAfterRelease = false;
  Later(500, [this] { TypeIntoMenu("c"); });
  kvtest::Press(WXK_F10, wxMOD_SHIFT);
  PumpFor(1000);
  EXPECT_TRUE(menuOpenAfterRelease) << "Shift+F10 opened no menu that stayed";
  EXPECT_EQ(grid->CellText(3, 2), kvtest::ReadClipboard("UTF8_STRING"));
}

// A column narrowed by dragging its header's border, then a double-click exactly on the pixel of
// that border: the column takes the width of its widest text, the width Size to Fit gives it, for
// a column between others and for the last one (whose border the first press moves out of it).
// On the border between the row numbers and the first column, the row numbers are sized.
TEST_P(GridByHand, ADoubleClickOnAHeaderBorderSizesTheColumn) {
  const std::string wide = "'a rather long value for a narrow column'";
  CMSHFlexGrid* grid = RunGrid("select " + wide + " as x, 'y' as y, " + wide + " as z union all select 'short', 'z', 'b'");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(2, grid->ShownRows());
  // The widths of the widest texts, as Size to Fit > All Columns gives them.
  RightPress(grid->GetGridWindow(), CellPoint(grid, 0, 1), 0, "za");
  const int fitted = grid->ColWidthPx(1);
  ASSERT_GT(fitted, 150);
  ASSERT_EQ(fitted, grid->ColWidthPx(3));
  const int rowNumbers = grid->ColWidthPx(0);

  wxWindow* header = grid->GetGridColLabelWindow();
  const int y = grid->GetColLabelSize() / 2;
  // The last pixel of a column's header, where its border is drawn.
  auto borderPixel = [&](int col) {
    int x = 0, unused = 0;
    grid->CalcScrolledPosition(grid->ColRightPx(col) - 1, 0, &x, &unused);
    return header->ClientToScreen(wxPoint(x, y));
  };
  wxUIActionSimulator sim;
  for (int col : {1, 3}) {
    SCOPED_TRACE(col);
    // The border dragged 100 pixels to the left, in steps as a hand moves it.
    kvtest::WaitOutDoubleClick();
    wxPoint at = borderPixel(col);
    sim.MouseMove(at);
    PumpFor(60);
    sim.MouseDown();
    PumpFor(60);
    for (int step = 0; step < 10; ++step) {
      at.x -= 10;
      sim.MouseMove(at);
      PumpFor(30);
    }
    sim.MouseUp();
    PumpFor(300);
    const int narrowed = grid->ColWidthPx(col);
    ASSERT_LT(narrowed, fitted - 50) << "the drag did not narrow the column";

    // The double-click on the border's own pixel.
    kvtest::WaitOutDoubleClick();
    sim.MouseMove(borderPixel(col));
    PumpFor(60);
    sim.MouseDblClick();
    PumpFor(400);
    EXPECT_EQ(fitted, grid->ColWidthPx(col)) << "narrowed to " << narrowed;
  }

  // The left border of the first column sizes the row numbers.
  grid->SetColWidthPx(0, rowNumbers + 40);
  PumpFor(100);
  kvtest::WaitOutDoubleClick();
  sim.MouseMove(grid->ClientToScreen(wxPoint(grid->GetRowLabelSize() + 1, y)));
  PumpFor(60);
  sim.MouseDblClick();
  PumpFor(400);
  EXPECT_EQ(rowNumbers, grid->ColWidthPx(0));
}
