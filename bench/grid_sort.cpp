// Sort speed of a result grid: a grid store of 1,000,000 rows (unless a count is given) with an
// integer column in shuffled order, a text column of numbers (sorted as numbers), a date-time
// column and a plain text column is sorted whole by each column, ascending and then descending,
// the way a header click sorts it: the column's kind is chosen, keys are read once from the
// store and the grid's row order is sorted. Prints the seconds of each sort and peak memory.
// Usage: bench_grid_sort [rows]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "results/GridSort.h"

namespace {

using bench::Clock;
using bench::Seconds;

std::shared_ptr<GridStore> MakeStore(long rows) {
  auto store = std::make_shared<GridStore>(5);
  store->SetColumnHeader(1, "id", 4, GridColumnKind::Integer);
  store->SetColumnHeader(2, "amount", 12, GridColumnKind::Text);
  store->SetColumnHeader(3, "at", 93, GridColumnKind::DateTime);
  store->SetColumnHeader(4, "name", 12, GridColumnKind::Text);
  std::vector<long> ids(static_cast<std::size_t>(rows));
  std::iota(ids.begin(), ids.end(), 1);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
  char buf[64];
  for (long i = 0; i < rows; ++i) {
    const long id = ids[static_cast<std::size_t>(i)];
    store->BeginRow();
    store->AppendCell(std::to_string(id));
    std::snprintf(buf, sizeof buf, "%ld.%02ld", (id * 7919) % 100000 - 50000, id % 100);
    store->AppendCell(buf);
    std::snprintf(buf, sizeof buf, "20%02ld-%02ld-%02ld %02ld:%02ld:%02ld.%03ld", id % 30, id % 12 + 1,
                  id % 28 + 1, id % 24, id % 60, (id / 60) % 60, id % 1000);
    store->AppendCell(buf);
    store->AppendCell("Name " + std::to_string((id * 31) % rows));
    store->EndRow();
  }
  store->SetRowCount(rows + 1);
  return store;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  auto build = Clock::now();
  std::shared_ptr<GridStore> store = MakeStore(rows);
  std::printf("grid of %ld rows x 4 columns built in %.3f s\n", rows, Seconds(build));
  std::vector<std::int32_t> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  const char* kinds[] = {"numbers", "dates", "text"};
  for (int col = 1; col <= 4; ++col) {
    for (bool ascending : {true, false}) {
      auto start = Clock::now();
      const SortCompare how =
          ChooseSortCompare(*store, col, store->ColumnKind(col), order.data(), order.data() + order.size());
      SortStoreRows(*store, col, how, ascending, order.data(), order.data() + order.size());
      const double s = Seconds(start);
      std::printf("sort by %-7s (%-7s) %-10s %8.3f s  %12.0f rows/s\n", store->HeaderName(col).c_str(),
                  kinds[static_cast<int>(how)], ascending ? "ascending" : "descending", s, rows / s);
    }
  }
  std::printf("peak memory %ld KiB\n", bench::PeakKb());
  return 0;
}
