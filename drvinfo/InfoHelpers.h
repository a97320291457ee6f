#pragma once
// Texts the driver information pages make of SQLGetInfo answers, and the small text rules of
// the report: right-aligned labels, padded columns, bit lists and keyword lines.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drvinfo/DriverInfoSource.h"

namespace drvinfo {

inline constexpr const char* kNone = "<none>";
inline constexpr const char* kNotApplicable = "<n/a>";

// A string item in a 200-byte buffer; empty when the call fails.
std::string GetInfoString(DriverInfoSource& source, SQLUSMALLINT item);
// A 32-bit item; 0 when the call fails.
std::uint32_t GetInfoValue(DriverInfoSource& source, SQLUSMALLINT item);
// A 16-bit item as an unsigned number; "<none>" for 0 (also when the call fails).
std::string GetInfoLimitText(DriverInfoSource& source, SQLUSMALLINT item);
// A 32-bit item as an unsigned number; "<none>" for 0.
std::string GetInfoLimitText32(DriverInfoSource& source, SQLUSMALLINT item);
// "Yes"/"No", "Supported"/"Not Supported" for exactly "Y"/"N"; any other answer unchanged.
std::string YesNoText(DriverInfoSource& source, SQLUSMALLINT item);
std::string SupportedText(DriverInfoSource& source, SQLUSMALLINT item);
std::string YesNoText(const std::string& answer);
std::string SupportedText(const std::string& answer);

// A coded answer as its text; a code the table does not list leaves `text` as it was.
void SetCodedText(std::string& text, long code, std::initializer_list<std::pair<long, const char*>> table);

// `label` right-aligned in `width` characters, then " - ".
std::string Label(std::string_view label, size_t width);
// The label, the value and a line end.
void WriteRow(std::string& out, std::string_view label, size_t width, std::string_view value);
// The text padded with blanks on the right to `width` characters; longer texts stay whole.
std::string PadRight(std::string_view text, size_t width);
// The names whose bits are set, joined by "," (no blanks); "<none>" when none is set.
std::string BitNames(std::uint32_t mask, std::initializer_list<std::pair<std::uint32_t, const char*>> names);

// Items of a comma-separated list: the text before each comma, then the rest; every item is
// kept, empty ones between two commas too; an empty text has none, a final comma adds none.
std::vector<std::string> SplitKeywords(std::string_view text);
// Items joined into lines: an item goes on the current line, after a ",", while its length and
// the line's stay within `limit`; otherwise the line is ended and the item starts the next one.
// The last line is followed by an empty line.
std::string WrapKeywords(const std::vector<std::string>& items, size_t limit);
// The text in lines of `width` characters (counted in characters, not bytes), each ended.
std::string WrapFixed(std::string_view text, size_t width);

// Number of characters (code points) of UTF-8 text, and its first `n` characters.
size_t CharCount(std::string_view text);
std::string FirstChars(std::string_view text, size_t n);

// Every "\n" written as CR LF, as a text-mode file does.
std::string ToCrLf(std::string_view text);

}  // namespace drvinfo

namespace drvinfo {

// The text of the exception being handled, as the sheet shows it: a database error's
// normalised texts ("%s\n%s"), the text a failing catalog call throws, an exception's own
// message, else the text of the last system error, else "An unknown error has occurred.".
// Call only inside a catch block.
std::string CurrentExceptionText();

}  // namespace drvinfo
