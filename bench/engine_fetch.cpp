// Fetches a generated SQLite table through the engine into a grid store, and through a bare
// block fetch into memory in the same run, and prints rows per second for both, their ratio
// and the process's peak memory.
//
//   bench_engine_fetch [rows] [extra connection attributes, e.g. "StepAPI=1"]
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/GridExecutor.h"
#include "exec/QueryRunData.h"
#include "platform/grid/GridStore.h"

namespace {

using bench::Clock;
using bench::PeakKb;

// The UI thread of the bench: posted and sent calls run on the main thread, in order.
class BenchHost : public IExecHost {
 public:
  // Set by main after construction, because QueryRunData's constructor itself takes the host. It
  // must be in place before the worker starts, since SendCreateResultGrid dereferences it.
  std::shared_ptr<QueryRunData> data;
  // Null until the task of SendCreateResultGrid has run, so main tests it before reading the
  // results.
  std::shared_ptr<GridStore> grid;
  // Plain fields suffice: the posted task that writes them and the loop that tests them both run
  // on the thread inside Run.
  bool done = false;
  int error = 0;

  // Returns once the task queued by PostGridBatchDone has run. Tasks behind that one are not run,
  // so a Send has to be queued before it to get its answer.
  void Run() {
    while (!done) {
      std::function<void()> task;
      {
        // The lock covers only the queue access and is released before task() runs, so other
        // threads can post meanwhile and a task may post without deadlocking.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return !m_tasks.empty(); });
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      task();
    }
  }

  void PostBatchSplitDone(int) override {}
  void PostGridBatchDone(int e) override {
    Post([this, e] {
      error = e;
      done = true;
    });
  }
  void PostTextBatchDone(int) override {}
  void PostSaveBatchDone(int, long) override {}
  void PostCancelDone() override {}
  // The caller stays blocked until the grid exists and is published in the query context, so it
  // can rely on pGrid once this returns.
  long SendCreateResultGrid(int columns) override {
    return Send([this, columns] {
      grid = std::make_shared<GridStore>(columns);
      QueryRunData::Guard guard(data->m_lock);
      data->m_queryContext.pGrid = grid;
      return 0L;
    });
  }
  // Needs an earlier SendCreateResultGrid, as the task uses grid without a null test.
  long SendSetGridRows(std::int64_t rows, int) override {
    return Send([this, rows] {
      grid->SetRowCount(rows);
      return 0L;
    });
  }
  // Even with nothing to do, the call waits its turn in the queue, so everything posted earlier
  // has run when it returns.
  long SendResultGridFilled(int, GridStore*) override { return Send([] { return 0L; }); }
  long SendNextBatch(const std::string&) override { return 0; }
  long SendShowResults() override { return 0; }
  void ClearAllResultGrids() override {}
  void HideResultGrids() override {}
  int MeasureGridText(std::string_view, int chars) override { return chars * 8; }

 private:
  void Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(fn));
    m_cv.notify_all();
  }
  // Blocks the calling thread until Run has executed fn. Calling it from the thread that runs Run
  // would wait forever, as nobody would be left to take the task.
  long Send(std::function<long()> fn) {
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto p = std::make_shared<std::promise<long>>();
    auto f = p->get_future();
    Post([p, fn = std::move(fn)] { p->set_value(fn()); });
    return f.get();
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_tasks;
};

const char* kQuery = "select id, name, amount, created, note from big";

// The ODBC floor shared by the benches, the values copied nowhere.
long long BareBlockFetch(CKVDatabase& db, long long& bytes) {
  return bench::BlockFetch(
      db.m_hdbc, kQuery, [](SQLSMALLINT, std::string_view) {},
      [&](SQLSMALLINT, std::string_view v) { bytes += static_cast<long long>(v.size()); }, [] {});
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0, and the table then still gets one row, because the
  // recursive query starts with "select 1" before testing the limit.
  const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const std::string extra = argc > 2 ? std::string(";") + argv[2] : "";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kv_bench_engine_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string connect = "DRIVER=SQLite3;Database=" + (dir / "big.db").string() + extra;

  CKVDatabase db;
  if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) {
    std::fprintf(stderr, "cannot connect: %s\n", connect.c_str());
    return 1;
  }
  // With rows = 3 the recursion yields 1, 2 and 3, then stops as 3 < 3 fails; row 3 holds 'name
  // 3', 3.75 and 2000-01-04.
  db.ExecuteSQL(("create table big as with recursive s(n) as (select 1 union all select n + 1 "
                 "from s where n < " + std::to_string(rows) +
                 ") select n as id, 'name ' || n as name, n * 1.25 as amount, "
                 "date('2000-01-01', '+' || (n % 9000) || ' days') as created, "
                 "'a note of some length for row ' || n as note from s")
                    .c_str());
  std::printf("connection: %s\nrows: %lld x 5 columns\n", connect.c_str(), rows);

  long long bytes = 0;
  auto t0 = Clock::now();
  const long long bareRows = BareBlockFetch(db, bytes);
  const double bareSec = std::chrono::duration<double>(Clock::now() - t0).count();
  // Taken before the engine starts: the peak never falls, so the later reading covers both
  // fetches.
  const long bareKb = PeakKb();

  auto host = std::make_shared<BenchHost>();
  auto data = std::make_shared<QueryRunData>(host);
  host->data = data;
  data->m_pDatabase = &db;
  data->SetCurrentStatement(std::make_shared<CRecordsetEx>(&db, data.get()));
  data->m_bExecuting = true;
  data->m_nGridRowsPerPage = 16;
  data->m_queryContext.strBatch = kQuery;
  // Restarted here so that setting up the run data and the recordset stays out of the engine's
  // time.
  t0 = Clock::now();
  if (!StartGridBatchWorker(*data)) return 1;
  host->Run();
  const double engineSec = std::chrono::duration<double>(Clock::now() - t0).count();
  // Outside the measured time, but ahead of reading the grid and releasing the statement and
  // database that the worker uses.
  data->WaitForThreads(std::chrono::seconds(60));
  const long long engineRows = host->grid ? host->grid->DataRows() : 0;

  std::printf("bare block fetch: %lld rows in %.2f s = %.0f rows/s (%lld value bytes)\n", bareRows,
              bareSec, bareRows / bareSec, bytes);
  std::printf("engine into grid store: %lld rows in %.2f s = %.0f rows/s%s\n", engineRows,
              engineSec, engineRows / engineSec, host->error ? " (the batch reported an error)" : "");
  std::printf("engine time / bare time: %.2f\n", engineSec / bareSec);
  std::printf("grid store: %.1f MB for %lld cells\n",
              host->grid ? host->grid->MemoryBytes() / 1048576.0 : 0.0, engineRows * 5);
  std::printf("peak memory (VmHWM): %.1f MB after the bare fetch, %.1f MB after the engine\n",
              bareKb / 1024.0, PeakKb() / 1024.0);
  // The recordset was built on db, so it is let go before the database closes; the folder with the
  // database file goes last.
  data->SetCurrentStatement(nullptr);
  SafeCloseDatabase(db);
  std::filesystem::remove_all(dir);
  return host->error;
}
