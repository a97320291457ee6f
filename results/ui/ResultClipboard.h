#pragma once
// What the result view puts on the clipboard: plain text, and with it an HTML document when
// one is given ("text/html", UTF-8, the bytes exactly as given).
#include <string>

// False when the clipboard could not be opened (nothing is put on it then).
bool PutResultsOnClipboard(const std::string& text, const std::string& htmlDocument = {});
