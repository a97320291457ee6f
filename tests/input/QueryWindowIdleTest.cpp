// A query window left alone lets the program sleep: its idle work starts nothing that wakes the
// program again.
#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <cstdlib>

#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildToolBar.h"
#include "querywin/ui/QueryWindowIds.h"
#include "support/QueryWindowFixture.h"
#include "support/UiActions.h"

namespace {

// Counts the idle passes a window sees while a real event loop runs for `ms` milliseconds.
// A quiet program goes idle once after each thing that happened and then sleeps; a program
// that keeps waking itself goes idle hundreds of times a second.
struct IdleCounter : wxEvtHandler {
  int passes = 0;
  void OnIdle(wxIdleEvent& e) {
    ++passes;
    e.Skip();
  }
};

int IdlePassesOver(wxWindow* window, int ms) {
  IdleCounter counter;
  window->Bind(wxEVT_IDLE, &IdleCounter::OnIdle, &counter);
  wxGUIEventLoop loop;
  wxTimer stop;
  stop.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
  stop.StartOnce(ms);
  loop.Run();
  window->Unbind(wxEVT_IDLE, &IdleCounter::OnIdle, &counter);
  return counter.passes;
}

class QueryWindowIdle : public kvtest::QueryWindowFixture {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, QueryWindowIdle, testing::Values("SQLite"));

TEST_P(QueryWindowIdle, AnIdleWindowSleepsAndPasteStillFollowsTheClipboard) {
  IQueryWindow* window = frame->NewQueryWindow(wxString::FromUTF8(connect));
  ASSERT_NE(window, nullptr);
  CChildFrame* f = window->GetChildFrame();
  ASSERT_NE(f, nullptr);
  IdlePassesOver(frame, 300);

  // The user clicks into the editor, whose Paste the toolbar shows, and leaves the window alone.
  kvtest::ClickWindow(f->m_pQryView);
  kvtest::PumpFor(200);
  EXPECT_LT(IdlePassesOver(f, 500), 15);

  // Another program puts text on the clipboard: the toolbar's Paste comes up on its own, and the
  // window goes quiet again afterwards.
  ASSERT_FALSE(f->m_wndToolBar->GetToolEnabled(qwid::kEditPaste));
  std::system("printf 'select 1' | timeout 20 xclip -selection clipboard -i -loops 20 2>/dev/null &");
  EXPECT_TRUE(kvtest::WaitFor([&] { return f->m_wndToolBar->GetToolEnabled(qwid::kEditPaste); }));
  EXPECT_LT(IdlePassesOver(f, 500), 15);
}
