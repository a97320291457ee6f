/*
 * Searches executed SQL as plain text for a switch of quoted identifiers and carries the outcome
 * into the connection's quote settings. FindQuotedIdentifierChange only classifies the trimmed,
 * uppercased text; TrackSessionSetOptions calls it and changes the ConnectionInfo, which stays
 * untouched when the answer is None.
 */
#include "connection/SetOptionTracking.h"

#include <string>

#include "common/StringHelpers.h"

namespace {

// Bytes outside a to z pass through unchanged, so multibyte characters stay intact.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

bool Has(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

// The four exact forms of the switch with one or two blanks, then the broad test.
bool Switches(const std::string& t, std::string_view word) {
  const std::string w(word);
  for (const char* option : {"SET QUOTED_IDENTIFIER", "SET ANSI_DEFAULTS"}) {
    if (Has(t, std::string(option) + "  " + w)) return true;
    if (Has(t, std::string(option) + " " + w)) return true;
  }
  return Has(t, "SET") && (Has(t, "QUOTED_IDENTIFIER") || Has(t, "ANSI_DEFAULTS")) && Has(t, w);
}

}  // namespace

QuotedIdentifierChange FindQuotedIdentifierChange(std::string_view sql) {
  const std::string t = UpperAscii(Trim(sql));
  if (Switches(t, "OFF")) return QuotedIdentifierChange::Off;
  if (Switches(t, "ON")) return QuotedIdentifierChange::On;
  return QuotedIdentifierChange::None;
}

QuotedIdentifierChange TrackSessionSetOptions(std::string_view sql, ConnectionInfo& info) {
  const QuotedIdentifierChange change = FindQuotedIdentifierChange(sql);
  if (change == QuotedIdentifierChange::Off) {
    SetIdentifierQuotes(info, false);
  } else if (change == QuotedIdentifierChange::On) {
    // A quote character reported as blanks trims to empty and so falls back to the double quote; a
    // reported backtick would become both prefix and suffix.
    const std::string reported = Trim(info.m_strIdentifierQuoteChar);
    const std::string quote = reported.empty() ? std::string(1, '"') : reported;
    info.m_strQuotePrefix = info.m_strQuoteSuffix = quote;
    info.m_bUseQuotedIdentifiers = true;
  }
  return change;
}
