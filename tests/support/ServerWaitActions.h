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

#include <functional>
#include <string>
#include <vector>

#include "common/ui/ServerWaitWindow.h"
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

}  // namespace kvtest
