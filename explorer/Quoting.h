#pragma once
// Identifier quoting for the SQL the explorer writes: names quoted as QuoteName does (the
// closing quote doubled inside them), and string literals.
#include <string>
#include <string_view>

#include "common/SqlQuoting.h"

// A node label quoted as an identifier: a label holding "[" is first cut before its last "["
// and trimmed on the right (this drops the " [type]" part of a column label).
std::string QuoteIdentifier(std::string_view prefix, std::string_view text, std::string_view suffix);

// prefix + name + suffix, preceded by prefix + schema + suffix + separator when the schema is
// not empty; both parts quoted as by QuoteName.
std::string QuoteQualifiedName(std::string_view prefix, std::string_view schema, std::string_view name,
                               std::string_view suffix, std::string_view separator);

// A string literal: the text in single quotes, each single quote doubled, and for the MySQL
// family each backslash doubled as well.
std::string QuoteLiteral(std::string_view text, bool mySqlFamily);

// True when the name can stand unquoted in SQL: a letter or "_" followed by letters, digits,
// "_" or "$".
bool IsPlainIdentifier(std::string_view name);
