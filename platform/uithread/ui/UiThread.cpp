/*
 * Ties the channels to wx: queued functions go through the application object's CallAfter, and a
 * window's destroy event detaches its channel.
 */
#include "platform/uithread/ui/UiThread.h"

#include <wx/app.h>
#include <wx/window.h>

namespace kv::uithread::ui {

void InstallDispatcher() {
  SetDispatcher(
      [](std::function<void()> fn) {
        if (wxAppConsole* app = wxAppConsole::GetInstance()) app->CallAfter(std::move(fn));
      },
      std::this_thread::get_id());
}

void UninstallDispatcher() { SetDispatcher(nullptr, std::thread::id()); }

std::shared_ptr<Channel> CreateWindowChannel(wxWindow* window) {
  // The installing thread is recorded as the UI thread, so this must run there.
  if (!HasDispatcher()) InstallDispatcher();
  auto channel = Channel::Create();
  // The handler holds the channel weakly, so the window's binding does not keep it alive.
  std::weak_ptr<Channel> weak = channel;
  window->Bind(wxEVT_DESTROY, [weak, window](wxWindowDestroyEvent& e) {
    e.Skip();
    // Children's destruction events bubble up to here too; only the window's own counts.
    if (e.GetEventObject() != window) return;
    if (auto ch = weak.lock()) ch->Detach();
  });
  return channel;
}

}  // namespace kv::uithread::ui
