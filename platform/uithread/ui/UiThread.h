#pragma once
// The wx side of the UI-thread channels: the queue that carries posts and sends to the
// UI thread is the application object's event queue (wxQueueEvent), which outlives
// every window.
#include <memory>

#include "platform/uithread/UiChannel.h"

class wxWindow;

namespace kv::uithread::ui {

// Call once on the UI thread when the application starts (and UninstallDispatcher when
// it ends, after which posts are dropped and sends fail).
void InstallDispatcher();
void UninstallDispatcher();

// Makes a channel for a window: the channel begins closing when the window is being
// destroyed, and is detached once it is gone. Call BeginClosing yourself as soon as the
// window has decided to close, so that waiting workers let go before teardown.
std::shared_ptr<Channel> CreateWindowChannel(wxWindow* window);

}  // namespace kv::uithread::ui
