// Prints a synthetic object explorer tree of many visible items (100,000 unless a count is
// given) onto A4 pages in memory: the time to lay the pages out, to draw every page, the page
// count, and the process's peak memory (VmHWM). Needs a display (Xvfb will do):
// bench_gui_explorer_print [items]
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "explorer/SchemaItems.h"
#include "explorer/ui/ExplorerImages.h"
#include "explorer/ui/SchemaTreePrintout.h"

namespace {

// The application object is empty: it only lets main start the toolkit, and no event loop runs.
// MakeRows builds the tree as a flat list of rows, and main plays the part of the print framework
// for a CSchemaTreePrintout, calling it directly. The device context, resolutions and page sizes
// are set first, then OnPreparePrinting is timed as the layout, and only then is GetPageInfo asked
// for the range of pages to draw.
class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// A database of tables of twelve columns each, every node open.
std::vector<TreePrintRow> MakeRows(int items) {
  std::vector<TreePrintRow> rows;
  rows.reserve(items);
  rows.push_back({0, kKindRoot, "\"SRV\".\"Sales\" (sa) {Bench DBMS 1.0}", true, true, false, true, {}});
  rows.push_back({1, kKindTablesFolder, "Tables", true, true, false, true, {false}});
  // Both loops test the size, so the list ends at `items` rows even inside a table. With 100,000,
  // the two rows above leave 99,998: 7,692 tables of 13 rows, then one more table row with one
  // column. A count below two still gives the two head rows.
  for (int t = 0; static_cast<int>(rows.size()) < items; ++t) {
    rows.push_back({2, kKindTable, "dbo.order_lines_" + std::to_string(t), true, true, false, false, {false, false}});
    for (int c = 0; c < 12 && static_cast<int>(rows.size()) < items; ++c) {
      rows.push_back({3, kKindColumn, "column_" + std::to_string(c) + " [varchar(40) NULL]", false, false, false, c == 11,
                      {false, false, true}});
    }
  }
  return rows;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  {
    TreePrintStyle style;
    style.treeFont = *wxNORMAL_FONT;
    style.headerFont = wxFont(wxFontInfo(9).Bold());
    style.footerFont = wxFont(wxFontInfo(8));
    wxImageList* images = CreateExplorerImageList();
    // GetBitmap returns by value, so the style keeps its own bitmaps and the list can be deleted.
    for (int i = 0; i < images->GetImageCount(); ++i) style.images.push_back(images->GetBitmap(i));
    delete images;
    style.lines = true;
    CSchemaTreePrintout printout(MakeRows(items), style, "Query1 - bench");

    // A4 at the printer's 72 dots per inch set below: 210 mm / 25.4 * 72 is about 595, and 297 mm
    // gives 842.
    const wxSize paper(595, 842);
    wxBitmap bitmap(paper);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    printout.SetDC(&dc);
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(72, 72);
    printout.SetPageSizePixels(paper.x, paper.y);
    printout.SetPageSizeMM(210, 297);
    printout.SetPaperRectPixels(wxRect(wxPoint(0, 0), paper));

    const long peakBefore = bench::PeakKb();
    auto start = bench::Clock::now();
    printout.OnPreparePrinting();
    const double prepare = bench::Seconds(start);
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    start = bench::Clock::now();
    for (int p = minPage; p <= maxPage; ++p) {
      // Every page goes onto the same bitmap, so the page before must be wiped; the drawing time
      // includes this.
      dc.Clear();
      printout.OnPrintPage(p);
    }
    const double draw = bench::Seconds(start);
    // The device context is declared after the printout and so destroyed before it; this leaves no
    // pointer to it behind.
    printout.SetDC(nullptr);
    std::printf("items: %d, pages: %d (%d across x %d down)\n", items, maxPage, printout.Layout()->Columns(),
                printout.Layout()->Rows());
    std::printf("layout: %.3f s, drawing every page: %.3f s (%.2f ms a page)\n", prepare, draw,
                maxPage > 0 ? draw * 1000 / maxPage : 0.0);
    std::printf("peak memory (VmHWM): %.1f MB before, %.1f MB after\n", peakBefore / 1024.0,
                bench::PeakKb() / 1024.0);
  }
  wxEntryCleanup();
  return 0;
}
