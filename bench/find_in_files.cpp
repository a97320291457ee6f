// Find in Files over a generated tree: 2,000 small SQL files in 40 folders and one 200 MB file,
// searched case-insensitively with and without whole words, and the same tree listed under two
// overlapping folders with "*.sql;*.*". Prints the time, the throughput and the peak memory:
// the search reads files a chunk at a time, so memory should stay far below the file sizes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "querywin/FindInFiles.h"

namespace {

struct Quiet : kv::fif::Sink {
  std::size_t bytes = 0;
  void Output(std::string text, std::vector<std::string>) override { bytes += text.size(); }
  void Status(std::string) override {}
};

void Measure(const char* what, kv::fif::Options o, double megabytes) {
  std::atomic<bool> stop{false};
  Quiet sink;
  kv::fif::Search search(o, stop, sink);
  const auto start = bench::Clock::now();
  search.Run(10);
  const double s = bench::Seconds(start);
  std::printf("%-48s %8.3f s  %8.1f MB/s  %7d hit(s)  %5d file(s)  output %.1f KB  peak %ld KB\n", what, s,
              megabytes / s, search.occurrences.load(), search.filesSearched.load(), sink.bytes / 1024.0,
              bench::PeakKb());
}

}  // namespace

int main() {
  const std::string root = bench::MakeBenchFolder();
  if (root.empty()) return 1;
  std::string small;
  for (int i = 0; i < 200; ++i) small += "select o.id, o.total from orders o where o.customer_id = " + std::to_string(i) + ";\n";
  small += "-- TODO tabulate the needle\n";
  for (int d = 0; d < 40; ++d) {
    const std::string dir = root + "/tree/d" + std::to_string(d);
    std::filesystem::create_directories(dir);
    for (int f = 0; f < 50; ++f) std::ofstream(dir + "/q" + std::to_string(f) + ".sql", std::ios::binary) << small;
  }
  {
    std::ofstream big(root + "/tree/big.sql", std::ios::binary);
    std::string block;
    for (int i = 0; i < 4096; ++i) block += "insert into t values (1, 'some text for the row', 2.5, 'x'); -- filler\n";
    for (std::size_t written = 0; written < (200u << 20); written += block.size()) big << block;
    big << "select needle;\n";
  }
  const double treeMb = (2000.0 * small.size() + (200u << 20)) / 1048576.0;

  kv::fif::Options o;
  o.findWhat = "needle";
  o.fileTypes = {"*.sql"};
  o.folders = {root + "/tree"};
  std::printf("find in files: %.0f MB in 2,001 files\n", treeMb);
  Measure("one pattern, case ignored", o, treeMb);
  o.wholeWord = true;
  Measure("one pattern, whole word", o, treeMb);
  o.wholeWord = false;
  o.fileTypes = {"*.sql", "*.*"};
  o.folders = {root + "/tree", root + "/tree/d1"};
  Measure("\"*.sql;*.*\", overlapping folders", o, treeMb);
  std::filesystem::remove_all(root);
  return 0;
}
