/*
 * Walks once round the list, starting behind the current item, and gives the index of the first
 * match or -1.
 */
#include "querywin/ComboTypeAhead.h"

#include <cctype>

namespace kv {

int NextItemStartingWith(const std::vector<std::string>& items, int current, char ch) {
  const int n = static_cast<int>(items.size());
  const auto fold = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  for (int k = 1; k <= n; ++k) {
    // With three items and current 2, k = 1 gives index 0; k = n comes back to the current item,
    // so a sole match is found again.
    const int i = ((current < 0 ? -1 : current) + k) % n;
    if (!items[i].empty() && fold(items[i][0]) == fold(ch)) return i;
  }
  return -1;
}

}  // namespace kv
