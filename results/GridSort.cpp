/*
 * Sorts a grid by reordering an array of store row numbers; the store itself is not changed.
 * ChooseSortCompare settles how a column compares, from its kind or by trying its texts as numbers
 * and dates. SortStoreRows reads the texts into compact keys, and SortKeys sorts these and writes
 * the row numbers back in the new order. Comparisons may return to the store through the row
 * array, so that array must stay untouched until the last one is done.
 */
#include "results/GridSort.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Unlike isdigit, this depends on no locale and accepts negative char values, which UTF-8 bytes
// can have.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// Reads 1..maxDigits digits at `i` into `value`.
bool ReadNumber(std::string_view t, std::size_t& i, int minDigits, int maxDigits, int& value) {
  value = 0;
  int n = 0;
  // Stops at maxDigits even when more digits follow, which the caller's separator check then
  // refuses: "20245-01-01" gives 2024, and the next character is '5', not '-'.
  while (i < t.size() && n < maxDigits && IsDigit(t[i])) {
    value = value * 10 + (t[i] - '0');
    ++i;
    ++n;
  }
  return n >= minDigits;
}

// Days from 0001-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as the end of the year before. This puts the leap day last, where
  // the month formula need not know of it.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  // Days since 1 March. For 0001-01-01 the year is now 0 and the month number 10, so (153 * 10 +
  // 2) / 5 gives 306, and the 306 taken off below makes that date day 0.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 306;  // 0000-03-01 based; shifts the origin, not the order
}

// `m` indexes the table, so it must already be known to lie in 1 to 12.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return days[m - 1];
}

// "HH:MM[:SS[.fraction]]" from `i` to the end.
bool ReadTime(std::string_view t, std::size_t& i, std::int64_t& seconds, std::int32_t& nanos) {
  int h = 0, mi = 0, s = 0;
  if (!ReadNumber(t, i, 1, 2, h) || i >= t.size() || t[i] != ':') return false;
  ++i;
  if (!ReadNumber(t, i, 2, 2, mi)) return false;
  if (i < t.size() && t[i] == ':') {
    ++i;
    if (!ReadNumber(t, i, 2, 2, s)) return false;
  }
  nanos = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    int digits = 0;
    while (i < t.size() && IsDigit(t[i])) {
      // Digits past the ninth are read but dropped: a longer fraction is cut, not rounded, and the
      // 32-bit value cannot overflow.
      if (digits < 9) {
        nanos = nanos * 10 + (t[i] - '0');
        ++digits;
      }
      ++i;
    }
    if (digits == 0) return false;
    // Pads to nine places: ".5" gives 5 and then eight zeros, 500000000 nanoseconds.
    for (; digits < 9; ++digits) nanos *= 10;
  }
  if (h > 23 || mi > 59 || s > 60) return false;
  seconds = h * 3600 + mi * 60 + s;
  return i == t.size();
}

// Case-insensitive (ASCII) three-way comparison of two texts.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, so that bytes beyond ASCII sort after it even where char is signed.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The first 8 bytes of a text, ASCII letters lower-cased, as a number that orders as they do.
std::uint64_t FoldedPrefix(std::string_view t) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    unsigned char c = i < t.size() ? static_cast<unsigned char>(t[i]) : 0;
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    // The first byte ends up highest, so comparing two numbers compares bytes from left to right.
    // Zeros fill a short text, which puts it first: "ab" gives 0x6162000000000000.
    key = (key << 8) | c;
  }
  return key;
}

// Keys: a class first (0 empty, 1 the column's kind of value, 2 any other text), then the value,
// then the row's place before the sort, which keeps rows with equal keys in their order (a
// stable sort) while the faster unstable sort runs. Other texts compare by their folded text.
struct NumberKey {
  double value;
  std::int32_t pos;
  std::int8_t cls;
  bool inexact;  // more digits than a double keeps: equal doubles are told apart by the text
};
struct DateKey {
  std::int64_t seconds;
  std::int32_t nanos;
  std::int32_t pos;
  std::int8_t cls;
};
// The view is not a copy: the text behind it must stay valid until the sort is over.
struct TextKey {
  std::uint64_t prefix;
  std::string_view text;
  std::int32_t pos;
};

// Sorts the keys by `less` (their values only), ties by place; in descending order the values
// turn round while ties keep their place.
template <class Key, class Less>
void SortKeys(std::vector<Key>& keys, bool ascending, Less less, std::int32_t* begin) {
  // Swapping the arguments turns the classes round too, so empty cells come first in ascending
  // order and last in descending.
  std::sort(keys.begin(), keys.end(), [&less, ascending](const Key& a, const Key& b) {
    if (ascending ? less(a, b) : less(b, a)) return true;
    if (ascending ? less(b, a) : less(a, b)) return false;
    return a.pos < b.pos;
  });
  // `begin` is both source and target, hence the copy. With rows {7, 2, 5} and keys sorted to
  // places 1, 2, 0, the result is {2, 5, 7}.
  const std::vector<std::int32_t> rows(begin, begin + keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) begin[i] = rows[static_cast<std::size_t>(keys[i].pos)];
}

// Calls fn(place, store row) for the rows [begin, end) in the store's order, where reading the
// store is cheapest (after a sort the grid's order jumps all over it).
template <class Fn>
void ForEachInStoreOrder(const std::int32_t* begin, const std::int32_t* end, Fn fn) {
  if (begin == end) return;
  const std::int32_t last = *std::max_element(begin, end);
  // Inverts the order: rows {4, 1, 3} set place[4] = 0, place[1] = 1 and place[3] = 2, and the
  // calls are fn(1, 1), fn(2, 3), fn(0, 4). Rows must be distinct and not negative, since a
  // repeated row would keep only its last place. The table is as long as the highest row number,
  // however few rows are passed.
  std::vector<std::int32_t> place(static_cast<std::size_t>(last) + 1, -1);
  for (const std::int32_t* p = begin; p != end; ++p) place[static_cast<std::size_t>(*p)] = static_cast<std::int32_t>(p - begin);
  for (std::int32_t row = 0; row <= last; ++row)
    if (const std::int32_t at = place[static_cast<std::size_t>(row)]; at >= 0) fn(at, row);
}

// Significant digits of a number's mantissa.
int SignificantDigits(std::string_view t) {
  // Trailing zeros count as well: "0.00120" gives 3. A count that is too high only costs a second
  // look at the text.
  int digits = 0;
  bool leading = true;
  for (char c : t) {
    if (c == 'e' || c == 'E') break;
    if (!IsDigit(c)) continue;
    if (leading && c == '0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

}  // namespace

bool ParseSortNumber(std::string_view text, long double& value) {
  const std::string_view t = TrimBlanks(text);
  // The number without its grouping commas, for the C library to read.
  char small[64];
  std::string large;
  char* out = small;
  // Each character read puts at most one into the buffer, so 63 fit in the small one with the
  // closing zero.
  if (t.size() >= sizeof small) {
    large.resize(t.size() + 1);
    out = large.data();
  }
  std::size_t n = 0;
  auto put = [&](char c) { out[n++] = c; };
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) put(t[i++]);
  int digits = 0;
  // A comma passes only after a digit and before exactly three digits: "1,234" is read as 1234,
  // while "1,23" stops at the comma and is refused below.
  while (i < t.size()) {
    if (IsDigit(t[i])) {
      put(t[i++]);
      ++digits;
    } else if (t[i] == ',' && digits > 0 && i + 3 < t.size() + 0 && IsDigit(t[i + 1]) &&
               IsDigit(t[i + 2]) && IsDigit(t[i + 3]) && (i + 4 == t.size() || !IsDigit(t[i + 4]))) {
      ++i;  // thousands grouping
    } else {
      break;
    }
  }
  if (i < t.size() && t[i] == '.') {
    put(t[i++]);
    while (i < t.size() && IsDigit(t[i])) {
      put(t[i++]);
      ++digits;
    }
  }
  // ".5" and "5." both pass; a sign or a point alone does not.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    put(t[i++]);
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) put(t[i++]);
    int expDigits = 0;
    while (i < t.size() && IsDigit(t[i])) {
      put(t[i++]);
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  out[n] = 0;
  char* end = nullptr;
  value = std::strtold(out, &end);
  // strtold expects the C locale's decimal point. Under a locale with another one it stops at the
  // '.', and the text does not count as a number.
  return end == out + n;
}

bool ParseSortDateTime(std::string_view text, SortDateTime& value) {
  const std::string_view t = TrimBlanks(text);
  std::size_t i = 0;
  int y = 0, m = 0, d = 0;
  const std::size_t dash = t.find('-', 1);
  if (dash == std::string_view::npos) {
    // A time alone.
    value.seconds = 0;
    // The seconds count from midnight, so times alone order among themselves.
    return ReadTime(t, i, value.seconds, value.nanos);
  }
  if (!ReadNumber(t, i, 4, 4, y) || i >= t.size() || t[i] != '-') return false;
  ++i;
  if (!ReadNumber(t, i, 1, 2, m) || i >= t.size() || t[i] != '-') return false;
  ++i;
  if (!ReadNumber(t, i, 1, 2, d)) return false;
  // The month is checked before the day, because DaysInMonth uses it as an index.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  std::int64_t seconds = 0;
  std::int32_t nanos = 0;
  if (i < t.size()) {
    if (t[i] != ' ' && t[i] != 'T') return false;
    ++i;
    if (!ReadTime(t, i, seconds, nanos)) return false;
  }
  // Reached only when every part has passed. A date alone counts as midnight, and "0001-01-02
  // 00:00:30" gives 1 * 86400 + 30 = 86430.
  value.seconds = DaysFromCivil(y, m, d) * 86400 + seconds;
  value.nanos = nanos;
  return true;
}

SortCompare ChooseSortCompare(const GridStore& store, int col, GridColumnKind kind,
                              const std::int32_t* begin, const std::int32_t* end) {
  // These kinds decide without reading a cell; a text that does not parse after all gets class 2
  // in SortStoreRows.
  if (kind == GridColumnKind::Integer || kind == GridColumnKind::Numeric) return SortCompare::Numeric;
  if (kind == GridColumnKind::DateTime) return SortCompare::DateTime;
  bool numbers = true, dates = true, any = false;
  long double number = 0;
  SortDateTime date;
  ForEachInStoreOrder(begin, end, [&](std::int32_t, std::int32_t row) {
    // The walk cannot be broken off, so the remaining calls return at once.
    if (!numbers && !dates) return;
    const std::string_view v = store.FullText(static_cast<std::int64_t>(row) + 1, col);
    // Empty cells rule nothing out. A column with both "12" and "2024-01-05" loses both flags and
    // sorts as text.
    if (v.empty()) return;
    any = true;
    if (numbers && !ParseSortNumber(v, number)) numbers = false;
    if (dates && !ParseSortDateTime(v, date)) dates = false;
  });
  if (!any) return SortCompare::Text;
  if (numbers) return SortCompare::Numeric;
  if (dates) return SortCompare::DateTime;
  return SortCompare::Text;
}

void SortStoreRows(const GridStore& store, int col, SortCompare how, bool ascending,
                   std::int32_t* begin, std::int32_t* end) {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  if (n < 2) return;
  auto cell = [&store, col, begin](std::int32_t pos) {
    // The array counts rows from 0, FullText from 1.
    return store.FullText(static_cast<std::int64_t>(begin[pos]) + 1, col);
  };
  auto otherText = [&cell](std::int32_t a, std::int32_t b) { return CompareNoCase(cell(a), cell(b)) < 0; };
  switch (how) {
    case SortCompare::Numeric: {
      std::vector<NumberKey> keys(n);
      ForEachInStoreOrder(begin, end, [&](std::int32_t pos, std::int32_t row) {
        NumberKey& k = keys[static_cast<std::size_t>(pos)];
        k.pos = pos;
        const std::string_view text = store.FullText(static_cast<std::int64_t>(row) + 1, col);
        long double value = 0;
        k.cls = text.empty() ? 0 : (ParseSortNumber(text, value) ? 1 : 2);
        k.value = static_cast<double>(value);
        // A double keeps numbers of up to 15 significant digits apart. With 16 two can meet:
        // 9007199254740993 becomes 9007199254740992.
        k.inexact = k.cls == 1 && SignificantDigits(text) > 15;
      });
      SortKeys(keys, ascending, [&cell, &otherText](const NumberKey& a, const NumberKey& b) {
        if (a.cls != b.cls) return a.cls < b.cls;
        if (a.cls == 2) return otherText(a.pos, b.pos);
        if (a.cls == 0) return false;
        // One inexact side is enough for the second look, since a long number may round onto a
        // short one.
        if (a.value != b.value || !(a.inexact || b.inexact)) return a.value < b.value;
        long double x = 0, y = 0;
        ParseSortNumber(cell(a.pos), x);
        ParseSortNumber(cell(b.pos), y);
        return x < y;
      }, begin);
      break;
    }
    case SortCompare::DateTime: {
      std::vector<DateKey> keys(n);
      ForEachInStoreOrder(begin, end, [&](std::int32_t pos, std::int32_t row) {
        DateKey& k = keys[static_cast<std::size_t>(pos)];
        k.pos = pos;
        const std::string_view text = store.FullText(static_cast<std::int64_t>(row) + 1, col);
        SortDateTime d;
        k.cls = text.empty() ? 0 : (ParseSortDateTime(text, d) ? 1 : 2);
        k.seconds = d.seconds;
        k.nanos = d.nanos;
      });
      SortKeys(keys, ascending, [&otherText](const DateKey& a, const DateKey& b) {
        if (a.cls != b.cls) return a.cls < b.cls;
        if (a.cls == 1) return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanos < b.nanos;
        // Two empty cells end here as equal, which leaves the decision to their places.
        return a.cls == 2 && otherText(a.pos, b.pos);
      }, begin);
      break;
    }
    case SortCompare::Text: {
      std::vector<TextKey> keys(n);
      ForEachInStoreOrder(begin, end, [&](std::int32_t pos, std::int32_t row) {
        const std::string_view text = store.FullText(static_cast<std::int64_t>(row) + 1, col);
        keys[static_cast<std::size_t>(pos)] = {FoldedPrefix(text), text, pos};
      });
      SortKeys(keys, ascending, [](const TextKey& a, const TextKey& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        // Equal prefixes mean that the folded bytes up to here agree. The shorter length limits
        // the skip, because substr throws when it starts past the end.
        const std::size_t skip = std::min<std::size_t>(8, std::min(a.text.size(), b.text.size()));
        return CompareNoCase(a.text.substr(skip), b.text.substr(skip)) < 0;
      }, begin);
      break;
    }
  }
}
