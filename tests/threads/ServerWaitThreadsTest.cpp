// A call that waits on a server, run from the UI thread: it runs on a thread of its own, the
// waiter keeps the UI going until the call is over, a cancel that the call does not honour in its
// grace time leaves it running with what it must keep, and a deadline gives it up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/uithread/ServerWait.h"
#include "platform/uithread/UiChannel.h"

using namespace std::chrono_literals;
using kv::wait::Outcome;

namespace {

// The test thread plays the UI thread: posts queue up and run when the waiter pumps.
class FakeUi : public kv::wait::Waiter {
 public:
  FakeUi() {
    kv::uithread::SetDispatcher(
        [this](std::function<void()> fn) {
          std::lock_guard g(mutex);
          queue.push_back(std::move(fn));
        },
        std::this_thread::get_id());
  }
  ~FakeUi() override { kv::uithread::SetDispatcher(nullptr, std::thread::id()); }

  void Wait(kv::wait::Call& call) override {
    ++waits;
    auto woken = std::make_shared<bool>(false);
    call.OnEnd([woken] { *woken = true; });
    const auto start = std::chrono::steady_clock::now();
    while (!call.WaitOver() && !*woken) {
      Pump();
      if (cancelAfter && std::chrono::steady_clock::now() - start >= *cancelAfter) call.Cancel();
      std::this_thread::sleep_for(2ms);
    }
    Pump();
  }
  void Pump() {
    std::deque<std::function<void()>> q;
    {
      std::lock_guard g(mutex);
      q.swap(queue);
    }
    for (auto& fn : q) fn();
  }

  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  std::optional<std::chrono::milliseconds> cancelAfter;
  int waits = 0;
};

// A call held inside "the driver" until released.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  std::atomic<bool> canceled{false};
  void Open() {
    {
      std::lock_guard g(m);
      open = true;
    }
    cv.notify_all();
  }
  void Pass() {
    std::unique_lock l(m);
    cv.wait(l, [this] { return open; });
  }
};

// A call left running ends before its test does: it still reports to the fake UI.
void EndOf(kv::wait::Call& call) {
  for (int i = 0; i < 5000 && !call.Ended(); ++i) std::this_thread::sleep_for(2ms);
  EXPECT_TRUE(call.Ended());
  std::this_thread::sleep_for(20ms);
}

class ServerWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<FakeUi>();
    kv::wait::SetWaiter(ui);
    kv::wait::SetCancelGraceTime(300ms);
  }
  void TearDown() override {
    kv::wait::SetWaiter(nullptr);
    kv::wait::SetCancelGraceTime(5000ms);
  }
  std::shared_ptr<FakeUi> ui;
};

TEST_F(ServerWait, AQuickCallRunsOffTheUiThreadAndNeedsNoWait) {
  std::thread::id ran;
  EXPECT_EQ(kv::wait::Run({"quick"}, [&] { ran = std::this_thread::get_id(); }), Outcome::Returned);
  EXPECT_NE(ran, std::this_thread::get_id());
  EXPECT_EQ(ui->waits, 0);
  // What the call throws reaches the caller.
  EXPECT_THROW(kv::wait::Run({"fails"}, [] { throw std::runtime_error("refused"); }), std::runtime_error);
}

TEST_F(ServerWait, ASlowCallIsWaitedForUntilItReturns) {
  int value = 0;
  EXPECT_EQ(kv::wait::Run({"slow"},
                          [&] {
                            std::this_thread::sleep_for(200ms);
                            value = 7;
                          }),
            Outcome::Returned);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(ui->waits, 1);
  EXPECT_FALSE(kv::wait::IsWaiting());
}

TEST_F(ServerWait, WithoutAWaiterOrOffTheUiThreadTheCallRunsInPlace) {
  kv::wait::SetWaiter(nullptr);
  std::thread::id ran;
  kv::wait::Run({"here"}, [&] { ran = std::this_thread::get_id(); });
  EXPECT_EQ(ran, std::this_thread::get_id());
  kv::wait::SetWaiter(ui);
  std::thread([&] {
    kv::wait::Run({"worker"}, [&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::this_thread::get_id());
  }).join();
}

TEST_F(ServerWait, ACancelTheCallHonoursEndsTheWaitAsCanceled) {
  auto gate = std::make_shared<Gate>();
  ui->cancelAfter = 100ms;
  kv::wait::Request request{"honours", [gate] {
                              gate->canceled = true;
                              gate->Open();
                            }};
  const Outcome outcome = kv::wait::Run(request, [gate] {
    gate->Pass();
    if (gate->canceled) throw std::runtime_error("HY008 canceled");
  });
  EXPECT_EQ(outcome, Outcome::Canceled);
}

TEST_F(ServerWait, ACancelTheCallIgnoresLeavesItRunningWithWhatItKeeps) {
  auto gate = std::make_shared<Gate>();
  ui->cancelAfter = 50ms;
  std::shared_ptr<kv::wait::Call> call;
  std::atomic<bool> askedToCancel{false};
  const auto before = std::chrono::steady_clock::now();
  const Outcome outcome =
      kv::wait::Run({"ignores", [&askedToCancel] { askedToCancel = true; }}, [gate] { gate->Pass(); }, &call);
  EXPECT_EQ(outcome, Outcome::LeftRunning);
  EXPECT_TRUE(askedToCancel);
  // The grace time was given.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
  // What the call is given to keep is let go on the call's thread once the driver lets it go.
  std::thread::id releasedOn;
  std::atomic<bool> released{false};
  call->HoldUntilEnd(std::shared_ptr<int>(new int(0), [&](int* p) {
    delete p;
    releasedOn = std::this_thread::get_id();
    released = true;
  }));
  EXPECT_FALSE(released);
  gate->Open();
  EndOf(*call);
  EXPECT_TRUE(released);
  EXPECT_NE(releasedOn, std::this_thread::get_id());
}

TEST_F(ServerWait, ACallThatCannotBeAskedToStopIsLeftAtOnceOnCancel) {
  auto gate = std::make_shared<Gate>();
  ui->cancelAfter = 50ms;
  // A grace time no test would outlast: the wait must not give it.
  kv::wait::SetCancelGraceTime(std::chrono::minutes(10));
  std::shared_ptr<kv::wait::Call> call;
  EXPECT_EQ(kv::wait::Run({"connect"}, [gate] { gate->Pass(); }, &call), Outcome::LeftRunning);
  gate->Open();
  EndOf(*call);
}

TEST_F(ServerWait, TheDeadlineGivesTheCallUp) {
  auto gate = std::make_shared<Gate>();
  kv::wait::Request request{"deadline"};
  request.deadline = 150ms;
  std::shared_ptr<kv::wait::Call> call;
  EXPECT_EQ(kv::wait::Run(request, [gate] { gate->Pass(); }, &call), Outcome::TimedOut);
  gate->Open();
  EndOf(*call);
}

}  // namespace
