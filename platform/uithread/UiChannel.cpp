#include "platform/uithread/UiChannel.h"

#include <chrono>

namespace kv::uithread {
namespace {

struct DispatchState {
  std::mutex mutex;
  Dispatcher dispatcher;
  std::thread::id uiThread;
};

DispatchState& State() {
  static DispatchState s;
  return s;
}

Dispatcher CurrentDispatcher() {
  std::lock_guard g(State().mutex);
  return State().dispatcher;
}

}  // namespace

void SetDispatcher(Dispatcher dispatcher, std::thread::id uiThread) {
  std::lock_guard g(State().mutex);
  State().dispatcher = std::move(dispatcher);
  State().uiThread = uiThread;
}

bool HasDispatcher() {
  std::lock_guard g(State().mutex);
  return static_cast<bool>(State().dispatcher);
}

bool IsUiThread() {
  std::lock_guard g(State().mutex);
  return State().dispatcher && State().uiThread == std::this_thread::get_id();
}

void PostToUiThread(std::function<void()> fn) {
  if (Dispatcher dispatch = CurrentDispatcher()) dispatch(std::move(fn));
}

// One send: the UI thread runs it only while it is still wanted.
struct Channel::Request {
  enum class Stage { Waiting, Running, Done, Abandoned };
  Stage stage = Stage::Waiting;  // guarded by the channel's mutex
  long result = -1;
  std::function<long()> fn;
};

std::shared_ptr<Channel> Channel::Create() { return std::shared_ptr<Channel>(new Channel()); }

void Channel::Post(std::function<void()> fn) {
  if (detached_.load()) return;
  Dispatcher dispatch = CurrentDispatcher();
  if (!dispatch) return;
  std::weak_ptr<Channel> weak = weak_from_this();
  dispatch([weak, fn = std::move(fn)]() {
    auto self = weak.lock();
    if (self && !self->detached_.load()) fn();
  });
}

long Channel::Send(std::function<long()> fn, const std::atomic<bool>* cancel) {
  if (closing_.load() || detached_.load()) return -1;
  if (cancel && cancel->load()) return -1;
  if (IsUiThread()) return fn();
  Dispatcher dispatch = CurrentDispatcher();
  if (!dispatch) return -1;

  auto request = std::make_shared<Request>();
  request->fn = std::move(fn);
  auto self = shared_from_this();
  dispatch([self, request]() {
    {
      std::lock_guard g(self->mutex_);
      if (request->stage != Request::Stage::Waiting) return;
      if (self->closing_.load() || self->detached_.load()) {
        request->stage = Request::Stage::Abandoned;
        self->cv_.notify_all();
        return;
      }
      request->stage = Request::Stage::Running;
    }
    long result = -1;
    try {
      result = request->fn();
    } catch (...) {
      result = -1;
    }
    std::lock_guard g(self->mutex_);
    request->result = result;
    request->stage = Request::Stage::Done;
    self->cv_.notify_all();
  });

  std::unique_lock lock(mutex_);
  for (;;) {
    if (request->stage == Request::Stage::Done) return request->result;
    if (request->stage == Request::Stage::Abandoned) return -1;
    if (closing_.load() || detached_.load() || (cancel && cancel->load())) {
      // Give up now; a function not yet started will not run, one already running
      // finishes on its own.
      if (request->stage == Request::Stage::Waiting) request->stage = Request::Stage::Abandoned;
      return -1;
    }
    // A cancel flag can be set by a thread that does not know this channel, so it is
    // looked at again now and then as well as on every wake-up.
    if (cancel) cv_.wait_for(lock, std::chrono::milliseconds(50));
    else cv_.wait(lock);
  }
}

void Channel::BeginClosing() {
  {
    std::lock_guard g(mutex_);
    closing_.store(true);
  }
  cv_.notify_all();
}

void Channel::Detach() {
  {
    std::lock_guard g(mutex_);
    closing_.store(true);
    detached_.store(true);
  }
  cv_.notify_all();
}

void Channel::WakeWaiters() {
  { std::lock_guard g(mutex_); }
  cv_.notify_all();
}

}  // namespace kv::uithread
