#pragma once
// The editor's text commands as edits of a text and a selection: change of case, tabify and
// untabify, indent and outdent of whole lines, "--" line comments, "/* */" block comments and
// uncomment. Texts are UTF-8; positions are byte offsets (the editor's positions). Lines end
// at "\r\n", "\n" or "\r".
#include <string>
#include <string_view>
#include <vector>

namespace kv::textcmd {

// The `length` bytes at `position` become `text`. A command's edits are applied in order, each
// to the text the edits before it left; the editor makes each one an undoable step.
struct Edit {
  int position = 0;
  int length = 0;
  std::string text;
};

// What a command does: its edits and the selection afterwards. No edits: nothing changes and
// the selection stays.
struct Outcome {
  std::vector<Edit> edits;
  int selStart = 0;
  int selEnd = 0;
  bool Changed() const { return !edits.empty(); }
};

std::string ApplyEdits(std::string text, const std::vector<Edit>& edits);

// Upper or lower case of the selection by the user's locale (every script, not only ASCII);
// the same range, over the new length, is selected again.
Outcome ChangeCase(std::string_view text, int selStart, int selEnd, bool upper);

// Tabify: every run of `tabSize` blanks in the selection, left to right, becomes one tab;
// untabify: every tab becomes `tabSize` blanks. Columns are not taken into account.
Outcome Tabify(std::string_view text, int selStart, int selEnd, int tabSize, bool tabify);

enum class LineOp { Indent, Outdent, Comment, Uncomment };

// The line-block operation over the lines the selection touches (a selection ending at the
// very start of a line leaves that line out). Indent puts a tab before every line; outdent
// removes a leading tab, or up to `tabSize` leading blanks (with a tab right after fewer);
// comment puts "--" at column 1 of every line whose first non-blank text is not "--";
// uncomment removes the first "--" after the indentation. Only the first 4095 characters of
// a line are looked at. Afterwards the lines are selected whole, without the last line break.
Outcome ModifySelectedLines(std::string_view text, int selStart, int selEnd, LineOp op, int tabSize);

// The text, without surrounding white space, begins with "/*" and ends with "*/".
bool IsBlockComment(std::string_view text);

// "/*" + selection + "*/", selected with its markers; nothing when the selection already is
// one block comment.
Outcome BlockComment(std::string_view text, int selStart, int selEnd);

// A selection that is one block comment loses its first "/*" and its last "*/" (blanks and
// anything inside stay); any other selection loses "--" from its lines.
Outcome Uncomment(std::string_view text, int selStart, int selEnd, int tabSize);

// One code point in upper or lower case by the user's locale.
char32_t ToUpperChar(char32_t cp);
char32_t ToLowerChar(char32_t cp);

// Upper or lower case of UTF-8 text by the user's locale; invalid bytes pass unchanged.
std::string ToUpperUtf8(std::string_view text);
std::string ToLowerUtf8(std::string_view text);

}  // namespace kv::textcmd
