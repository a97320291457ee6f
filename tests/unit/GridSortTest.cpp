// Sorting a grid's rows by one column: which texts are numbers and date-times, how a column is
// compared, and the order rows come in (empty cells first, equal keys in their old order, cells
// never changed).
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "results/GridSort.h"

namespace {

// Builds a store with one data column and one row per value. The SQL type stays 12 whatever the
// kind, so tests vary the kind alone.
std::unique_ptr<GridStore> MakeColumn(const std::vector<std::string>& values, GridColumnKind kind) {
  // Two columns, because column 0 holds the row numbers and the values go into column 1.
  auto store = std::make_unique<GridStore>(2);
  store->SetColumnHeader(1, "c", 12, kind);
  for (const std::string& v : values) {
    store->BeginRow();
    store->AppendCell(v);
    store->EndRow();
  }
  return store;
}

// The column's values in the order a sort leaves the rows.
std::vector<std::string> Sorted(const std::vector<std::string>& values, bool ascending,
                                GridColumnKind kind = GridColumnKind::Text, SortCompare* how = nullptr) {
  // The store lives until this function returns, so the values are copied into strings of their
  // own before that.
  const auto owned = MakeColumn(values, kind);
  const GridStore& store = *owned;
  // The sort rearranges these zero-based row indexes, not the store. Store rows start at 1 below
  // the header, hence row + 1 when reading: {"10", "", "2"} ascending leaves 1, 2, 0 and reads "",
  // "2", "10".
  std::vector<std::int32_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  // The comparison is chosen from the column's kind and the rows in the range, and the sort must
  // then be given that same choice.
  const SortCompare chosen = ChooseSortCompare(store, 1, kind, order.data(), order.data() + order.size());
  if (how) *how = chosen;
  SortStoreRows(store, 1, chosen, ascending, order.data(), order.data() + order.size());
  std::vector<std::string> out;
  for (std::int32_t row : order) out.emplace_back(store.FullText(row + 1, 1));
  return out;
}

}  // namespace

TEST(GridSort, WhatIsANumber) {
  // Commas are accepted only as thousands separators, so "1,234" is 1234 but "1,23" is no number.
  // Spaces around a number are ignored, and an exponent needs digits.
  struct Case {
    const char* text;
    bool number;
    long double value;
  } cases[] = {
      {"10", true, 10},      {"-1", true, -1},        {"0", true, 0},         {"+2.5", true, 2.5},
      {"1e5", true, 1e5},    {"1E+5", true, 1e5},     {"-.5", true, -0.5},    {"1,234", true, 1234},
      {"1,234.5", true, 1234.5}, {" 7 ", true, 7},    {"1,23", false, 0},     {".", false, 0},
      {"-", false, 0},       {"1e", false, 0},        {"12a", false, 0},      {"", false, 0},
      {"0x10", false, 0},    {"1.2.3", false, 0},
  };
  for (const Case& c : cases) {
    long double v = -99;
    EXPECT_EQ(c.number, ParseSortNumber(c.text, v)) << c.text;
    // Exact comparison works because the fractions used, such as 2.5 and -0.5, have exact binary
    // forms. After a failed parse the value is not checked.
    if (c.number) EXPECT_EQ(c.value, v) << c.text;
  }
}

TEST(GridSort, WhatIsADateTime) {
  SortDateTime a, b;
  ASSERT_TRUE(ParseSortDateTime("2024-01-31", a));
  ASSERT_TRUE(ParseSortDateTime("2024-02-01 00:00:00", b));
  // A date without a time means midnight, so the last of January and the first of February are one
  // day apart.
  EXPECT_EQ(86400, b.seconds - a.seconds);
  ASSERT_TRUE(ParseSortDateTime("2024-01-31 13:05:00.25", b));
  EXPECT_EQ(13 * 3600 + 5 * 60, b.seconds - a.seconds);
  // The fraction is scaled to nanoseconds: .25 is 250000000, not 25.
  EXPECT_EQ(250000000, b.nanos);
  ASSERT_TRUE(ParseSortDateTime("9:05:00", a));
  // A time without a date counts its seconds from zero, here 32400 + 300 = 32700, and its hour may
  // have one digit.
  EXPECT_EQ(9 * 3600 + 5 * 60, a.seconds);
  // Days are checked against the month's length, so February 30 fails even in a leap year;
  // two-digit years and slashes fail too.
  for (const char* bad : {"2024-02-30", "2024-13-01", "24-01-01", "2024-01-01 25:00:00", "12/31/2020", "noon"})
    EXPECT_FALSE(ParseSortDateTime(bad, a)) << bad;
}

TEST(GridSort, TextColumnsOfNumbersSortAsNumbers) {
  SortCompare how = SortCompare::Text;
  EXPECT_EQ((std::vector<std::string>{"-1", "0", "9", "10", "100"}),
            Sorted({"10", "9", "100", "-1", "0"}, true, GridColumnKind::Text, &how));
  // As texts, "10" and "100" would come before "9". The variable started as Text, so this value
  // was set by the call.
  EXPECT_EQ(SortCompare::Numeric, how);
  // Empty cells come first ascending and last descending.
  EXPECT_EQ((std::vector<std::string>{"", "2", "10"}), Sorted({"10", "", "2"}, true));
  // The empty cell does not make the column text: 10 and 2 are still ordered as numbers.
  EXPECT_EQ((std::vector<std::string>{"10", "2", ""}), Sorted({"10", "", "2"}, false));
  // One text that is not a number: the column sorts as text, ignoring case.
  EXPECT_EQ((std::vector<std::string>{"10", "9", "apple", "Banana"}),
            Sorted({"9", "Banana", "10", "apple"}, true, GridColumnKind::Text, &how));
  EXPECT_EQ(SortCompare::Text, how);
}

TEST(GridSort, DatesSortAsDatesAndKeepTheirTexts) {
  SortCompare how = SortCompare::Text;
  const std::vector<std::string> sorted =
      Sorted({"2024-01-10", "2023-12-31 23:59:59.5", "2024-01-02", "2023-12-31 23:59:59.25", "9:00:00"}, true,
             GridColumnKind::Text, &how);
  EXPECT_EQ(SortCompare::DateTime, how);
  // The time alone comes first because its seconds lack a date; as text it would come last. The
  // two times in the same second are ordered by their nanoseconds.
  EXPECT_EQ((std::vector<std::string>{"9:00:00", "2023-12-31 23:59:59.25", "2023-12-31 23:59:59.5",
                                      "2024-01-02", "2024-01-10"}),
            sorted);
}

TEST(GridSort, EqualKeysKeepTheirOrderBothWays) {
  // Rows told apart by a second column that does not take part: equal keys keep their order.
  GridStore store(3);
  store.SetColumnHeader(1, "k", 4, GridColumnKind::Integer);
  const std::vector<std::pair<std::string, std::string>> rows = {{"2", "a"}, {"1", "b"}, {"2", "c"}, {"1", "d"}};
  for (const auto& [k, v] : rows) {
    store.BeginRow();
    store.AppendCell(k);
    store.AppendCell(v);
    store.EndRow();
  }
  for (bool ascending : {true, false}) {
    std::vector<std::int32_t> order{0, 1, 2, 3};
    SortStoreRows(store, 1, SortCompare::Numeric, ascending, order.data(), order.data() + 4);
    std::string seen;
    for (std::int32_t row : order) seen += store.FullText(row + 1, 2);
    // Descending is not ascending reversed, which would give "cadb": the rows with key 2 stay a, c
    // and those with key 1 stay b, d.
    EXPECT_EQ(ascending ? "bdac" : "acbd", seen);
  }
}

// A double rounds 9007199254740993 to 9007199254740992. The two keys would then be equal and keep
// their input order, leaving ...993 before ...992.
TEST(GridSort, NumbersBeyondADoublesDigitsStayApart) {
  EXPECT_EQ((std::vector<std::string>{"9007199254740992", "9007199254740993", "9007199254740994"}),
            Sorted({"9007199254740993", "9007199254740994", "9007199254740992"}, true, GridColumnKind::Integer));
}
