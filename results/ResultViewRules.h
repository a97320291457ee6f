#pragma once
// Rules of the result view that need no window: the settings of its text, the form of a Find
// in Files line, and the texts it shows.
#include <functional>
#include <string>

// "Options\Results\Text" "Tab Size": outside 1..64 it is 4, and 4 is written back.
int ReadResultTextTabSize();
// "Options\Results\Text" "WrapWord" (default off).
bool ReadResultTextWordWrap();
// "Grid" "Wrap contents" of the View Contents dialog.
bool ReadViewContentsWrap();
void WriteViewContentsWrap(bool wrap);

// A Find in Files output line "path (line): text": its path (empty when no such file exists)
// and line number; in prefix mode the whole line is the path and the line is 1.
void ParseFoundLine(const std::string& line, bool prefixMode, std::string& path, int& lineNumber,
                    const std::function<bool(const std::string&)>& fileExists);

// The column name of a header text, without a sort mark (" >" or " <") after it.
std::string ColumnNameWithoutMark(const std::string& header);

// "Finished searching for: " + ("\n" when shown in a box) + "'" + text + "'".
std::string TextNotFoundMessage(const std::string& sought, bool inBox);

// The question of Clear All.
inline constexpr const char* kClearAllQuestion =
    "The requested operation cannot be undone. Do you want to continue?";
