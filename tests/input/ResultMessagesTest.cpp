// From a message line to its source in a real query window: a double-click on a tagged error
// selects its batch in the editor, a double-click on a Find in Files line opens the file at the
// line, and the text's context menu opens a found file in a new window.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/stc/stc.h>

#include <fstream>
#include <string>

#include "querywin/ui/CFStatusBar.h"
#include "common/ui/CommandState.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"
#include "support/QueryWindowFixture.h"
#include "support/UiActions.h"

namespace {

using kvtest::Press;
using kvtest::Pump;
using kvtest::PumpFor;

class ResultMessages : public kvtest::QueryWindowFixture {
 protected:
  void SetUp() override {
    kvtest::QueryWindowFixture::SetUp();
    if (IsSkipped()) return;
    f = NewConnectedWindow();
    ASSERT_NE(f, nullptr);
  }
  // Double-clicks the text a little after a place in it.
  void DoubleClickAt(wxStyledTextCtrl* text, int position) {
    text->SetFocus();
    text->GotoPos(position);
    text->SetXOffset(0);
    PumpFor(50);
    kvtest::WaitOutDoubleClick();
    const wxPoint p = text->PointFromPosition(position) + wxPoint(3, text->TextHeight(0) / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(text->ClientToScreen(p));
    PumpFor(30);
    sim.MouseDblClick();
    kvtest::LastClick() = std::chrono::steady_clock::now();
    PumpFor(300);
  }
  // Shows a text in the messages as the output of a Find in Files run.
  wxStyledTextCtrl* ShowFoundLines(const std::string& lines) {
    f->m_bFindInFilesOutput = true;
    {
      QueryRunData::Guard guard(f->RunData()->m_lock);
      f->RunData()->m_strMessages = lines;
    }
    f->Panes()->ShowMessagesPane();
    Pump();
    return f->Panes()->Text();
  }
  CChildFrame* f = nullptr;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, ResultMessages, testing::Values("SQLite"));

TEST_P(ResultMessages, DoubleClickOnAnErrorSelectsItsBatch) {
  f->m_bStopOnError = false;
  f->m_strBatchSeparator = "GO";
  F5(f, "select 1 as a\nGO\nselect * from kv_missing_table\nwhere 1 = 1\nGO\nselect 2 as b");
  ASSERT_TRUE(WaitForRun(f));
  Pump();
  // The messages, shown with Ctrl+Alt+M from the grid.
  wxStyledTextCtrl* text = f->Panes()->Text();
  if (!text->IsShown()) {
    f->Panes()->ActiveGrid()->SetFocus();
    Press('M', wxMOD_CONTROL | wxMOD_ALT);
  }
  ASSERT_TRUE(text->IsShown());
  const int tag = text->FindText(0, text->GetLength(), "<eb", 0);
  ASSERT_GE(tag, 0) << text->GetText().utf8_string();
  const std::string line = text->GetLineText(text->LineFromPosition(tag)).utf8_string();
  DoubleClickAt(text, tag + 8);
  // The editor shows the first line of the failing batch; the message is selected without its
  // tags.
  EXPECT_EQ("select * from kv_missing_table", f->m_pQryView->GetSelectedText().utf8_string());
  const std::string selected = text->GetSelectedText().utf8_string();
  EXPECT_EQ(std::string::npos, selected.find("<eb")) << selected;
  EXPECT_NE(std::string::npos, line.find(selected)) << selected;
  EXPECT_FALSE(selected.empty());

  // A double-click on an ordinary word only selects the word.
  text->SetFocus();
  const int word = text->FindText(0, text->GetLength(), "Query", 0);
  if (word >= 0) {
    f->m_pQryView->SetSelection(0, 0);
    DoubleClickAt(text, word + 1);
    EXPECT_EQ("", f->m_pQryView->GetSelectedText().utf8_string());
  }
}

TEST_P(ResultMessages, AFindInFilesLineOpensItsFileAtTheLine) {
  const std::string dir = kvtest::MakeTempDir("fif");
  const std::string path = dir + "/found.sql";
  {
    std::ofstream out(path);
    for (int i = 1; i <= 15; ++i) out << (i == 12 || i == 3 ? "select needle from t" : "-- line") << "\n";
  }
  f->m_strTagPrefix = "needle";
  wxStyledTextCtrl* text = ShowFoundLines(path + " (3): select needle from t\n" + path + " (12): select needle from t\n");
  f->m_tags = {path + " (3): ", path + " (12): "};
  const int second = text->PositionFromLine(1);
  DoubleClickAt(text, second + 2);
  EXPECT_EQ(path, f->GetDocumentPath().utf8_string());
  EXPECT_EQ("needle", f->m_pQryView->GetSelectedText().utf8_string());
  EXPECT_EQ(11, f->m_pQryView->LineFromPosition(f->m_pQryView->GetSelectionStart()));
  // The found line is the selected message and the current tag, where F4 starts.
  EXPECT_EQ(path + " (12): select needle from t", text->GetSelectedText().utf8_string());
  EXPECT_EQ(2u, f->m_tags.size());
  EXPECT_EQ(1, f->m_tagCycle.current);
  EXPECT_EQ(1, f->m_tagCycle.start);

  // The text's menu opens the file of the line under the mouse in a new window on this
  // window's connection ("&Open" > "File with &Current Connection").
  const std::size_t windows = frame->m_childFrames.size();
  kvtest::WaitOutDoubleClick();
  kvtest::Later(400, [] {
    Press('o');
    Press('c');
  });
  text->GotoPos(2);
  text->SetXOffset(0);
  Pump();
  const wxPoint p = text->PointFromPosition(text->PositionFromLine(0) + 2) + wxPoint(3, text->TextHeight(0) / 2);
  kvtest::ClickPoint(text, p, wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.size() == windows + 1; }));
  PumpFor(200);
  CChildFrame* other = frame->m_childFrames.back()->GetChildFrame();
  EXPECT_EQ(path, other->GetDocumentPath().utf8_string());
  EXPECT_EQ(2, other->m_pQryView->LineFromPosition(other->m_pQryView->GetSelectionStart()));
  EXPECT_EQ("needle", other->m_pQryView->GetSelectedText().utf8_string());
}

// F8 while a run goes on shows its messages so far again, the selection kept.
class ResultMessagesPg : public ResultMessages {};

INSTANTIATE_TEST_SUITE_P(Server, ResultMessagesPg, testing::Values("PostgreSQL"));

TEST_P(ResultMessagesPg, F8RefreshesTheMessagesOfARunningRun) {
  f->m_bStopOnError = false;
  f->m_strBatchSeparator = "GO";
  F5(f, "select * from kv_missing_table\nGO\nselect pg_sleep(30) as s");
  ASSERT_TRUE(kvtest::WaitFor([&] { return f->RunData()->MessagesCopy().find("kv_missing_table") != std::string::npos; }, 20000));
  ASSERT_TRUE(f->RunData()->m_bExecuting.load());
  f->Panes()->ShowMessagesPane();
  Pump();
  wxStyledTextCtrl* text = f->Panes()->Text();
  ASSERT_TRUE(text->IsShown());
  text->SetFocus();
  ASSERT_TRUE(kvtest::WaitFor([text] { return wxWindow::FindFocus() == text; }));
  // What a refresh must bring back.
  const bool readOnly = text->GetReadOnly();
  text->SetReadOnly(false);
  text->SetText("stale");
  text->SetReadOnly(readOnly);
  text->SetSelection(1, 3);
  Press(WXK_F8);
  EXPECT_TRUE(kvtest::WaitFor([text] { return text->GetText().Find("kv_missing_table") != wxNOT_FOUND; }));
  EXPECT_EQ(1, text->GetSelectionStart());
  EXPECT_EQ(3, text->GetSelectionEnd());
  // Esc ends the run; with nothing running F8 is not offered.
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitForRun(f));
  Pump();
  EXPECT_FALSE(kvcmd::QueryCommand(text, qwid::kRefresh).enabled);
}
