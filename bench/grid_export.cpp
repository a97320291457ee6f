// Export speed of a result grid: a grid store of 1,000,000 rows by 5 columns (the shape of the
// bench table: integer, text, real, short text, longer text) is written whole as delimited text
// and as an HTML page by the result view's grid export (the path of Save / Export Files), read
// from the store in the grid's row order, once in the store's order and once in a reversed
// (sorted) order. The floor is a plain loop over the same store writing the same CSV bytes
// through the same file class. Prints seconds, rows per second, file sizes and peak memory.
// Usage: bench_grid_export [rows]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "exec/ExportFormats.h"
#include "results/GridExport.h"

namespace {

using bench::Clock;
using bench::Seconds;

std::shared_ptr<GridStore> MakeStore(long rows) {
  auto store = std::make_shared<GridStore>(6);
  const char* names[] = {"a", "b", "c", "d", "e"};
  const int types[] = {4, 12, 8, 12, 12};
  for (int c = 0; c < 5; ++c) store->SetColumnHeader(c + 1, names[c], types[c], GridColumnKind::Text);
  char buf[64];
  for (long i = 1; i <= rows; ++i) {
    store->BeginRow();
    store->AppendCell(std::to_string(i));
    store->AppendCell("name " + std::to_string(i));
    std::snprintf(buf, sizeof buf, "%.1f", i * 1.5);
    store->AppendCell(buf);
    store->AppendCell("v" + std::to_string(i % 1000));
    store->AppendCell("some longer text value " + std::to_string(i));
    store->EndRow();
  }
  store->SetRowCount(rows + 1);
  return store;
}

std::uintmax_t Size(const std::string& path) {
  std::error_code ec;
  auto s = std::filesystem::file_size(path, ec);
  return ec ? 0 : s;
}

double Floor(const GridStore& store, const std::string& path) {
  auto start = Clock::now();
  ExportFile file;
  file.Open(path);
  std::string line;
  for (int c = 1; c < store.ColCount(); ++c) line += (c > 1 ? "," : "") + QualifyField("\"", store.HeaderName(c));
  file.Write(line + '\n');
  const std::int64_t rows = store.DataRows();
  for (std::int64_t r = 1; r <= rows; ++r) {
    line.clear();
    for (int c = 1; c < store.ColCount(); ++c) {
      if (c > 1) line += ',';
      line += QualifyField("\"", store.FullText(r, c));
    }
    if (r < rows) line += '\n';
    file.Write(line);
  }
  file.Close();
  return Seconds(start);
}

void Report(const char* what, double seconds, long rows, const std::string& path) {
  std::printf("%-34s %8.3f s  %10.0f rows/s  %12ju bytes\n", what, seconds, rows / seconds, Size(path));
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string dir = bench::MakeBenchFolder();
  if (dir.empty()) return 1;
  auto build = Clock::now();
  std::shared_ptr<GridStore> store = MakeStore(rows);
  std::printf("grid of %ld rows x 5 columns built in %.3f s, %zu bytes of cells\n", rows, Seconds(build),
              store->MemoryBytes());

  const GridCells inOrder(store, rows);
  std::vector<std::int32_t> reversed(static_cast<std::size_t>(rows));
  std::iota(reversed.rbegin(), reversed.rend(), 0);
  const GridCells sorted(store, rows, reversed);

  GridExportRequest csv;
  csv.path = dir + "/grid.csv";
  csv.text.qualifier = "\"";
  csv.text.delimiter = ",";
  csv.text.columnNames = true;
  auto start = Clock::now();
  GridExportResult result = ExportGridRange(inOrder, inOrder.All(), csv);
  Report("grid export, delimited text", Seconds(start), rows, csv.path);
  if (!result.written) std::printf("  failed: %s\n", result.error.c_str());

  start = Clock::now();
  result = ExportGridRange(sorted, sorted.All(), csv);
  Report("grid export, sorted rows", Seconds(start), rows, csv.path);

  GridExportRequest html = csv;
  html.path = dir + "/grid.htm";
  html.format = 2;
  start = Clock::now();
  result = ExportGridRange(inOrder, inOrder.All(), html);
  Report("grid export, HTML page", Seconds(start), rows, html.path);

  const std::string floorPath = dir + "/floor.csv";
  Report("floor: loop over the store", Floor(*store, floorPath), rows, floorPath);
  ExportGridRange(inOrder, inOrder.All(), csv);
  std::printf("grid export equals the floor byte for byte: %s\n",
              Size(floorPath) == Size(csv.path) &&
                      std::system(("cmp -s '" + floorPath + "' '" + csv.path + "'").c_str()) == 0
                  ? "yes"
                  : "NO");
  std::printf("peak memory %ld KiB\n", bench::PeakKb());
  std::filesystem::remove_all(dir);
  return 0;
}
