#pragma once
// Identifier quoting for SQL that the program writes or hands to the user. Inside a quoted part
// the closing quote is doubled whenever it is one of the three quote characters drivers use (a
// double quote, a backquote or a closing bracket), so that no name can end its quotes early.
#include <string>
#include <string_view>

// A name in the connection's identifier quotes, as it stands.
std::string QuoteName(std::string_view prefix, std::string_view name, std::string_view suffix);
