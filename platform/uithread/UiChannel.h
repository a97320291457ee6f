#pragma once
// Calls from worker threads into the user-interface thread, addressed to one window.
//
// A window owns a channel (through a shared pointer that workers hold too, so the channel
// outlives the window). Workers
//   - post: queue a function to run on the UI thread later; posts run in the order they
//     were made, and are dropped once the window is gone;
//   - send: run a function on the UI thread and wait for its answer. A send fails at once
//     with -1 when the window is closing (or gone), when the sender's cancel flag is set,
//     or when the window starts closing while the sender waits, so a window can always be
//     torn down without waiting on a worker.
// Functions run on the UI thread may start after the sender stopped waiting (it was
// cancelled or the window began closing while the function was already running), so
// they must hold what they use by value or by shared pointer, never by reference to the
// sender's stack.
//
// The queue itself is the UI layer's (platform/uithread/ui installs it); without it,
// posts are dropped and sends fail.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kv::uithread {

// Queues a function to run on the UI thread, in order. Installed once by the UI layer.
using Dispatcher = std::function<void(std::function<void()>)>;
void SetDispatcher(Dispatcher dispatcher, std::thread::id uiThread);
bool HasDispatcher();
bool IsUiThread();
// Any thread: queues a function to run on the UI thread, addressed to no window; dropped when
// no UI exists.
void PostToUiThread(std::function<void()> fn);

class Channel : public std::enable_shared_from_this<Channel> {
 public:
  static std::shared_ptr<Channel> Create();

  // Any thread. Dropped when the window is already gone (or no UI exists).
  void Post(std::function<void()> fn);
  // Any thread. The function's answer, or -1 (see above). Called on the UI thread
  // itself, the function runs at once.
  long Send(std::function<long()> fn, const std::atomic<bool>* cancel = nullptr);

  // UI thread: the window has begun to close; waiting and future sends fail at once.
  void BeginClosing();
  // UI thread: the window is gone; posts still queued are dropped.
  void Detach();
  bool IsClosing() const { return closing_.load(); }
  bool IsDetached() const { return detached_.load(); }
  // Wakes waiting senders to look at their cancel flags again now.
  void WakeWaiters();

 private:
  Channel() = default;
  struct Request;

  std::atomic<bool> closing_{false};
  std::atomic<bool> detached_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace kv::uithread
