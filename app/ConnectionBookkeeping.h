#pragma once
// What the program remembers about a connection after it was made: the entry of the recent
// "DSN-less" logins, the remembered connection of a query file, and the driver name a
// connection string names. Both entry formats are read by other parts (the recent lists, the
// "Open Files with Connection" dialog, the settings import), so they are fixed here.
#include <cstddef>
#include <list>
#include <string>
#include <string_view>

namespace kv {

// Between the display part and the connection string of a recent "DSN-less" entry.
inline constexpr const char* kDsnLessSeparator = "AF514835-0A18-4079-B6F9-BBB2E4FCBB57";

// The driver a connection string names: the decoded value of its DRIVER entry, or, without
// one, the whole text with its braces removed; trimmed. Empty when there is nothing.
std::string ExtractDriverName(std::string_view connect);

// caption + " | " + requested + " | ..." + separator + connection string.
std::string MakeRecentDisplayString(std::string_view caption, std::string_view requested,
                                    std::string_view connect);

// The recent "DSN-less" entry of a new connection, or empty when none is recorded: the
// string must be a "DSN-less" one, and the requested text (the driver name taken from the
// string when none was requested) and the caption must not be blank. No password is kept.
std::string RecentDsnLessEntry(std::string_view caption, std::string_view requested,
                               std::string_view connectNoPwd);

// Remembers the connection of a query file: the first entry for the same path and caption
// (compared without regard to case) goes, the new one is appended (the list runs oldest
// first) and only the newest `limit` entries stay. The stored string has no password and no
// line break.
void RememberFileConnection(std::list<std::string>& files, std::string_view path,
                            std::string_view caption, std::string_view connect,
                            std::size_t limit);

}  // namespace kv
