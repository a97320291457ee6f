/*
 * Supplies the defaults, conversions and input checks for a connection's changeable settings. The
 * functions keep no state; the checks return a message to refuse the text and nothing to accept
 * it.
 */
#include "connection/CurrentConnOptions.h"

#include <cctype>
#include <climits>

#include "common/StringHelpers.h"

namespace kvconn {

// The remaining fields keep their declared defaults. Quoted identifiers end up on exactly when the
// choice is enabled.
CurrentConnOptions CurrentConnOptions::ResetAll(bool quotedIdentifiersEnabled) {
  CurrentConnOptions o;
  o.quotedIdentifiersEnabled = quotedIdentifiersEnabled;
  o.useQuotedIdentifiers = quotedIdentifiersEnabled;
  return o;
}

int ThreadPriorityFromName(const std::string& name) {
  for (const ThreadPriority& p : kThreadPriorities)
    if (name == p.name) return p.value;
  return 0;
}

std::string ThreadPriorityName(int value) {
  for (const ThreadPriority& p : kThreadPriorities)
    if (value == p.value) return p.name;
  return "Normal";
}

// Niceness runs opposite to priority: 2 ("Highest") gives -10, while -2 ("Lowest") gives 10.
// Unlisted values get the neutral 0.
int ThreadPriorityNiceness(int value) {
  switch (value) {
    case 15: return -15;
    case 2: return -10;
    case 1: return -5;
    case -1: return 5;
    case -2: return 10;
    default: return 0;
  }
}

// `value` is written only on success. Reading stops at the first non-digit, so "30s" gives 30 and
// "abc" gives 0, while "-5" is refused.
std::optional<std::string> CheckQueryTimeout(const std::string& text, int& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return std::string("Query Time-out is a required field. The default value is Zero.");
  // As the C library reads a 64-bit number: leading digits, text that is no number is 0.
  size_t i = 0;
  bool negative = false;
  if (trimmed[0] == '+' || trimmed[0] == '-') negative = trimmed[i++] == '-';
  long long n = 0;
  for (; i < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[i])); ++i) {
    n = n * 10 + (trimmed[i] - '0');
    // Stopping once past INT_MAX keeps `n` from overflowing however many digits follow, and the
    // range test still refuses it.
    if (n > INT_MAX) break;
  }
  if (negative) n = -n;
  // 0 is accepted (it waits for ever), so the range starts there.
  if (n < 0 || n > INT_MAX) return "Please enter a number between 0 and " + GetIntMaxText() + ".";
  value = static_cast<int>(n);
  return std::nullopt;
}

std::optional<std::string> CheckCurrentBatchSeparator(const std::string& text) {
  if (!ContainsNoWhitespace(text)) return std::string("Invalid Query batch separator.");
  return std::nullopt;
}

std::string QuotedIdentifierStatement(bool on) {
  return on ? "SET QUOTED_IDENTIFIER ON" : "SET QUOTED_IDENTIFIER OFF";
}

}  // namespace kvconn
