#pragma once
// The three live drivers as a table of cases for the connection-layer tests, a query window
// stand-in that receives driver messages, and small helpers.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <ostream>
#include <string>

#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "connection/RecordsetOwner.h"
#include "support/TestEnv.h"

namespace kvlive {

struct DriverCase {
  const char* name;           // also the test-name suffix
  std::string (*connect)();   // empty when the server is not running
  const char* tableOptions;   // after "create table t (...)": a character set that holds every character
  const char* textType;       // a column type for long text
  const char* blobType;       // a column type for long binary data
  const char* binaryLiteral;  // the bytes 01 02 FF as an SQL literal
  const char* rowsSql;        // "%d" rows of one integer column named i
  // A column type the driver describes shorter than the 2,000-character value it accepts,
  // or a statement whose one column is described so; null where the driver is truthful.
  const char* understatedType;
  const char* understatedSql;
  // A statement that succeeds with informational messages, and a text each message contains;
  // null where the driver gives none.
  const char* infoSql;
  const char* infoText;
  // Two result sets from one statement, and what the connect string needs for it; null where
  // the driver has only one.
  const char* twoResultsSql;
  const char* twoResultsConnect;
  // A statement that runs for a minute unless canceled; null where the driver has none.
  const char* longSql;
  // Creating and dropping a procedure "%s" with one integer parameter a; null where the
  // database has none.
  const char* createProcSql;
  const char* dropProcSql;
  // The catalog list names this catalog (null: the driver lists none).
  const char* catalogName;
  // A catalog function the driver lacks (an SQL_API_ id), or 0 where it has them all.
  SQLUSMALLINT missingFunction;
};

inline std::string SqliteConnect() {
  static std::string path = kvtest::MakeTempDir("sqlite") + "/live.db";
  return kvtest::SqliteConnectString(path);
}

inline const DriverCase kDrivers[] = {
    {"SQLite", &SqliteConnect, "", "text", "blob", "x'0102ff'",
     "with recursive r(i) as (select 1 union all select i+1 from r where i < %d) select i from r",
     "varchar(3)", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     SQL_API_SQLCOLUMNPRIVILEGES},
    {"PostgreSQL", &kvtest::PgConnectString, "", "text", "bytea", "'\\x0102ff'::bytea",
     "select i from generate_series(1, %d) i", nullptr, "select repeat('y', 2000)::varchar as v",
     "do $$ begin raise notice 'kv first notice'; raise warning 'kv second notice'; end $$", "kv first notice",
     "select 1 as a; select 'x' as b, 2 as c", "", "select pg_sleep(60)",
     "create function %s(a integer) returns integer language sql as 'select a'", "drop function %s", "postgres",
     SQL_API_SQLCOLUMNPRIVILEGES},
    {"MariaDB", &kvtest::MariaDbConnectString, " character set utf8mb4", "longtext", "longblob", "x'0102ff'",
     // The MariaDB driver reports server warnings with SQL_SUCCESS, never with information.
     "select seq as i from seq_1_to_%d", nullptr, nullptr, nullptr, nullptr,
     "select 1 as a; select 'x' as b, 2 as c", ";OPTION=67108864", "select sleep(60)",
     "create procedure %s(in a int) select a", "drop procedure %s", "kvtest", 0},
};

inline void PrintTo(const DriverCase& d, std::ostream* os) { *os << d.name; }

inline std::string CaseName(const ::testing::TestParamInfo<DriverCase>& info) { return info.param.name; }

// A name unique to this test and process, in lower case, for tables the test creates.
inline std::string UniqueName(const std::string& stem) {
  std::string name = "kv_" + stem + "_" + std::to_string(getpid());
  for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

// Stands in for the query window: the messages and results-in-text texts under a lock.
class TestOwner : public IRecordsetOwner {
 public:
  bool IsExecuting() const override { return executing; }
  bool IsRunErrorShown() const override { return errorShown; }
  bool IsCancelPending() const override { return cancelPending; }
  bool TrimsMessageWhitespace() const override { return trim; }
  void EditMessageTarget(const std::function<void(std::string&)>& edit) override {
    std::lock_guard<std::mutex> lock(mutex);
    edit(resultsInText ? textResults : messages);
  }
  void SetInfoMessagesAdded() override { infoMessages = true; }
  const BinaryLiteralAffixes& GetBinaryLiterals() const override { return affixes; }

  std::atomic<bool> executing{true};
  std::atomic<bool> errorShown{false};
  std::atomic<bool> cancelPending{false};
  bool trim = true;
  bool resultsInText = false;
  std::atomic<bool> infoMessages{false};
  BinaryLiteralAffixes affixes;
  std::mutex mutex;
  std::string messages;
  std::string textResults;
};

// Connects the database for the case, or skips (fails under CI) when its server is absent.
#define KV_CONNECT_CASE(db, drv)                                          \
  do {                                                                    \
    std::string connect_ = (drv).connect();                               \
    KV_REQUIRE_SERVER(connect_, (drv).name);                              \
    ASSERT_TRUE((db).OpenEx(connect_.c_str(), CDatabase::noOdbcDialog)); \
  } while (0)

// Runs a statement that returns no rows.
inline void Exec(CKVDatabase& db, const std::string& sql) { db.ExecuteSQL(sql.c_str()); }

// Every row of the first column as text.
inline std::vector<std::string> Column0(CKVDatabase& db, const std::string& sql, int maxRows = 0) {
  CRecordsetEx rs(&db);
  std::vector<std::string> out;
  rs.OpenQuery(sql, maxRows);
  std::string v;
  while (!rs.IsEOF()) {
    rs.GetFieldValue(0, v);
    out.push_back(v);
    rs.MoveNext();
  }
  return out;
}

}  // namespace kvlive
