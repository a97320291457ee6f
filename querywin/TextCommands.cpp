/*
 * Works out editor commands on a selection: case change, tabs and blanks, indenting, and line or
 * block comments. The text itself is not changed here; each command returns edits and the
 * selection to show afterwards, and ApplyEdits can carry the edits out. Offsets are bytes of the
 * UTF-8 text and are ordered and clamped before use. Commands on the selection as a whole make at
 * most one edit, while line commands make up to one for each line, positioned for being applied in
 * order.
 */
#include "querywin/TextCommands.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>

#include "common/StringHelpers.h"
#include "platform/text/Utf8.h"
#include "querywin/SqlText.h"

namespace kv::textcmd {
namespace {

// The user's character rules when they are UTF-8, else the neutral UTF-8 ones, so that case
// changes cover every script whatever the process locale says.
locale_t CaseLocale() {
  // Built once and kept for the life of the process, so it is never freed. It is null when neither
  // locale can be had, and the callers then map ASCII letters only.
  static const locale_t loc = [] {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user != static_cast<locale_t>(nullptr)) {
      const char* codeset = nl_langinfo_l(CODESET, user);
      if (codeset && std::strcmp(codeset, "UTF-8") == 0) return user;
      freelocale(user);
    }
    return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

std::string MapCase(std::string_view text, bool upper) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) {
      // A byte that does not decode is copied as it is, so a case change loses nothing from
      // invalid text.
      out += text[i++];
      continue;
    }
    AppendUtf8(out, upper ? ToUpperChar(cp) : ToLowerChar(cp));
    i += n;
  }
  return out;
}

struct Range {
  int start = 0;
  int end = 0;
};

// The selection ordered and clamped to the text.
Range Normalise(std::string_view text, int a, int b) {
  // Offsets outside the text are pulled to its ends: 9 and -1 in a text of 5 bytes give 0 to 5.
  const int length = static_cast<int>(text.size());
  a = std::clamp(a, 0, length);
  b = std::clamp(b, 0, length);
  if (a > b) std::swap(a, b);
  return {a, b};
}

// Replaces the selection by `replacement` and selects it; nothing when it is unchanged.
Outcome ReplaceSelection(std::string_view text, Range sel, std::string replacement) {
  Outcome out;
  out.selStart = sel.start;
  out.selEnd = sel.end;
  if (text.substr(sel.start, sel.end - sel.start) == replacement) return out;
  // The replacement can differ in length from the selection, so the new end comes from its own
  // size.
  out.selEnd = sel.start + static_cast<int>(replacement.size());
  out.edits.push_back({sel.start, sel.end - sel.start, std::move(replacement)});
  return out;
}

// Start offsets of every line; a line ends at "\r\n", "\n" or "\r".
std::vector<int> LineStarts(std::string_view text) {
  // The list is never empty, and a final line break opens one more, empty line: "a\r\nb\n" gives
  // 0, 3, 5.
  std::vector<int> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      starts.push_back(static_cast<int>(i + 1));
    } else if (text[i] == '\n') {
      starts.push_back(static_cast<int>(i + 1));
    }
  }
  return starts;
}

int LineOf(const std::vector<int>& starts, int pos) {
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

// The end of a line's text, before its line break.
int LineEnd(std::string_view text, const std::vector<int>& starts, int line) {
  // The last line has no following start, so it ends with the text.
  int end = line + 1 < static_cast<int>(starts.size()) ? starts[line + 1] : static_cast<int>(text.size());
  while (end > starts[line] && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  return end;
}

// Limits how many bytes of a line are examined for indentation and dashes; a "--" behind a longer
// indent is not noticed.
constexpr int kExaminedChars = 4095;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// One code point maps to one code point, so a letter such as "ß" is not expanded into two
// capitals.
char32_t ToUpperChar(char32_t cp) {
  const locale_t loc = CaseLocale();
  if (loc != static_cast<locale_t>(nullptr)) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc));
  return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
}

char32_t ToLowerChar(char32_t cp) {
  const locale_t loc = CaseLocale();
  if (loc != static_cast<locale_t>(nullptr)) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc));
  return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
}

std::string ToUpperUtf8(std::string_view text) { return MapCase(text, true); }
std::string ToLowerUtf8(std::string_view text) { return MapCase(text, false); }

// Each position refers to the text as the earlier edits left it, so the order of the list matters.
// A position past the end of the text throws std::out_of_range.
std::string ApplyEdits(std::string text, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) text.replace(e.position, e.length, e.text);
  return text;
}

Outcome ChangeCase(std::string_view text, int selStart, int selEnd, bool upper) {
  const Range sel = Normalise(text, selStart, selEnd);
  const std::string_view selected = text.substr(sel.start, sel.end - sel.start);
  return ReplaceSelection(text, sel, MapCase(selected, upper));
}

Outcome Tabify(std::string_view text, int selStart, int selEnd, int tabSize, bool tabify) {
  const Range sel = Normalise(text, selStart, selEnd);
  // The lower bound of 1 keeps the string from being empty, which would leave nothing to search
  // for when tabifying.
  const std::string spaces(std::clamp(tabSize, 1, 64), ' ');
  const std::string_view selected = text.substr(sel.start, sel.end - sel.start);
  return ReplaceSelection(text, sel, tabify ? ReplaceAll(selected, spaces, "\t") : ReplaceAll(selected, "\t", spaces));
}

// Lines touched only in part are changed as a whole, and the new selection covers them fully. An
// empty selection changes nothing and is returned as it was given.
Outcome ModifySelectedLines(std::string_view text, int selStart, int selEnd, LineOp op, int tabSize) {
  const Range sel = Normalise(text, selStart, selEnd);
  Outcome out;
  out.selStart = selStart;
  out.selEnd = selEnd;
  if (sel.start == sel.end) return out;
  tabSize = std::clamp(tabSize, 1, 64);
  const std::vector<int> starts = LineStarts(text);
  const int first = LineOf(starts, sel.start);
  int last = LineOf(starts, sel.end);
  // A selection that ends right at the start of a line holds none of its text, so that line is
  // left alone.
  if (last > first && sel.end == starts[last]) --last;

  int delta = 0;  // what the edits so far added before the current line
  for (int line = first; line <= last; ++line) {
    const int start = starts[line];
    const int end = LineEnd(text, starts, line);
    const std::string_view body = text.substr(start, std::min(end - start, kExaminedChars));
    size_t indent = 0;
    while (indent < body.size() && IsBlank(body[indent])) ++indent;
    const bool dashes = body.substr(indent, 2) == "--";
    // Line starts come from the unchanged text, hence the shift. Indenting "a\nb" puts the first
    // tab at 0 and the second at 2 + 1 = 3.
    Edit edit{start + delta, 0, {}};
    switch (op) {
      case LineOp::Indent:
        edit.text = "\t";
        break;
      case LineOp::Comment:
        // Skipping the line also leaves `delta` alone, and the selection still spans it.
        if (dashes) continue;
        edit.text = "--";
        break;
      case LineOp::Uncomment:
        if (!dashes) continue;
        // The dashes may stand behind an indent, which is kept.
        edit.position += static_cast<int>(indent);
        edit.length = 2;
        break;
      case LineOp::Outdent:
        if (!body.empty() && body[0] == '\t') {
          edit.length = 1;
        } else if (!body.empty() && body[0] == ' ') {
          int blanks = 0;
          while (blanks < tabSize && blanks < static_cast<int>(body.size()) && body[blanks] == ' ') ++blanks;
          // A tab after fewer blanks than a full step completes that step: with a size of 4, two
          // blanks and a tab all go, but after four blanks a tab stays.
          if (blanks < tabSize && blanks < static_cast<int>(body.size()) && body[blanks] == '\t') ++blanks;
          edit.length = blanks;
        } else {
          continue;
        }
        break;
    }
    delta += static_cast<int>(edit.text.size()) - edit.length;
    out.edits.push_back(std::move(edit));
  }
  out.selStart = starts[first];
  // Every edit lies at or before the end of the last line, so the full shift applies to it.
  out.selEnd = LineEnd(text, starts, last) + delta;
  return out;
}

// Compares only the two ends of the trimmed text; what lies between them is not examined.
bool IsBlockComment(std::string_view text) {
  const std::string trimmed = Trim(text);
  return trimmed.size() >= 3 && trimmed.compare(0, 2, "/*") == 0 &&
         trimmed.compare(trimmed.size() - 2, 2, "*/") == 0;
}

Outcome BlockComment(std::string_view text, int selStart, int selEnd) {
  const Range sel = Normalise(text, selStart, selEnd);
  Outcome out;
  out.selStart = selStart;
  out.selEnd = selEnd;
  const std::string_view selected = text.substr(sel.start, sel.end - sel.start);
  // Text that is already a block comment is not wrapped again, so repeating the command adds no
  // second pair of markers.
  if (selected.empty() || IsBlockComment(selected)) return out;
  return ReplaceSelection(text, sel, "/*" + std::string(selected) + "*/");
}

Outcome Uncomment(std::string_view text, int selStart, int selEnd, int tabSize) {
  const Range sel = Normalise(text, selStart, selEnd);
  const std::string_view selected = text.substr(sel.start, sel.end - sel.start);
  // Without block markers around the selection, the command removes "--" from its lines instead.
  if (!IsBlockComment(selected)) return ModifySelectedLines(text, selStart, selEnd, LineOp::Uncomment, tabSize);
  Outcome out;
  out.selStart = selStart;
  out.selEnd = selEnd;
  // "/*/" reads as a block comment, but its markers share the asterisk: removing both would
  // eat text that is not a marker, so it stays as it is.
  if (Trim(selected).size() < 4) return out;
  std::string result(selected);
  result.erase(result.find("/*"), 2);
  result.erase(result.rfind('*'), 2);
  return ReplaceSelection(text, sel, std::move(result));
}

}  // namespace kv::textcmd
