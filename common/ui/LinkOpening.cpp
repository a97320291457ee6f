#include "common/ui/LinkOpening.h"

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <utility>
#include <vector>

#include "common/ErrorText.h"
#include "common/LinkOpener.h"
#include "common/ui/MessageBox.h"

namespace {

void ShowFailure(wxWindow* owner, const std::string& error) {
  KvMessageBox(wxString::FromUTF8(error.empty() ? std::string(kUnknownErrorText) : error), wxOK | wxICON_STOP, owner);
}

struct Watch {
  std::unique_ptr<kv::shell::StartedOpener> opener;
  wxWeakRef<wxWindow> owner;
  std::function<void()> opened;
};

// The openers being watched and the timer that looks at them, while there are any. All of it
// lives on the UI thread.
struct Watches {
  std::vector<Watch> list;
  wxTimer* timer = nullptr;
  std::function<void()> busy, idle;
  bool busyNoted = false;
  ~Watches() {
    // A component unloaded after its last watch: its timer goes with it. At the program's end
    // the toolkit is gone already, and so is every timer.
    if (wxTheApp) delete timer;
  }
};

Watches& All() {
  static Watches watches;
  return watches;
}

void Report(Watch& watch, const std::string& error) {
  wxWindow* owner = watch.owner.get();
  if (owner && owner->IsBeingDeleted()) owner = nullptr;
  if (!error.empty())
    ShowFailure(owner, error);
  else if (owner && watch.opened)
    watch.opened();
}

void Look() {
  Watches& w = All();
  // The ended ones leave the list before they are reported: a report's message box lets the
  // timer tick again meanwhile.
  std::vector<std::pair<Watch, std::string>> ended;
  for (auto it = w.list.begin(); it != w.list.end();) {
    std::string error;
    if (it->opener->HasEnded(error)) {
      ended.emplace_back(std::move(*it), error);
      it = w.list.erase(it);
    } else {
      ++it;
    }
  }
  if (w.list.empty() && w.timer) w.timer->Stop();
  for (auto& [watch, error] : ended) Report(watch, error);
  if (w.list.empty() && w.busyNoted) {
    w.busyNoted = false;
    if (w.idle) w.idle();
  }
}

}  // namespace

void WatchOpener(wxWindow* owner, std::unique_ptr<kv::shell::StartedOpener> opener, std::function<void()> opened) {
  if (!opener) return;
  // One that has ended already (a test's opener) is reported at once.
  if (std::string error; opener->HasEnded(error)) {
    Watch watch{std::move(opener), owner, std::move(opened)};
    Report(watch, error);
    return;
  }
  Watches& w = All();
  if (!w.busyNoted) {
    w.busyNoted = true;
    if (w.busy) w.busy();
  }
  w.list.push_back(Watch{std::move(opener), owner, std::move(opened)});
  if (!w.timer) {
    w.timer = new wxTimer();
    w.timer->Bind(wxEVT_TIMER, [](wxTimerEvent&) { Look(); });
  }
  if (!w.timer->IsRunning()) w.timer->Start(100);
}

bool OpenLinkFromWindow(wxWindow* owner, const std::string& link, std::function<void()> opened) {
  std::string error;
  wxBusyCursor wait;
  std::unique_ptr<kv::shell::StartedOpener> opener = StartOpeningLink(link, error);
  if (!opener) {
    ShowFailure(owner, error);
    return false;
  }
  WatchOpener(owner, std::move(opener), std::move(opened));
  return true;
}

bool ShowFolderFromWindow(wxWindow* owner, const std::string& path) {
  std::string error;
  wxBusyCursor wait;
  std::unique_ptr<kv::shell::StartedOpener> opener = StartShowingFolder(path, error);
  if (!opener) {
    ShowFailure(owner, error);
    return false;
  }
  WatchOpener(owner, std::move(opener));
  return true;
}

void SetOpenerWatchHooks(std::function<void()> busy, std::function<void()> idle) {
  All().busy = std::move(busy);
  All().idle = std::move(idle);
}
