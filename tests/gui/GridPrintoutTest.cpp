// A result grid of 5,000 rows printed to pages drawn into memory, as a print preview draws them:
// every row lands on a page, a wide grid prints in strips, and each page carries its title and
// its "page of pages" footer.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include <set>
#include <string>

#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/GridPrintout.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/QueryWindowFixture.h"

namespace {

using kvtest::Pump;

class GridPrintout : public kvtest::QueryWindowFixture {};

// Prints every page of the printout into a page-sized bitmap; calls `check` after each page.
template <class Check>
int PrintAllPages(CGridPrintout& printout, Check check) {
  const wxSize page(850, 1100);
  wxBitmap bitmap(page.x, page.y);
  wxMemoryDC dc(bitmap);
  printout.SetDC(&dc);
  printout.SetPageSizePixels(page.x, page.y);
  printout.SetPaperRectPixels(wxRect(page));
  printout.SetPageSizeMM(216, 279);
  printout.SetPPIScreen(96, 96);
  printout.SetPPIPrinter(96, 96);
  printout.OnPreparePrinting();
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  printout.OnBeginPrinting();
  for (int p = minPage; p <= maxPage; ++p) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    EXPECT_TRUE(printout.OnPrintPage(p));
    check(p, dc);
  }
  printout.OnEndPrinting();
  return maxPage;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, GridPrintout, testing::Values("SQLite"));

TEST_P(GridPrintout, EveryRowOfAFiveThousandRowGridIsOnAPage) {
  CChildFrame* f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  F5(f, "with recursive r(i) as (select 1 union all select i + 1 from r where i < 5000) "
        "select i as n, 'row ' || i as name from r");
  ASSERT_TRUE(WaitForRun(f));
  Pump();
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(5000, grid->ShownRows());
  CGridPrintout printout(grid, "Query1", "select ...");
  std::set<std::int64_t> printed;
  const int pages = PrintAllPages(printout, [&](int p, wxMemoryDC& dc) {
    const GridPage page = printout.Layout().Page(p);
    for (std::int64_t r = page.firstRow; r <= page.lastRow; ++r) printed.insert(r);
    EXPECT_EQ(wxString::Format("%d of %d", p, printout.Layout().Pages()), printout.LastFooterRight());
    EXPECT_EQ("Query1 - (select ...)", printout.LastHeader());
    // The first grid row of the page was drawn (its row-number cell is not white).
    wxColour colour;
    dc.GetPixel(grid->GetRowLabelSize() / 2 + 40, 3 * grid->RowHeightPx() + grid->RowHeightPx() / 2, &colour);
    EXPECT_NE(*wxWHITE, colour) << p;

  });
  EXPECT_GT(pages, 50);
  EXPECT_EQ(5001u, printed.size());  // the header row and every data row
  EXPECT_EQ(5000, *printed.rbegin());

  // Wider than a page: each band prints in strips; one and a half printable widths make two.
  grid->SetColWidthPx(2, 1500);
  CGridPrintout probe(grid, "Query1", "");
  PrintAllPages(probe, [](int, wxMemoryDC&) {});
  const GridPrintLayout& measured = probe.Layout();
  ASSERT_GT(measured.strips, 1);
  grid->SetColWidthPx(2, 1500 + measured.printableWidth * 3 / 2 - measured.imageWidth);
  CGridPrintout wide(grid, "Query1", "");
  const int widePages = PrintAllPages(wide, [](int, wxMemoryDC&) {});
  EXPECT_EQ(2, wide.Layout().strips);
  EXPECT_EQ(2 * pages, widePages);
  EXPECT_EQ("Query1", wide.LastHeader());
}
