#pragma once
// The items that stand for query windows in the window menus (Quick Windows and the others):
// the window's number with its mnemonic, a mark while it runs, and its document's title.
#include <string>

namespace kv {

// "&1 " to "&9 ", "1&0 ", and above ten the number with the mnemonic after its first digit
// ("1&1 ", "1&23 ").
std::string WindowItemPrefix(int number);

// The prefix, "[Canceling...] " while a cancel is pending, else "[Executing...] " while the
// window runs, and the title (an ampersand of the title stays an ampersand in the menu).
std::string WindowItemLabel(int number, bool cancelPending, bool executing, const std::string& title);

}  // namespace kv
