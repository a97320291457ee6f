/*
 * Turns a list of windows into menu entries and splits a window title into its parts. Both menu
 * builders keep two numbers apart: the one shown in the label, and the 1-based position in the
 * list, which identifies the window and is compared with `active` for the check mark.
 */
#include "querywin/WindowMenuLabels.h"

#include "querywin/WindowItems.h"

namespace kv::windowmenu {

std::string StateMark(bool cancelPending, bool executing) {
  if (cancelPending) return "[Canceling...] ";
  if (executing) return "[Executing...] ";
  return {};
}

std::string ItemLabel(int number, const WindowFacts& w) {
  return WindowItemLabel(number, w.cancelPending, w.executing, w.title);
}

std::vector<MenuEntry> WindowMenuEntries(const std::vector<WindowFacts>& windows, int active, int lastOverflow) {
  std::vector<MenuEntry> entries;
  const int count = static_cast<int>(windows.size());
  for (int n = 1; n <= count && n <= 9; ++n) {
    int shown = n;
    // With 12 windows and the 11th active, this entry is labelled 9 but carries position 11 and
    // that window's title. An active window with an empty title does not take the place.
    if (n == 9) {
      if (active >= 9 && active <= count && !windows[active - 1].title.empty())
        shown = active;
      else if (lastOverflow >= 9 && lastOverflow <= count && !windows[lastOverflow - 1].title.empty())
        shown = lastOverflow;
    }
    entries.push_back({shown, ItemLabel(n, windows[shown - 1]), shown == active});
  }
  return entries;
}

OpenConnections OpenConnectionsEntries(const std::vector<WindowFacts>& windows, int active, bool connectedOnly,
                                       int maxIds) {
  OpenConnections result;
  bool anyListed = false;
  for (const WindowFacts& w : windows)
    if (!connectedOnly || !w.disconnected) anyListed = true;
  if (!anyListed) {
    result.greyed = true;
    return result;
  }
  int number = 0;
  int position = 0;
  for (const WindowFacts& w : windows) {
    ++position;
    if (position > maxIds) {
      result.more = true;
      break;
    }
    // An excluded window still uses up its position (and so its command).
    if (connectedOnly && w.disconnected) continue;
    // If the first of three windows is disconnected and left out, the second gets label number 1
    // and position 2.
    result.items.push_back({position, ItemLabel(++number, w), position == active});
  }
  return result;
}

}  // namespace kv::windowmenu

namespace kv::windowmenu {

void SplitWindowTitle(const std::string& title, const std::string& path, std::string& dataSource,
                      std::string& fileName) {
  dataSource.clear();
  fileName.clear();
  const size_t dash = title.find(" - ");
  if (dash == std::string::npos) return;
  dataSource = title.substr(0, dash);
  fileName = title.substr(dash + 3);
  if (path.empty()) return;
  // "srv - a.sql - (x)" with path "/d/a.sql" gives "srv" and "/d/a.sql - (x)"; without such a tail
  // the file name stays as in the title.
  const size_t tail = fileName.find(" - (");
  if (tail != std::string::npos) fileName = path + fileName.substr(tail);
}

}  // namespace kv::windowmenu
