// Copying and exporting results from a real query window, the way a user does it: cells chosen
// with the mouse, the grid's context menu opened with a right-click and its items chosen with
// their keys, the export dialog answered with the keyboard. What lands on the X clipboard is read
// back with xclip as another program reads it; files are compared byte for byte; a workbook is
// read by a spreadsheet reader.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "exec/ui/ExportDialogEx.h"
#include "platform/registry/Profile.h"
#include "platform/spreadsheet/XlsxWorkbook.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/GridExport.h"
#include "results/ui/EditGridFindDlg.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "results/ui/ResultView.h"
#include "results/ui/ResultViewIds.h"
#include "support/GridWindowFixture.h"
#include "support/RealInput.h"
#include "support/UiActions.h"

namespace {

using kvtest::ClickCell;
using kvtest::Later;
using kvtest::ModalDialog;
using kvtest::Press;
using kvtest::Pump;
using kvtest::PumpFor;
using kvtest::ReadClipboard;


class ResultCopyExport : public kvtest::GridWindowFixture {
 protected:
  // Answers the next modal dialog: the path typed into the export dialog, then Enter.
  void AnswerExportDialog(const std::string& path, bool* seen = nullptr) {
    kvtest::WhenModal([path, seen](wxDialog* d) {
      auto* dialog = dynamic_cast<CExportDialogEx*>(d);
      if (!dialog) return;
      if (seen) *seen = true;
      dialog->m_pathCtrl->SetFocus();
      dialog->m_pathCtrl->SelectAll();
      PumpFor(30);
      kvtest::Type(path.c_str());
      Press(WXK_RETURN);
    });
  }
  // A command sent the way the menu sends it to the focused grid.
  void Send(wxWindow* target, int id) {
    wxCommandEvent cmd(wxEVT_MENU, id);
    target->ProcessWindowEvent(cmd);
    Pump();
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, ResultCopyExport, testing::Values("SQLite"));

TEST_P(ResultCopyExport, CopiesOfASelectionReachTheXClipboardByteForByte) {
  CMSHFlexGrid* grid = RunGrid("select 'k' as x, '<b>&' as y union all select '', 'z' union all select 'q', 'r'");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(3, grid->ShownRows());
  // The second column's header carries a sort mark; no copy shows it.
  grid->SetSortMark(2, true);
  ASSERT_EQ("y >", grid->CellText(0, 2));

  // A 2x2 selection made with the mouse: a click, then a shift-click.
  ClickCell(grid, 0, 0);
  ClickCell(grid, 1, 1, wxMOUSE_BTN_LEFT, wxMOD_SHIFT);
  ASSERT_EQ(2, grid->SelEndRow());
  ASSERT_EQ(2, grid->SelEndCol());

  // Ctrl+C, then Edit > Copy opened by its mnemonics, then the grid menu's "&Copy".
  Press('C', wxMOD_CONTROL);
  EXPECT_EQ("k\t<b>&\r\n\tz", ReadClipboard("UTF8_STRING"));
  kvtest::PutTextOnClipboard("none");
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'e'));
  Press('c');
  PumpFor(200);
  EXPECT_EQ("k\t<b>&\r\n\tz", ReadClipboard("UTF8_STRING"));
  kvtest::PutTextOnClipboard("none");
  MenuOnCell(grid, 1, 1, {'c'});
  EXPECT_EQ("k\t<b>&\r\n\tz", ReadClipboard("UTF8_STRING"));
  // The toolbar's Copy button.
  kvtest::PutTextOnClipboard("none");
  grid->SetFocus();
  PumpFor(50);
  ASSERT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kEditCopy));
  EXPECT_EQ("k\t<b>&\r\n\tz", ReadClipboard("UTF8_STRING"));

  MenuOnCell(grid, 1, 1, {'u'});  // "Copy Col&umn Name(s) and Data"
  EXPECT_EQ("x\ty\r\nk\t<b>&\r\n\tz", ReadClipboard("UTF8_STRING"));

  MenuOnCell(grid, 1, 1, {'n'});  // "Copy Column &Name(s)"
  const std::string q1 = f->m_strQuotePrefix, q2 = f->m_strQuoteSuffix;
  EXPECT_EQ(q1 + "x" + q2 + ", " + q1 + "y" + q2 + "\r\n", ReadClipboard("UTF8_STRING"));

  MenuOnCell(grid, 1, 1, {'h'});  // "Copy in &HTML Format"
  const std::string table =
      "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">x</TH>\r\n<TH align=\"left\">y</TH>\r\n</TR>\r\n"
      "<TR>\r\n<TD valign=\"top\">k</TD>\r\n<TD valign=\"top\">&lt;b&gt;&amp;</TD>\r\n</TR>\r\n"
      "<TR>\r\n<TD valign=\"top\">&nbsp;</TD>\r\n<TD valign=\"top\">z</TD>\r\n</TR>\r\n</TABLE>";
  EXPECT_EQ("<HTML>\r\n<HEAD>\r\n<META charset=\"utf-8\">\r\n</HEAD>\r\n<BODY>\r\n<!--StartFragment -->\r\n" +
                table + "<!--EndFragment -->\r\n</BODY>\r\n</HTML>\r\n",
            ReadClipboard("text/html"));
  EXPECT_EQ(table, ReadClipboard("UTF8_STRING"));
}

// Text a driver sends that is not UTF-8 is shown with each bad byte as U+FFFD and copied with
// every other cell; files get the bytes as the database holds them, a CR LF inside a value
// staying one line end.
TEST_P(ResultCopyExport, TextThatIsNotUtf8ShowsMarkedCopiesWholeAndExportsAsItIs) {
  const std::string dir = kvtest::MakeTempDir("bad");
  kv::WriteProfileInt("Grid\\Export Options", "Qualifier", 0);
  kv::WriteProfileString("Grid\\Export Options", "Format", ",");
  kv::WriteProfileInt("Grid\\Export Options", "ColumnNames", 1);
  kv::WriteProfileInt("Grid\\Export Options", "ExportToExcel", 0);
  const std::string sql = "select cast(x'636166e9' as text) as bad, 'ok' as good, 'cr' || char(13, 10) || 'lf' as crlf";
  CMSHFlexGrid* grid = RunGrid(sql);
  ASSERT_NE(grid, nullptr);
  const std::string marked = "caf\xef\xbf\xbd";
  EXPECT_EQ(marked, grid->GetCellValue(0, 0).utf8_string());  // what the grid draws
  EXPECT_EQ("ok", grid->GetCellValue(0, 1).utf8_string());

  // Ctrl+A, Ctrl+C: every cell reaches the clipboard, in place of what was there.
  kvtest::PutTextOnClipboard("before");
  ClickCell(grid, 0, 1);
  Press('A', wxMOD_CONTROL);
  Press('C', wxMOD_CONTROL);
  EXPECT_EQ(marked + "\tok\tcr\r\nlf", ReadClipboard("UTF8_STRING"));
  MenuOnCell(grid, 0, 1, {'h'});  // "Copy in &HTML Format"
  EXPECT_NE(std::string::npos, ReadClipboard("text/html").find("<TD valign=\"top\">" + marked + "</TD>"));

  // Ctrl+S on the grid: the file holds the database's bytes.
  bool seen = false;
  AnswerExportDialog(dir + "/all.csv", &seen);
  grid->SetFocus();
  PumpFor(50);
  Press('S', wxMOD_CONTROL);
  ASSERT_TRUE(kvtest::WaitFor([&] { return seen && !ModalDialog(); }));
  PumpFor(200);
  EXPECT_EQ("\"bad\",\"good\",\"crlf\"\r\n\"caf\xe9\",\"ok\",\"cr\r\nlf\"", kvtest::ReadFileBytes(dir + "/all.csv"));

  // Results in text: the value shows whole, the bad byte marked.
  f->m_bResultsInText = true;
  F5(f, "select cast(x'636166e9' as text) || ' and more' as t");
  ASSERT_TRUE(WaitForRun(f));
  Pump();
  const std::string text = f->Panes()->Text()->GetText().utf8_string();
  EXPECT_NE(std::string::npos, text.find("t\n-\n" + marked + " and more")) << text;
}

TEST_P(ResultCopyExport, RightClickChoosesWhatTheMenuActsOn) {
  CMSHFlexGrid* grid = RunGrid("select 1 as a, 2 as b union all select 3, 4 union all select 5, 6");
  ASSERT_NE(grid, nullptr);
  // A right-click on a header copies that column's cells; on a row number that row.
  kvtest::WaitOutDoubleClick();
  Later(400, [] { Press('c'); });
  kvtest::ClickColumnLabel(grid, 1, wxMOUSE_BTN_RIGHT);
  PumpFor(700);
  EXPECT_EQ("2\r\n4\r\n6", ReadClipboard("UTF8_STRING"));
  kvtest::WaitOutDoubleClick();
  Later(400, [] { Press('c'); });
  const wxRect rect = grid->CellToRect(2, 0);
  kvtest::ClickPoint(grid->GetGridRowLabelWindow(),
                  wxPoint(4, grid->CalcScrolledPosition(rect.GetTopLeft()).y + rect.height / 2), wxMOUSE_BTN_RIGHT);
  PumpFor(700);
  EXPECT_EQ("5\t6", ReadClipboard("UTF8_STRING"));
}

TEST_P(ResultCopyExport, ExportFilesAndHtmlFilesWriteTheSelection) {
  const std::string dir = kvtest::MakeTempDir("gridx");
  kv::WriteProfileInt("Grid\\Export Options", "Qualifier", 0);
  kv::WriteProfileString("Grid\\Export Options", "Format", ",");
  kv::WriteProfileInt("Grid\\Export Options", "ColumnNames", 1);
  kv::WriteProfileInt("Grid\\Export Options", "ExportToExcel", 0);
  kv::WriteProfileInt("Grid\\Export Options", "OpenHTML", 0);
  CMSHFlexGrid* grid = RunGrid("select 'a\"1' as x, 'b' as y, 'c' as z union all select 'd', '', 'f<'");
  ASSERT_NE(grid, nullptr);
  ClickCell(grid, 0, 0);
  ClickCell(grid, 1, 1, wxMOUSE_BTN_LEFT, wxMOD_SHIFT);

  bool seen = false;
  AnswerExportDialog(dir + "/sel.csv", &seen);
  MenuOnCell(grid, 1, 1, {'e', 'x'});  // "Save S&election As" > "E&xport Files..."
  ASSERT_TRUE(kvtest::WaitFor([&] { return seen && !ModalDialog(); }));
  PumpFor(200);
  EXPECT_EQ("\"x\",\"y\"\r\n\"a\"\"1\",\"b\"\r\n\"d\",\"\"", kvtest::ReadFileBytes(dir + "/sel.csv"));

  seen = false;
  AnswerExportDialog(dir + "/sel.htm", &seen);
  MenuOnCell(grid, 1, 1, {'e', 'h'});  // "Save S&election As" > "&HTML Files..."
  ASSERT_TRUE(kvtest::WaitFor([&] { return seen && !ModalDialog(); }));
  PumpFor(200);
  EXPECT_EQ("<!DOCTYPE HTML>\r\n<HTML>\r\n<META charset=\"utf-8\">\r\n<FONT Face=\"Verdana\" size=\"2\">\r\n"
            "<TABLE BORDER=1>\r\n<TR>\r\n<TH align=\"left\">x</TH>\r\n<TH align=\"left\">y</TH>\r\n</TR>\r\n"
            "<TR>\r\n<TD valign=\"top\">a&quot;1</TD>\r\n<TD valign=\"top\">b</TD>\r\n</TR>\r\n"
            "<TR>\r\n<TD valign=\"top\">d</TD>\r\n<TD valign=\"top\">&nbsp;</TD>\r\n</TR>\r\n</TABLE>\r\n"
            "</FONT>\r\n</HTML>",
            kvtest::ReadFileBytes(dir + "/sel.htm"));
}

TEST_P(ResultCopyExport, PublishedWorkbookKeepsNumbersAsNumbers) {
  const std::string dir = kvtest::MakeTempDir("gridx");
  std::vector<std::string> opened;
  kv::spreadsheet::SetWorkbookOpener([&](const std::string& p, std::string&) {
    opened.push_back(p);
    return true;
  });
  kv::WriteProfileInt("Grid\\Export Options", "Qualifier", 0);
  kv::WriteProfileString("Grid\\Export Options", "Format", ",");
  kv::WriteProfileInt("Grid\\Export Options", "ColumnNames", 1);
  kv::WriteProfileInt("Grid\\Export Options", "ExportToExcel", 1);
  f->Execution();  // the window's run exists
  db->ExecuteSQL("create table kv_wb (n integer, r real, s varchar(10))");
  db->ExecuteSQL("insert into kv_wb values (42, 1.5, '007')");
  db->ExecuteSQL("insert into kv_wb values (-3, 2.25, 'x')");
  CMSHFlexGrid* grid = RunGrid("select n, r, s from kv_wb order by n desc");
  ASSERT_NE(grid, nullptr);
  grid->SetFocus();
  bool seen = false;
  AnswerExportDialog(dir + "/all.csv", &seen);
  // Ctrl+S on the grid saves the whole grid.
  Press('S', wxMOD_CONTROL);
  ASSERT_TRUE(kvtest::WaitFor([&] { return seen && !ModalDialog(); }));
  PumpFor(200);
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(dir + "/all.csv.xlsx", opened[0]);
  const std::string script =
      "import openpyxl\n"
      "ws = openpyxl.load_workbook('" + dir + "/all.csv.xlsx').active\n"
      "for row in ws.iter_rows(values_only=True): print(repr(row))\n";
  std::ofstream(dir + "/read.py") << script;
  std::string out;
  if (FILE* p = popen(("/usr/bin/python3 '" + dir + "/read.py'").c_str(), "r")) {
    char buf[1024];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  EXPECT_EQ("('n', 'r', 's')\n(42, 1.5, '007')\n(-3, 2.25, 'x')\n", out);

  // The toolbar's Save button saves the grid the same way.
  seen = false;
  AnswerExportDialog(dir + "/again.csv", &seen);
  grid->SetFocus();
  PumpFor(50);
  ASSERT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kFileSave));
  ASSERT_TRUE(kvtest::WaitFor([&] { return seen && !ModalDialog(); }));
  PumpFor(200);
  EXPECT_EQ("\"n\",\"r\",\"s\"\r\n\"42\",\"1.5\",\"007\"\r\n\"-3\",\"2.25\",\"x\"",
            kvtest::ReadFileBytes(dir + "/again.csv"));
  EXPECT_EQ(2u, opened.size());

  kv::spreadsheet::SetWorkbookOpener(nullptr);
  db->ExecuteSQL("drop table kv_wb");
}

TEST_P(ResultCopyExport, FindInTheGridCyclesThroughItsMatches) {
  kv::WriteProfileInt("Options\\Environment\\Find and Replace", "Display Info Messages", 1);
  CMSHFlexGrid* grid = RunGrid("select 'start' as a, 'xA' as b union all select 'xB', 'other' union all select 'no', 'no'");
  ASSERT_NE(grid, nullptr);
  ClickCell(grid, 0, 0);
  // "&Find..." from the grid's menu: the dialog proposes the current cell's text; the sought
  // text is typed over it and Enter finds the first match after the current cell.
  bool seen = false;
  std::string proposed;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CEditGridFindDlg*>(d);
    if (!dialog) return;
    seen = true;
    proposed = dialog->m_findCtrl->GetValue().utf8_string();
    dialog->m_findCtrl->SetFocus();
    dialog->m_findCtrl->SelectAll();
    kvtest::Type("x");
    dialog->m_rowsCtrl->SetValue(true);
    Press(WXK_RETURN);
  });
  Press('F', wxMOD_CONTROL);
  ASSERT_TRUE(kvtest::WaitFor([&] { return seen && !ModalDialog(); }));
  PumpFor(100);
  EXPECT_EQ("start", proposed);
  auto at = [&] { return std::make_pair(grid->CurrentRow(), grid->CurrentCol()); };
  EXPECT_EQ(std::make_pair(1, 2), at());
  EXPECT_EQ("Press F3 to find the subsequent occurrence(s)",
            frame->GetStatusBar()->GetStatusText(0).utf8_string());
  // F3: the next match, then the report when the walk comes back to where it began, then the
  // first match again.
  messages.clear();
  Press(WXK_F3);
  EXPECT_EQ(std::make_pair(2, 1), at());
  Press(WXK_F3);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ("Finished searching for: \n'x'", messages[0].utf8_string());
  Press(WXK_F3);
  EXPECT_EQ(std::make_pair(1, 2), at());

  // The grid menu's "&Find..." opens the same dialog.
  seen = false;
  kvtest::WhenModal([&](wxDialog* d) {
    seen = dynamic_cast<CEditGridFindDlg*>(d) != nullptr;
    d->EndModal(wxID_CANCEL);
  });
  MenuOnCell(grid, 0, 0, {'f'});
  EXPECT_TRUE(kvtest::WaitFor([&] { return seen && !ModalDialog(); }));
}

TEST_P(ResultCopyExport, CtrlSSavesTheResultTextWithTabsAsBlanksWhenAsked) {
  const std::string dir = kvtest::MakeTempDir("text");
  std::vector<kvui::FileRequest> asked;
  kvui::SetFileAnswerer([&](const kvui::FileRequest& r) {
    asked.push_back(r);
    return wxString::FromUTF8(dir + "/out.txt");
  });
  kv::WriteProfileInt("Options\\Results\\Text", "Save Tabs As Spaces", 1);
  f->m_bResultsInText = true;
  F5(f, "select 'a' || char(9) || 'b' as t");
  ASSERT_TRUE(WaitForRun(f));
  Pump();
  wxStyledTextCtrl* text = f->Panes()->Text();
  ASSERT_TRUE(text->IsShown());
  text->SetFocus();
  PumpFor(50);
  Press('S', wxMOD_CONTROL);
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("Save Text Results As", asked[0].title.utf8_string());
  std::string expected = text->GetText().utf8_string();
  std::string spaced;
  for (char c : expected) spaced += c == '\t' ? std::string(static_cast<std::size_t>(text->GetTabWidth()), ' ') : (c == '\n' ? std::string("\r\n") : std::string(1, c));
  EXPECT_EQ(spaced, kvtest::ReadFileBytes(dir + "/out.txt"));
  EXPECT_EQ(dir + "/", kv::GetProfileString("Grid\\Export Options", "InitialDir", ""));
  kvui::SetFileAnswerer({});
}
