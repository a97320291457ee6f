// The text form of a registry store: sections of "[key path]" followed by one line per
// value, in UTF-8. Anything that is not plain printable UTF-8 is escaped, so every value
// round-trips whatever bytes it holds.
#include <cstdio>
#include <cstring>

#include "platform/registry/RegistryStore.h"
#include "platform/text/Utf8.h"

namespace kv::reg {
namespace {

// Begins with ";", so ParseTree passes over it as a comment; nothing checks for it on loading.
const char kHeader[] = "; Korvane settings store (UTF-8)\n";

void AppendHex(std::string& out, unsigned char b) {
  static const char digits[] = "0123456789abcdef";
  out += digits[b >> 4];
  out += digits[b & 15];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Escapes bytes that are not printable UTF-8; `special` lists the characters that must be
// escaped too. `esc` is the escape character; `\` escapes use letters for the common
// control characters, "%" escapes always use two hex digits.
std::string Escape(const std::string& s, const char* special, char esc) {
  std::string out;
  out.reserve(s.size() + 2);
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    size_t n = DecodeUtf8(s, i, cp);
    // The range test on c also keeps a zero byte away from strchr, which would find the terminator
    // of `special`. Where n is 0, just one byte is escaped and decoding resumes at the next.
    bool plain = n > 0 && c >= 0x20 && c != 0x7F && c != static_cast<unsigned char>(esc) &&
                 std::strchr(special, c) == nullptr;
    if (plain) {
      out.append(s, i, n);
      i += n;
      continue;
    }
    out += esc;
    // With `\` as escape character, a"b becomes a\"b; with `%`, the key name A\B becomes A%5cB.
    if (esc == '\\') {
      switch (c) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\t': out += 't'; break;
        default: out += 'x'; AppendHex(out, c); break;
      }
    } else {
      AppendHex(out, c);
    }
    ++i;
  }
  return out;
}

std::string Quote(const std::string& s) { return "\"" + Escape(s, "\"", '\\') + "\""; }

// Reads a quoted string at line[pos]; pos ends after the closing quote.
bool ReadQuoted(const std::string& line, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  // A backslash at the end of the line, an unknown escape or a missing closing quote fails the
  // whole string.
  while (pos < line.size()) {
    char c = line[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= line.size()) return false;
    char e = line[pos++];
    switch (e) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (pos + 2 > line.size()) return false;
        int h = HexDigit(line[pos]), l = HexDigit(line[pos + 1]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
        pos += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// Undoes the `%` escapes of one key name. An empty name is refused, so a doubled or trailing
// backslash makes a section line damaged, whereas SplitKeyPath drops empty parts.
bool DecodeKeyPart(const std::string& part, std::string& out) {
  out.clear();
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] != '%') {
      out += part[i];
      continue;
    }
    // Both digits must be there: "%5c" has i + 2 = 2 below its size 3 and passes, "%5" has 2 >= 2
    // and fails.
    if (i + 2 >= part.size()) return false;
    int h = HexDigit(part[i + 1]), l = HexDigit(part[i + 2]);
    if (h < 0 || l < 0) return false;
    out += static_cast<char>(h * 16 + l);
    i += 2;
  }
  return !out.empty();
}

// compare throws when pos is past the end, so pos may be at most s.size(). ParseTree ensures this
// for ParseData by first finding the '=' just before the data.
bool StartsWith(const std::string& s, size_t pos, const char* prefix) {
  return s.compare(pos, std::strlen(prefix), prefix) == 0;
}

// Tells the type from the prefix, a bare quote meaning String. The data must reach exactly to the
// end of the line. On false `v` may be half filled and must be dropped, as ParseTree does.
bool ParseData(const std::string& line, size_t pos, Value& v) {
  if (pos < line.size() && line[pos] == '"') {
    v = Value::String({});
    return ReadQuoted(line, pos, v.text) && pos == line.size();
  }
  if (StartsWith(line, pos, "expand:")) {
    pos += 7;
    v = Value::ExpandString({});
    return ReadQuoted(line, pos, v.text) && pos == line.size();
  }
  if (StartsWith(line, pos, "dword:")) {
    pos += 6;
    // Exactly eight digits keep n within 32 bits: 0000001f gives 1 * 16 + 15 = 31.
    if (line.size() - pos != 8) return false;
    uint32_t n = 0;
    for (; pos < line.size(); ++pos) {
      int d = HexDigit(line[pos]);
      if (d < 0) return false;
      n = n * 16 + static_cast<uint32_t>(d);
    }
    v = Value::Dword(n);
    return true;
  }
  if (StartsWith(line, pos, "hex:")) {
    pos += 4;
    v = Value::Binary({});
    while (pos < line.size()) {
      if (pos + 2 > line.size()) return false;
      int h = HexDigit(line[pos]), l = HexDigit(line[pos + 1]);
      if (h < 0 || l < 0) return false;
      v.bytes.push_back(static_cast<unsigned char>(h * 16 + l));
      pos += 2;
      if (pos < line.size()) {
        // A comma must be followed by another byte: "0a,ff" gives 10 and 255, "0a," is refused.
        if (line[pos] != ',' || pos + 1 == line.size()) return false;
        ++pos;
      }
    }
    return true;
  }
  if (StartsWith(line, pos, "multi:")) {
    pos += 6;
    v = Value::MultiString({});
    // Nothing after the prefix is an empty list, while multi:"" is a list holding one empty text.
    while (pos < line.size()) {
      std::string s;
      if (!ReadQuoted(line, pos, s)) return false;
      v.strings.push_back(std::move(s));
      if (pos < line.size()) {
        if (line[pos] != ',' || pos + 1 == line.size()) return false;
        ++pos;
      }
    }
    return true;
  }
  return false;
}

void WriteSection(const Key& key, const std::vector<std::string>& path, std::string& out);

// A leaf without values still gets its section, otherwise an empty key would vanish on the next
// load. With a single value in A\B\C only [A\B\C] is written, and Create brings back A and B from
// that path.
void SerializeKey(const Key& key, const std::vector<std::string>& path, std::string& out) {
  // A key without values that has subkeys needs no section of its own: the sections below it
  // create it. So a chain of keys costs its deepest path once, not every prefix of it.
  if (!key.values.empty() || key.subkeys.empty()) WriteSection(key, path, out);
  std::vector<std::string> sub = path;
  for (const auto& [folded, child] : key.subkeys) {
    sub.push_back(child->name);
    SerializeKey(*child, sub, out);
    sub.pop_back();
  }
}

void WriteSection(const Key& key, const std::vector<std::string>& path, std::string& out) {
  out += '[';
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) out += '\\';
    // "\" inside a name is escaped too: unescaped it would split the name in two.
    out += Escape(path[i], "[]\\", '%');
  }
  out += "]\n";
  for (const auto& [name, v] : key.values) {
    // "@" stands for the value with an empty name. A value really named "@" is written in quotes,
    // so the two cannot be confused.
    out += name.empty() ? std::string("@") : Quote(name);
    out += '=';
    switch (v.type) {
      case ValueType::String: out += Quote(v.text); break;
      case ValueType::ExpandString: out += "expand:" + Quote(v.text); break;
      case ValueType::Dword: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
        out += buf;
        break;
      }
      case ValueType::Binary:
        out += "hex:";
        for (size_t i = 0; i < v.bytes.size(); ++i) {
          if (i) out += ',';
          AppendHex(out, v.bytes[i]);
        }
        break;
      case ValueType::MultiString:
        out += "multi:";
        for (size_t i = 0; i < v.strings.size(); ++i) {
          if (i) out += ',';
          out += Quote(v.strings[i]);
        }
        break;
    }
    out += '\n';
  }
  out += '\n';
}

}  // namespace

std::string SerializeTree(const Key& root) {
  std::string out = kHeader;
  out += '\n';
  // The root itself is written only when it holds values; its subkeys always are.
  if (!root.values.empty()) SerializeKey(root, {}, out);
  else
    for (const auto& [folded, child] : root.subkeys) SerializeKey(*child, {child->name}, out);
  return out;
}

Key ParseTree(const std::string& text, int* damagedLines) {
  Key root;
  // Follows the last good section line and receives the values below it. It points into `root`,
  // where subkeys are held by unique_ptr and so do not move as others are added.
  Key* current = nullptr;
  int damaged = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Cleared first, so that values under a damaged section line count as damaged instead of
      // landing in the section before it.
      current = nullptr;
      if (line.back() != ']') {
        ++damaged;
        continue;
      }
      std::string inner = line.substr(1, line.size() - 2);
      std::vector<std::string> parts;
      bool ok = true;
      size_t p = 0;
      // Stops after 512 + 1 = 513 parts, enough for the check below to see that the path is too
      // deep. An empty "[]" skips the loop and means the root.
      while (ok && !inner.empty() && p <= inner.size() && parts.size() < kMaxKeyDepth + 1) {
        size_t q = inner.find('\\', p);
        if (q == std::string::npos) q = inner.size();
        std::string part;
        ok = DecodeKeyPart(inner.substr(p, q - p), part);
        parts.push_back(std::move(part));
        p = q + 1;
      }
      if (!ok || parts.size() > kMaxKeyDepth) {
        ++damaged;
        continue;
      }
      current = &root.Create(parts);
      continue;
    }
    // A value line: @= or "name"=
    std::string name;
    size_t pos = 0;
    bool ok = current != nullptr;
    if (ok && line[0] == '@') pos = 1;
    else if (ok) ok = ReadQuoted(line, pos, name);
    // For "Size"=dword:0000001f ReadQuoted leaves pos at 6, on the '=', and the data starts at 7.
    ok = ok && pos < line.size() && line[pos] == '=';
    Value v;
    ok = ok && ParseData(line, pos + 1, v);
    if (!ok) {
      ++damaged;
      continue;
    }
    // A name repeated in a section takes the last value but keeps its first place; a repeated
    // section goes on filling the same key.
    current->SetValue(name, std::move(v));
  }
  if (damagedLines) *damagedLines = damaged;
  return root;
}

}  // namespace kv::reg
