#pragma once
// The program's ODBC connection: the framework database with its own driver-connect step, a
// close that never throws, native-SQL translation, the isolation level, manual-commit
// transaction control and the current-catalog query.
#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/odbc/Database.h"

class CKVDatabase : public CDatabase {
 public:
  // The driver-connect step of OpenEx, held in the connect scope. The driver manager never
  // shows a dialog here. A completed string that does not fit, or lacks the DRIVER= the input
  // had, keeps the input's. A braced data source name is written unbraced first, and one that
  // cannot be is refused with std::invalid_argument (UnbraceDataSourceNames) before any call.
  bool Connect(unsigned dwOptions) override;

  // The driver's native form of the SQL text, without trailing white space.
  bool GetNativeSql(const std::string& sql, std::string& result);
  // level: SQL_TXN_READ_UNCOMMITTED, SQL_TXN_READ_COMMITTED, SQL_TXN_REPEATABLE_READ or
  // SQL_TXN_SERIALIZABLE.
  bool SetIsolationLevel(SQLUINTEGER level);
  // Each FALSE without a driver call when the driver has no transactions.
  bool BeginTrans();
  bool CommitTrans();
  bool Rollback();
  // The connection's current catalog (empty when the driver names none).
  std::string GetCurrentCatalog();

  // Held for the duration of the driver manager's connect call. The application installs a
  // factory whose scope disables its main window and gives the focus back afterwards; the
  // core stays free of windows. A connect on a worker thread calls it too, so the factory
  // must return an inert scope off the UI thread. Without a factory nothing is held.
  struct ConnectScope {
    virtual ~ConnectScope() = default;
  };
  using ConnectScopeFactory = std::function<std::unique_ptr<ConnectScope>()>;
  static void SetConnectScopeFactory(ConnectScopeFactory factory);
  // The scope of the installed factory (null without one).
  static std::unique_ptr<ConnectScope> MakeConnectScope();

 private:
  bool EndTrans(SQLSMALLINT completion);
};

// Closes the connection, swallowing every exception, and resets the object to its
// constructed state; may be called on a closed object.
void SafeCloseDatabase(CDatabase& db);

// True when the driver says the open connection is dead (SQL_ATTR_CONNECTION_DEAD); false
// when it is alive, closed, or the driver cannot tell.
bool IsConnectionDead(const CDatabase& db);
