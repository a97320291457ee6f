// Find in Files over a generated tree: 2,000 small SQL files in 40 folders and one 200 MB file,
// searched case-insensitively with and without whole words, and the same tree listed under two
// overlapping folders with "*.sql;*.*". Prints the time, the throughput and the peak memory:
// the search reads files a chunk at a time, so memory should stay far below the file sizes.
//
// First, a search whose every line is a hit (800 files of 3,000 lines) run as the window runs
// it, on its own thread, its output taken in slices of 256 KB by a taker that is slow (it
// takes a slice every 10 ms) and then by one that takes all as fast as it can. Prints the
// time, the output, the most output that waited for the taker (bounded, however slow the
// taker) and the peak memory (the output itself is not kept).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// Runs the search as a window does and takes its output a slice at a time, waiting `pauseMs`
// between slices; asks it to stop after `stopAfter` seconds when that is not 0.
void MeasureJob(const char* what, const kv::fif::Options& o, int pauseMs, double stopAfter) {
  const auto start = bench::Clock::now();
  kv::fif::Job job(o);
  job.Start();
  std::size_t bytes = 0, mostWaiting = 0, tags = 0;
  bench::Clock::time_point stopAsked;
  bool asked = false;
  for (;;) {
    mostWaiting = std::max(mostWaiting, job.PendingBytes());
    kv::fif::Job::Pending p = job.Drain(256 * 1024);
    bytes += p.text.size();
    tags += p.tags.size();
    if (p.finished) break;
    if (stopAfter > 0 && !asked && bench::Seconds(start) >= stopAfter) {
      job.RequestStop();
      stopAsked = bench::Clock::now();
      asked = true;
    }
    if (pauseMs > 0 || !p.more) std::this_thread::sleep_for(std::chrono::milliseconds(std::max(pauseMs, 1)));
  }
  std::printf("%-44s %7.3f s  %7zu hit(s)  %5d file(s)  output %6.1f MB  most waiting %.2f MB  peak %ld KB", what,
              bench::Seconds(start), tags, job.FilesSearched(), bytes / 1048576.0, mostWaiting / 1048576.0,
              bench::PeakKb());
  if (asked) std::printf("  ended %.3f s after the stop", bench::Seconds(stopAsked));
  std::printf("\n");
}

}  // namespace

int main() {
  const std::string root = bench::MakeBenchFolder();
  if (root.empty()) return 1;
  {
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += "select needle, " + std::to_string(i) + " from some_table;\n";
    for (int d = 0; d < 20; ++d) {
      const std::string dir = root + "/hits/d" + std::to_string(d);
      std::filesystem::create_directories(dir);
      for (int f = 0; f < 40; ++f) std::ofstream(dir + "/f" + std::to_string(f) + ".sql", std::ios::binary) << lines;
    }
    kv::fif::Options o;
    o.findWhat = "needle";
    o.fileTypes = {"*.sql"};
    o.folders = {root + "/hits"};
    std::printf("find in files, every line a hit: 800 files x 3,000 lines (%.0f MB)\n", 800.0 * lines.size() / 1048576.0);
    MeasureJob("slow taker (a slice every 10 ms), stop at 3 s", o, 10, 3.0);
    MeasureJob("fast taker, to the end", o, 0, 0);
    std::filesystem::remove_all(root + "/hits");
  }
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
