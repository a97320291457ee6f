// Printing the object explorer in a real query window, reached with the keys, the File menu, the
// toolbar and the preview's own Print button: a tree longer and wider than a page printed as
// pages across and down with every item on them, the header and footer of each page, print
// direct without the dialog, the tree expanded first when the option asks, and the commands
// disabled while a batch holds the connection.
#include "input/ExplorerWindowFixture.h"

#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/toolbar.h>

#include "common/ui/CommandState.h"
#include "common/ui/Printing.h"
#include "explorer/TreePrintLayout.h"
#include "explorer/ui/SchemaTreePrintout.h"
#include "querywin/ui/PrintPreviewPane.h"
#include "support/RealInput.h"

namespace kvexplorer {
namespace {

using kvtest::PumpFor;

struct RenderedPage {
  wxString header, footerLeft, footerRight;
  TreePrintLayout::Band band;
};

// Draws every page of the printout on a sheet of A4 at 72 dots an inch, as a printer would.
std::vector<RenderedPage> Render(CSchemaTreePrintout& printout) {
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
  printout.OnPreparePrinting();
  std::vector<RenderedPage> pages;
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  for (int p = minPage; p <= maxPage; ++p) {
    dc.Clear();
    EXPECT_TRUE(printout.OnPrintPage(p)) << "page " << p;
    pages.push_back({printout.LastHeader(), printout.LastFooterLeft(), printout.LastFooterRight(), printout.LastBand()});
  }
  printout.SetDC(nullptr);
  return pages;
}

class ExplorerPrint : public ExplorerWindowBase, public ::testing::Test {
 protected:
  void SetUp() override {
    Open(kDrivers[0], true);
    if (HasFatalFailure()) return;
    // A table of many columns, one with a name far wider than a page.
    wide = prefix + "_wide";
    longColumn = "c_" + std::string(150, 'w');
    std::string sql = "create table " + wide + " (" + longColumn + " int";
    for (int i = 1; i <= 70; ++i) sql += ", c" + std::to_string(i) + " int";
    Exec(db, sql + ")");
    SetPrintJobAnswerer([this](wxPrintout& p, bool prompt, wxPrintDialogData&) {
      auto* tree = dynamic_cast<CSchemaTreePrintout*>(&p);
      jobs.push_back({prompt, tree != nullptr});
      if (tree != nullptr) printedRows = tree->Rows().size();
      return true;
    });
  }
  void TearDown() override {
    SetPrintJobAnswerer({});
    kv::WriteProfileInt("Options\\Object Explorer", "Expand All", 0);
    Close();
    if (!wide.empty()) {
      CKVDatabase cleanup;
      if (cleanup.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) {
        Exec(cleanup, "drop table " + wide);
        SafeCloseDatabase(cleanup);
      }
    }
  }

  // The wide table's node, opened to its columns, clicked so that the explorer has the focus.
  wxTreeItemId OpenWideTable() {
    if (!v->IsExpanded(tables)) v->Expand(tables);
    WaitFor([this] { return !v->HasPendingInserts(); });
    const wxTreeItemId item = v->FindItemByLabel(tables, wide);
    if (!item.IsOk()) return item;
    v->Expand(item);
    WaitFor([this] { return !v->HasPendingInserts(); });
    v->EnsureVisible(item);
    PumpFor(50);
    kvtest::ClickPoint(v, kvtest::TreeItemPoint(v, item));
    WaitFor([this] { return wxWindow::FindFocus() == v; });
    return item;
  }

  size_t VisibleItems() {
    size_t n = 0;
    for (wxTreeItemId i = v->GetRootItem(); i.IsOk(); i = v->NextVisibleItem(i)) ++n;
    return n;
  }

  struct Job {
    bool prompt;
    bool explorer;
  };
  std::vector<Job> jobs;
  size_t printedRows = 0;
  std::string wide, longColumn;
};

TEST_F(ExplorerPrint, PreviewOfATreeWiderAndLongerThanAPage) {
  ASSERT_TRUE(OpenWideTable().IsOk());
  // File > Print Preview shows the explorer's pages in place of the panes.
  kvtest::Press('F', wxMOD_ALT);
  kvtest::Press('V');
  ASSERT_TRUE(WaitFor([this] { return f->PreviewWindow() != nullptr; }));
  EXPECT_EQ(f->PreviewedPane(), CChildFrame::PreviewPane::Explorer);
  EXPECT_TRUE(kvcmd::QueryCommand(v, qwid::kFilePrintPreview).enabled);
  auto* printout = dynamic_cast<CSchemaTreePrintout*>(f->PreviewWindow()->Preview()->GetPrintout());
  ASSERT_NE(printout, nullptr);
  ASSERT_TRUE(WaitFor([this] { return f->PreviewWindow()->PageCount() > 1; }));

  const std::vector<RenderedPage> pages = Render(*printout);
  const TreePrintLayout* layout = printout->Layout();
  ASSERT_NE(layout, nullptr);
  // Two bands across (the long column) and at least two down (over seventy items).
  ASSERT_GE(layout->Columns(), 2);
  ASSERT_GE(layout->Rows(), 2);
  ASSERT_EQ(static_cast<int>(pages.size()), layout->Columns() * layout->Rows());
  EXPECT_EQ(printout->Rows().size(), VisibleItems());
  // Page 2 is the first band's right part; the page after the last column starts the second band.
  EXPECT_EQ(pages[1].band.firstItem, 0);
  EXPECT_GT(pages[1].band.left, 0);
  EXPECT_EQ(pages[layout->Columns()].band.left, 0);
  EXPECT_EQ(pages[layout->Columns()].band.firstItem, layout->LinesPerPage());
  // Every item is on a page of the first column.
  size_t items = 0;
  for (const RenderedPage& p : pages)
    if (p.band.left == 0) items += p.band.itemCount;
  EXPECT_EQ(items, printout->Rows().size());
  bool longOnPage = false;
  for (const TreePrintRow& r : printout->Rows()) longOnPage |= r.text.utf8_string().find(longColumn) == 0;
  EXPECT_TRUE(longOnPage);
  // The window's title up to its first " - " heads each page; the footer counts the pages.
  const wxString title = wxString::FromUTF8(TreePrintHeader(f->GetDocumentTitle().utf8_string()));
  ASSERT_FALSE(title.empty());
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].header, title);
    EXPECT_FALSE(pages[i].footerLeft.empty());
    EXPECT_EQ(pages[i].footerRight, wxString::Format("%zu of %zu", i + 1, pages.size()));
  }

  // The preview's Print button prints the explorer, with the dialog, and ends the preview.
  wxWindow* print = f->PreviewWindow()->ControlBar()->FindWindow(wxID_PREVIEW_PRINT);
  ASSERT_NE(print, nullptr);
  kvtest::ClickPoint(print, wxPoint(print->GetClientSize().x / 2, print->GetClientSize().y / 2));
  ASSERT_TRUE(WaitFor([this] { return jobs.size() == 1; }));
  EXPECT_TRUE(jobs[0].prompt);
  EXPECT_TRUE(jobs[0].explorer);
  EXPECT_FALSE(f->m_bPrintPreview);
  EXPECT_EQ(printedRows, VisibleItems());

  // File > Print Preview twice: the second ends the preview.
  kvtest::Press('F', wxMOD_ALT);
  kvtest::Press('V');
  ASSERT_TRUE(WaitFor([this] { return f->PreviewWindow() != nullptr; }));
  kvtest::Press('F', wxMOD_ALT);
  kvtest::Press('V');
  ASSERT_TRUE(WaitFor([this] { return f->PreviewWindow() == nullptr && !f->m_bPrintPreview; }));
}

TEST_F(ExplorerPrint, PrintAndPrintDirectByKeysMenuAndToolbar) {
  ASSERT_TRUE(OpenWideTable().IsOk());
  kvtest::Press('P', wxMOD_CONTROL);
  kvtest::Press('P', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kFilePrintDirect));
  kvtest::Press('F', wxMOD_ALT);
  kvtest::Press('P');  // "&Print..."
  ASSERT_TRUE(WaitFor([this] { return jobs.size() == 4; }));
  const bool prompts[] = {true, false, false, true};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(jobs[i].prompt, prompts[i]) << i;
    EXPECT_TRUE(jobs[i].explorer) << i;
  }
}

TEST_F(ExplorerPrint, ExpandAllBeforePrintingAndNotWhileABatchRuns) {
  kv::WriteProfileInt("Options\\Object Explorer", "Expand All", 1);
  if (!v->IsExpanded(tables)) v->Expand(tables);
  WaitFor([this] { return !v->HasPendingInserts(); });
  const wxTreeItemId item = v->FindItemByLabel(tables, wide);
  ASSERT_TRUE(item.IsOk());
  ASSERT_FALSE(v->IsExpanded(item));
  kvtest::ClickPoint(v, kvtest::TreeItemPoint(v, v->GetRootItem()));
  WaitFor([this] { return wxWindow::FindFocus() == v; });

  // Print direct opens every node first: the wide table's columns are printed.
  kvtest::Press('P', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitFor([this] { return jobs.size() == 1; }));
  EXPECT_FALSE(jobs[0].prompt);
  EXPECT_TRUE(v->IsExpanded(item));
  EXPECT_EQ(printedRows, VisibleItems());
  EXPECT_GT(printedRows, 70u);

  // A batch holds the connection: expanding is not possible, the print commands stand greyed.
  f->m_bExecuting = true;
  EXPECT_FALSE(kvcmd::QueryCommand(v, qwid::kFilePrint).enabled);
  EXPECT_FALSE(kvcmd::QueryCommand(v, qwid::kFilePrintDirect).enabled);
  EXPECT_FALSE(kvcmd::QueryCommand(v, qwid::kFilePrintPreview).enabled);
  kvtest::Press('P', wxMOD_CONTROL | wxMOD_SHIFT);
  PumpFor(100);
  EXPECT_EQ(jobs.size(), 1u);
  // Without the option a running batch does not matter.
  kv::WriteProfileInt("Options\\Object Explorer", "Expand All", 0);
  EXPECT_TRUE(kvcmd::QueryCommand(v, qwid::kFilePrintDirect).enabled);
  f->m_bExecuting = false;
}

}  // namespace
}  // namespace kvexplorer
