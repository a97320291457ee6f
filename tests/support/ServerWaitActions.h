#pragma once
// The wait window of a call that waits on a server, found and answered the way a user answers it:
// Esc, Return or a click on Cancel. A wait runs an event loop of its own inside the code that
// waits, so a test acts in it from a timer, as WhenModal does for a modal dialog. Every wait window
// that shows can be noted, and a timer shows that the program goes on while a call waits.
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/ServerWaitWindow.h"
#include "exec/QueryRunData.h"
#include "platform/uithread/ServerWait.h"
#include "querywin/ui/QueryWindowShell.h"
#include "support/MainFrameTest.h"
#include "support/UiActions.h"

namespace kvtest {

// The wait window shown now, if any.
inline wxDialog* ServerWaitWindow() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->GetName() == kServerWaitWindowName) return d;
  return nullptr;
}

// What the wait window says is waited for.
inline std::string ServerWaitText(wxDialog* wait) {
  auto* what = dynamic_cast<wxStaticText*>(wait->FindWindow("ServerWaitWhat"));
  return what ? what->GetLabel().utf8_string() : std::string();
}

// Runs `fn` with the wait window once it is up (looked for every 100 ms, for at most `ms`).
inline void WhenServerWait(std::function<void(wxDialog*)> fn, int ms = 30000) {
  if (ms <= 0) return;
  Later(100, [fn, ms] {
    wxDialog* wait = ServerWaitWindow();
    if (!wait) {
      WhenServerWait(fn, ms - 100);
      return;
    }
    fn(wait);
  });
}

// Notes every wait window that shows while it lives, with what it says then.
class WaitWindowWatch : public wxEventFilter {
 public:
  WaitWindowWatch() { wxEvtHandler::AddFilter(this); }
  ~WaitWindowWatch() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
      if (auto* d = dynamic_cast<wxDialog*>(event.GetEventObject()); d != nullptr && d->GetName() == kServerWaitWindowName)
        shown.push_back(ServerWaitText(d));
    return Event_Skip;
  }
  std::vector<std::string> shown;
};

// A key pressed in the wait window. There is no desktop to give the new window the keyboard
// here: the keyboard follows the pointer, which goes over the window first.
inline void PressInWaitWindow(wxDialog* wait, int key) {
  wxWindow* cancel = wait->FindWindow(wxID_CANCEL);
  FocusForInput(cancel != nullptr ? cancel : wait);
  wxUIActionSimulator sim;
  sim.MouseMove(wait->GetScreenRect().GetPosition() + wxPoint(4, 4));
  Settle(3);
  Press(key);
}

// The ways to the wait window's Cancel.
enum class CancelBy { Esc, Return, Click };

inline const char* CancelByName(CancelBy how) {
  return how == CancelBy::Esc ? "Esc" : how == CancelBy::Return ? "Return" : "a click on Cancel";
}

inline void CancelWait(wxDialog* d, CancelBy how) {
  wxWindow* cancel = d->FindWindow(wxID_CANCEL);
  if (cancel == nullptr) return;
  if (how == CancelBy::Click) {
    ClickWindow(cancel);
    return;
  }
  PressInWaitWindow(d, how == CancelBy::Esc ? WXK_ESCAPE : WXK_RETURN);
}

// Shows that the program keeps answering while a call waits: a timer of the test fires every
// 100 ms and asks a window to repaint; the ticks and the paints that came are counted.
class Liveliness {
 public:
  explicit Liveliness(wxWindow* window) : m_window(window) {
    m_window->Bind(wxEVT_PAINT, &Liveliness::OnPaint, this);
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      ++ticks;
      if (m_window) m_window->Refresh();
    });
    m_timer.Start(100);
  }
  ~Liveliness() {
    m_timer.Stop();
    if (m_window) m_window->Unbind(wxEVT_PAINT, &Liveliness::OnPaint, this);
  }
  int ticks = 0;
  int paints = 0;

 private:
  void OnPaint(wxPaintEvent& event) {
    ++paints;
    event.Skip();
  }
  wxWeakRef<wxWindow> m_window;
  wxTimer m_timer;
};

// The main frame of a test that stops a server's process, shown as the program shows it. Its end
// comes once the test's servers run again: every window goes, the runs they leave in drivers
// (and those the test kept) are waited for, and the program's own wait for a cancel and its own
// answers to boxes come back.
class FrameOnStoppedServers {
 public:
  // Creates the frame and shows it at (x, y), 1400 by 1000; null when it cannot be created.
  CMainFrame* Show(int x, int y) {
    frame = new CMainFrame();
    m_alive = frame;
    if (!frame->Create()) return nullptr;
    frame->SetSize(x, y, 1400, 1000);
    frame->Show();
    PumpFor(50);
    return frame;
  }

  void End(std::vector<std::shared_ptr<QueryRunData>> runs = {}) {
    if (m_alive) {
      for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames))
        if (std::shared_ptr<QueryRunData> data = w->GetChildFrame()->RunData()) runs.push_back(data);
      DestroyQuietly(frame);
      PumpFor(50);
    }
    for (auto& data : runs) EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
    kv::wait::SetCancelGraceTime(std::chrono::seconds(5));
    SetQueryWindowConnector(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  bool Alive() const { return m_alive != nullptr; }
  // The frame is gone or on its way.
  bool Going() const { return !m_alive || m_alive->IsBeingDeleted(); }

  CMainFrame* frame = nullptr;

 private:
  wxWeakRef<CMainFrame> m_alive;
};

}  // namespace kvtest
