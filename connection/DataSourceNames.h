#pragma once
// How a connection is named for the user: its current database, its server (with the port
// the connection string names) and its data source, as the key of the recent data sources
// list and as a short display name.
#include <functional>
#include <string>
#include <string_view>

#include "platform/odbc/Database.h"

struct DatabaseServerNames {
  std::string database;
  std::string serverName;
  // The "{fn DATABASE()}" probe: all three start as whether the driver has the function.
  bool dbNameFnChecked = false;
  bool dbNameFnSupported = false;
  bool dbNameFnUsed = false;
};

// True when the driver lists the database-name scalar function among its system functions;
// false after any failure.
bool ProbeDatabaseNameFunction(CDatabase& db) noexcept;

// The database the connection string names (DATABASE, else DB); empty when it names none.
std::string DatabaseNameFromConnectString(std::string_view connect);
// `server` followed by ":" and the string's Port when both are not empty.
std::string AppendPortFromConnectString(const std::string& server, std::string_view connect);

// The names of an open connection. `currentDatabase` asks the server for its current
// database (empty when it cannot tell); the driver's answers come next, the connection
// string last; with `serverAnswerIsFinal` an empty answer of the server means the session has
// no database, and the driver and string are not asked. Never throws.
DatabaseServerNames GetDatabaseAndServerNames(CDatabase& db, const std::function<std::string()>& currentDatabase,
                                              bool serverAnswerIsFinal = false);

// True when the connection is a DB2 one through a data source without an alias: the string
// names the DSN and no DBALIAS. Such a string is not reused unchanged.
bool IsDb2DsnWithoutAlias(bool dbmsDb2, std::string_view dsn, std::string_view connect);

struct DataSourceNames {
  std::string captionDsn;       // "\" + DSN, file DSN path + "FILEDSN=", or empty
  std::string captionDsnShort;  // the DSN, the file DSN's file name, or empty
};

// The data source names of a connection from the DBMS kind, its string without password, its
// DSN and its file DSN.
DataSourceNames BuildDataSourceNames(bool dbmsDb2, std::string_view connectNoPwd, std::string_view dsn,
                                     std::string_view connectStringDsn);
