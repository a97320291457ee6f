/*
 * Finds places in message text by searching for the error tags: one function narrows a line to its
 * untagged part, the other copies out a whole block.
 */
#include "results/MessageNavigation.h"

LineSpan MessageLineSpan(std::string_view line) {
  LineSpan span{0, line.empty() ? 1 : line.size()};
  const std::size_t open = line.find("<eb");
  if (open != std::string_view::npos) {
    const std::size_t gt = line.find('>', open);
    if (gt != std::string_view::npos) span.start = gt + 1;
    // Searching from span.start keeps the end from falling before the start: "<eb1>abc</eb1>"
    // gives 5 to 8.
    const std::size_t close = line.find("</eb", span.start);
    if (close != std::string_view::npos) span.end = close;
  } else if (const std::size_t close = line.find("</eb"); close != std::string_view::npos) {
    span.end = close;
  }
  return span;
}

std::string ErrorBlockAround(std::string_view text, std::size_t pos) {
  if (pos > text.size()) return {};
  // The opening tag: the last "<eb" that starts at or before the place.
  const std::size_t open = text.rfind("<eb", pos);
  if (open == std::string_view::npos) return {};
  const std::size_t gt = text.find('>', open);
  if (gt == std::string_view::npos) return {};
  // The '>' is copied too, so the closing tag of batch 1 cannot match that of batch 12.
  const std::string closing = "</" + std::string(text.substr(open + 1, gt - open));
  const std::size_t close = text.find(closing, pos < gt ? gt : pos);
  if (close == std::string_view::npos) return {};
  return std::string(text.substr(open, close + closing.size() - open));
}
