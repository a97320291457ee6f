#pragma once
// Reading one attribute out of an ODBC connection string.
#include <string>

namespace kvconn {

// The text of the first "KEY=value" pair whose key equals the given key (case-insensitive),
// as it stands in the string (a brace-quoted value keeps its braces); empty when there is none.
std::string FindKeyPair(const std::string& connect, const std::string& key);

}  // namespace kvconn
