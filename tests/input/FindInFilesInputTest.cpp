// Find in Files in a real query window: Ctrl+Shift+F opens the dialog, Enter searches a small
// tree, the hits fill the messages and the tag list and a double-click opens one at its line;
// the toolbar's button starts a search over a large file that Esc stops; while one window
// searches, no other window offers a search; the dialog refuses what cannot be searched.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stc/stc.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/FindInFilesDlg.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"
#include "support/QueryWindowFixture.h"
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
  // Answers the dialog once it is up: the texts, then Enter on the Find button.
  void FillDialog(const std::string& types, const std::string& lookIn, bool skipBinary = true) {
    kvtest::WhenModal([=](wxDialog* d) {
      auto* dlg = dynamic_cast<CFindInFilesDlg*>(d);
      if (!dlg) return;
      dlg->m_cbFileTypes->SetValue(types);
      dlg->m_cbLookIn->SetValue(wxString::FromUTF8(lookIn));
      dlg->m_skipBinary->SetValue(skipBinary);
      dlg->m_cbFindWhat->SetFocus();
      kvtest::Settle();
      dlg->m_cbFindWhat->SelectAll();
      kvtest::Type("needle");
      Press(WXK_RETURN);
    });
  }
  bool WaitForSearch() {
    return kvtest::WaitFor([&] { return !f->m_bFindInFilesRunning && !frame->IsFindInFilesActive(); }, 60000);
  }
  std::string Messages() { return f->Panes()->Text()->GetText().utf8_string(); }

  CChildFrame* f = nullptr;
  std::string dir;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, FindInFilesInput, testing::Values("SQLite"));

TEST_P(FindInFilesInput, CtrlShiftFSearchesAndADoubleClickOpensTheHit) {
  Write(dir + "/a/one.sql", "-- first\nselect needle from t;\n");
  Write(dir + "/a/b/two.sql", "needle\n-- 2\n-- 3\nselect 1; -- needle again\n");
  Write(dir + "/a/b/skip.txt", "needle\n");
  Write(dir + "/a/b/data.sql", std::string("needle\0\0\0binary", 16));
  f->m_pQryView->SetText("select 1");
  f->m_pQryView->SetSelection(0, 0);
  FillDialog("*.sql", dir + "/a");
  kvtest::PressKey(f->m_pQryView, 'F', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->IsFindInFilesActive() || f->m_bFindInFilesRunning; }));
  ASSERT_TRUE(WaitForSearch());
  PumpFor(300);
  const std::string a = dir + "/a";
  const std::string text = Messages();
  const std::string expected = "             Find what: 'needle'\n" +
                               std::string("         Files of type: *.sql\n") +
                               "               Look in: " + a + "\n";
  ASSERT_EQ(expected, text.substr(0, expected.size()));
  const std::string hits = a + "/one.sql (2): select needle from t;\r\n" + a + "/b/two.sql (1): needle\r\n" + a +
                           "/b/two.sql (4): select 1; -- needle again\r\n" +
                           "\nTotal occurrences found: 3; Matching files: 2; Total files searched: 2";
  EXPECT_EQ(hits, text.substr(text.size() - std::min(hits.size(), text.size()))) << text;
  EXPECT_EQ("Find in files completed", f->m_strStatusText);
  EXPECT_EQ("3 occurrence(s) have been found", f->Panes()->Caption());
  EXPECT_EQ((std::list<std::string>{a + "/one.sql (2): ", a + "/b/two.sql (1): ", a + "/b/two.sql (4): "}), f->m_tags);
  EXPECT_EQ("needle", f->m_strTagPrefix);

  // A double-click on the last hit opens its file at the line, the found text selected.
  wxStyledTextCtrl* out = f->Panes()->Text();
  const int at = out->FindText(0, out->GetLength(), "two.sql (4)", 0);
  ASSERT_GE(at, 0);
  out->SetFocus();
  out->GotoPos(at);
  out->SetXOffset(0);
  PumpFor(50);
  kvtest::WaitOutDoubleClick();
  kvtest::DoubleClickPoint(out, out->PointFromPosition(at) + wxPoint(3, out->TextHeight(0) / 2));
  kvtest::LastClick() = std::chrono::steady_clock::now();
  ASSERT_TRUE(kvtest::WaitFor([&] { return f->GetDocumentPath().utf8_string() == a + "/b/two.sql"; }));
  PumpFor(100);
  EXPECT_EQ(3, f->m_pQryView->LineFromPosition(f->m_pQryView->GetSelectionStart()));
  EXPECT_EQ("needle", f->m_pQryView->GetSelectedText().utf8_string());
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
  ASSERT_TRUE(WaitForSearch());
  PumpFor(300);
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
  Press('e', wxMOD_ALT);
  PumpFor(200);
  Press('l');
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->IsFindInFilesActive() || f->m_bFindInFilesRunning; }));
  ASSERT_TRUE(WaitForSearch());
  PumpFor(300);
  EXPECT_EQ(std::list<std::string>{dir + "/m.sql (1): "}, f->m_tags);
}
