#include "common/ui/LinkOpening.h"

#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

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

}  // namespace

LinkOpened ReportOpenerTo(wxWindow* owner, std::function<void()> opened) {
  // Made on the UI thread, looked at only there.
  auto window = std::make_shared<wxWeakRef<wxWindow>>(owner);
  std::shared_ptr<kv::uithread::Channel> channel = ProgramChannel();
  return [window, channel, opened = std::move(opened)](const std::string& error) {
    auto report = [window, opened, error] {
      wxWindow* alive = window->get();
      if (alive && alive->IsBeingDeleted()) alive = nullptr;
      if (!error.empty()) {
        ShowFailure(alive, error);
      } else if (alive && opened) {
        opened();
      }
    };
    channel->Post(report);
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
