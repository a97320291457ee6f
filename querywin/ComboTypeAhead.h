#pragma once
// Type-ahead in a list of items: the next item after the current one (wrapping round) whose
// first character is the typed one, without regard to case.
#include <string>
#include <vector>

namespace kv {
int NextItemStartingWith(const std::vector<std::string>& items, int current, char ch);
}
