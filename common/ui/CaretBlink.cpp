#include "common/ui/CaretBlink.h"

#include <dlfcn.h>

#include <type_traits>  // before the weak reference, which uses it

#include <wx/eventfilter.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>

namespace {

// The toolkit's settings object and its property reader, looked up in the toolkit libraries wx
// has already loaded.
using SettingsGetDefaultFn = void* (*)();
using ObjectGetFn = void (*)(void* object, const char* firstProperty, ...);

constexpr int kDefaultTimeoutSeconds = 10;
// A time-out longer than a day is no time-out worth a timer.
constexpr int kLongestTimeoutSeconds = 24 * 60 * 60;

}  // namespace

int DesktopCaretBlinkTimeoutMs() {
  int blink = 1;
  int seconds = kDefaultTimeoutSeconds;
  auto settingsGet = reinterpret_cast<SettingsGetDefaultFn>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
  auto objectGet = reinterpret_cast<ObjectGetFn>(dlsym(RTLD_DEFAULT, "g_object_get"));
  if (settingsGet && objectGet) {
    if (void* settings = settingsGet())
      objectGet(settings, "gtk-cursor-blink", &blink, "gtk-cursor-blink-timeout", &seconds, nullptr);
  }
  if (!blink) return 0;
  return std::clamp(seconds, 0, kLongestTimeoutSeconds) * 1000;
}

class CaretBlinkLimit::Watch : public wxEventFilter {
 public:
  Watch() {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Stop(); });
    wxEvtHandler::AddFilter(this);
  }
  ~Watch() override {
    wxEvtHandler::RemoveFilter(this);
    m_timer.Stop();
    Restore();
  }

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN ||
        type == wxEVT_MIDDLE_DOWN || type == wxEVT_MOUSEWHEEL || type == wxEVT_SET_FOCUS) {
      // dynamic_cast, not wxDynamicCast: that macro casts to the class before it checks it.
      if (auto* edit = dynamic_cast<wxStyledTextCtrl*>(event.GetEventObject())) Wake(edit);
    }
    return Event_Skip;
  }

 private:
  // Input in a control: its caret blinks again, until the time-out has passed without input.
  void Wake(wxStyledTextCtrl* edit) {
    Restore();
    m_target = edit;
    const int timeout = DesktopCaretBlinkTimeoutMs();
    if (timeout == 0)
      Stop();
    else
      m_timer.StartOnce(timeout);
  }

  // The caret stays on from here on.
  void Stop() {
    m_timer.Stop();
    wxStyledTextCtrl* edit = m_target.get();
    if (!edit || m_stopped) return;
    const int period = edit->GetCaretPeriod();
    if (period <= 0) return;
    m_period = period;
    edit->SetCaretPeriod(0);
    m_stopped = edit;
  }

  void Restore() {
    if (wxStyledTextCtrl* edit = m_stopped.get()) edit->SetCaretPeriod(m_period);
    m_stopped = nullptr;
  }

  wxTimer m_timer;
  wxWeakRef<wxStyledTextCtrl> m_target;
  wxWeakRef<wxStyledTextCtrl> m_stopped;  // the control whose blinking was stopped
  int m_period = 0;                        // and its blink period before
};

CaretBlinkLimit::CaretBlinkLimit() : m_watch(std::make_unique<Watch>()) {}

CaretBlinkLimit::~CaretBlinkLimit() = default;
