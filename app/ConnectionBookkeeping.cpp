#include "app/ConnectionBookkeeping.h"

#include "app/StateFile.h"
#include "common/ConnectString.h"
#include "common/StringHelpers.h"

namespace kv {

std::string ExtractDriverName(std::string_view connect) {
  // The tokenizer reads the value as the driver manager does: "}}" is a "}" of the name, and
  // a DRIVER inside another entry's braced value is not the driver.
  if (auto driver = GetConnectStringValue(connect, "DRIVER")) return Trim(*driver);
  std::string text;
  for (char c : connect)
    if (c != '{' && c != '}') text.push_back(c);
  return Trim(text);
}

std::string MakeRecentDisplayString(std::string_view caption, std::string_view requested,
                                    std::string_view connect) {
  std::string entry(caption);
  entry += " | ";
  entry += requested;
  entry += " | ...";
  entry += kDsnLessSeparator;
  entry += connect;
  return entry;
}

std::string RecentDsnLessEntry(std::string_view caption, std::string_view requested,
                               std::string_view connectNoPwd) {
  const std::string connect = RemovePasswordEntries(connectNoPwd);
  if (!IsDsnLessConnectString(connect)) return {};
  std::string driver = Trim(requested);
  if (driver.empty()) driver = ExtractDriverName(connect);
  const std::string shown = Trim(caption);
  if (driver.empty() || shown.empty()) return {};
  return MakeRecentDisplayString(shown, driver, connect);
}

void RememberFileConnection(std::list<std::string>& files, std::string_view path,
                            std::string_view caption, std::string_view connect,
                            std::size_t limit) {
  if (path.empty() || connect.empty()) return;
  const std::string sep = kFileConnectionSeparator;
  const std::string key = std::string(path) + sep + std::string(caption);
  std::string stored;
  // A line break would split the entry in the state file.
  for (char c : RemovePasswordEntries(connect))
    if (c != '\r' && c != '\n') stored.push_back(c);
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (FindNoCase(*it, key) >= 0) {
      files.erase(it);
      break;
    }
  }
  files.push_back(key + sep + stored);
  while (files.size() > limit) files.pop_front();
}

}  // namespace kv
