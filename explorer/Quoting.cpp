/*
 * Builds quoted names and literals as text for SQL statements; the name functions leave the
 * quoting itself to QuoteName and only prepare or join its parts.
 */
#include "explorer/Quoting.h"

#include "common/StringHelpers.h"

std::string QuoteIdentifier(std::string_view prefix, std::string_view text, std::string_view suffix) {
  std::string name(text);
  // The last "[" is used, so a bracket inside the name survives: "a[b] [int]" becomes "a[b]".
  auto cut = name.rfind('[');
  if (cut != std::string::npos) name = TrimRight(std::string_view(name).substr(0, cut));
  return QuoteName(prefix, name, suffix);
}

std::string QuoteQualifiedName(std::string_view prefix, std::string_view schema, std::string_view name,
                               std::string_view suffix, std::string_view separator) {
  std::string out;
  if (!schema.empty()) {
    out = QuoteName(prefix, schema, suffix);
    out += separator;
  }
  out += QuoteName(prefix, name, suffix);
  return out;
}

std::string QuoteLiteral(std::string_view text, bool mySqlFamily) {
  std::string out = "'";
  for (char c : text) {
    // The extra character goes in before the original one, so "it's" becomes 'it''s'.
    if (c == '\'') out += '\'';
    else if (c == '\\' && mySqlFamily) out += '\\';
    out += c;
  }
  out += '\'';
  return out;
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  // Plain ASCII ranges keep the result independent of the locale; a name with accented letters
  // isn't plain.
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '$') return false;
  return true;
}
