#pragma once
// Moving from a message line to its source: the part of a message line that navigation selects
// (without its error tags), and the tagged error block around a place in the messages, which
// names the failing batch ("<ebN>...</ebN>", written by the runs).
#include <cstddef>
#include <string>
#include <string_view>

// Byte offsets within a line (its line end not included) of the text to select: after an
// opening tag "<ebN>" and before a closing tag "</ebN>"; an empty line selects one character.
struct LineSpan {
  std::size_t start = 0;
  std::size_t end = 0;
};
LineSpan MessageLineSpan(std::string_view line);

// The tagged block around byte `pos` of the messages: from the last "<eb" at or before it to the
// matching closing tag after it, both tags included; empty when either tag is missing.
std::string ErrorBlockAround(std::string_view text, std::size_t pos);
