#pragma once
// The wait window of calls that wait on a server (platform/uithread/ServerWait.h): while such a
// call runs, every window of the program is disabled but keeps painting, and after a moment a
// small window says what is waited for, how long it has been, and offers Cancel (Esc and Return
// press it too).

// Installs the waiter (and the UI thread's dispatcher when there is none yet). UI thread, once.
void InstallServerWaitWindow();

// The name of the wait window, for finding it.
inline constexpr const char* kServerWaitWindowName = "ServerWait";
