#pragma once
// What the result view puts on the clipboard: plain text, and with it an HTML document when
// one is given ("text/html", UTF-8, the bytes as given). Bytes that are not valid UTF-8 go as
// U+FFFD in both.
#include <string>

// False when the clipboard could not be opened (nothing is put on it then).
bool PutResultsOnClipboard(const std::string& text, const std::string& htmlDocument = {});
