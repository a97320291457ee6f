#pragma once
// Calls that wait on a server, made from the user-interface thread without freezing it.
//
// Run starts the call on a thread of its own. A call that returns within a moment is simply
// waited for. A longer one is waited for by the installed waiter (the UI layer's): the program
// keeps painting and handling events, every other input is held as by a modal window (so
// nothing re-enters the code that waits), and after about a second a wait window says what is
// waited for, with the time elapsed and Cancel. The wait ends when the call returns, when the
// user canceled and the call has not ended within the grace time, or when the call's deadline
// has run out.
//
// A call that the wait leaves behind goes on alone until the driver lets it go: everything it
// uses must be held by value or by shared pointer, never by reference to the caller's stack.
// What must outlive it (the connection it works on) is handed to the call with HoldUntilEnd.
//
// Without a waiter, or off the UI thread, the call runs on the calling thread.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kv::wait {

struct Request {
  // What is waited for, as the wait window says it ("Connecting to ...").
  std::string what;
  // Asks the call to stop; run on a thread of its own, as it may itself wait on the server.
  // Without it, a cancel ends the wait at once and leaves the call running.
  std::function<void()> cancel;
  // The call is given up when it has not returned by then; zero: never.
  std::chrono::milliseconds deadline{0};
};

enum class Outcome {
  Returned,     // the call returned (what it threw is thrown on by Run)
  Canceled,     // the user canceled and the call has ended
  LeftRunning,  // the user canceled and the call has not ended in its grace time: it goes on alone
  TimedOut,     // the deadline ran out before the call returned: it goes on alone
};

// One call and its wait, shared by the waiting side and the call's thread.
class Call {
 public:
  Call(Request request, std::chrono::milliseconds graceTime);

  // For the waiter (UI thread).
  const std::string& What() const { return m_request.what; }
  std::chrono::steady_clock::time_point Started() const { return m_started; }
  // The user cancels: the request's cancel runs on a thread of its own.
  void Cancel();
  bool CancelAsked() const;
  // Whether the wait is over: the call ended, or its grace time after a cancel or its deadline
  // ran out.
  bool WaitOver() const;
  // Runs `wake` on the UI thread once the call has ended (at once when it has already ended).
  void OnEnd(std::function<void()> wake);

  // For the caller, once the wait has left the call running: keeps `what` until the call has
  // ended, then lets it go on the call's thread (on a thread of its own when the call has just
  // ended), never on the caller's.
  void HoldUntilEnd(std::shared_ptr<void> what);
  bool Ended() const;

  // For Run.
  Outcome Finish();
  void RunBody(const std::function<void()>& body);
  void WaitEndedFor(std::chrono::milliseconds time);
  std::exception_ptr Error() const;

 private:
  Request m_request;
  std::chrono::milliseconds m_grace;
  std::chrono::steady_clock::time_point m_started;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ended = false;
  bool m_cancelAsked = false;
  std::chrono::steady_clock::time_point m_canceledAt;
  std::exception_ptr m_error;
  std::function<void()> m_wake;
  std::shared_ptr<void> m_held;
};

// The UI layer's side of a wait: keeps the program painting, holds other input, shows the wait
// window, and returns once call.WaitOver() (it may be told so early through Call::OnEnd).
class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void Wait(Call& call) = 0;
};

// Installed once by the UI layer (null uninstalls).
void SetWaiter(std::shared_ptr<Waiter> waiter);
bool HasWaiter();

// Runs `body` as described above. Returned: the body's exception, if it threw one, is thrown
// on. Otherwise `call` (when given) gets the call, for HoldUntilEnd.
Outcome Run(Request request, std::function<void()> body, std::shared_ptr<Call>* call = nullptr);

// Whether a wait is in progress on the UI thread (nested waits count once each).
bool IsWaiting();

// The time a canceled call still gets to end before the wait leaves it running (5 s); the
// time a call may take before the wait window shows (1 s). Tests shorten them.
void SetCancelGraceTime(std::chrono::milliseconds time);
std::chrono::milliseconds CancelGraceTime();
void SetWindowDelay(std::chrono::milliseconds time);
std::chrono::milliseconds WindowDelay();

}  // namespace kv::wait
