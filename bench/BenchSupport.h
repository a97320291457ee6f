#pragma once
// What the bench programs share: timing, peak memory, a scratch folder, the generated table
// and the ODBC floor they measure against, so that every program compares with the same floor.
#include <sql.h>
#include <sqlext.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "connection/KVDatabase.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A memory figure of the process in KiB (`field` as /proc/self/status names it, "VmHWM:" or
// "VmRSS:"), or -1.
inline long StatusKb(std::string_view field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
  return -1;
}

// The process's peak resident memory (VmHWM) in KiB, or -1.
inline long PeakKb() { return StatusKb("VmHWM:"); }

// The processor time this process has used so far (all threads, user and system), in seconds:
// on a busy machine it says more about the cost of the work than the time on the clock.
inline double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A fresh folder below $TMPDIR (or /tmp); empty when it could not be made.
inline std::string MakeBenchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kv-bench-XXXXXX";
  return mkdtemp(templ.data()) ? templ : std::string();
}

// The table "t" of `rows` rows by five columns (integer, text, real, short text, longer text).
inline void CreateBenchTable(CKVDatabase& db, long rows) {
  db.ExecuteSQL("create table t (a integer, b text, c real, d varchar(20), e text)");
  db.BeginTrans();
  db.ExecuteSQL(("insert into t with recursive r(i) as (select 1 union all select i + 1 from r where i < " +
                 std::to_string(rows) +
                 ") select i, 'name ' || i, i * 1.5, 'v' || (i % 1000), 'some longer text value ' || i from r")
                    .c_str());
  db.CommitTrans();
}

// The ODBC floor: one statement, 256 rows a fetch, every column bound as text. Calls
// onColumn(index, name) once per column, then onValue(column, value) for every value (empty for
// NULL) and onRowEnd() after each row. Returns the rows read; exits when the query fails.
template <class OnColumn, class OnValue, class OnRowEnd>
long BlockFetch(SQLHDBC dbc, const char* sql, OnColumn onColumn, OnValue onValue, OnRowEnd onRowEnd) {
  const SQLULEN block = 256;
  SQLHSTMT h = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0);
  SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  if (!SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR*)sql, SQL_NTS))) {
    std::fprintf(stderr, "bare fetch: the query failed\n");
    std::exit(1);
  }
  SQLSMALLINT cols = 0;
  SQLNumResultCols(h, &cols);
  const size_t n = static_cast<size_t>(cols);
  std::vector<std::vector<char>> data(n);
  std::vector<std::vector<SQLLEN>> ind(n, std::vector<SQLLEN>(block));
  std::vector<SQLLEN> width(n);
  for (SQLSMALLINT c = 0; c < cols; ++c) {
    char name[256] = {};
    SQLSMALLINT nameLen = 0;
    SQLULEN size = 0;
    SQLDescribeCol(h, SQLUSMALLINT(c + 1), (SQLCHAR*)name, sizeof name, &nameLen, nullptr, &size, nullptr, nullptr);
    onColumn(c, std::string_view(name));
    width[size_t(c)] = SQLLEN(std::min<SQLULEN>(4 * std::max<SQLULEN>(size, 16) + 1, 8192));
    data[size_t(c)].resize(size_t(width[size_t(c)]) * block);
    SQLBindCol(h, SQLUSMALLINT(c + 1), SQL_C_CHAR, data[size_t(c)].data(), width[size_t(c)], ind[size_t(c)].data());
  }
  long rows = 0;
  while (SQL_SUCCEEDED(SQLFetch(h))) {
    rows += long(fetched);
    for (SQLULEN r = 0; r < fetched; ++r) {
      for (SQLSMALLINT c = 0; c < cols; ++c) {
        const SQLLEN len = ind[size_t(c)][r];
        std::string_view v;
        if (len > 0) v = std::string_view(&data[size_t(c)][size_t(width[size_t(c)]) * r], size_t(len));
        onValue(c, v);
      }
      onRowEnd();
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  return rows;
}

}  // namespace bench
