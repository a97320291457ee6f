/*
 * Saves the program's settings to one text file and restores them from it. An export writes a
 * header line, one reversed record for each stored value, an end line and then the lines of the
 * state file. An import parses the whole file before it changes anything, then replaces the state
 * file and the product's key in the store, putting the old state file back if the store edit
 * fails. RecordLine and ParseSettingsText are each other's counterpart, so a change to the record
 * format must be made in both. Other functions recognize a settings file by its first bytes and
 * propose file names.
 */
#include "app/SettingsTransfer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

#include "common/StringHelpers.h"
#include "platform/fs/AtomicFile.h"

namespace kv::settings {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `i`, or 1 for a byte that starts none.
std::size_t CharLength(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 1;
  // C0, C1 and everything above F4 are left out because no valid UTF-8 sequence starts with them.
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  // A sequence cut off by the end of the text counts byte by byte, which also keeps the loop below
  // inside the string.
  if (n == 1 || i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) return 1;
  return n;
}

// Any failure of stat counts as absent, and a directory of that name counts as present.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string Corrupted(const std::string& path) {
  std::string text = "Corrupted settings file.";
  return path.empty() ? text : "'" + path + "'\n" + text;
}

// The lines of a text with either line end; a last line without its end counts too.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Blank lines are kept: "a\r\n\r\nb" gives "a", an empty line and "b".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// A section path the store may hold below the product key: no empty part, no "..".
bool IsSafeSection(const std::string& section, std::size_t productDepth) {
  std::size_t parts = 0, start = 0;
  while (true) {
    std::size_t end = section.find('\\', start);
    std::string part = section.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty section also ends here, as a single empty part; the parser therefore exempts that
    // case before it calls this.
    if (part.empty() || part == "..") return false;
    ++parts;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The limit covers the full path: a section "A\B" below a product at depth 3 needs depth 5.
  return productDepth + parts <= reg::kMaxKeyDepth;
}

// A decimal number as "%d" writes it (also the unsigned form of a large one).
bool ParseNumber(const std::string& text, uint32_t& out) {
  // Eleven characters is the length of "-2147483648", and the limit also keeps stoll from
  // overflowing.
  if (text.empty() || text.size() > 11) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  long long v = std::stoll(text);
  if (v < INT_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
  // Both signs end in the same 32 bits: "-1" and "4294967295" both give 0xFFFFFFFF.
  out = static_cast<uint32_t>(static_cast<int64_t>(v));
  return true;
}

std::string RecordLine(const std::string& section, const std::string& name, const reg::Value& v) {
  std::string data;
  switch (v.type) {
    case reg::ValueType::String: data = v.text; break;
    // Written signed, so 0xFFFFFFFF becomes "-1", which ParseNumber turns back into the same bits.
    case reg::ValueType::Dword: data = std::to_string(static_cast<int32_t>(v.dword)); break;
    case reg::ValueType::Binary: {
      // A binary value goes out up to its first zero byte, or whole when it has none.
      auto zero = std::find(v.bytes.begin(), v.bytes.end(), 0);
      data.assign(v.bytes.begin(), zero);
      break;
    }
    default: break;
  }
  const std::string f = kFieldSeparator;
  std::string record = section + f + name + f + data + f + std::to_string(static_cast<int>(v.type));
  // Line breaks are replaced before the reversal, so the mark itself is stored reversed and the
  // record stays on one line. The parser has to undo this in the opposite order. The record end is
  // added afterwards and is not reversed.
  return ReverseCharacters(ReplaceAll(record, "\n", kLineBreakMark)) + kRecordEnd + "\r\n";
}

// Walks the tree depth first. The starting key is not in the result, so values directly on it get
// no record. The pointers lead into the tree passed in, which must outlive the list.
void CollectKeys(const reg::Key& key, const std::string& path, std::vector<std::pair<std::string, const reg::Key*>>& out) {
  for (const auto& [folded, sub] : key.subkeys) {
    std::string subPath = path.empty() ? sub->name : path + "\\" + sub->name;
    out.emplace_back(subPath, sub.get());
    CollectKeys(*sub, subPath, out);
  }
}

}  // namespace

std::string ReverseCharacters(const std::string& text) {
  std::string out(text.size(), '\0');
  // Filled from the back, one whole character at a time, so multi-byte characters keep their byte
  // order: 61 C3 A9 becomes C3 A9 61. For valid UTF-8, a second reversal gives the text back.
  std::size_t write = text.size();
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = CharLength(text, i);
    write -= n;
    out.replace(write, n, text, i, n);
    i += n;
  }
  return out;
}

std::string FileErrorText(const std::string& path, int errnum) {
  return "'" + path + "'.\n" + std::strerror(errnum);
}

SettingsFileKind GetSettingsFileKind(const std::string& path, const std::string& productName) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return SettingsFileKind::Invalid;
    std::string readable;
    char block[4160];
    const std::string header = kHeaderMark;
    while (in) {
      in.read(block, sizeof block);
      std::streamsize got = in.gcount();
      if (got <= 0) break;
      for (std::streamsize i = 0; i < got; ++i) {
        auto c = static_cast<unsigned char>(block[i]);
        // Dropping zero and non-ASCII bytes lets ASCII text stored as two-byte characters match
        // the plain strings below, whichever byte order it has.
        if (c != 0 && c < 0x80) readable.push_back(static_cast<char>(c));
      }
      if (readable.compare(0, header.size(), header) == 0) return SettingsFileKind::Text;
      if (readable.compare(0, 4, "regf") != 0) {
        // Too little read to tell yet: the header may still be completing.
        if (readable.size() < header.size() && header.compare(0, readable.size(), readable) == 0) continue;
        return SettingsFileKind::Invalid;
      }
      // The text gathered so far is searched again after each block, so a product name that spans
      // two blocks is still found.
      if (readable.find(productName) != std::string::npos) return SettingsFileKind::Hive;
    }
  } catch (...) {
  }
  // Reached when the file ends undecided, when a hive does not hold the product name, or after any
  // exception.
  return SettingsFileKind::Invalid;
}

bool ExportSettingsToFile(const SettingsPlace& place, const std::string& path, std::string& error) {
  error.clear();
  try {
    std::string text = std::string(kHeaderMark) + kRecordEnd + "\r\n";
    // Without a product key the file has no records, but it still gets its header and end lines
    // and can be parsed.
    if (auto product = place.store->Snapshot(place.productKey)) {
      std::vector<std::pair<std::string, const reg::Key*>> keys;
      CollectKeys(*product, {}, keys);
      // Sorted by full path, so the order of sections does not depend on how the store orders its
      // subkeys.
      std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [section, key] : keys)
        for (const auto& [name, value] : key->values) text += RecordLine(section, name, value);
    }
    text += std::string(kEndMark) + kRecordEnd + "\r\n";

    std::string state;
    bool missing = false;
    std::string readError;
    if (!fs::ReadWholeFile(place.stateFile, state, &readError, &missing)) {
      // A missing state file fails the export too. It is reported as ENOENT, and EIO stands in
      // when errno holds nothing.
      error = FileErrorText(place.stateFile, missing ? ENOENT : (errno ? errno : EIO));
      return false;
    }
    for (const std::string& line : SplitLines(state)) text += line + "\r\n";

    // As every writer of a user's file: a link stays and the file it points to is replaced,
    // whole or not at all; the settings stay private to the user.
    fs::ReplacementFile file;
    // Each step runs only if the one before it succeeded, and err keeps the first failure for the
    // message.
    int err = file.Open(path, 0600);
    if (err == 0) err = file.Write(text);
    if (err == 0) err = file.Commit();
    if (err != 0) {
      error = file.OpenFailure().empty() ? FileErrorText(path, err) : "'" + path + "'.\n" + file.OpenFailure();
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    error = *e.what() ? e.what() : "An unknown error has occurred.";
  }
  return false;
}

bool ParseSettingsText(const std::string& raw, SettingsFileContent& out, std::string& error,
                       const std::string& path) {
  // Emptied at the start, but records read before a later error stay in it, so a caller must not
  // use it after false.
  out = {};
  // Folding CR LF to LF first lets a file with either line end pass the exact comparisons below.
  const std::string text = ReplaceAll(raw, "\r\n", "\n");
  const std::string header = kHeaderMark, t = kRecordEnd, f = kFieldSeparator;
  const std::string end = std::string(kEndMark) + t;
  // Set in advance so that each early return reports the file as corrupted; cleared only on
  // success.
  error = Corrupted(path);

  if (text.compare(0, header.size() + t.size() + 1, header + t + "\n") != 0) return false;
  const std::size_t endAt = text.find(end);
  // The end mark must start a line. In a file without records it directly follows the header line,
  // and the record loop does not run.
  if (endAt == std::string::npos || endAt == 0 || text[endAt - 1] != '\n') return false;
  // The end line is followed by its line break, then the state file's lines.
  std::size_t stateAt = endAt + end.size();
  // The end line may also be the last thing in the file, without a line break; the state text is
  // then empty.
  if (stateAt < text.size()) {
    if (text[stateAt] != '\n') return false;
    ++stateAt;
  }
  const std::string state = text.substr(std::min(stateAt, text.size()));

  const std::size_t productDepth = 3;  // Software\<maker>\<product>
  std::size_t pos = header.size() + t.size() + 1;
  const std::size_t settingsEnd = endAt;  // the records end with the line break before the end line
  while (pos < settingsEnd) {
    std::size_t recordEnd = text.find(t, pos);
    // A record must be complete before the end line, so a record end found beyond that point means
    // a broken file.
    if (recordEnd == std::string::npos || recordEnd + t.size() >= settingsEnd) return false;
    if (text[recordEnd + t.size()] != '\n') return false;
    std::string record = ReplaceAll(ReverseCharacters(text.substr(pos, recordEnd - pos)), kLineBreakMark, "\n");
    pos = recordEnd + t.size() + 1;

    std::size_t f1 = record.find(f);
    std::size_t f2 = f1 == std::string::npos ? f1 : record.find(f, f1 + f.size());
    // The type is split off at the last separator, so the data may contain separators itself. With
    // "," as separator, "S,N,a,b,1" gives section S, name N, data "a,b" and type 1. When f3 equals
    // f2 there are only two separators, and the type field is missing.
    std::size_t f3 = record.rfind(f);
    if (f1 == std::string::npos || f2 == std::string::npos || f3 == f2) return false;
    SettingsRecord r;
    r.section = record.substr(0, f1);
    r.name = record.substr(f1 + f.size(), f2 - f1 - f.size());
    std::string data = record.substr(f2 + f.size(), f3 - f2 - f.size());
    uint32_t type = 0;
    if (!ParseNumber(record.substr(f3 + f.size()), type)) return false;
    if (!r.section.empty() && !IsSafeSection(r.section, productDepth)) return false;
    // Skipped, not refused, but only after the type and section checks, so a malformed number
    // still fails the whole file.
    if (r.section.empty() || r.name.empty()) continue;
    if (type == 1) {
      r.value = reg::Value::String(std::move(data));
    } else if (type == 3) {
      r.value = reg::Value::Binary(std::vector<unsigned char>(data.begin(), data.end()));
    } else if (type == 4) {
      uint32_t number = 0;
      if (!ParseNumber(data, number)) return false;
      r.value = reg::Value::Dword(number);
    } else {
      // A number that names no type handled here drops just this record.
      continue;
    }
    out.records.push_back(std::move(r));
  }
  // The state file's lines, written with CR LF as the state file is.
  for (const std::string& line : SplitLines(state)) out.stateText += line + "\r\n";
  error.clear();
  return true;
}

bool ImportSettingsFromFile(const SettingsPlace& place, const std::string& path, std::string& error) {
  error.clear();
  try {
    std::string raw;
    bool missing = false;
    std::string readError;
    if (!fs::ReadWholeFile(path, raw, &readError, &missing)) {
      error = FileErrorText(path, missing ? ENOENT : EIO);
      return false;
    }
    SettingsFileContent content;
    // Nothing has been changed up to here, so a corrupted file leaves the current settings as they
    // are.
    if (!ParseSettingsText(raw, content, error, path)) return false;

    // The state file first, so that a store that cannot be saved gets the old state back;
    // under its lock, so that another running instance's save cannot come between.
    fs::FileLock stateLock(place.stateFile);
    std::string oldState;
    // Remembers whether there is an old text to put back; an unreadable or absent state file is
    // not restored as an empty one.
    bool hadState = fs::ReadWholeFile(place.stateFile, oldState);
    int errnum = 0;
    if (!fs::WriteFileAtomically(place.stateFile, content.stateText, 0600, &readError, &errnum)) {
      error = FileErrorText(place.stateFile, errnum ? errnum : EIO);
      return false;
    }
    // The product key must have at least one part, since its last part is split off below.
    std::vector<std::string> productParts = reg::SplitKeyPath(place.productKey);
    std::string storeError;
    bool ok = place.store->Edit(
        [&](reg::Key& root) {
          std::vector<std::string> parent(productParts.begin(), productParts.end() - 1);
          // The old product key goes first, so the import replaces the settings: a value that is
          // not in the file is gone afterwards.
          if (reg::Key* maker = root.Find(parent)) maker->DeleteSubkey(productParts.back());
          // Created even when the file has no records, which leaves an empty product key.
          reg::Key& product = root.Create(productParts);
          for (const SettingsRecord& r : content.records)
            product.Create(reg::SplitKeyPath(r.section)).SetValue(r.name, r.value);
          return true;
        },
        &storeError);
    if (!ok) {
      // Still under the state file's lock. The result is not checked, and the message reports the
      // store's failure.
      if (hadState) fs::WriteFileAtomically(place.stateFile, oldState, 0600);
      error = storeError.empty() ? "An unknown error has occurred." : storeError;
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    error = *e.what() ? e.what() : "An unknown error has occurred.";
  }
  return false;
}

std::string DefaultBackupFileName(const std::string& folder, int year, int month, int day) {
  char stem[64];
  // Month and day are padded, so 3 and 5 become "03-05" and names sort by date.
  std::snprintf(stem, sizeof stem, "cs-%s-%04d-%02d-%02d", kProgramFileStem, year, month, day);
  std::string base = folder + "/" + stem;
  std::string name = base + "." + kSettingsExtension;
  // Tries " (2)", " (3)" and so on until a name is free, giving up after 99999. The name is only
  // looked up, not reserved.
  for (int n = 2; FileExists(name) && n < 100000; ++n)
    name = base + " (" + std::to_string(n) + ")." + kSettingsExtension;
  return name;
}

std::string DefaultExportFileName(const std::string& computer, const std::string& user, int year, int month,
                                  int day) {
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
  std::string name;
  // Both names are needed: if either is empty, the file name carries the date alone.
  if (!computer.empty() && !user.empty())
    name = std::string(kProgramFileStem) + "-" + SanitizeName(computer, '-') + "." + SanitizeName(user, '-') + "-" +
           date;
  else
    name = std::string(kProgramFileStem) + "-" + date;
  return SanitizeName(name, '-');
}

void LocalDate(int& year, int& month, int& day) {
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  if (localtime_r(&now, &tm) == nullptr) {
    // All three become -1 when the time cannot be converted, which callers can tell from a real
    // date.
    year = month = day = -1;
    return;
  }
  // The C library counts years from 1900 and months from 0.
  year = tm.tm_year + 1900;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
}

std::string WithSettingsExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // Only the part after the last "/" is examined, so "/a.b/c" gets the extension although its
  // folder has a dot, while "/a/c.txt" stays as it is.
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.find('.') == std::string::npos) return path + "." + kSettingsExtension;
  return path;
}

}  // namespace kv::settings
