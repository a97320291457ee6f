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

#include "bench/BenchSupport.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"

namespace {

using bench::Clock;
using bench::Seconds;

volatile char g_sink;

const char* kQuery = "select a, b, c, d, e from t";

// The floor: one statement, 256 rows a fetch, every column bound as text.
double BareBlockFetch(CKVDatabase& db, long& rows, size_t& bytes) {
  auto start = Clock::now();
  bytes = 0;
  rows = bench::BlockFetch(
      db.m_hdbc, kQuery, [](SQLSMALLINT, std::string_view) {},
      [&](SQLSMALLINT, std::string_view v) {
        if (v.empty()) return;
        bytes += v.size();
        g_sink = char(g_sink + v[0]);  // the value is looked at
      },
      [] {});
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
  const std::string dir = bench::MakeBenchFolder();
  if (dir.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  int rc = 0;
  try {
    CKVDatabase db;
    db.OpenEx(("DRIVER=SQLite3;Database=" + dir + "/bench.db").c_str(), CDatabase::noOdbcDialog);
    auto start = Clock::now();
    bench::CreateBenchTable(db, wanted);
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
