#pragma once
// F4 and Shift+F4 walk the errors of a run (or, when there are none, the lines found by Find
// in Files) with wrap-around. A walk keeps its current entry and the entry where it began, so
// that it can say when it has come back to it.
#include <list>
#include <string>
#include <utility>

inline constexpr const char* kErrorBatchWrapText = "Reached starting point of the error batch search";
inline constexpr const char* kTagWrapText = "Reached starting point of the tag search";

// Positions in a list of `count` entries, by index; -1 is none. Lists only grow during a walk,
// so an index stays valid.
struct NavigationCycle {
  int current = -1;
  int start = -1;

  void Reset() { current = start = -1; }
  // The next entry: the first after none or after the last one. -1 for an empty list.
  int Next(int count);
  // The previous entry: the last from none or from the first one. -1 for an empty list.
  int Previous(int count);
  // After the current entry was shown: true when the walk is back where it began; the first
  // step of a walk fixes that place.
  bool CheckWrap();
};

// The entry whose tagged text equals `text` exactly becomes the current one (and the start of
// the walk when its batch position is not -1); returns its batch position, or -1 with no
// current entry when there is none.
int FindErrorBatchByText(const std::list<std::pair<std::string, int>>& errorBatches,
                         const std::string& text, NavigationCycle& cycle);

// The tag equal to `tag` becomes the current one: the current entry when it is that tag already
// (a search over overlapping folders lists a line twice), else the first entry equal to it;
// none when no entry is. A tag the user picked also becomes the place where the walk began.
void SelectTag(const std::list<std::string>& tags, const std::string& tag, bool picked, NavigationCycle& cycle);

// "%s (%d): " of a found line's file and line number, or the text alone in prefix mode.
std::string FormatTagPrefix(const std::string& text, int line, bool prefixMode);
