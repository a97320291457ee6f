/*
 * Turns the text of a go-to field into a number and that number into a position, clamping instead
 * of failing at both stages.
 */
#include "querywin/GoToRules.h"

#include <climits>
#include <cstdint>

#include "common/StringHelpers.h"

namespace kv::goto_rules {

int ParseGoToNumber(std::string_view field) {
  const std::string text = Trim(field);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps the 64-bit value from overflowing however many digits follow.
    if (value > INT_MAX) break;  // large enough to be clamped either way
  }
  if (negative) value = -value;
  if (value >= INT_MAX) return INT_MAX;
  if (value <= INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

GoToStep ResolveGoTo(int n, int count, int current, bool previous, bool next) {
  if (previous) n = current - 1;
  else if (next) n = current + 1;
  GoToStep step;
  // With count 10, both 15 and -3 lead to 10, as does next from 10.
  if (n > count || n < 0) {
    step.target = count;
    step.fieldText = std::to_string(count);
    step.selectField = true;
  } else if (n == 0) {
    // Text without leading digits parses as 0 and so lands here, as does previous from 1.
    step.target = 1;
    step.fieldText = "1";
    step.selectField = true;
  } else {
    step.target = n;
  }
  return step;
}

}  // namespace kv::goto_rules
