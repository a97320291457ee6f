/*
 * Splits ODBC connection strings into entries and builds lookups, edits and password stripping on
 * that one parse. ParseConnectString records for each entry its decoded value and its byte offsets
 * in the source, and the editing functions copy the source and change only those ranges, which
 * leaves the rest as written. Functions that edit several entries walk them backwards, since a
 * change shifts the offsets behind it. The quoting functions do the reverse of parsing and decide
 * whether a value is written in braces.
 */
#include "common/ConnectString.h"

#include <stdexcept>

#include "common/StringHelpers.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The size test must come first: with a tail longer than the text the substr offset would wrap
// around and throw.
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

// Removes [begin, end) of `s` together with one adjacent separator: the ";" after the entry,
// or the one before it when the entry is last.
void EraseEntry(std::string& s, size_t begin, size_t end) {
  // In "A=1;B=2;C=3", removing B (4 to 7) also takes the ";" at 7 and leaves "A=1;C=3"; removing C
  // (8 to 11) takes the same ";" from the other side and leaves "A=1;B=2".
  if (end < s.size() && s[end] == ';') {
    s.erase(begin, end + 1 - begin);
  } else if (begin > 0 && s[begin - 1] == ';') {
    s.erase(begin - 1, end - begin + 1);
  } else {
    s.erase(begin, end - begin);
  }
}

}  // namespace

std::vector<ConnectStringEntry> ParseConnectString(std::string_view s) {
  std::vector<ConnectStringEntry> entries;
  size_t pos = 0;
  const size_t n = s.size();
  while (pos < n) {
    const size_t begin = pos;
    size_t i = pos;
    while (i < n && s[i] != '=' && s[i] != ';') ++i;
    ConnectStringEntry e;
    e.begin = begin;
    e.key = Trim(s.substr(begin, i - begin));
    if (i >= n || s[i] == ';') {
      // A bare word (or an empty segment).
      e.end = e.valueBegin = i;
      pos = i + 1;
      if (!e.key.empty()) entries.push_back(std::move(e));
      continue;
    }
    e.hasEquals = true;
    // valueBegin stays right after "=", before any blanks that precede a brace, so replacing from
    // valueBegin to end swaps the whole written value, blanks and braces included.
    e.valueBegin = i + 1;
    size_t v = i + 1;
    while (v < n && (s[v] == ' ' || s[v] == '\t')) ++v;
    // Blanks before an opening brace are skipped, but an unbraced value is taken from right after
    // "=" with its blanks kept.
    if (v < n && s[v] == '{') {
      e.braced = true;
      size_t k = v + 1;
      bool closed = false;
      while (k < n) {
        if (s[k] == '}') {
          // The doubled brace has to be tested before the closing one: "{a}}b;c}" decodes to
          // "a}b;c", where a single "}" test would end the value at "a".
          if (k + 1 < n && s[k + 1] == '}') {
            e.value.push_back('}');
            k += 2;
            continue;
          }
          closed = true;
          ++k;
          break;
        }
        e.value.push_back(s[k]);
        ++k;
      }
      // Anything between the closing brace and the next ";" still belongs to this entry.
      if (closed) {
        while (k < n && s[k] != ';') ++k;
      }
      // Without a closing brace k has reached n, so the entry takes in the rest of the string,
      // later ";" included.
      e.end = k;
    } else {
      size_t k = i + 1;
      while (k < n && s[k] != ';') ++k;
      e.value = std::string(s.substr(i + 1, k - (i + 1)));
      e.end = k;
    }
    // Steps over the ";"; after the last entry pos may be n + 1, which ends the loop just as n
    // does.
    pos = e.end + 1;
    entries.push_back(std::move(e));
  }
  return entries;
}

bool IsConnectStringKey(std::string_view key, std::string_view wanted) {
  return EqualsNoCase(Trim(key), wanted);
}

std::optional<std::string> GetConnectStringValue(std::string_view connect, std::string_view key) {
  for (auto& e : ParseConnectString(connect)) {
    // The first entry wins over later duplicates. "UID=" yields an empty string rather than
    // nothing, so HasConnectStringKey is true for it, while a bare "UID" does not count.
    if (e.hasEquals && IsConnectStringKey(e.key, key)) return std::move(e.value);
  }
  return std::nullopt;
}

bool HasConnectStringKey(std::string_view connect, std::string_view key) {
  return GetConnectStringValue(connect, key).has_value();
}

std::string RemoveConnectStringEntries(std::string_view connect,
                                       const std::function<bool(std::string_view key)>& remove) {
  const auto entries = ParseConnectString(connect);
  std::string out(connect);
  // From the last entry back, so that the earlier offsets stay valid.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // Each matching duplicate goes, bare words stay. Removing B and C from "A=1;B=2;C=3" first
    // gives "A=1;B=2"; B then ends the string, so the ";" before it goes and "A=1" remains.
    if (it->hasEquals && remove(it->key)) EraseEntry(out, it->begin, it->end);
  }
  return out;
}

std::string RemoveConnectStringKey(std::string_view connect, std::string_view key) {
  return RemoveConnectStringEntries(connect,
                                    [&](std::string_view k) { return IsConnectStringKey(k, key); });
}

std::string SetConnectStringValue(std::string_view connect, std::string_view key,
                                  std::string_view value) {
  const std::string written = ConnectStringValueFor(key, value);
  for (const auto& e : ParseConnectString(connect)) {
    if (e.hasEquals && IsConnectStringKey(e.key, key)) {
      std::string out(connect);
      // Only the first entry with the key is rewritten; later duplicates keep their values, which
      // agrees with GetConnectStringValue reading the first.
      out.replace(e.valueBegin, e.end - e.valueBegin, written);
      return out;
    }
  }
  std::string out(connect);
  // The separator is added only when needed: an empty string gets no leading ";" and one that
  // already ends in ";" gets no second.
  if (!out.empty() && out.back() != ';') out.push_back(';');
  out.append(key);
  out.push_back('=');
  out.append(written);
  return out;
}

std::string BraceConnectStringValue(std::string_view value) {
  return "{" + ReplaceAll(value, "}", "}}") + "}";
}

std::string QuoteConnectStringValue(std::string_view value) {
  // "a;b" becomes "{a;b}", "p}w" becomes "{p}}w}" and "abc" stays bare. An empty value is written
  // as nothing, and the empty test also guards front() and back().
  const bool needs = value.find_first_of(";{}") != std::string_view::npos ||
                     (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
  return needs ? BraceConnectStringValue(value) : std::string(value);
}

std::string ConnectStringValueFor(std::string_view key, std::string_view value) {
  if (IsConnectStringKey(key, "DRIVER")) return BraceConnectStringValue(value);
  if (IsConnectStringKey(key, "DSN"))
    return IsWritableDataSourceName(value) ? std::string(value) : BraceConnectStringValue(value);
  return QuoteConnectStringValue(value);
}

bool IsWritableDataSourceName(std::string_view name) {
  // An empty name counts as writable; returning here also keeps front() and back() below off an
  // empty view.
  if (name.empty()) return true;
  return name.find(';') == std::string_view::npos && name.front() != '{' && !IsBlank(name.front()) &&
         !IsBlank(name.back());
}

std::string DataSourceNameRefusal(std::string_view name) {
  return "The data source \"" + std::string(name) +
         "\" cannot be connected to: a data source name that holds \";\", begins with \"{\" or begins or ends "
         "with a blank cannot be passed to the ODBC driver manager and its driver as it stands. Give the data "
         "source another name.";
}

std::string DataSourceConnectString(std::string_view name) { return "DSN=" + ConnectStringValueFor("DSN", name); }

std::string UnbraceDataSourceNames(std::string_view connect) {
  const auto entries = ParseConnectString(connect);
  std::string out(connect);
  // From the last entry back, so that the earlier offsets stay valid.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!it->hasEquals || !it->braced || !IsConnectStringKey(it->key, "DSN")) continue;
    if (!IsWritableDataSourceName(it->value)) throw std::invalid_argument(DataSourceNameRefusal(it->value));
    // "DSN={a}}b};UID=x" becomes "DSN=a}b;UID=x". The check above has to come first, because a ";"
    // in the unbraced name would start a new entry.
    out.replace(it->valueBegin, it->end - it->valueBegin, it->value);
  }
  return out;
}

std::string DriverNameConnectString(std::string_view driverName) {
  return "DRIVER=" + BraceConnectStringValue(driverName);
}

std::string MakeDriverConnectString(std::string_view text) {
  // A text that already names its driver is a connection string of its own.
  if (FindNoCase(text, "DRIVER=") >= 0) return std::string(text);
  return DriverNameConnectString(text);
}

bool IsPasswordKey(std::string_view key) {
  // Blanks go before digits, so " ProxyPwd12 " is reduced to "ProxyPwd" and matches by its ending.
  // This ending test accepts more keys than the whole-key comparison in GetPasswordValue, which
  // reads just PWD and PASSWORD.
  std::string_view k = key;
  while (!k.empty() && IsBlank(k.front())) k.remove_prefix(1);
  while (!k.empty() && IsBlank(k.back())) k.remove_suffix(1);
  while (!k.empty() && k.back() >= '0' && k.back() <= '9') k.remove_suffix(1);
  return EndsWithNoCase(k, "pwd") || EndsWithNoCase(k, "password");
}

std::string RemovePasswordEntries(std::string_view connect) {
  return RemoveConnectStringEntries(connect, IsPasswordKey);
}

std::string RemovePasswordValues(std::string_view connect) {
  const auto entries = ParseConnectString(connect);
  std::string out(connect);
  // Runs from the last entry back for the same reason as above; "UID=a;PWD=b;" becomes
  // "UID=a;PWD=;".
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->hasEquals && IsPasswordKey(it->key))
      out.erase(it->valueBegin, it->end - it->valueBegin);
  }
  return out;
}

std::optional<std::string> GetPasswordValue(std::string_view connect) {
  // A PWD entry decides even when its value is empty: "PWD=;PASSWORD=x" gives an empty string, not
  // "x".
  if (auto v = GetConnectStringValue(connect, "PWD")) return v;
  return GetConnectStringValue(connect, "PASSWORD");
}

std::string StripOdbcPrefix(std::string_view connect) {
  // Only a match at position 0 counts; 5 is the length of "ODBC;".
  if (FindNoCase(connect, "ODBC;", 0) == 0) return std::string(connect.substr(5));
  return std::string(connect);
}

void GetDsnFromConnectString(bool useDsn, std::string& name, std::string_view connect) {
  // Clearing first makes a missing entry yield an empty name. `connect` must therefore not be a
  // view of `name`.
  name.clear();
  if (auto v = GetConnectStringValue(connect, useDsn ? "DSN" : "FILEDSN")) name = std::move(*v);
}

std::string GetDsnFromConnectString(bool useDsn, std::string_view connect) {
  std::string name;
  GetDsnFromConnectString(useDsn, name, connect);
  return name;
}

bool IsDsnLessConnectString(std::string_view connect) {
  bool driver = false, dsn = false, fileDsn = false;
  for (const auto& e : ParseConnectString(connect)) {
    if (!e.hasEquals) continue;
    if (IsConnectStringKey(e.key, "DRIVER")) driver = true;
    // "DSN=" with nothing after it names no data source.
    else if (IsConnectStringKey(e.key, "DSN") && !Trim(e.value).empty()) dsn = true;
    else if (IsConnectStringKey(e.key, "FILEDSN")) fileDsn = true;
  }
  // A FILEDSN entry rules the string out even when its value is empty, unlike an empty DSN.
  if (!driver || fileDsn) return false;
  // The whole string is searched, values included, and a DSN no longer matters then: "DRIVER={DB2
  // X};DSN=s" gives true, "DRIVER={SQLite3};DSN=s" false.
  if (FindNoCase(connect, "DB2", 0) >= 0) return true;
  return !dsn;
}

bool IsDsnLessConnectString(const char* connect) {
  return connect != nullptr && IsDsnLessConnectString(std::string_view(connect));
}

void RemovePasswordEntry(std::string& result, std::string_view connect) {
  result = RemovePasswordEntries(connect);
}

void SplitPasswordFromConnectString(std::string_view connect, std::string& noValue,
                                    std::string& noPassword, std::string& password) {
  // `connect` is read again after each output is assigned, so it must not be a view of noValue or
  // noPassword.
  noValue = RemovePasswordValues(connect);
  noPassword = RemovePasswordEntries(connect);
  if (auto p = GetPasswordValue(connect)) password = std::move(*p);
}
