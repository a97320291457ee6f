#pragma once
// Sorting the rows of a result grid by one column. The cells never move and are never rewritten:
// the grid's row order (a list of store rows) is put in order on keys read once from the column,
// and a stable sort keeps rows with equal keys in the order they had.
//
// How a column compares: a column of a numeric SQL type as numbers, of a date or time type as
// date-times; any other column as numbers when every non-empty cell is a number (a sign, digits
// with "," only as thousands grouping, a decimal point, an exponent), else as date-times when
// every non-empty cell is one (the ISO forms drivers write: "2024-01-31", "2024-01-31 13:05:00.5",
// "13:05:00"), else as text ignoring case. Empty cells come first in ascending order.
#include <cstdint>
#include <string_view>

#include "platform/grid/GridStore.h"

enum class SortCompare { Numeric, DateTime, Text };

// True for a number as above; `value` gets it.
bool ParseSortNumber(std::string_view text, long double& value);

// A date-time as seconds since 0001-01-01 00:00:00 (a time alone counts from midnight) and the
// fraction of its second in nanoseconds.
struct SortDateTime {
  std::int64_t seconds = 0;
  std::int32_t nanos = 0;
};
bool ParseSortDateTime(std::string_view text, SortDateTime& value);

// How column `col` of the store rows [begin, end) (0-based store rows) compares.
SortCompare ChooseSortCompare(const GridStore& store, int col, GridColumnKind kind,
                              const std::int32_t* begin, const std::int32_t* end);

// Puts the store rows [begin, end) in order by column `col`, stably.
void SortStoreRows(const GridStore& store, int col, SortCompare how, bool ascending,
                   std::int32_t* begin, std::int32_t* end);
