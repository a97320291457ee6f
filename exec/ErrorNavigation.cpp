/*
 * Steps an index around a list and reports when it is back where the walk began. A walk moves with
 * Next or Previous and then calls CheckWrap, while the two lookups place the same cycle by text,
 * so that stepping goes on from there.
 */
#include "exec/ErrorNavigation.h"

#include <iterator>

int NavigationCycle::Next(int count) {
  if (count <= 0) return -1;
  current = (current < 0 || current + 1 >= count) ? 0 : current + 1;
  return current;
}

int NavigationCycle::Previous(int count) {
  if (count <= 0) return -1;
  current = (current <= 0 || current > count) ? count - 1 : current - 1;
  return current;
}

bool NavigationCycle::CheckWrap() {
  // Tested before start is filled in, or the first step would already count as a wrap.
  const bool wrapped = current == start && current >= 0;
  if (start < 0) start = current;
  return wrapped;
}

int FindErrorBatchByText(const std::list<std::pair<std::string, int>>& errorBatches,
                         const std::string& text, NavigationCycle& cycle) {
  int index = 0;
  for (const auto& [tagged, position] : errorBatches) {
    if (tagged == text) {
      cycle.current = index;
      if (position != -1) cycle.start = index;
      return position;
    }
    ++index;
  }
  cycle.current = -1;
  return -1;
}

void SelectTag(const std::list<std::string>& tags, const std::string& tag, bool picked, NavigationCycle& cycle) {
  const int count = static_cast<int>(tags.size());
  // With tags A, B, A and current 2, looking for A stays at 2; a plain search would fall back to
  // 0.
  const bool currentIsIt = cycle.current >= 0 && cycle.current < count && *std::next(tags.begin(), cycle.current) == tag;
  if (!currentIsIt) {
    cycle.current = -1;
    int index = 0;
    for (const std::string& t : tags) {
      if (t == tag) {
        cycle.current = index;
        break;
      }
      ++index;
    }
  }
  if (picked) cycle.start = cycle.current;
}

std::string FormatTagPrefix(const std::string& text, int line, bool prefixMode) {
  if (prefixMode) return text;
  return text + " (" + std::to_string(line) + "): ";
}
