#pragma once
// Driver calls that wait on a server, made off the user-interface thread (see
// platform/uithread/ServerWait.h): a connect, and a call on an open connection.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

#include "connection/KVDatabase.h"
#include "platform/uithread/ServerWait.h"

// The user canceled a call that waited on the server, or a connect ran out of its login
// time-out (`timedOut`). `text` says what happened, for a connect, or what was waited for.
// `connectionLeft`: the call did not end, and the connection it works on was left to it; its
// owner goes on without it.
struct ServerCallCanceled {
  std::string text;
  bool connectionLeft = false;
  bool timedOut = false;
};

// The server a connection string leads to, as the user knows it: the server (and port) the
// string or its data source names, else the database file, the data source or the driver.
std::string ConnectTargetText(const std::string& connect);

// OpenEx of `db` (closed) with the string and options, off the UI thread. The connect is given
// up when it has not ended within the login time-out of `db` (none when it is 0), and the user
// may cancel it; either way the attempt goes on alone and closes what it opened once the driver
// lets it go, and ServerCallCanceled says what happened. Otherwise as OpenEx.
bool OpenExWaiting(CKVDatabase& db, const std::string& connect, unsigned options);

// Runs body on the open connection `db`, off the UI thread: the body gets a connection object
// that shares `db`'s handle (statements it opens must be opened on that object). Cancel asks the
// driver to cancel the body's statements; a body that ends then throws ServerCallCanceled. When
// the body does not end within the grace time, `leave` is called with the call before
// ServerCallCanceled (connectionLeft) is thrown: it must hand the call what keeps the connection
// alive (Call::HoldUntilEnd) and take the connection away from its owner without a driver call;
// without `leave`, the connection is taken from `db`, which is left closed, and closed (rolled
// back) by the call once the driver lets it go. The body must hold what it uses by value.
// With a deadline, a body that has not ended by then is left as a canceled one is.
void CallOnConnection(CDatabase& db, const std::string& what, std::function<void(CKVDatabase&)> body,
                      const std::function<void(kv::wait::Call&)>& leave,
                      std::chrono::milliseconds deadline = std::chrono::milliseconds(0));

// Inside a body of CallOnConnection: whether the user has canceled the call. A canceled
// statement fails as any other does, and a body that takes failures in its stride would go on
// to its next statement; it asks here between its statements instead, and ends with
// ThrowIfServerCallCanceled, so that a cancel the driver honoured is not taken for a failure
// or a result. Off such a body: never.
bool ServerCallCancelAsked();
void ThrowIfServerCallCanceled();

// The same for a body with a result.
template <class Fn>
auto CallOnConnectionFor(CDatabase& db, const std::string& what, Fn body,
                         const std::function<void(kv::wait::Call&)>& leave,
                         std::chrono::milliseconds deadline = std::chrono::milliseconds(0))
    -> std::invoke_result_t<Fn&, CKVDatabase&> {
  using Result = std::invoke_result_t<Fn&, CKVDatabase&>;
  if constexpr (std::is_void_v<Result>) {
    CallOnConnection(db, what, std::move(body), leave, deadline);
  } else {
    auto result = std::make_shared<Result>();
    CallOnConnection(
        db, what, [result, body = std::move(body)](CKVDatabase& c) mutable { *result = body(c); }, leave,
        deadline);
    return std::move(*result);
  }
}

// Closes the open connections among `dbs` (each left closed at once) off the UI thread: waited
// for a few seconds at most, not at all without `wait`; what is left closes once the driver lets
// it go.
void CloseConnectionsOffUiThread(std::initializer_list<CDatabase*> dbs, bool wait = true);
