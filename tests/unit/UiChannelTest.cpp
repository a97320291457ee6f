#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/uithread/UiChannel.h"

using kv::uithread::Channel;

namespace {

// A stand-in for the UI thread's event queue: the test thread plays the UI thread and
// decides when queued calls run.
class FakeUi {
 public:
  FakeUi() {
    kv::uithread::SetDispatcher(
        [this](std::function<void()> fn) {
          std::lock_guard g(mutex_);
          queue_.push_back(std::move(fn));
          cv_.notify_all();
        },
        std::this_thread::get_id());
  }
  ~FakeUi() { kv::uithread::SetDispatcher(nullptr, std::thread::id()); }

  void WaitQueued(size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return queue_.size() >= n; });
  }
  // Runs what is queued now.
  size_t RunQueued() {
    std::deque<std::function<void()>> q;
    {
      std::lock_guard g(mutex_);
      q.swap(queue_);
    }
    for (auto& fn : q) fn();
    return q.size();
  }
  // Keeps running queued calls until `done` holds.
  void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !queue_.empty(); });
      }
      RunQueued();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace

TEST(UiChannel, SendRunsOnTheUiThreadAndAnswers) {
  FakeUi ui;
  auto ch = Channel::Create();
  const auto uiThread = std::this_thread::get_id();
  auto answer = std::async(std::launch::async, [&] {
    return ch->Send([&] { return std::this_thread::get_id() == uiThread ? 42L : 0L; });
  });
  ui.RunUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_EQ(answer.get(), 42);
  // On the UI thread itself a send runs at once (no queue, no deadlock).
  EXPECT_EQ(ch->Send([] { return 7L; }), 7);
}

TEST(UiChannel, PostsArriveInOrderAndStopWhenTheWindowIsGone) {
  FakeUi ui;
  auto ch = Channel::Create();
  std::vector<int> seen;
  std::thread worker([&] {
    for (int i = 0; i < 500; ++i) ch->Post([&seen, i] { seen.push_back(i); });
  });
  worker.join();
  ui.RunQueued();
  ASSERT_EQ(seen.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(seen[i], i);

  // Queued before the window went, run after: dropped. Posted after: never queued.
  ch->Post([&seen] { seen.push_back(-1); });
  ch->Detach();
  ch->Post([&seen] { seen.push_back(-2); });
  ui.RunQueued();
  EXPECT_EQ(seen.size(), 500u);
}

// The teardown pattern that deadlocks when a send waits for a closing window: the UI
// thread starts closing and then waits for the worker, which is blocked in a send.
TEST(UiChannel, ASendToAClosingWindowFailsAtOnce) {
  FakeUi ui;
  auto ch = Channel::Create();
  std::atomic<bool> ran{false};
  auto answer = std::async(std::launch::async, [&] {
    return ch->Send([&] {
      ran = true;
      return 1L;
    });
  });
  ui.WaitQueued(1);  // the worker is now waiting for the UI
  ch->BeginClosing();
  EXPECT_EQ(answer.get(), -1);  // returns although the UI never ran the request
  ui.RunQueued();
  EXPECT_FALSE(ran.load());  // and the abandoned request does not run later

  // Sends made after closing began fail without queueing anything.
  auto later = std::async(std::launch::async, [&] { return ch->Send([] { return 1L; }); });
  EXPECT_EQ(later.get(), -1);
  EXPECT_EQ(ui.RunQueued(), 0u);
}

TEST(UiChannel, ACancelledSenderStopsWaiting) {
  FakeUi ui;
  auto ch = Channel::Create();
  std::atomic<bool> cancel{false};
  auto answer = std::async(std::launch::async, [&] { return ch->Send([] { return 1L; }, &cancel); });
  ui.WaitQueued(1);
  cancel = true;
  ch->WakeWaiters();
  EXPECT_EQ(answer.get(), -1);
  // The window itself stays usable for other senders.
  auto next = std::async(std::launch::async, [&] { return ch->Send([] { return 5L; }); });
  ui.RunUntil([&] { return next.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_EQ(next.get(), 5);
}

TEST(UiChannel, WithoutAUiSendsFailAndPostsAreDropped) {
  kv::uithread::SetDispatcher(nullptr, std::thread::id());
  auto ch = Channel::Create();
  bool ran = false;
  ch->Post([&] { ran = true; });
  EXPECT_EQ(ch->Send([] { return 1L; }), -1);
  EXPECT_FALSE(ran);
}
