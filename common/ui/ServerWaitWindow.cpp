#include "common/ui/ServerWaitWindow.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

#include "common/ui/MessageBox.h"
#include "platform/uithread/ServerWait.h"
#include "platform/uithread/ui/UiThread.h"

namespace {

constexpr int kTickMs = 100;

// The window that keeps taking input during waits (ServerWaitKeepsInput), if any.
wxWindow* g_keepsInput = nullptr;

std::string ElapsedText(std::chrono::steady_clock::duration elapsed) {
  const long seconds = long(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
  if (seconds < 60) return "Time elapsed: " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  const long minutes = seconds / 60, rest = seconds % 60;
  return "Time elapsed: " + std::to_string(minutes) + (minutes == 1 ? " minute " : " minutes ") +
         std::to_string(rest) + (rest == 1 ? " second" : " seconds");
}

// Over the window it stands for, but clear of the window that keeps taking input during the wait
// (a progress window, which stands there too): its Stop must stay in sight and in reach. Below
// that window, else above, right or left of it, wherever the whole wait window fits on the screen.
void PlaceWaitWindow(wxDialog* dialog) {
  dialog->CentreOnParent();
  wxWindow* kept = g_keepsInput;
  if (kept == nullptr || !kept->IsShownOnScreen()) return;
  const wxRect keep = kept->GetScreenRect();
  const wxRect own = dialog->GetScreenRect();
  if (!own.Intersects(keep)) return;
  const int gap = dialog->FromDIP(8);
  const int display = wxDisplay::GetFromWindow(kept);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
  const int x = keep.x + (keep.width - own.width) / 2;
  const int y = keep.y + (keep.height - own.height) / 2;
  const wxPoint places[] = {{x, keep.GetBottom() + 1 + gap},
                            {x, keep.y - gap - own.height},
                            {keep.GetRight() + 1 + gap, y},
                            {keep.x - gap - own.width, y}};
  for (const wxPoint& at : places) {
    if (area.Contains(wxRect(at, own.GetSize()))) {
      dialog->Move(at);
      return;
    }
  }
  dialog->Move(places[0]);
}

class WaitDialog : public wxDialog {
 public:
  WaitDialog(wxWindow* parent, kv::wait::Call& call)
      : wxDialog(parent, wxID_ANY, kProgramCaption, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU,
                 kServerWaitWindowName),
        m_call(call) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_what = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(call.What()), wxDefaultPosition, wxDefaultSize, 0,
                              "ServerWaitWhat");
    m_what->Wrap(FromDIP(420));
    m_elapsed = new wxStaticText(this, wxID_ANY, ElapsedText(std::chrono::steady_clock::now() - call.Started()),
                                 wxDefaultPosition, wxDefaultSize, 0, "ServerWaitElapsed");
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    sizer->Add(m_what, 0, wxALL, FromDIP(12));
    sizer->Add(m_elapsed, 0, wxLEFT | wxRIGHT, FromDIP(12));
    sizer->Add(m_cancel, 0, wxALIGN_RIGHT | wxALL, FromDIP(12));
    SetSizerAndFit(sizer);
    m_cancel->SetDefault();
    SetEscapeId(wxID_CANCEL);
    SetAffirmativeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CancelCall(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      if (e.CanVeto()) e.Veto();
      CancelCall();
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_ESCAPE || e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) {
        CancelCall();
        return;
      }
      e.Skip();
    });
  }

  void Tick() {
    m_elapsed->SetLabel(ElapsedText(std::chrono::steady_clock::now() - m_call.Started()));
    // Canceled from elsewhere (a progress window's Stop): it says so too.
    if (m_call.CancelAsked() && m_cancel->IsEnabled()) ShowCanceling();
  }

  void CancelCall() {
    if (m_call.CancelAsked()) return;
    m_call.Cancel();
    ShowCanceling();
  }

 private:
  void ShowCanceling() {
    m_what->SetLabel(wxString::FromUTF8(m_call.What()) + "\n\nCanceling...");
    m_what->Wrap(FromDIP(420));
    m_cancel->Disable();
    Fit();
    // Grown by the line: still clear of the window beside it.
    if (g_keepsInput != nullptr && g_keepsInput->IsShownOnScreen() &&
        GetScreenRect().Intersects(g_keepsInput->GetScreenRect()))
      PlaceWaitWindow(this);
  }

  kv::wait::Call& m_call;
  wxStaticText* m_what;
  wxStaticText* m_elapsed;
  wxButton* m_cancel;
};

class Ticker : public wxTimer {
 public:
  explicit Ticker(std::function<void()> fn) : m_fn(std::move(fn)) {}
  void Notify() override { m_fn(); }

 private:
  std::function<void()> m_fn;
};

// The window the wait window stands over: the active top-level window, else the main one.
wxWindow* WaitParent() {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* t = dynamic_cast<wxTopLevelWindow*>(w); t && t->IsShown() && t->IsActive()) return t;
  return top && top->IsShown() ? top : nullptr;
}

// The calls waited for now, the innermost last, with their wait windows once shown.
struct Waiting {
  kv::wait::Call* call;
  WaitDialog* dialog;
};
std::vector<Waiting>& WaitStack() {
  static std::vector<Waiting> stack;
  return stack;
}

class WxWaiter : public kv::wait::Waiter {
 public:
  void Wait(kv::wait::Call& call) override {
    // The keyboard goes back where it was once the wait is over, before anything that follows
    // (a dialog the waiting code shows next) takes it.
    wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
    {
      // Every window keeps painting but takes no input until the call is over (but a window that
      // must keep it, whose Stop ends the work).
      wxWindowDisabler disabler(g_keepsInput);
      auto busy = std::make_unique<wxBusyCursor>();
      wxGUIEventLoop loop;
      // The loop is this function's; a wake-up that comes after it has gone finds the flag down.
      auto active = std::make_shared<bool>(true);
      auto leave = [&loop] {
        if (loop.IsRunning()) loop.ScheduleExit();
      };
      WaitDialog* dialog = nullptr;
      int suspendedBusy = 0;
      WaitStack().push_back({&call, nullptr});
      const std::size_t index = WaitStack().size() - 1;
      struct Pop {
        ~Pop() { WaitStack().pop_back(); }
      } pop;
      const auto delay = kv::wait::WindowDelay();
      Ticker ticker([&] {
        if (call.WaitOver()) {
          leave();
          return;
        }
        if (!dialog && std::chrono::steady_clock::now() - call.Started() >= delay) {
          busy.reset();
          // The code that waits may hold busy cursors of its own: while the wait window offers
          // Cancel, the pointer is the ordinary one.
          while (wxIsBusy()) {
            wxEndBusyCursor();
            ++suspendedBusy;
          }
          dialog = new WaitDialog(WaitParent(), call);
          WaitStack()[index].dialog = dialog;
          dialog->Tick();
          PlaceWaitWindow(dialog);
          dialog->Show();
          // Not raised by the program: taking the keyboard from the desktop here would leave the
          // desktop's idea of the last focus change newer than a dialog shown after the wait,
          // which would then not get the keyboard. The desktop gives a new dialog its focus.
          if (wxWindow* button = dialog->FindWindow(wxID_CANCEL)) button->SetFocus();
        } else if (dialog) {
          dialog->Tick();
        }
      });
      call.OnEnd([active, &leave] {
        if (*active) leave();
      });
      if (!call.WaitOver()) {
        ticker.Start(kTickMs);
        loop.Run();
        ticker.Stop();
      }
      *active = false;
      WaitStack()[index].dialog = nullptr;
      // Gone at once, not at the next idle time, when it could take the keyboard from a window
      // shown meanwhile.
      if (dialog) {
        dialog->Hide();
        delete dialog;
      }
      for (; suspendedBusy > 0; --suspendedBusy) wxBeginBusyCursor();
    }
    if (focus && focus->IsShownOnScreen() && focus->IsEnabled()) focus->SetFocus();
  }
};

}  // namespace

void InstallServerWaitWindow() {
  if (!kv::uithread::HasDispatcher()) kv::uithread::ui::InstallDispatcher();
  if (!kv::wait::HasWaiter()) kv::wait::SetWaiter(std::make_shared<WxWaiter>());
}

ServerWaitKeepsInput::ServerWaitKeepsInput(wxWindow* window) : m_previous(g_keepsInput) { g_keepsInput = window; }

ServerWaitKeepsInput::~ServerWaitKeepsInput() { g_keepsInput = m_previous; }

void CancelServerWait() {
  if (WaitStack().empty()) return;
  const Waiting& waiting = WaitStack().back();
  if (waiting.dialog != nullptr)
    waiting.dialog->CancelCall();
  else
    waiting.call->Cancel();
}
