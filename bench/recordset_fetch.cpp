// Fetch speed of the statement recordset against the ODBC floor: a generated SQLite table of
// 1,000,000 rows by 5 columns is read through CRecordsetEx (every value as text) and through
// a bare block fetch of 256 rows into bound character buffers, in the same run. Prints rows
// per second for both and their ratio. Usage: bench_recordset_fetch [rows]
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

volatile char g_sink;

const char* kQuery = "select a, b, c, d, e from t";

// The floor: one statement, 256 rows a fetch, every column bound as text.
double BareBlockFetch(CKVDatabase& db, long& rows, size_t& bytes) {
  const SQLULEN block = 256;
  auto start = Clock::now();
  SQLHSTMT h = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &h);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0);
  SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  if (!SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR*)kQuery, SQL_NTS))) {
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
    SQLULEN size = 0;
    SQLDescribeCol(h, SQLUSMALLINT(c + 1), nullptr, 0, nullptr, nullptr, &size, nullptr, nullptr);
    width[size_t(c)] = SQLLEN(std::min<SQLULEN>(4 * std::max<SQLULEN>(size, 16) + 1, 8192));
    data[size_t(c)].resize(size_t(width[size_t(c)]) * block);
    SQLBindCol(h, SQLUSMALLINT(c + 1), SQL_C_CHAR, data[size_t(c)].data(), width[size_t(c)], ind[size_t(c)].data());
  }
  rows = 0;
  bytes = 0;
  while (SQL_SUCCEEDED(SQLFetch(h))) {
    rows += long(fetched);
    for (SQLULEN r = 0; r < fetched; ++r)
      for (SQLSMALLINT c = 0; c < cols; ++c) {
        SQLLEN len = ind[size_t(c)][r];
        if (len > 0) {
          bytes += size_t(len);
          g_sink = char(g_sink + data[size_t(c)][size_t(width[size_t(c)]) * r]);  // the value is looked at
        }
      }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  return Seconds(start);
}

double RecordsetFetch(CKVDatabase& db, long& rows, size_t& bytes) {
  auto start = Clock::now();
  CRecordsetEx rs(&db);
  rs.OpenQuery(kQuery, 0);
  rows = 0;
  bytes = 0;
  std::string value;
  const short cols = rs.GetODBCFieldCount();
  while (!rs.IsEOF()) {
    ++rows;
    for (short c = 0; c < cols; ++c) {
      rs.GetFieldValue(c, value);
      bytes += value.size();
    }
    rs.MoveNext();
  }
  rs.Close();
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  long wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kv-bench-XXXXXX";
  if (!mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = templ;
  int rc = 0;
  try {
    CKVDatabase db;
    db.OpenEx(("DRIVER=SQLite3;Database=" + dir + "/bench.db").c_str(), CDatabase::noOdbcDialog);
    auto start = Clock::now();
    db.ExecuteSQL("create table t (a integer, b text, c real, d varchar(20), e text)");
    db.BeginTrans();
    db.ExecuteSQL(("insert into t with recursive r(i) as (select 1 union all select i + 1 from r where i < " +
                   std::to_string(wanted) +
                   ") select i, 'name ' || i, i * 1.5, 'v' || (i % 1000), 'some longer text value ' || i from r")
                      .c_str());
    db.CommitTrans();
    std::printf("generated %ld rows x 5 columns in %.2f s\n", wanted, Seconds(start));

    // Twice each, alternating, so that neither side profits from a warmer cache; the better
    // run of each counts.
    double bare = 1e9, ours = 1e9;
    long bareRows = 0, ourRows = 0;
    size_t bareBytes = 0, ourBytes = 0;
    for (int pass = 0; pass < 2; ++pass) {
      bare = std::min(bare, BareBlockFetch(db, bareRows, bareBytes));
      ours = std::min(ours, RecordsetFetch(db, ourRows, ourBytes));
    }
    std::printf("bare block fetch (256 rows, bound text): %ld rows, %zu bytes, %.2f s, %.0f rows/s\n", bareRows,
                bareBytes, bare, bareRows / bare);
    std::printf("CRecordsetEx (every value as text):      %ld rows, %zu bytes, %.2f s, %.0f rows/s\n", ourRows,
                ourBytes, ours, ourRows / ours);
    std::printf("ratio CRecordsetEx / bare block fetch: %.2fx the time\n", ours / bare);
    if (ourRows != bareRows || ourBytes != bareBytes) {
      std::printf("MISMATCH: the two reads differ\n");
      rc = 1;
    }
    SafeCloseDatabase(db);
  } catch (CDBException& e) {
    std::fprintf(stderr, "database error: %s\n%s\n", e.m_strError.c_str(), e.m_strStateNativeOrigin.c_str());
    rc = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
