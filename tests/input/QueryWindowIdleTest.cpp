// A query window left alone lets the program sleep: its idle work starts nothing that wakes the
// program again, and the editor's caret stops blinking once the user leaves it alone.
#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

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

// The CPU time this process has used (user and system, all threads), in clock ticks.
long CpuTicks() {
  std::ifstream in("/proc/self/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis start with the third, the state; the
  // user and system times are the 14th and 15th.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// Runs a real event loop for `ms` milliseconds; the CPU ticks and the idle passes of `window`
// meanwhile.
struct IdleFigures {
  long ticks = 0;
  int passes = 0;
};
IdleFigures IdleOver(wxWindow* window, int ms) {
  const long before = CpuTicks();
  IdleFigures figures;
  figures.passes = IdlePassesOver(window, ms);
  figures.ticks = CpuTicks() - before;
  return figures;
}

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

TEST_P(QueryWindowIdle, FourWindowsLeftAloneUseNoProcessorTime) {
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
  CChildFrame* f = frame->m_childFrames.back()->GetChildFrame();
  ASSERT_TRUE(f->IsConnected());

  // The user clicks into the editor and leaves the program alone. The caret blinks for the
  // desktop's time-out (a second here), then stays on, and nothing wakes the program any more.
  // The pointer's move over the editor shows the toolkit's overlay scroll bars, which fade out
  // about three seconds later: a one-off animation the measure starts after.
  DesktopBlinkTimeout timeout(1);
  kvtest::ClickWindow(f->m_pQryView);
  ASSERT_TRUE(f->m_pQryView->HasFocus());
  const int period = f->m_pQryView->GetCaretPeriod();
  EXPECT_GT(period, 0);
  IdleOver(f, 4000);
  const IdleFigures quiet = IdleOver(f, 5000);
  EXPECT_LE(quiet.ticks, 2) << "idle passes " << quiet.passes;
  EXPECT_LE(quiet.passes, 3);
  EXPECT_EQ(f->m_pQryView->GetCaretPeriod(), 0);

  // A key brings the blinking back.
  kvtest::Press(WXK_END);
  EXPECT_EQ(f->m_pQryView->GetCaretPeriod(), period);
}
