// Find in Files in a real query window: Ctrl+Shift+F opens the dialog, Enter searches a small
// tree, the hits fill the messages and the tag list, a double-click opens one at its line and
// F4 and Shift+F4 step through them; the toolbar's button starts a search over a large file
// that Esc stops; while one window searches, no other window offers a search; the dialog
// refuses what cannot be searched; files in every encoding are searched in their text, and
// those whose bytes break their mark reported.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "querywin/FindInFiles.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/FindInFilesDlg.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"
#include "support/QueryWindowFixture.h"
#include "support/SqlFileForms.h"
#include "support/UiActions.h"

namespace {

using kvtest::Press;
using kvtest::PumpFor;

void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class FindInFilesInput : public kvtest::QueryWindowFixture {
 protected:
  void SetUp() override {
    kvtest::QueryWindowFixture::SetUp();
    // Wide enough for the whole toolbar.
    frame->SetSize(1400, 900);
    f = NewConnectedWindow();
    ASSERT_NE(f, nullptr);
    dir = kvtest::MakeTempDir("fifi");
  }
  // Answers the dialog once it is up: the texts, then "needle" typed into Find what and Enter
  // on the Find button. Each step waits for the dialog to have taken the one before: the focus
  // in Find what before typing, the typed text in it before Enter.
  void FillDialog(const std::string& types, const std::string& lookIn, bool skipBinary = true) {
    kvtest::WhenModal([=](wxDialog* d) {
      auto* dlg = dynamic_cast<CFindInFilesDlg*>(d);
      if (!dlg) return;
      dlg->m_cbFileTypes->SetValue(types);
      dlg->m_cbLookIn->SetValue(wxString::FromUTF8(lookIn));
      dlg->m_skipBinary->SetValue(skipBinary);
      wxComboBox* what = dlg->m_cbFindWhat;
      ASSERT_TRUE(kvtest::WaitFor([&] {
        if (!what->HasFocus()) what->SetFocus();
        return what->HasFocus();
      }, 30000)) << "Find what never took the focus";
      what->SelectAll();
      kvtest::Type("needle");
      ASSERT_TRUE(kvtest::WaitFor([&] { return what->GetValue() == "needle"; }, 30000))
          << "typed: " << what->GetValue().utf8_string();
      Press(WXK_RETURN);
    });
  }
  bool WaitForSearch() {
    return kvtest::WaitFor([&] { return !f->m_bFindInFilesRunning && !frame->IsFindInFilesActive(); }, 60000);
  }
  // Waits until a search has ended with its totals shown.
  bool WaitForTotals() {
    return kvtest::WaitFor([&] {
      return !f->m_bFindInFilesRunning && !frame->IsFindInFilesActive() &&
             Messages().find("Total files searched: ") != std::string::npos;
    }, 120000);
  }
  std::string Messages() { return f->Panes()->Text()->GetText().utf8_string(); }
  // Double-clicks the hit line that begins with `hitLine` in the results and waits until the
  // editor holds `path` with "needle" selected.
  void OpenHitByDoubleClick(const std::string& hitLine, const std::string& path) {
    wxStyledTextCtrl* out = f->Panes()->Text();
    const int at = out->FindText(0, out->GetLength(), wxString::FromUTF8(hitLine), 0);
    ASSERT_GE(at, 0);
    out->SetFocus();
    out->GotoPos(at);
    out->SetXOffset(0);
    kvtest::WaitOutDoubleClick();
    kvtest::DoubleClickPoint(out, out->PointFromPosition(at) + wxPoint(3, out->TextHeight(0) / 2));
    kvtest::LastClick() = std::chrono::steady_clock::now();
    ASSERT_TRUE(kvtest::WaitFor([&] {
      return f->GetDocumentPath().utf8_string() == path && f->m_pQryView->GetSelectedText().utf8_string() == "needle";
    }, 30000)) << f->GetDocumentPath().utf8_string();
  }

  CChildFrame* f = nullptr;
  std::string dir;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, FindInFilesInput, testing::Values("SQLite"));

// The header stands apart from the hits, so that the first hit too is a line of its own that
// opens; a file in Windows-1252 ("café" with the byte 0xE9) is text and its hit reads as such.
TEST_P(FindInFilesInput, CtrlShiftFSearchesAndADoubleClickOpensTheHit) {
  Write(dir + "/a/one.sql", "-- first\nselect needle from t;\n");
  Write(dir + "/a/b/two.sql", "needle\n-- 2\n-- 3\nselect 1; -- needle again\n");
  Write(dir + "/a/b/skip.txt", "needle\n");
  Write(dir + "/a/b/data.sql", std::string("needle\0\0\0binary", 16));
  Write(dir + "/a/b/cafe.sql", "caf\xe9 needle\n");
  f->m_pQryView->SetText("select 1");
  f->m_pQryView->SetSelection(0, 0);
  FillDialog("*.sql", dir + "/a");
  kvtest::PressKey(f->m_pQryView, 'F', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitForTotals()) << Messages();
  const std::string a = dir + "/a";
  kv::fif::Options shown;
  shown.findWhat = "needle";
  shown.fileTypesText = "*.sql";
  shown.lookInText = a;
  const std::string expected = kv::fif::Header(shown) + a + "/one.sql (2): select needle from t;\r\n" + a +
                               "/b/cafe.sql (1): caf\xc3\xa9 needle\r\n" + a + "/b/two.sql (1): needle\r\n" + a +
                               "/b/two.sql (4): select 1; -- needle again\r\n" +
                               "\nTotal occurrences found: 4; Matching files: 3; Total files searched: 3";
  EXPECT_EQ(expected, Messages());
  EXPECT_EQ("Find in files completed", f->m_strStatusText);
  EXPECT_EQ("4 occurrence(s) have been found", f->Panes()->Caption());
  EXPECT_EQ((std::list<std::string>{a + "/one.sql (2): ", a + "/b/cafe.sql (1): ", a + "/b/two.sql (1): ",
                                    a + "/b/two.sql (4): "}),
            f->m_tags);
  EXPECT_EQ("needle", f->m_strTagPrefix);

  // A double-click on the first hit, the line below the header, opens its file at the line,
  // the found text selected.
  wxStyledTextCtrl* out = f->Panes()->Text();
  const int at = out->FindText(0, out->GetLength(), "one.sql (2)", 0);
  ASSERT_GE(at, 0);
  EXPECT_EQ(out->PositionFromLine(out->LineFromPosition(at)), out->FindText(0, out->GetLength(), wxString::FromUTF8(a + "/one.sql"), 0));
  ASSERT_NO_FATAL_FAILURE(OpenHitByDoubleClick("one.sql (2)", a + "/one.sql"));
  EXPECT_EQ(1, f->m_pQryView->LineFromPosition(f->m_pQryView->GetSelectionStart()));
}

// Files with a byte-order mark (UTF-8, UTF-16 in both byte orders) and Windows-1252 are searched
// in their characters, the mark no part of the first line: a UTF-16 file is no binary file, and
// a double-click on its hit opens it at the hit with the found text selected.
TEST_P(FindInFilesInput, FilesWithEachMarkAndEncodingAreSearchedInTheirText) {
  const std::string sql = "select 'h\xC3\xA9llo' as needle;\r\n-- end\r\n";
  for (const kvtest::SqlFileForm& form : kvtest::SqlFileForms()) Write(dir + "/" + form.name, form.bytes(sql));
  FillDialog("*.sql", dir);
  kvtest::PressKey(f->m_pQryView, 'F', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitForTotals()) << Messages();
  kv::fif::Options shown;
  shown.findWhat = "needle";
  shown.fileTypesText = "*.sql";
  shown.lookInText = dir;
  std::string expected = kv::fif::Header(shown);
  for (const char* name : {"latin1.sql", "utf16be.sql", "utf16le.sql", "utf8-mark.sql"})
    expected += dir + "/" + name + " (1): select 'h\xC3\xA9llo' as needle;\r\n";
  expected += "\nTotal occurrences found: 4; Matching files: 4; Total files searched: 4";
  EXPECT_EQ(expected, Messages());

  ASSERT_NO_FATAL_FAILURE(OpenHitByDoubleClick("utf16le.sql (1)", dir + "/utf16le.sql"));
  EXPECT_EQ(sql, f->m_pQryView->GetUtf8Text());
}

// A file whose bytes break the byte-order mark it begins with is searched in no encoding: its
// line in the output says what the editor says when it refuses the file, with binary files
// skipped or not, and none of its lines is a hit.
TEST_P(FindInFilesInput, FilesWhoseBytesBreakTheirMarkAreReportedNotSearched) {
  const std::string sql = "select 'h\xC3\xA9llo' as needle;\r\n-- end\r\n";
  for (const kvtest::BrokenMarkForm& form : kvtest::BrokenMarkForms()) Write(dir + "/" + form.name, form.bytes(sql));
  Write(dir + "/zz.sql", sql);
  for (bool skipBinary : {true, false}) {
    SCOPED_TRACE(skipBinary ? "binary files skipped" : "binary files searched");
    f->Panes()->Text()->ClearAll();
    FillDialog("*.sql", dir, skipBinary);
    kvtest::PressKey(f->m_pQryView, 'F', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(WaitForTotals()) << Messages();
    kv::fif::Options shown;
    shown.findWhat = "needle";
    shown.fileTypesText = "*.sql";
    shown.lookInText = dir;
    shown.skipBinary = skipBinary;
    std::string expected = kv::fif::Header(shown);
    std::vector<kvtest::BrokenMarkForm> broken = kvtest::BrokenMarkForms();
    std::sort(broken.begin(), broken.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const kvtest::BrokenMarkForm& form : broken)
      expected += dir + "/" + form.name + " (Error): The file begins with a " + form.declared +
                  " byte-order mark, but its text is not valid " + form.declared + ".\r\n";
    expected += dir + "/zz.sql (1): select 'h\xC3\xA9llo' as needle;\r\n";
    expected += "\nTotal occurrences found: 1; Matching files: 1; Total files searched: 1";
    EXPECT_EQ(expected, Messages());
  }
}

TEST_P(FindInFilesInput, TheToolbarButtonStartsASearchThatEscStops) {
  // A file large enough that the search is still reading it when Esc arrives.
  {
    std::ofstream out(dir + "/big.sql", std::ios::binary);
    std::string block;
    for (int i = 0; i < 4000; ++i) block += "select some_column, another_column from some_table; -- filler\n";
    block += "select needle;\n";
    for (int i = 0; i < 640; ++i) out << block;
  }
  CChildFrame* other = f;
  f = NewConnectedWindow();
  ASSERT_NE(f, nullptr);
  PumpFor(100);
  FillDialog("*.sql", dir);
  // Esc as soon as the search runs. The look-out stops once the test has ended (its function
  // is gone then) and after 20 s.
  struct LookOut {
    CChildFrame* searching;
    CChildFrame* other;
    bool pressed = false;
    int triesLeft = 4000;
  };
  auto look = std::make_shared<LookOut>(LookOut{f, other});
  std::shared_ptr<std::function<void()>> escWhenRunning = std::make_shared<std::function<void()>>();
  *escWhenRunning = [this, look, next = std::weak_ptr<std::function<void()>>(escWhenRunning)] {
    const auto again = next.lock();
    if (!again || look->pressed || --look->triesLeft < 0) return;
    CChildFrame* w = look->searching;
    if (w->m_bFindInFilesRunning) {
      // While this window searches, no window offers a second search.
      EXPECT_FALSE(Enabled(look->other, qwid::kFindInFiles));
      EXPECT_FALSE(Enabled(w, qwid::kFindInFiles));
      EXPECT_TRUE(Enabled(w, qwid::kStopFindInFiles));
      EXPECT_FALSE(Enabled(w, qwid::kExecute));
      w->m_pQryView->SetFocus();
      Press(WXK_ESCAPE);
      look->pressed = true;
    } else {
      kvtest::Later(5, *again);
    }
  };
  kvtest::Later(5, *escWhenRunning);
  ASSERT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kFindInFiles));
  ASSERT_TRUE(kvtest::WaitFor([&] { return look->pressed; }, 20000)) << Messages();
  ASSERT_TRUE(WaitForTotals());
  const std::string text = Messages();
  const std::string end = "\nStopped.";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(end, text.substr(text.size() - end.size())) << text.substr(text.size() > 300 ? text.size() - 300 : 0);
  EXPECT_EQ("Find in files stopped", f->m_strStatusText);
  EXPECT_TRUE(Enabled(other, qwid::kFindInFiles));
  EXPECT_TRUE(Enabled(f, qwid::kFindInFiles));
}

TEST_P(FindInFilesInput, TheDialogRefusesEmptyFieldsAndMissingFolders) {
  Write(dir + "/x.sql", "needle\n");
  struct Case {
    std::string find, types, lookIn, message;
  } cases[] = {
      {"", "*.sql", dir, "Find what is a required field."},
      {"needle", "  ", dir, "Files of type is a required field."},
      {"needle", "*.sql", " ", "Look in is a required field."},
      {"needle", "*.sql", dir + ";" + dir + "/missing/", "The folder '" + dir + "/missing' does not exist."},
  };
  for (const Case& c : cases) {
    CFindInFilesDlg dlg(f, "");
    dlg.m_cbFindWhat->SetValue(c.find);
    dlg.m_cbFileTypes->SetValue(c.types);
    dlg.m_cbLookIn->SetValue(wxString::FromUTF8(c.lookIn));
    messages.clear();
    EXPECT_FALSE(dlg.OnOK());
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(c.message, messages[0].utf8_string());
  }
  // The editor's selection is proposed, and what was searched is remembered for next time.
  f->m_pQryView->SetText("select needle from t");
  f->m_pQryView->SetSelection(7, 13);
  {
    CFindInFilesDlg dlg(f, f->FindInFilesProposal());
    EXPECT_EQ("needle", dlg.m_cbFindWhat->GetValue());
    dlg.m_cbLookIn->SetValue(wxString::FromUTF8(dir));
    dlg.m_matchCase->SetValue(true);
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(1u, dlg.m_options.folders.size());
  }
  CFindInFilesDlg again(f, "");
  EXPECT_EQ("needle", again.m_cbFindWhat->GetValue());
  EXPECT_EQ(wxString::FromUTF8(dir), again.m_cbLookIn->GetValue());
  EXPECT_TRUE(again.m_matchCase->GetValue());
}

TEST_P(FindInFilesInput, EditMenuFindInFilesOpensTheDialog) {
  Write(dir + "/m.sql", "needle\n");
  FillDialog("*.sql", dir);
  f->m_pQryView->SetText("");
  kvtest::FocusForInput(f->m_pQryView);
  // Edit > Find in Files... from the keyboard: Alt+E, then its mnemonic.
  ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'e'));
  Press('l');
  ASSERT_TRUE(WaitForTotals());
  EXPECT_EQ(std::list<std::string>{dir + "/m.sql (1): "}, f->m_tags);
}

// A search whose every line is a hit over a large tree (800 files of 3,000 lines; made in well
// under a second, searched until Esc in a few): the output arrives while the window goes on
// answering, Esc pressed on the keyboard stops the search, and the totals count only what was
// searched, "Stopped." below them.
TEST_P(FindInFilesInput, EscStopsALargeSearchWhoseOutputArrivesInSlices) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "select needle, " + std::to_string(i) + " from some_table;\n";
  for (int d = 0; d < 20; ++d)
    for (int n = 0; n < 40; ++n) Write(dir + "/tree/d" + std::to_string(d) + "/f" + std::to_string(n) + ".sql", lines);
  // How long the window keeps the user waiting: the longest time between two ticks of a
  // timer that asks for a tick every 50 ms, from the first hit shown until the search ends.
  struct Turns {
    bool watching = false;
    std::chrono::steady_clock::time_point last;
    double longest = 0;
  } turns;
  wxTimer ticks;
  ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const auto now = std::chrono::steady_clock::now();
    if (turns.watching) turns.longest = std::max(turns.longest, std::chrono::duration<double>(now - turns.last).count());
    turns.last = now;
    turns.watching = f->m_bFindInFilesRunning && !f->m_tags.empty();
  });
  ticks.Start(50);
  FillDialog("*.sql", dir + "/tree");
  kvtest::PressKey(f->m_pQryView, 'F', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return f->m_bFindInFilesRunning && f->Panes()->Text()->GetLineCount() > 20000; },
                              120000))
      << f->m_bFindInFilesRunning << " " << f->Panes()->Text()->GetLineCount();
  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_ESCAPE);
  ASSERT_TRUE(kvtest::WaitFor([&] { return !f->m_bFindInFilesRunning; }, 120000));
  ticks.Stop();
  std::fprintf(stderr, "longest wait for the window: %.2f s\n", turns.longest);
  EXPECT_LT(turns.longest, 5.0);
  EXPECT_EQ("Find in files stopped", f->m_strStatusText);
  const std::string text = Messages();
  const std::size_t totalsAt = text.rfind("Total occurrences found: ");
  ASSERT_NE(std::string::npos, totalsAt);
  int occurrences = -1, matching = -1, searched = -1;
  ASSERT_EQ(3, std::sscanf(text.c_str() + totalsAt,
                           "Total occurrences found: %d; Matching files: %d; Total files searched: %d", &occurrences,
                           &matching, &searched));
  EXPECT_EQ("\nStopped.", text.substr(text.size() - 9));
  EXPECT_LT(searched, 800);
  // Every hit counted is in the output and in the tag list.
  std::size_t hits = 0;
  for (std::size_t at = text.find(".sql ("); at != std::string::npos; at = text.find(".sql (", at + 1)) ++hits;
  EXPECT_EQ(static_cast<std::size_t>(occurrences), hits);
  EXPECT_EQ(static_cast<std::size_t>(occurrences), f->m_tags.size());
  EXPECT_EQ(f->m_nFindOccurrences, occurrences);
}

// F4 after a search opens the found files at their lines one after the other, Shift+F4 goes
// back, and arriving at the first line again says so; a line picked with a double-click is
// where the next walk begins and comes round to. A run afterwards leaves nothing to step through.
TEST_P(FindInFilesInput, F4AndShiftF4StepThroughTheFoundLines) {
  const std::string one = dir + "/one.sql", two = dir + "/two.sql";
  Write(one, "-- first\nselect needle from t;\n");
  Write(two, "needle\n-- 2\n-- 3\nselect 1; -- needle again\n");
  f->m_pQryView->SetText("");
  f->m_pQryView->SetSavePoint();
  FillDialog("*.sql", dir);
  kvtest::PressKey(f->m_pQryView, 'F', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitForTotals()) << Messages();
  ASSERT_EQ((std::list<std::string>{one + " (2): ", two + " (1): ", two + " (4): "}), f->m_tags);
  const std::string wrapped = "Reached starting point of the tag search.";
  // The key in the editor; then the window shows the file with the found text selected at the
  // line (from 1).
  auto step = [&](int modifiers, const std::string& path, int line) {
    SCOPED_TRACE(path + " (" + std::to_string(line) + ")" + (modifiers ? " Shift+F4" : " F4"));
    kvtest::PressKey(f->m_pQryView, WXK_F4, modifiers);
    EXPECT_TRUE(kvtest::WaitFor([&] {
      return f->GetDocumentPath().utf8_string() == path &&
             f->m_pQryView->LineFromPosition(f->m_pQryView->GetSelectionStart()) == line - 1 &&
             f->m_pQryView->GetSelectedText().utf8_string() == "needle";
    }, 10000)) << f->GetDocumentPath().utf8_string() << " line "
               << f->m_pQryView->LineFromPosition(f->m_pQryView->GetSelectionStart()) + 1;
    // The found line is the selected message.
    const std::string selected = f->Panes()->Text()->GetSelectedText().utf8_string();
    EXPECT_EQ(0u, selected.rfind(path + " (" + std::to_string(line) + "): ", 0)) << selected;
  };
  step(0, one, 2);
  step(0, two, 1);
  step(0, two, 4);
  EXPECT_TRUE(messages.empty());
  step(0, one, 2);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(wrapped, messages[0].utf8_string());
  step(wxMOD_SHIFT, two, 4);
  step(wxMOD_SHIFT, two, 1);
  step(wxMOD_SHIFT, one, 2);
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(wrapped, messages[1].utf8_string());

  // A double-click on the second found line opens it and starts the walk there.
  ASSERT_NO_FATAL_FAILURE(OpenHitByDoubleClick("two.sql (1)", two));
  messages.clear();
  step(0, two, 4);
  step(0, one, 2);
  EXPECT_TRUE(messages.empty());
  step(0, two, 1);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(wrapped, messages[0].utf8_string());

  // A run's messages name no files: F4 has nothing to walk.
  f->m_pQryView->SetText("select 1 as a");
  f->m_pQryView->SetSavePoint();
  kvtest::PressKey(f->m_pQryView, WXK_F5);
  ASSERT_TRUE(kvtest::WaitFor([&] { return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting(); }, 60000));
  EXPECT_TRUE(f->m_tags.empty());
  EXPECT_FALSE(Enabled(f, qwid::kNextErrorBatch));
  EXPECT_FALSE(Enabled(f, qwid::kPrevErrorBatch));
}
