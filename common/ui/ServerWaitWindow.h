#pragma once
// The wait window of calls that wait on a server (platform/uithread/ServerWait.h): while such a
// call runs, every window of the program is disabled but keeps painting, and after a moment a
// small window says what is waited for, how long it has been, and offers Cancel (Esc and Return
// press it too).
class wxWindow;

// Installs the waiter (and the UI thread's dispatcher when there is none yet). UI thread, once.
void InstallServerWaitWindow();

// The name of the wait window, for finding it.
inline constexpr const char* kServerWaitWindowName = "ServerWait";

// While it lives, waits leave `window` taking input as well: a progress window whose Stop ends
// the work that makes the calls (Stop or Esc pressed while a call is waited for would be lost in
// a disabled window). UI thread; the window must outlive it.
class ServerWaitKeepsInput {
 public:
  explicit ServerWaitKeepsInput(wxWindow* window);
  ~ServerWaitKeepsInput();
  ServerWaitKeepsInput(const ServerWaitKeepsInput&) = delete;
  ServerWaitKeepsInput& operator=(const ServerWaitKeepsInput&) = delete;

 private:
  wxWindow* m_previous;
};

// Cancels the call waited for now (the innermost wait) as the wait window's Cancel does;
// nothing when no call is waited for. UI thread.
void CancelServerWait();
