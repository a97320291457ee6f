#pragma once
// The wait window of a call that waits on a server, found and answered the way a user answers it.
// A wait runs an event loop of its own inside the code that waits, so a test acts in it from a
// timer, as WhenModal does for a modal dialog.
#include <wx/dialog.h>
#include <wx/stattext.h>

#include <functional>
#include <string>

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

}  // namespace kvtest
