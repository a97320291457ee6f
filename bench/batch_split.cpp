// The batch splitter on 1 MB scripts: one long line holding the separator word many times
// (a dump-style INSERT of "Chicago" and "ago" values) beside the same amount of text in short
// lines, and a script of many real batches. The times should stay close: the split is linear
// in the text whatever its lines look like.
#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "exec/BatchSplitter.h"

namespace {

void Measure(const char* what, const std::string& text) {
  const auto start = bench::Clock::now();
  const size_t batches = SplitIntoBatches(text, "GO").size();
  std::printf("%-44s %8.1f KB  %7zu batch(es)  %9.3f ms\n", what, text.size() / 1024.0, batches,
              bench::Seconds(start) * 1000.0);
}

}  // namespace

int main() {
  const size_t size = 1 << 20;
  const std::string row = "(1,'Chicago','go','long ago'),";

  std::string longLine = "insert into cities values ";
  while (longLine.size() < size) longLine += row;
  longLine += "(0,'','','');\n";

  std::string shortLines;
  while (shortLines.size() < size) shortLines += "insert into cities values " + row + "\n";

  std::string batches;
  while (batches.size() < size) batches += "insert into cities values (1,'Chicago','go','long ago');\nGO\n";

  std::printf("batch split, separator \"GO\"\n");
  Measure("1 MB, one line, the word all through it", longLine);
  Measure("1 MB, short lines with the word", shortLines);
  Measure("1 MB, short batches between GO lines", batches);
  return 0;
}
