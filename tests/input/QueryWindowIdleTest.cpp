// A query window left alone lets the program sleep: its idle work starts nothing that wakes the
// program again, and the editor's caret stops blinking once the user leaves it alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "connection/ui/ConnectionStringDlg.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrameConnection.h"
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

// Watches the program's main loop (GLib's, under the toolkit) while the program is left alone:
// every time the loop goes to wait, the time it means to wait at most (-1, for good, unless
// something happens; otherwise a timer of its own is due), and every window the toolkit has
// asked to paint.
class LoopWatch : public wxEventFilter {
 public:
  LoopWatch() {
    m_context = kvtest::gtk::Call<void* (*)()>("g_main_context_default")();
    m_setPoll = kvtest::gtk::Call<void (*)(void*, PollFunc)>("g_main_context_set_poll_func");
    m_original = kvtest::gtk::Call<PollFunc (*)(void*)>("g_main_context_get_poll_func")(m_context);
    s_watch = this;
    m_setPoll(m_context, &LoopWatch::Poll);
    wxEvtHandler::AddFilter(this);
  }
  ~LoopWatch() override {
    wxEvtHandler::RemoveFilter(this);
    m_setPoll(m_context, m_original);
    s_watch = nullptr;
  }

  // Runs a real event loop for `ms` milliseconds with nothing of its own to end it: another
  // thread wakes it when the time is up (a timer would be one more thing the loop waits for).
  void LeaveAlone(int ms) {
    waits.clear();
    painted.clear();
    wxGUIEventLoop loop;
    m_watching = true;
    std::thread waker([this, ms, &loop] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      m_watching = false;
      wxTheApp->CallAfter([&loop] { loop.Exit(); });
    });
    loop.Run();
    waker.join();
  }

  int FilterEvent(wxEvent& event) override {
    if (m_watching && event.GetEventType() == wxEVT_PAINT)
      if (auto* w = wxDynamicCast(event.GetEventObject(), wxWindow))
        painted.push_back((w->GetName() + " " + w->GetClassInfo()->GetClassName()).utf8_string());
    return Event_Skip;
  }

  std::vector<int> waits;             // what the loop meant to wait each time it went to wait
  std::vector<std::string> painted;  // the windows painted

 private:
  using PollFunc = int (*)(void*, unsigned, int);
  static int Poll(void* fds, unsigned count, int timeout) {
    LoopWatch* watch = s_watch;
    if (watch->m_watching) watch->waits.push_back(timeout);
    return watch->m_original(fds, count, timeout);
  }
  static inline LoopWatch* s_watch = nullptr;
  void* m_context = nullptr;
  void (*m_setPoll)(void*, PollFunc) = nullptr;
  PollFunc m_original = nullptr;
  std::atomic<bool> m_watching{false};
};

// The desktop's caret blink time-out (seconds) for as long as this lives.
class DesktopBlinkTimeout {
 public:
  explicit DesktopBlinkTimeout(int seconds) {
    using GetDefault = void* (*)();
    using Property = void (*)(void*, const char*, ...);
    m_settings = kvtest::gtk::Call<GetDefault>("gtk_settings_get_default")();
    m_set = kvtest::gtk::Call<Property>("g_object_set");
    kvtest::gtk::Call<Property>("g_object_get")(m_settings, "gtk-cursor-blink-timeout", &m_saved, nullptr);
    m_set(m_settings, "gtk-cursor-blink-timeout", seconds, nullptr);
  }
  ~DesktopBlinkTimeout() { m_set(m_settings, "gtk-cursor-blink-timeout", m_saved, nullptr); }

 private:
  void* m_settings = nullptr;
  void (*m_set)(void*, const char*, ...) = nullptr;
  int m_saved = 10;
};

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

TEST_P(QueryWindowIdle, FourWindowsLeftAloneWaitForNothingAndPaintNothing) {
  // Four windows, each opened as a user does: Ctrl+Alt+G, the connection string typed into the
  // dialog, OK.
  InstallQueryWindowConnector();
  for (std::size_t n = 1; n <= 4; ++n) {
    kvtest::WhenModal([this](wxDialog* d) {
      auto* dialog = dynamic_cast<CConnectConnectionStringDlg*>(d);
      ASSERT_NE(dialog, nullptr);
      kvtest::FocusForInput(dialog->m_edit);
      kvtest::Type(connect.c_str());
      kvtest::ClickWindow(dialog->FindWindow(wxID_OK));
    });
    kvtest::FocusForInput(frame);
    kvtest::Press('G', wxMOD_CONTROL | wxMOD_ALT);
    ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.size() == n; }, 30000)) << "window " << n;
  }
  SetQueryWindowConnector(nullptr);
  // The dialogs are gone: the test's own watches for a dialog left open go too, so that only
  // the program's timers can run.
  kvtest::DropLaterTimers();
  CChildFrame* f = frame->m_childFrames.back()->GetChildFrame();
  ASSERT_TRUE(f->IsConnected());

  // The user clicks into the editor and leaves the program alone. The caret blinks for the
  // desktop's time-out (a second here), then stays on, and nothing wakes the program any more.
  // The pointer's move over the editor shows the toolkit's overlay scroll bars, which fade out
  // about three seconds later: a one-off animation the watch starts after.
  DesktopBlinkTimeout timeout(1);
  kvtest::ClickWindow(f->m_pQryView);
  ASSERT_TRUE(f->m_pQryView->HasFocus());
  const int period = f->m_pQryView->GetCaretPeriod();
  EXPECT_GT(period, 0);
  IdlePassesOver(f, 4000);
  // Left alone, the program waits without a time-out each time it waits (no timer of its own is
  // due; 0 is a look at what is ready, as the loop starts), it goes to wait only once or twice,
  // and no window of it is asked to paint. (The processor time the windows take when left
  // alone: bench_gui_idle_windows.)
  {
    LoopWatch watch;
    watch.LeaveAlone(5000);
    EXPECT_THAT(watch.waits, testing::Each(testing::Le(0))) << "a timer is due (the loop's waits in ms)";
    EXPECT_LE(watch.waits.size(), 3u) << "the loop woke up again and again";
    EXPECT_EQ(watch.painted, std::vector<std::string>{});
  }
  EXPECT_LE(IdlePassesOver(f, 2000), 3);
  EXPECT_EQ(f->m_pQryView->GetCaretPeriod(), 0);

  // A key brings the blinking back.
  kvtest::Press(WXK_END);
  EXPECT_EQ(f->m_pQryView->GetCaretPeriod(), period);
}
