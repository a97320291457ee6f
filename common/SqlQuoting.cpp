/*
 * Puts a name between the given prefix and suffix, doubling the suffix inside it when
 * DoublesInside accepts it; other suffixes leave the name unchanged.
 */
#include "common/SqlQuoting.h"

#include "common/StringHelpers.h"

namespace {

bool DoublesInside(std::string_view suffix) { return suffix == "\"" || suffix == "`" || suffix == "]"; }

std::string EscapeInside(std::string_view text, std::string_view suffix) {
  if (!DoublesInside(suffix)) return std::string(text);
  return ReplaceAll(text, suffix, std::string(suffix) + std::string(suffix));
}

}  // namespace

// With brackets, a]b becomes [a]]b].
std::string QuoteName(std::string_view prefix, std::string_view name, std::string_view suffix) {
  std::string out(prefix);
  out += EscapeInside(name, suffix);
  out += suffix;
  return out;
}
