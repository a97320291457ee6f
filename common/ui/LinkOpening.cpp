#include "common/ui/LinkOpening.h"

#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <map>
#include <memory>
#include <utility>

#include "common/ErrorText.h"
#include "common/ui/MessageBox.h"
#include "platform/uithread/UiChannel.h"
#include "platform/uithread/ui/UiThread.h"

namespace {

void ShowFailure(wxWindow* owner, const std::string& error) {
  KvMessageBox(wxString::FromUTF8(error.empty() ? std::string(kUnknownErrorText) : error), wxOK | wxICON_STOP, owner);
}

// Reports reach the UI thread through a channel that lives as long as the program.
std::shared_ptr<kv::uithread::Channel> ProgramChannel() {
  if (!kv::uithread::HasDispatcher()) kv::uithread::ui::InstallDispatcher();
  static const std::shared_ptr<kv::uithread::Channel> channel = kv::uithread::Channel::Create();
  return channel;
}

// The windows waiting for their openers' reports, by number. Touched only on the UI thread: a
// weak reference to a window must never be made or dropped on the opener's thread.
std::map<unsigned long, wxWeakRef<wxWindow>>& Waiting() {
  static std::map<unsigned long, wxWeakRef<wxWindow>> waiting;
  return waiting;
}

}  // namespace

LinkOpened ReportOpenerTo(wxWindow* owner, std::function<void()> opened) {
  static unsigned long last = 0;
  const unsigned long number = ++last;
  // An opener that never started leaves its entry behind: gone with its window.
  std::erase_if(Waiting(), [](const auto& entry) { return !entry.second; });
  Waiting()[number] = owner;
  std::shared_ptr<kv::uithread::Channel> channel = ProgramChannel();
  return [number, channel, opened = std::move(opened)](const std::string& error) {
    channel->Post([number, opened, error] {
      wxWindow* alive = nullptr;
      if (auto it = Waiting().find(number); it != Waiting().end()) {
        alive = it->second.get();
        Waiting().erase(it);
      }
      if (alive && alive->IsBeingDeleted()) alive = nullptr;
      if (!error.empty()) {
        ShowFailure(alive, error);
      } else if (alive && opened) {
        opened();
      }
    });
  };
}

bool OpenLinkFromWindow(wxWindow* owner, const std::string& link, std::function<void()> opened) {
  std::string error;
  wxBusyCursor wait;
  if (StartOpeningLink(link, ReportOpenerTo(owner, std::move(opened)), error)) return true;
  ShowFailure(owner, error);
  return false;
}

bool ShowFolderFromWindow(wxWindow* owner, const std::string& path) {
  std::string error;
  wxBusyCursor wait;
  if (StartShowingFolder(path, ReportOpenerTo(owner), error)) return true;
  ShowFailure(owner, error);
  return false;
}
