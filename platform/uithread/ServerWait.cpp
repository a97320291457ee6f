#include "platform/uithread/ServerWait.h"

#include <atomic>
#include <deque>
#include <thread>

#include "platform/uithread/UiChannel.h"

namespace kv::wait {
namespace {

// A call that ends at once is waited for without the event loop: most calls of a server that
// answers end well within this, and they then behave exactly as a call on the UI thread would.
constexpr std::chrono::milliseconds kQuietWait{40};

struct Settings {
  std::mutex mutex;
  std::shared_ptr<Waiter> waiter;
  std::chrono::milliseconds grace{5000};
  std::chrono::milliseconds windowDelay{1000};
};

Settings& State() {
  static Settings* s = new Settings;  // outlives calls still running at exit
  return *s;
}

std::atomic<int> g_waiting{0};

// Runs fn on a thread of its own; false when no thread could be started.
bool Detached(std::function<void()> fn) {
  try {
    std::thread(std::move(fn)).detach();
    return true;
  } catch (...) {
    return false;
  }
}

// The threads that run calls. One that has ended its call waits a while for the next: a call
// then starts on a thread that is woken, not made, and a new thread may wait for a processor
// for a whole scheduler tick on a busy machine, which would cost every short call that much.
class Workers {
 public:
  static Workers& Instance() {
    static Workers* workers = new Workers;  // outlives calls still running at exit
    return *workers;
  }

  // Runs fn on a waiting thread, else on a new one; false when no thread could be started.
  bool Run(std::function<void()> fn) {
    {
      std::lock_guard lock(m_mutex);
      if (m_idle > m_tasks.size()) {
        m_tasks.push_back(std::move(fn));
        m_changed.notify_one();
        return true;
      }
    }
    return Detached([this, fn = std::move(fn)]() mutable { Work(std::move(fn)); });
  }

 private:
  static constexpr std::chrono::seconds kIdleTime{10};

  void Work(std::function<void()> fn) {
    for (;;) {
      fn();
      fn = nullptr;
      std::unique_lock lock(m_mutex);
      ++m_idle;
      const bool more = m_changed.wait_for(lock, kIdleTime, [this] { return !m_tasks.empty(); });
      --m_idle;
      if (!more) return;
      fn = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_tasks;
  std::size_t m_idle = 0;
};

}  // namespace

Call::Call(Request request, std::chrono::milliseconds graceTime)
    : m_request(std::move(request)), m_grace(graceTime), m_started(std::chrono::steady_clock::now()) {}

void Call::Cancel() {
  std::function<void()> cancel;
  {
    std::lock_guard lock(m_mutex);
    if (m_cancelAsked || m_ended) return;
    m_cancelAsked = true;
    m_canceledAt = std::chrono::steady_clock::now();
    cancel = m_request.cancel;
  }
  if (cancel)
    Detached([cancel] {
      try {
        cancel();
      } catch (...) {
      }
    });
}

bool Call::CancelAsked() const {
  std::lock_guard lock(m_mutex);
  return m_cancelAsked;
}

bool Call::WaitOver() const {
  std::lock_guard lock(m_mutex);
  if (m_ended) return true;
  const auto now = std::chrono::steady_clock::now();
  if (m_cancelAsked && now - m_canceledAt >= m_grace) return true;
  return m_request.deadline.count() > 0 && now - m_started >= m_request.deadline;
}

bool Call::Ended() const {
  std::lock_guard lock(m_mutex);
  return m_ended;
}

void Call::OnEnd(std::function<void()> wake) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_ended) {
      m_wake = std::move(wake);
      return;
    }
  }
  if (wake) wake();
}

void Call::HoldUntilEnd(std::shared_ptr<void> what) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_ended) {
      m_held = std::move(what);
      return;
    }
  }
  // The call has ended meanwhile: letting go may still wait on the server, so not here.
  if (what && !Detached([what]() mutable { what.reset(); })) what.reset();
}

void Call::RunBody(const std::function<void()>& body) {
  std::exception_ptr error;
  try {
    body();
  } catch (...) {
    error = std::current_exception();
  }
  std::function<void()> wake;
  std::shared_ptr<void> held;
  {
    std::lock_guard lock(m_mutex);
    m_error = error;
    m_ended = true;
    wake = std::move(m_wake);
    held = std::move(m_held);
  }
  m_changed.notify_all();
  // What the caller left with the call goes first, here, where waiting on the server harms
  // nobody; the UI thread learns of the end afterwards.
  held.reset();
  if (wake) uithread::PostToUiThread(std::move(wake));
}

void Call::WaitEndedFor(std::chrono::milliseconds time) {
  std::unique_lock lock(m_mutex);
  m_changed.wait_for(lock, time, [this] { return m_ended; });
}

std::exception_ptr Call::Error() const {
  std::lock_guard lock(m_mutex);
  return m_error;
}

Outcome Call::Finish() {
  std::lock_guard lock(m_mutex);
  if (m_ended) return m_cancelAsked && m_error ? Outcome::Canceled : Outcome::Returned;
  return m_cancelAsked ? Outcome::LeftRunning : Outcome::TimedOut;
}

void SetWaiter(std::shared_ptr<Waiter> waiter) {
  std::lock_guard lock(State().mutex);
  State().waiter = std::move(waiter);
}

bool HasWaiter() {
  std::lock_guard lock(State().mutex);
  return static_cast<bool>(State().waiter);
}

bool IsWaiting() { return g_waiting.load() > 0; }

void SetCancelGraceTime(std::chrono::milliseconds time) {
  std::lock_guard lock(State().mutex);
  State().grace = time;
}

std::chrono::milliseconds CancelGraceTime() {
  std::lock_guard lock(State().mutex);
  return State().grace;
}

void SetWindowDelay(std::chrono::milliseconds time) {
  std::lock_guard lock(State().mutex);
  State().windowDelay = time;
}

std::chrono::milliseconds WindowDelay() {
  std::lock_guard lock(State().mutex);
  return State().windowDelay;
}

Outcome Run(Request request, std::function<void()> body, std::shared_ptr<Call>* callOut) {
  std::shared_ptr<Waiter> waiter;
  {
    std::lock_guard lock(State().mutex);
    waiter = State().waiter;
  }
  // A call that cannot be asked to stop is not waited for once the user has canceled.
  const auto grace = request.cancel ? CancelGraceTime() : std::chrono::milliseconds(0);
  auto call = std::make_shared<Call>(std::move(request), grace);
  if (callOut) *callOut = call;
  if (!waiter || !uithread::IsUiThread()) {
    call->RunBody(body);
  } else if (!Workers::Instance().Run([call, body = std::move(body)] { call->RunBody(body); })) {
    throw std::bad_alloc();
  } else {
    call->WaitEndedFor(kQuietWait);
    if (!call->Ended()) {
      g_waiting.fetch_add(1);
      struct Leave {
        ~Leave() { g_waiting.fetch_sub(1); }
      } leave;
      waiter->Wait(*call);
    }
  }
  const Outcome outcome = call->Finish();
  if (outcome == Outcome::Returned)
    if (std::exception_ptr error = call->Error()) std::rethrow_exception(error);
  return outcome;
}

}  // namespace kv::wait
