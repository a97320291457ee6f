#pragma once
// Find and replace rules of the program's texts (the SQL editors and the result texts), apart
// from any window: the search of one occurrence with its options, the wrap-around of a search
// sequence, Replace All inside a text, and the texts of the reports. Texts are UTF-8 and
// positions byte offsets.
#include <functional>
#include <string>
#include <string_view>

namespace kv::textfind {

struct FindOptions {
  bool matchCase = false;
  bool wholeWord = false;
};

// The first occurrence of `sought` in `text` at or after `start`; -1 when there is none.
// Without match case, letters of every script compare without their case. A whole word
// stands between word separators (IsWholeWordAt); occurrences that are not are passed over.
int FindInText(std::string_view text, std::string_view sought, int start, FindOptions options);

// The first occurrence on line `line` (counted from 1) or a later one; an occurrence never spans
// a line end. -1 when there is none.
int FindFromLine(std::string_view text, std::string_view sought, int line, FindOptions options);

// The last occurrence that lies wholly before `end`; -1 when there is none.
int FindLastInText(std::string_view text, std::string_view sought, int end, FindOptions options);

// Replaces every occurrence inside the text, line by line (an occurrence never spans a line
// break), continuing after each inserted text. Answers how many were replaced.
int ReplaceAllInText(std::string& text, std::string_view find, std::string_view replace, FindOptions options);

// A search: the position of the first (downward) or last (upward) occurrence lying wholly in
// [from, to); -1 when there is none.
using RangeSearch = std::function<int(int from, int to, bool upward)>;

// One sequence of Find Next / Find Previous presses over one text. The first search remembers
// where it began (the selection start downward, its end upward); a search runs from the
// selection to the end of the text (to its start upward), then wraps once to the other end
// and runs up to where the sequence began. A miss ends the sequence: the next search begins
// a new one, as does a search in the other direction.
class FindSequence {
 public:
  // Starts a new sequence with the next search.
  void Restart() { m_first = true; }
  bool IsFirst() const { return m_first; }
  // A sequence that began at `position` and has not wrapped (Replace All after its first
  // replacement).
  void BeginAt(int position);
  // The text changed at `position` by `delta` bytes: keeps the end of a wrapped sequence on the
  // same text.
  void TextChanged(int position, int delta);

  // The next occurrence of a text `soughtLength` bytes long from the selection; -1 when there
  // is none, which restarts the sequence.
  int Next(int textLength, int selStart, int selEnd, bool downward, int soughtLength, const RangeSearch& search);

 private:
  bool m_first = true;
  bool m_wrapped = false;
  bool m_downward = true;
  int m_origin = 0;
};

// Replace All over a whole text: every occurrence from `start` to the end, then from the
// beginning up to where it began (the text before `start` is searched only up to the place
// the first pass began, however the replacements moved it). `search(from, to, end)` answers
// the first occurrence lying wholly in [from, to) and sets `end` to where it ends, or -1;
// `replace(start, end)` replaces it and answers the length of what it inserted. Answers how
// many were replaced.
int ReplaceAllWrapping(int start, int textLength,
                       const std::function<int(int from, int to, int& end)>& search,
                       const std::function<int(int start, int end)>& replace);

// "Finished searching for: " and the text in single quotes, with a line break before the
// quote when the report is a message box.
std::string NotFoundMessage(std::string_view sought, bool messageBox);
// "%d occurrence(s) have been replaced", with a full stop in a message box.
std::string ReplacedMessage(int count, bool messageBox);

}  // namespace kv::textfind
