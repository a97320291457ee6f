#include "connection/ServerCall.h"

#include <chrono>
#include <thread>
#include <vector>

#include "common/ConnectString.h"
#include "connection/ConnectAttributes.h"
#include "connection/ConnectPrompts.h"
#include "platform/odbc/StatementWatch.h"

namespace {

// The time a disconnect may take before the program goes on without waiting for it.
constexpr std::chrono::seconds kDisconnectTime{5};

std::optional<std::string> FirstOf(const std::string& connect, const DataSourceAttributes& source,
                                   std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (auto v = GetConnectStringValue(connect, key); v && !v->empty()) return v;
  for (const char* key : keys)
    for (const auto& [k, v] : source)
      if (IsConnectStringKey(k, key) && !v.empty()) return v;
  return std::nullopt;
}

// A connection object that works on another's handle without owning it: it is never closed.
std::shared_ptr<CKVDatabase> Lend(const CDatabase& owner) {
  std::shared_ptr<CKVDatabase> lent(new CKVDatabase, [](CKVDatabase* db) {
    db->m_hdbc = SQL_NULL_HDBC;
    delete db;
  });
  lent->CopyConnection(owner);
  return lent;
}

}  // namespace

std::string ConnectTargetText(const std::string& connectIn) {
  const std::string connect = StripOdbcPrefix(connectIn);
  const std::string dsn = GetDsnFromConnectString(true, connect);
  DataSourceAttributes source;
  if (!dsn.empty()) {
    try {
      source = ReadDataSourceAttributes(dsn);
    } catch (...) {
    }
  }
  if (auto server = FirstOf(connect, source, {"SERVER", "SERVERNAME", "HOST", "HOSTNAME", "SOCKET"})) {
    std::string text = *server;
    if (auto port = FirstOf(connect, source, {"PORT"})) text += ", port " + *port;
    return text;
  }
  if (auto file = FirstOf(connect, source, {"DATABASE", "DBQ"})) return *file;
  if (!dsn.empty()) return "the data source " + dsn;
  if (auto file = GetConnectStringValue(connect, "FILEDSN"); file && !file->empty()) return *file;
  if (auto driver = GetConnectStringValue(connect, "DRIVER"); driver && !driver->empty())
    return "the driver " + *driver;
  return "the data source";
}

bool OpenExWaiting(CKVDatabase& db, const std::string& connect, unsigned options) {
  // The attempt works on a connection of its own, which the window takes over once it is open;
  // an attempt the wait leaves behind closes it when the driver lets it go.
  std::shared_ptr<CKVDatabase> attempt(new CKVDatabase, [](CKVDatabase* d) {
    SafeCloseDatabase(*d);
    delete d;
  });
  attempt->SetLoginTimeout(db.m_dwLoginTimeout);
  attempt->SetQueryTimeout(db.m_dwQueryTimeout);
  auto opened = std::make_shared<bool>(false);
  const std::string target = ConnectTargetText(connect);
  kv::wait::Request request;
  request.what = "Connecting to " + target + "...";
  if (db.m_dwLoginTimeout > 0) request.deadline = std::chrono::seconds(db.m_dwLoginTimeout);
  const auto timedOut = [&] {
    return ServerCallCanceled{"The connection to " + target + " was not established: the server did not answer " +
                                  "within the login time-out of " + std::to_string(db.m_dwLoginTimeout) +
                                  (db.m_dwLoginTimeout == 1 ? " second." : " seconds."),
                              false, true};
  };
  kv::wait::Outcome outcome;
  // The program's windows are held as they always were while the driver manager connects (the
  // scope the application installs); the attempt's own thread holds none.
  std::unique_ptr<CKVDatabase::ConnectScope> scope = CKVDatabase::MakeConnectScope();
  try {
    outcome = kv::wait::Run(std::move(request),
                            [attempt, opened, connect, options] { *opened = attempt->OpenEx(connect.c_str(), options); });
  } catch (const CDBException& e) {
    // The driver kept the same time-out and ended first: the failure reads as the program's own.
    if (db.m_dwLoginTimeout > 0 && IsTimeoutFailure(e)) throw timedOut();
    throw;
  }
  switch (outcome) {
    case kv::wait::Outcome::Returned:
      if (*opened) db.TakeConnection(*attempt);
      return *opened;
    case kv::wait::Outcome::TimedOut:
      throw timedOut();
    default:
      throw ServerCallCanceled{"The connection attempt to " + target + " was canceled."};
  }
}

void CallOnConnection(CDatabase& db, const std::string& what, std::function<void(CKVDatabase&)> body,
                      const std::function<void(kv::wait::Call&)>& leave, std::chrono::milliseconds deadline) {
  std::shared_ptr<CKVDatabase> lent = Lend(db);
  auto watch = std::make_shared<kvodbc::StatementWatch>();
  kv::wait::Request request;
  request.what = what;
  request.cancel = [watch] { watch->CancelAll(); };
  request.deadline = deadline;
  std::shared_ptr<kv::wait::Call> call;
  kv::wait::Outcome outcome;
  // What the call changed of the connection's state (a time-out the driver refused) is kept.
  auto keepState = [&db, &lent] { db.m_dwQueryTimeout = lent->m_dwQueryTimeout; };
  try {
    outcome = kv::wait::Run(
        std::move(request),
        [lent, watch, body = std::move(body)] {
          kvodbc::StatementWatch::Scope scope(watch.get());
          struct Close {
            kvodbc::StatementWatch& watch;
            ~Close() { watch.Close(); }
          } close{*watch};
          body(*lent);
        },
        &call);
  } catch (...) {
    keepState();
    throw;
  }
  if (outcome == kv::wait::Outcome::Returned) {
    keepState();
    return;
  }
  if (outcome == kv::wait::Outcome::Canceled) {
    keepState();
    throw ServerCallCanceled{what};
  }
  if (leave) {
    leave(*call);
  } else {
    // The connection goes with the call, which closes it once the driver lets it go.
    std::shared_ptr<CKVDatabase> taken(new CKVDatabase, [](CKVDatabase* d) {
      if (d->IsOpen()) SQLEndTran(SQL_HANDLE_DBC, d->m_hdbc, SQL_ROLLBACK);
      SafeCloseDatabase(*d);
      delete d;
    });
    taken->TakeConnection(db);
    call->HoldUntilEnd(taken);
  }
  throw ServerCallCanceled{what, true};
}

void CloseConnectionsOffUiThread(std::initializer_list<CDatabase*> dbs, bool wait) {
  std::vector<std::shared_ptr<CDatabase>> taken;
  for (CDatabase* db : dbs) {
    if (db == nullptr || !db->IsOpen()) continue;
    std::shared_ptr<CDatabase> t(new CDatabase, [](CDatabase* d) {
      SafeCloseDatabase(*d);
      delete d;
    });
    t->TakeConnection(*db);
    taken.push_back(std::move(t));
  }
  if (taken.empty()) return;
  auto close = [taken]() mutable { taken.clear(); };
  if (!wait) {
    try {
      std::thread(std::move(close)).detach();
    } catch (...) {
    }
    return;
  }
  kv::wait::Request request;
  request.what = "Disconnecting...";
  request.deadline = kDisconnectTime;
  try {
    kv::wait::Run(std::move(request), std::move(close));
  } catch (...) {
  }
}

bool ServerCallCancelAsked() {
  const kvodbc::StatementWatch* watch = kvodbc::StatementWatch::Current();
  return watch != nullptr && watch->Canceled();
}

void ThrowIfServerCallCanceled() {
  if (ServerCallCancelAsked()) throw ServerCallCanceled{};
}
