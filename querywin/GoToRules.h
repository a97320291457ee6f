#pragma once
// Rules of the Go To dialogs apart from the windows: the number typed, and where a go-to lands
// in a text of `count` lines or a grid of `count` data rows.
#include <string>
#include <string_view>

namespace kv::goto_rules {

// The field's text without surrounding blanks, read as a decimal integer from its leading
// sign and digits (no digits: 0). Values from 2147483647 up are 2147483647; negative ones
// stay negative (the smallest int at most).
int ParseGoToNumber(std::string_view field);

// Where a go-to lands and what its field shows afterwards.
struct GoToStep {
  int target = 1;          // line or row, from 1
  std::string fieldText;  // empty: the field is emptied, so its buttons step from here
  bool selectField = false;
};

// `n` the number typed; with `previous` or `next` (an empty field) the line before or after
// `current` instead. Past the end or below 0 lands on the last one, 0 on the first, and the
// field then shows where it landed.
GoToStep ResolveGoTo(int n, int count, int current, bool previous, bool next);

}  // namespace kv::goto_rules
