// Export speed of an execute-and-save run against two floors: a generated SQLite table of
// 1,000,000 rows by 5 columns is written to CSV by the program's save worker (the path of the
// command line's -i/-o run: statement recordset, delimited-text writer, CR LF lines, doubled
// qualifiers), by `isql -b -d, -c` of unixODBC, and by a bare block fetch of 256 rows into
// bound buffers that writes the same CSV bytes, in one run. Prints seconds, rows per second
// and file sizes, and checks that the save worker's file equals the bare fetch's byte for byte.
// Usage: bench_cli_export [rows]
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/ExportFormats.h"
#include "exec/QueryRunData.h"
#include "exec/SaveResults.h"

namespace {

using bench::Clock;
using bench::Seconds;

const char* kQuery = "select a, b, c, d, e from t";

// A window that takes the save worker's completion and nothing else.
class BenchHost : public IExecHost {
 public:
  int error = -1;
  void PostBatchSplitDone(int) override {}
  void PostGridBatchDone(int) override {}
  void PostTextBatchDone(int) override {}
  void PostSaveBatchDone(int e, long) override { error = e; }
  void PostCancelDone() override {}
  long SendCreateResultGrid(int) override { return -1; }
  long SendSetGridRows(std::int64_t, int) override { return -1; }
  long SendResultGridFilled(int, GridStore*) override { return -1; }
  long SendNextBatch(const std::string&) override { return -1; }
  long SendShowResults() override { return 0; }
  void ClearAllResultGrids() override {}
  void HideResultGrids() override {}
  int MeasureGridText(std::string_view, int chars) override { return chars * 8; }
};

// The program's path: the save worker run on this thread.
double SaveWorker(CKVDatabase& db, const std::string& path, std::string& status) {
  auto host = std::make_shared<BenchHost>();
  auto data = std::make_shared<QueryRunData>(host);
  data->m_pDatabase = &db;
  data->SetCurrentStatement(std::make_shared<CRecordsetEx>(&db, data.get()));
  data->m_bResultsInText = true;
  ExportOptions& o = data->m_exportOptions;
  o.pFrame = data.get();
  o.nFormat = 1;
  o.strPath = path;
  o.strQualifier = "\"";
  o.strDelimiter = ",";
  o.bColumnNames = true;
  o.strBatch = kQuery;
  auto start = Clock::now();
  SaveResultsThread(&o);
  const double s = Seconds(start);
  status = data->TextResultsCopy();
  data->SetCurrentStatement(nullptr);
  return s;
}

// The floor: bound buffers, 256 rows a fetch, the same bytes written through the same file
// class (large buffer, CR LF).
double BareBlockFetch(CKVDatabase& db, const std::string& path) {
  auto start = Clock::now();
  ExportFile file;
  file.Open(path);
  std::string header;
  std::string line;
  bench::BlockFetch(
      db.m_hdbc, kQuery,
      [&](SQLSMALLINT c, std::string_view name) { header += (c ? "," : "") + QualifyField("\"", name); },
      [&](SQLSMALLINT c, std::string_view v) {
        if (c == 0) {
          if (!header.empty()) {
            file.Write(header + '\n');
            header.clear();
          }
          line.clear();
        } else {
          line += ',';
        }
        line += QualifyField("\"", v);
      },
      [&] {
        line += '\n';
        file.Write(line);
      });
  if (!header.empty()) file.Write(header + '\n');
  file.Close();
  return Seconds(start);
}

double Isql(const std::string& connect, const std::string& dir, const std::string& path, int& rc) {
  const std::string sql = dir + "/q.sql";
  if (FILE* f = std::fopen(sql.c_str(), "w")) {
    std::fprintf(f, "%s\n", kQuery);
    std::fclose(f);
  }
  const std::string cmd = "isql -b -d, -c -k '" + connect + "' < '" + sql + "' > '" + path + "'";
  auto start = Clock::now();
  rc = std::system(cmd.c_str());
  return Seconds(start);
}

std::uintmax_t Size(const std::string& path) {
  std::error_code ec;
  auto s = std::filesystem::file_size(path, ec);
  return ec ? 0 : s;
}

bool SameBytes(const std::string& a, const std::string& b) {
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (same) {
    const size_t na = std::fread(ba.data(), 1, ba.size(), fa);
    const size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0) same = false;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  const long wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string dir = bench::MakeBenchFolder();
  if (dir.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string connect = "DRIVER=SQLite3;Database=" + dir + "/bench.db";
  int rc = 0;
  try {
    CKVDatabase db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    auto start = Clock::now();
    db.ExecuteSQL("create table t (a integer, b text, c real, d varchar(20), e text)");
    db.BeginTrans();
    db.ExecuteSQL(("insert into t with recursive r(i) as (select 1 union all select i + 1 from r where i < " +
                   std::to_string(wanted) +
                   ") select i, 'name ' || i, i * 1.5, 'v' || (i % 1000), 'text with \"quotes\" ' || i from r")
                      .c_str());
    db.CommitTrans();
    std::printf("generated %ld rows x 5 columns in %.2f s\n", wanted, Seconds(start));

    std::string status;
    int isqlRc = 0;
    const std::string ours = dir + "/save.csv", bare = dir + "/bare.csv", isql = dir + "/isql.csv";
    const double tBare = BareBlockFetch(db, bare);
    const double tOurs = SaveWorker(db, ours, status);
    const double tIsql = Isql(connect, dir, isql, isqlRc);
    std::printf("bare block fetch to CSV (256 rows, bound): %.2f s, %.0f rows/s, %ju bytes\n", tBare,
                wanted / tBare, Size(bare));
    std::printf("save worker to CSV (-i/-o path):          %.2f s, %.0f rows/s, %ju bytes\n", tOurs,
                wanted / tOurs, Size(ours));
    std::printf("isql -b -d, -c:                           %.2f s, %.0f rows/s, %ju bytes%s\n", tIsql,
                wanted / tIsql, Size(isql), isqlRc == 0 ? "" : " (isql failed)");
    std::printf("save worker / bare fetch: %.2fx the time; save worker / isql: %.2fx the time\n",
                tOurs / tBare, tOurs / tIsql);
    if (status.rfind("Saved '", 0) != 0) {
      std::printf("the save worker reported: %s\n", status.c_str());
      rc = 1;
    }
    if (!SameBytes(ours, bare)) {
      std::printf("MISMATCH: the save worker's file differs from the bare fetch's\n");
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
