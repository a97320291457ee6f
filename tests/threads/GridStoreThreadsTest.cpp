// One writer appends rows while readers read them, as the fetch worker and the UI thread do.
// Run under ThreadSanitizer (build-tsan, see scripts/tsan) this shows the store race-free;
// in the ordinary build it checks that readers never see a torn or moving row.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/grid/GridStore.h"

namespace {

std::string ValueFor(std::int64_t row, int col) {
  std::string s = std::to_string(row) + ":" + std::to_string(col);
  s.append(static_cast<std::size_t>((row * 5 + col * 3) % 200), 'v');
  return s;
}

}  // namespace

TEST(GridStoreThreads, ReadersSeeCompleteRowsWhileOneWriterAppends) {
  GridStore g(4);
  const std::int64_t rows = 60000;
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> bad{0};
  std::atomic<std::int64_t> reads{0};

  std::thread writer([&] {
    for (int c = 1; c <= 3; ++c)
      g.SetColumnHeader(c, "col" + std::to_string(c), 12, GridColumnKind::Text);
    for (std::int64_t r = 1; r <= rows; ++r) {
      if (r % 7001 == 1) g.SetRowCount(r + 7001);  // as the growth requests do
      g.BeginRow();
      for (int c = 1; c <= 3; ++c) {
        if (r % 1000 == 0 && c == 2)
          g.AppendCell(ValueFor(r, c), "(display)");
        else
          g.AppendCell(ValueFor(r, c));
      }
      g.EndRow();
    }
    done.store(true);
  });

  auto reader = [&](unsigned seed) {
    std::uint64_t probe = seed;
    while (!done.load()) {
      const std::int64_t n = g.DataRows();
      if (n == 0) continue;
      // The newest row, and a spread of older ones.
      for (std::int64_t r : {n, static_cast<std::int64_t>(probe % static_cast<std::uint64_t>(n)) + 1, n / 2 + 1}) {
        for (int c = 1; c <= 3; ++c) {
          if (g.FullText(r, c) != ValueFor(r, c)) bad.fetch_add(1);
        }
        if (g.CellText(r, 0) != std::to_string(r)) bad.fetch_add(1);
        if (r % 1000 == 0 && g.CellText(r, 2) != "(display)") bad.fetch_add(1);
      }
      (void)g.HeaderName(1);
      (void)g.RowCount();
      probe = probe * 6364136223846793005ull + 1442695040888963407ull;
      reads.fetch_add(1);
    }
  };
  std::vector<std::thread> readers;
  for (unsigned i = 1; i <= 2; ++i) readers.emplace_back(reader, i);
  writer.join();
  for (auto& t : readers) t.join();

  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(reads.load(), 0);
  ASSERT_EQ(g.DataRows(), rows);
  for (std::int64_t r = 1; r <= rows; r += 997) EXPECT_EQ(g.FullText(r, 3), ValueFor(r, 3));
}
