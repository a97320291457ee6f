// Finding in a result text and printing results in a real query window, the way a user does it:
// Ctrl+F, F3 and Shift+F3 in the text with the shared find dialog; Print, Print Direct and Print
// Preview of a grid and of a text from their keys, the File menu, the toolbar and the preview's
// own Print button. Print jobs are answered in memory; nothing reaches a printer.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>

#include <set>
#include <string>
#include <vector>

#include "common/ui/Printing.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildToolBar.h"
#include "querywin/ui/CommandRouting.h"
#include "querywin/ui/EditorPrintout.h"
#include "querywin/ui/PrintPreviewPane.h"
#include "querywin/ui/QueryWindowIds.h"
#include "querywin/ui/TextFinder.h"
#include "results/ui/GridPrintout.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/PrintedPages.h"
#include "support/QueryWindowFixture.h"
#include "support/RealInput.h"
#include "support/UiActions.h"

namespace {

using kvtest::Press;
using kvtest::Pump;
using kvtest::PumpFor;
using kvtest::WaitFor;

class ResultFindPrint : public kvtest::QueryWindowFixture {
 protected:
  void SetUp() override {
    kvtest::QueryWindowFixture::SetUp();
    if (IsSkipped()) return;
    frame->SetSize(0, 0, 1590, 1000);  // wide enough for every toolbar button
    f = NewConnectedWindow();
    ASSERT_NE(f, nullptr);
  }
  void TearDown() override {
    if (kvfind::SharedState().dialog) kvfind::SharedState().dialog->Destroy();
    SetPrintJobAnswerer({});
    kvtest::QueryWindowFixture::TearDown();
    // After the dialog has gone (its going writes its texts back).
    kvfind::SharedState() = {};
  }
  void Run(const std::string& sql) {
    F5(f, sql);
    ASSERT_TRUE(WaitForRun(f));
    Pump();
  }
  void Focus(wxWindow* w) {
    w->SetFocus();
    ASSERT_TRUE(WaitFor([w] { return wxWindow::FindFocus() == w; }));
  }
  void Click(wxWindow* w) {
    ASSERT_TRUE(WaitFor([w] { return w->IsShownOnScreen(); }));
    kvtest::ClickPoint(w, wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2));
  }
  CChildFrame* f = nullptr;
};

// One print job answered: what kind of pages and whether the print dialog was to be shown.
struct Job {
  bool prompt;
  bool grid;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, ResultFindPrint, testing::Values("SQLite"));

TEST_P(ResultFindPrint, F3CyclesThroughTheResultTextAndReportsTheEnd) {
  kv::WriteProfileInt("Options\\Environment\\Find and Replace", "Display Info Messages", 1);
  f->m_bResultsInText = true;
  Run("select 'zq one' as c union all select 'other' union all select 'zq two'");
  wxStyledTextCtrl* text = f->Panes()->Text();
  ASSERT_TRUE(text->IsShown());
  const int first = text->FindText(0, text->GetLength(), "zq");
  const int second = text->FindText(first + 1, text->GetLength(), "zq");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, first);
  ASSERT_EQ(-1, text->FindText(second + 1, text->GetLength(), "zq"));
  Focus(text);
  text->GotoPos(0);
  // Nothing to repeat yet: F3 and Shift+F3 stand greyed.
  EXPECT_FALSE(kvcmd::QueryCommand(text, qwid::kEditFindNext).enabled);
  EXPECT_FALSE(kvcmd::QueryCommand(text, qwid::kEditFindPrevious).enabled);

  // Ctrl+F opens the find-only dialog over the text; the typed text and Enter find the first.
  Press('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog && kvfind::SharedState().dialog->IsShown(); }));
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  EXPECT_TRUE(dialog->m_bFindOnly);
  EXPECT_EQ(text, dialog->Target());
  ASSERT_TRUE(WaitFor([dialog] { return wxWindow::FindFocus() && wxGetTopLevelParent(wxWindow::FindFocus()) == dialog; }));
  kvtest::Type("zq");
  ASSERT_TRUE(WaitFor([dialog] { return dialog->FindWhat() == "zq"; }));
  Press(WXK_RETURN);
  EXPECT_TRUE(WaitFor([&] { return text->GetSelectionStart() == first; }));
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog == nullptr; }));
  Focus(text);

  // F3: the second, then the report when the search comes back round, then the first again;
  // Shift+F3 goes upward, round the start to the last one.
  messages.clear();
  Press(WXK_F3);
  EXPECT_TRUE(WaitFor([&] { return text->GetSelectionStart() == second; }));
  Press(WXK_F3);
  ASSERT_TRUE(WaitFor([this] { return !messages.empty(); }));
  EXPECT_EQ("Finished searching for: \n'zq'", messages[0].utf8_string());
  EXPECT_EQ(second, text->GetSelectionStart());
  Press(WXK_F3);
  EXPECT_TRUE(WaitFor([&] { return text->GetSelectionStart() == first; }));
  Press(WXK_F3, wxMOD_SHIFT);
  EXPECT_TRUE(WaitFor([&] { return text->GetSelectionStart() == second; }));
  EXPECT_EQ(1u, messages.size());

  // Edit > Find... reaches the same dialog from the menu bar.
  frame->Raise();
  Focus(text);
  // ("&Font..." shares the F of that menu: F selects "&Find...", Enter chooses it.)
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'E'));
  Press('F');
  Press(WXK_RETURN);
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog && kvfind::SharedState().dialog->IsShown(); }));
  EXPECT_EQ(text, kvfind::SharedState().dialog->Target());
  kvfind::SharedState().dialog->Close();
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog == nullptr; }));
  // And the toolbar's Find button.
  Focus(text);
  EXPECT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kEditFind));
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog && kvfind::SharedState().dialog->IsShown(); }));
  EXPECT_EQ(text, kvfind::SharedState().dialog->Target());
  kvfind::SharedState().dialog->Close();
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog == nullptr; }));

  // With a grid shown, Find Previous is not offered; a find dialog left over the text it covers
  // closes once another pane becomes active.
  Focus(text);
  Press('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog && kvfind::SharedState().dialog->IsShown(); }));
  f->m_bResultsInText = false;
  Run("select 'zq' as c");
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  Focus(grid);
  EXPECT_FALSE(kvcmd::QueryCommand(grid, qwid::kEditFindPrevious).enabled);
  EXPECT_NE(nullptr, kvfind::SharedState().dialog);
  kvtest::ClickWindow(f->m_pQryView);
  EXPECT_TRUE(WaitFor([] { return kvfind::SharedState().dialog == nullptr; }));
}

// The run's SQL stands in the header of every grid page, on one line: a line end that ends the
// SQL (Enter after it) and the tabs inside it print as spaces, so ")" ends the same line.
TEST_P(ResultFindPrint, ThePrintedHeaderIsOneLineWhateverLineEndsAndTabsTheSqlHas) {
  db->ExecuteSQL("create table customers (id integer, name text)");
  db->ExecuteSQL("insert into customers values (1, 'Ann')");
  f->m_pQryView->SetText("select c.*,\t'x' as u from\tcustomers c");
  Focus(f->m_pQryView);
  f->m_pQryView->DocumentEnd();
  Press(WXK_RETURN);
  ASSERT_TRUE(f->m_pQryView->GetText().EndsWith(f->m_pQryView->GetEOLMode() == wxSTC_EOL_CRLF ? "c\r\n" : "c\n"));
  f->SetStatusText(wxString());
  Press(WXK_F5);
  ASSERT_TRUE(WaitForRun(f));
  Pump();
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(1, grid->ShownRows());
  kvtest::ClickCell(grid, 1, 1);
  Focus(grid);
  const std::string folder = kvtest::MakeTempDir("printed");
  std::vector<std::vector<std::string>> pages;
  SetPrintJobAnswerer([&](wxPrintout& printout, bool, wxPrintDialogData&) {
    pages = kvtest::PrintToText(printout, folder);
    return true;
  });
  Press('P', wxMOD_CONTROL);
  ASSERT_EQ(1u, pages.size());
  const std::string title = f->GetDocumentTitle().utf8_string();
  const std::string header = title.substr(0, title.find(" - (")) + " - (select c.*, 'x' as u from customers c )";
  // The header, the grid's header row and its one row, then the footer.
  ASSERT_GE(pages[0].size(), 4u) << ::testing::PrintToString(pages[0]);
  EXPECT_EQ(header, pages[0][0]);
  EXPECT_EQ(pages[0][1].rfind("idnameu", 0), 0u) << pages[0][1];
  EXPECT_EQ(pages[0][2].rfind("11Annx", 0), 0u) << pages[0][2];
}

// Print Direct goes to the default printer without a dialog; on a machine without a print
// system (as here) there is none, and the user is told to install one instead of seeing nothing
// happen. No print job is answered in memory: the program's own printer check runs.
TEST_P(ResultFindPrint, PrintDirectWithoutAPrinterSaysToInstallOne) {
  for (const char* socket : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"})
    if (::access(socket, F_OK) == 0) GTEST_SKIP() << "a print system runs here: " << socket;
  Run("select 1 as n, 'x' as t");
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  kvtest::ClickCell(grid, 0, 1);
  const std::string text =
      "Before you can print, you need to install a printer.\nTo do this, add a printer in the desktop's "
      "printer settings.";
  messages.clear();
  Press('P', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitFor([this] { return !messages.empty(); }));
  EXPECT_EQ(text, messages[0].utf8_string());
  // The toolbar's Print Direct button says the same; the window goes on.
  messages.clear();
  ASSERT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kFilePrintDirect));
  ASSERT_TRUE(WaitFor([this] { return !messages.empty(); }));
  EXPECT_EQ(text, messages[0].utf8_string());
  EXPECT_EQ("", frame->GetStatusBar()->GetStatusText(0).utf8_string());
}

TEST_P(ResultFindPrint, AFiveThousandRowGridPrintsAndPreviewsEveryRow) {
  Run("with recursive r(i) as (select 1 union all select i + 1 from r where i < 5000) "
      "select i as n, 'row ' || i as name, substr(hex(zeroblob(150)), 1, 300) as wide from r");
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(5000, grid->ShownRows());
  grid->SetColWidthPx(3, 40);  // sized to fit again before printing
  Focus(grid);
  std::vector<Job> jobs;
  SetPrintJobAnswerer([&jobs](wxPrintout& printout, bool prompt, wxPrintDialogData&) {
    jobs.push_back({prompt, dynamic_cast<CGridPrintout*>(&printout) != nullptr});
    return true;
  });
  ASSERT_TRUE(kvcmd::QueryCommand(grid, qwid::kFilePrint).enabled);
  Press('P', wxMOD_CONTROL);
  Press('P', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kFilePrintDirect));
  ASSERT_EQ(3u, jobs.size());
  EXPECT_TRUE(jobs[0].prompt);
  EXPECT_FALSE(jobs[1].prompt);
  EXPECT_FALSE(jobs[2].prompt);
  for (const Job& job : jobs) EXPECT_TRUE(job.grid);
  EXPECT_GT(grid->ColWidthPx(3), 300 * 3);  // the wide column was sized to its text

  // File > Print Preview: the grid's pages in the window's place.
  Focus(grid);
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'F'));
  Press('V');
  ASSERT_TRUE(WaitFor([this] { return f->PreviewWindow() != nullptr; }));
  EXPECT_EQ(CChildFrame::PreviewPane::ResultGrid, f->PreviewedPane());
  wxPrintPreview* preview = f->PreviewWindow()->Preview();
  auto* pages = dynamic_cast<CGridPrintout*>(preview->GetPrintout());
  ASSERT_NE(pages, nullptr);
  const GridPrintLayout& layout = pages->Layout();
  EXPECT_GT(layout.strips, 1);
  EXPECT_EQ(static_cast<int>(layout.bands) * layout.strips, preview->GetMaxPage());
  // Every page rendered by the preview: every grid row on a page of each strip, each page with
  // its title and its "page of pages".
  std::vector<std::set<std::int64_t>> rowsOfStrip(static_cast<std::size_t>(layout.strips));
  std::set<int> lefts;
  const wxString title = f->GetDocumentTitle().BeforeFirst('(') + "(with recursive";
  for (int p = 1; p <= preview->GetMaxPage(); ++p) {
    ASSERT_TRUE(preview->RenderPage(p)) << p;
    const GridPage page = layout.Page(p);
    const auto strip = static_cast<std::size_t>((p - 1) % layout.strips);
    for (std::int64_t r = page.firstRow; r <= page.lastRow; ++r) rowsOfStrip[strip].insert(r);
    lefts.insert(page.left);
    EXPECT_EQ(wxString::Format("%d of %d", p, preview->GetMaxPage()), pages->LastFooterRight());
    EXPECT_TRUE(pages->LastHeader().StartsWith(title)) << pages->LastHeader();
  }
  for (const auto& rows : rowsOfStrip) {
    EXPECT_EQ(5001u, rows.size());
    EXPECT_EQ(5000, *rows.rbegin());
  }
  EXPECT_EQ(static_cast<std::size_t>(layout.strips), lefts.size());

  // The preview's Print button prints the grid and ends the preview.
  Click(f->PreviewWindow()->ControlBar()->FindWindow(wxID_PREVIEW_PRINT));
  ASSERT_TRUE(WaitFor([&jobs] { return jobs.size() == 4; }));
  EXPECT_TRUE(jobs[3].grid);
  EXPECT_TRUE(jobs[3].prompt);
  EXPECT_FALSE(f->m_bPrintPreview);

  // Print Preview again opens it, and once more (checked in the menu) closes it.
  Focus(grid);
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'F'));
  Press('V');
  ASSERT_TRUE(WaitFor([this] { return f->PreviewWindow() != nullptr; }));
  wxUpdateUIEvent state(qwid::kFilePrintPreview);
  state.SetEventObject(grid);
  grid->ProcessWindowEvent(state);
  EXPECT_TRUE(state.GetChecked());
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'F'));
  Press('V');
  ASSERT_TRUE(WaitFor([this] { return f->PreviewWindow() == nullptr && !f->m_bPrintPreview; }));
}

TEST_P(ResultFindPrint, TheResultTextPrintsWithItsHeaderAndPreviews) {
  f->m_bResultsInText = true;
  Run("select 'printed line' as c");
  wxStyledTextCtrl* text = f->Panes()->Text();
  ASSERT_TRUE(text->IsShown());
  Focus(text);
  std::vector<wxString> headers;
  std::vector<bool> prompts;
  SetPrintJobAnswerer([&](wxPrintout& printout, bool prompt, wxPrintDialogData&) {
    prompts.push_back(prompt);
    auto* pages = dynamic_cast<CEditorPrintout*>(&printout);
    if (!pages) return false;
    wxBitmap bitmap(850, 1100);
    wxMemoryDC dc(bitmap);
    printout.SetDC(&dc);
    printout.SetPageSizePixels(850, 1100);
    printout.SetPaperRectPixels(wxRect(0, 0, 850, 1100));
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(96, 96);
    printout.OnPreparePrinting();
    printout.OnPrintPage(1);
    headers.push_back(pages->LastHeader());
    return true;
  });
  Press('P', wxMOD_CONTROL);
  Press('P', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_EQ(2u, headers.size());
  EXPECT_EQ((std::vector<bool>{true, false}), prompts);
  EXPECT_EQ(f->GetDocumentTitle(), headers[0]);
  EXPECT_EQ(text, wxWindow::FindFocus());

  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'F'));
  Press('V');
  ASSERT_TRUE(WaitFor([this] { return f->PreviewWindow() != nullptr; }));
  EXPECT_EQ(CChildFrame::PreviewPane::ResultText, f->PreviewedPane());
  EXPECT_NE(nullptr, dynamic_cast<CEditorPrintout*>(f->PreviewWindow()->Preview()->GetPrintout()));

  // Not while a run fills the text.
  f->ClosePrintPreview();
  f->m_bExecuting = true;
  EXPECT_FALSE(kvcmd::QueryCommand(text, qwid::kFilePrint).enabled);
  f->m_bExecuting = false;
}
