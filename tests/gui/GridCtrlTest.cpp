/*
 * Exercises the result grid control over a GridStore inside a real frame. Rows go into the store
 * first, and the control shows them only after SetRowCount or when its own timer catches up. Two
 * coordinate systems are checked against each other: the grid's own, where row 0 is the header and
 * column 0 the row number, and wxGrid's, which counts data cells from zero. Sorting, selection,
 * scrolling, widths and mouse events are all read back through this mapping.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>

#include "platform/grid/GridStore.h"
#include "results/ui/MSHFlexGrid.h"

namespace {

// Cell values follow from the row number, so any row can be checked without a table of expected
// data: row 3 holds "a3" and "30". Each row must be enclosed in BeginRow and EndRow. The helper
// touches only the store, so a worker thread can run it too.
void AppendRows(GridStore& store, int from, int count) {
  for (int i = from; i < from + count; ++i) {
    store.BeginRow();
    store.AppendCell("a" + std::to_string(i));
    store.AppendCell(std::to_string(i * 10));
    store.EndRow();
  }
}

// The default of three columns includes the row-number column, leaving two data columns to match
// the two cells AppendRows writes. The frame owns the grid, while the store is shared and can
// outlive the control.
struct GridFrame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(600, 400));
  std::shared_ptr<GridStore> store;
  CMSHFlexGrid* grid;
  explicit GridFrame(int columns = 3) : store(std::make_shared<GridStore>(columns)) {
    store->SetColumnHeader(1, "name", 12, GridColumnKind::Text);
    store->SetColumnHeader(2, "value", 4, GridColumnKind::Integer);
    grid = new CMSHFlexGrid(frame, store, wxRect(0, 0, 580, 360));
    grid->ApplyCreationSettings(GridFontSetting{}, "", 0);
    frame->Show();
    wxTheApp->Yield();
  }
  ~GridFrame() {
    frame->Destroy();
    wxTheApp->Yield();
  }
  // Lets the UI thread run until `done` holds (or a generous limit passes).
  template <class F>
  bool PumpUntil(F done) {
    // Yielding lets timer and paint events run, and the short sleep keeps the loop from spinning.
    // A timeout returns false, so the caller's assertion fails instead of hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      wxTheApp->Yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

}  // namespace

TEST(GridCtrl, ShowsTheStoreWithHeaderAsRowZeroAndRowNumbersAsColumnZero) {
  GridFrame f;
  EXPECT_EQ(f.grid->GetId(), CMSHFlexGrid::kControlId);
  EXPECT_EQ(f.grid->GetColCount(), 3);
  EXPECT_EQ(f.grid->GetNumberCols(), 2);
  // Even an empty grid counts two rows: the header and one more.
  EXPECT_EQ(f.grid->GetRowCount(), 2);
  EXPECT_EQ(f.grid->ShownRows(), 0);  // nothing published yet

  AppendRows(*f.store, 1, 3);
  // Publishing rows tells the control nothing; it catches up in one step.
  EXPECT_EQ(f.grid->ShownRows(), 0);
  // The count includes the header, so 4 means three data rows.
  f.grid->SetRowCount(4);
  EXPECT_EQ(f.grid->ShownRows(), 3);
  EXPECT_EQ(f.grid->GetNumberRows(), 3);

  EXPECT_EQ(f.grid->GetCellText(0, 1), "name");
  EXPECT_EQ(f.grid->GetCellText(0, 2), "value");
  EXPECT_EQ(f.grid->GetCellText(2, 0), "2");
  EXPECT_EQ(f.grid->GetCellText(3, 1), "a3");
  EXPECT_EQ(f.grid->GetCellText(3, 2), "30");
  EXPECT_EQ(f.grid->GetCellText(4, 1), "");  // past the rows
  // wx draws the header row as column labels and the row numbers as row labels.
  EXPECT_EQ(f.grid->GetColLabelValue(0), "name");
  EXPECT_EQ(f.grid->GetRowLabelValue(2), "3");
  // wxGrid's cell (0, 1) is row 1, column 2 here, hence 1 * 10.
  EXPECT_EQ(f.grid->GetCellValue(0, 1), "10");
}

TEST(GridCtrl, AResultWithoutRowsShowsOneRowNumberedZero) {
  GridFrame f;
  // Marks the result as having no rows, which differs from rows that have yet to arrive: the grid
  // then shows a single empty row numbered 0.
  f.store->SetHasRows(0);
  f.grid->SetRowCount(2);
  EXPECT_EQ(f.grid->ShownRows(), 1);
  EXPECT_EQ(f.grid->GetCellText(1, 0), "0");
  EXPECT_EQ(f.grid->GetCellText(1, 1), "");
  EXPECT_EQ(f.grid->GetRowCount(), 2);
}

TEST(GridCtrl, FollowsAWorkerFillingTheStoreAndShrinksToTheFinalCount) {
  GridFrame f;
  // Announces 7000 data rows while the worker delivers only 5000, so the shown rows must follow
  // the store and not the announced count.
  f.grid->SetRowCount(7001);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    AppendRows(*f.store, 1, 5000);
    done = true;
  });
  // No call from the test: the control's own timer brings the shown rows up.
  EXPECT_TRUE(f.PumpUntil([&] { return done && f.grid->ShownRows() == 5000; }));
  // The join comes even if the wait timed out, since destroying a joinable thread would end the
  // program.
  worker.join();
  EXPECT_EQ(f.grid->GetRowCount(), 7001);
  EXPECT_EQ(f.grid->GetCellText(5000, 1), "a5000");
  // Bringing the count down to the real total must not lose any of the rows already shown.
  f.grid->SetRowCount(5001);
  EXPECT_EQ(f.grid->ShownRows(), 5000);
  EXPECT_EQ(f.grid->GetNumberRows(), 5000);

  // Emptying the cells leaves the counts and draws no stale rows.
  f.grid->ClearGrid();
  EXPECT_EQ(f.grid->ShownRows(), 0);
  EXPECT_EQ(f.grid->GetColCount(), 3);
  EXPECT_EQ(f.grid->GetCellText(1, 1), "");
}

TEST(GridCtrl, RowCountsStayWithinWhatTheControlCanAddress) {
  GridFrame f;
  // The limit depends on the row height: at 20 pixels, for example, an int of pixels has room for
  // 107374182 rows.
  const int max = f.grid->MaxRowCount();
  EXPECT_GT(max, 1000000);
  // Every row of the largest grid fits in an int of pixels.
  EXPECT_LE(static_cast<long long>(max) * f.grid->RowHeightPx(), INT_MAX);
  // Passed as 64 bits, so the value must be clamped before it is narrowed to int; a plain cast of
  // 2^40 would give 0.
  f.grid->SetRowCount(std::int64_t{1} << 40);
  EXPECT_EQ(f.grid->GetRowCount(), max);
  f.grid->SetRowCount(-5);
  EXPECT_EQ(f.grid->GetRowCount(), 2);
  f.grid->SetRowCount(0);
  EXPECT_EQ(f.grid->GetRowCount(), 2);
}

TEST(GridCtrl, AMillionRowsScrollToTheLastRow) {
  GridFrame f;
  AppendRows(*f.store, 1, 1000000);
  f.grid->SetRowCount(1000001);
  EXPECT_EQ(f.grid->ShownRows(), 1000000);
  f.grid->SetFirstVisibleRow(500000);
  EXPECT_EQ(f.grid->GetFirstVisibleRow(), 500000);
  EXPECT_TRUE(f.grid->IsRowVisible(500000));
  EXPECT_FALSE(f.grid->IsRowVisible(1000000));
  // Asking for the last row at the top scrolls as far as the grid goes: the last page.
  f.grid->SetFirstVisibleRow(1000000);
  wxTheApp->Yield();
  // The last page starts less than fifty rows before the end, because the grid is only 360 pixels
  // high.
  EXPECT_GT(f.grid->GetFirstVisibleRow(), 999950);
  EXPECT_TRUE(f.grid->IsRowVisible(1000000));
  EXPECT_FALSE(f.grid->IsRowVisible(1));
  // Row 0 is the header, which stays in view however far the cells scroll.
  EXPECT_TRUE(f.grid->IsRowVisible(0));
  f.grid->SetCurrentRow(1000000);
  EXPECT_EQ(f.grid->GetCurrentRow(), 1000000);
  EXPECT_EQ(f.grid->GetCellText(1000000, 1), "a1000000");
  EXPECT_EQ(f.grid->GetRowLabelValue(999999), "1000000");
}

TEST(GridCtrl, FocusCellAndSelectionEnd) {
  GridFrame f;
  AppendRows(*f.store, 1, 20);
  f.grid->SetRowCount(21);
  f.grid->SetCurrentRow(3);
  f.grid->SetCurrentCol(1);
  EXPECT_EQ(f.grid->GetCurrentRow(), 3);
  EXPECT_EQ(f.grid->GetCurrentCol(), 1);
  EXPECT_EQ(f.grid->GetGridCursorRow(), 2);
  // The selection runs from the focus cell (3, 1) to (5, 2). In wxGrid's numbering that is rows 2
  // to 4 and columns 0 to 1, so (5, 1) and (1, 0) fall just outside it.
  f.grid->SetSelEndRow(5);
  f.grid->SetSelEndCol(2);
  EXPECT_TRUE(f.grid->IsInSelection(2, 0));
  EXPECT_TRUE(f.grid->IsInSelection(4, 1));
  EXPECT_FALSE(f.grid->IsInSelection(5, 1));
  EXPECT_FALSE(f.grid->IsInSelection(1, 0));
  // Moving the focus cell shrinks the selection to it; column 0 is not a cell.
  f.grid->SetCurrentCol(0);
  EXPECT_EQ(f.grid->GetCurrentCol(), 1);
  EXPECT_FALSE(f.grid->IsSelection());
  EXPECT_EQ(f.grid->GetSelEndRow(), 3);
}

TEST(GridCtrl, SortingOrdersTheViewAndNeverTheCells) {
  GridFrame f;
  AppendRows(*f.store, 1, 5);
  f.grid->SetRowCount(6);
  // Descending by the number column, read back from the store.
  f.grid->SortRows(1, 5, [&](std::int32_t* begin, std::int32_t* end) {
    std::stable_sort(begin, end, [&](std::int32_t a, std::int32_t b) {
      return std::stoi(std::string(f.store->FullText(a + 1, 2))) >
             std::stoi(std::string(f.store->FullText(b + 1, 2)));
    });
  });
  EXPECT_EQ(f.grid->GetCellText(1, 1), "a5");
  EXPECT_EQ(f.grid->GetCellText(5, 1), "a1");
  EXPECT_EQ(f.grid->GetCellText(1, 0), "5");  // the row number moves with its row
  EXPECT_EQ(f.grid->FullText(2, 2), "40");
  EXPECT_EQ(f.store->CellText(1, 1), "a1");  // the store is untouched
  // StoreRow maps a view row back to its store row; code that reads the store directly after a
  // sort needs it.
  EXPECT_EQ(f.grid->StoreRow(1), 5);
}

TEST(GridCtrl, WidthsInTwipsAndFromTheStore) {
  GridFrame f;
  // The grid's width calls take twips while wxGrid works in pixels, so multiplying by this factor
  // lets the test name exact pixel widths.
  const int tpp = f.grid->TwipsPerPixelX();
  EXPECT_GT(tpp, 0);
  f.grid->SetColWidth(1, 100 * tpp);
  EXPECT_EQ(f.grid->GetColWidth(1), 100 * tpp);
  EXPECT_EQ(f.grid->GetColSize(0), 100);
  // Store column 0 is the row-number column, so its width lands on wxGrid's row labels and not on
  // a data column.
  f.store->SetColWidthTwips(0, 40 * tpp);
  f.store->SetColWidthTwips(2, 77 * tpp);
  f.grid->ApplyStoreWidths(tpp);
  EXPECT_EQ(f.grid->GetRowLabelSize(), 40);
  EXPECT_EQ(f.grid->GetColWidth(2), 77 * tpp);
  EXPECT_EQ(f.grid->GetColWidth(1), 100 * tpp);  // no width stored: kept
  EXPECT_GT(f.grid->GetRowHeight(), 0);
}

TEST(GridCtrl, ConfiguredFontAndRedraw) {
  GridFrame f;
  GridFontSetting font;
  font.faceName = "DejaVu Sans Mono";
  font.sizeCy = 140000;  // 14 points
  font.bold = true;
  const int before = f.grid->RowHeightPx();
  f.grid->ApplyCreationSettings(font, "", 0);
  EXPECT_EQ(f.grid->GetFontName(), "DejaVu Sans Mono");
  EXPECT_EQ(f.grid->GetFont().GetPointSize(), 14);
  EXPECT_EQ(f.grid->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_GT(f.grid->RowHeightPx(), before);
  // One scroll step is one row, so the step has to follow the font when the row height changes.
  EXPECT_EQ(f.grid->GetScrollLineY(), f.grid->RowHeightPx());

  EXPECT_TRUE(f.grid->GetRedraw());
  f.grid->SetRedraw(false);
  // wxGrid batches nest, so a repeated switch-off must not open a second one; otherwise a single
  // switch-on would leave the grid frozen.
  f.grid->SetRedraw(false);
  EXPECT_FALSE(f.grid->GetRedraw());
  EXPECT_EQ(f.grid->GetBatchCount(), 1);
  f.grid->SetRedraw(true);
  EXPECT_EQ(f.grid->GetBatchCount(), 0);
}

TEST(GridCtrl, MouseCellAndEventsInStoreCoordinates) {
  GridFrame f;
  AppendRows(*f.store, 1, 10);
  f.grid->SetRowCount(11);
  int clicks = 0, ups = 0, dclicks = 0, button = 0;
  f.grid->Bind(EVT_GRIDCTRL_CLICK, [&](GridCtrlMouseEvent&) { ++clicks; });
  f.grid->Bind(EVT_GRIDCTRL_DCLICK, [&](GridCtrlMouseEvent&) { ++dclicks; });
  f.grid->Bind(EVT_GRIDCTRL_MOUSEUP, [&](GridCtrlMouseEvent& e) {
    ++ups;
    button = e.button;
  });
  // The middle of row 3, column 2 in the cell window's coordinates.
  wxWindow* cells = f.grid->GetGridWindow();
  // CellToRect takes wxGrid's numbering, so (2, 1) is row 3, column 2. The rectangle is in
  // unscrolled coordinates, and CalcScrolledPosition turns it into a position within the cell
  // window.
  const wxRect r = f.grid->CellToRect(2, 1);
  const wxPoint p = f.grid->CalcScrolledPosition(r.GetPosition()) + wxPoint(r.width / 2, r.height / 2);
  // Events go straight to the window's handler, so the test needs no real pointer or focus.
  auto send = [&](wxEventType type, wxWindow* w, wxPoint at) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  };
  send(wxEVT_LEFT_DOWN, cells, p);
  send(wxEVT_LEFT_UP, cells, p);
  wxTheApp->Yield();
  EXPECT_EQ(f.grid->GetMouseRow(), 3);
  EXPECT_EQ(f.grid->GetMouseCol(), 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ups, 1);
  // Button 1 is the left button and 2 the right, as the later right-button release shows.
  EXPECT_EQ(button, 1);
  send(wxEVT_RIGHT_UP, cells, p);
  send(wxEVT_LEFT_DCLICK, cells, p);
  wxTheApp->Yield();
  EXPECT_EQ(ups, 2);
  EXPECT_EQ(button, 2);
  // Neither the right release nor the double-click counts as another click.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(dclicks, 1);
  // Over the header row: row 0.
  wxWindow* labels = f.grid->GetGridColLabelWindow();
  // The x comes from the second data column and the y lies within the label window, so the column
  // is still 2 while the row is 0.
  send(wxEVT_MOTION, labels, wxPoint(f.grid->CellToRect(0, 1).x + 3, 3));
  EXPECT_EQ(f.grid->GetMouseRow(), 0);
  EXPECT_EQ(f.grid->GetMouseCol(), 2);
}

TEST(GridCtrl, RendersARangeIntoADeviceContext) {
  GridFrame f;
  AppendRows(*f.store, 1, 50);
  f.grid->SetRowCount(51);
  wxBitmap bitmap(400, 300);
  wxMemoryDC dc(bitmap);
  // The white background makes sure that any dark pixel counted below was drawn by the grid.
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  f.grid->RenderRange(dc, wxPoint(0, 0), wxSize(400, 300), 0, 0, 10, 2);
  // The bitmap has to be released from the device context before its pixels are read.
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  int dark = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) < 128) ++dark;
  EXPECT_GT(dark, 50);  // lines and text were drawn
}
