// Speed of the explorer's largest fill: the procedures folder of a PostgreSQL database (every
// function of pg_catalog), read through the catalog recordset into the tree model, against the
// floor of a bare SQLProcedures call fetched row by row with SQLGetData. Prints seconds and
// rows for each, and the rows per second of the model fill.
// Usage: build/bench_explorer_fill "<PostgreSQL connection string>" [repeats]
//        (without arguments the connection string comes from KV_TEST_PG)
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "connection/KVDatabase.h"
#include "explorer/SchemaCatalog.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The floor: SQLProcedures and a plain fetch of the name column.
long BareProcedures(CKVDatabase& db) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &h))) return -1;
  long rows = 0;
  if (SQL_SUCCEEDED(SQLProcedures(h, nullptr, 0, nullptr, 0, nullptr, 0))) {
    char name[512];
    SQLLEN ind = 0;
    while (SQL_SUCCEEDED(SQLFetch(h))) {
      SQLGetData(h, 3, SQL_C_CHAR, name, sizeof name, &ind);
      ++rows;
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("KV_TEST_PG");
  const std::string connect = argc > 1 ? argv[1] : (env != nullptr ? env : "");
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  if (connect.empty()) {
    std::fprintf(stderr, "usage: bench_explorer_fill \"<PostgreSQL connection string>\" [repeats]\n");
    return 2;
  }
  CKVDatabase db;
  try {
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "connect failed: %s\n", e.what());
    return 1;
  }
  ExplorerConnectionInfo info;
  info.m_bDbmsPostgreSql = true;
  SchemaTypeInfo types;
  for (int i = 0; i < repeats; ++i) {
    auto t0 = Clock::now();
    const long bare = BareProcedures(db);
    const double bareSec = Seconds(t0);

    t0 = Clock::now();
    SchemaTreeModel model;
    SchemaNode* root = model.BuildRoot("bench");
    SchemaCatalogReader reader(db, info, types);
    std::string error;
    ExpandSchemaNode(model, root, reader, &error);
    SchemaNode* procs = root->children.back().get();
    if (!ExpandSchemaNode(model, procs, reader, &error)) {
      std::fprintf(stderr, "fill failed: %s\n", error.c_str());
      return 1;
    }
    const double fillSec = Seconds(t0);
    const size_t rows = procs->children.size();
    std::printf("run %d: bare SQLProcedures %ld rows in %.3f s; explorer fill %zu nodes in %.3f s (%.0f rows/s)\n",
                i + 1, bare, bareSec, rows, fillSec, rows / (fillSec > 0 ? fillSec : 1e-9));
  }
  SafeCloseDatabase(db);
  return 0;
}
