/*
 * Builds the menu text of a query window from its number, run state and title.
 */
#include "querywin/WindowItems.h"

namespace kv {

std::string WindowItemPrefix(int number) {
  const std::string digits = std::to_string(number);
  if (number >= 1 && number <= 9) return "&" + digits + " ";
  return digits.substr(0, 1) + "&" + digits.substr(1) + " ";
}

std::string WindowItemLabel(int number, bool cancelPending, bool executing, const std::string& title) {
  std::string label = WindowItemPrefix(number);
  if (cancelPending) label += "[Canceling...] ";
  else if (executing) label += "[Executing...] ";
  for (char c : title) {
    // Menus take a single "&" as the mnemonic mark, so "R&D" is written as "R&&D".
    if (c == '&') label += '&';
    label += c;
  }
  return label;
}

}  // namespace kv
