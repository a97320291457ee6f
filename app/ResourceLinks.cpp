/*
 * Converts between text lines and name/URL pairs, and keeps the text as raw bytes in one profile
 * value. Loading returns the text unparsed, so a caller passes it to the parser itself. Neither
 * parsing nor storing checks whether a link may be opened; that is a separate test to make before
 * opening one.
 */
#include "app/ResourceLinks.h"

#include <set>

#include "common/StringHelpers.h"
#include "platform/registry/Profile.h"
#include "platform/shell/ShellLaunch.h"

namespace kv {

namespace {
constexpr const char* kSection = "General";
constexpr const char* kValue = "SQLURLs";
}  // namespace

std::string DefaultResourceLinksText() {
  return ResourceLinksText({
      {"SQL in 10 Minutes", "https://forta.com/books/0135182794/"},
      {"Oracle Data Access Components (ODAC) ",
       "https://www.oracle.com/database/technologies/dotnet-odacdeploy-downloads.html"},
      {"Microsoft ODBC Driver for SQL Server",
       "https://learn.microsoft.com/sql/connect/odbc/microsoft-odbc-driver-for-sql-server"},
      {"ODBC Scalar Functions", "https://learn.microsoft.com/sql/odbc/reference/appendixes/scalar-functions"},
  });
}

std::vector<ResourceLink> ParseResourceLinks(std::string_view text) {
  // The set sorts and removes duplicates by the whole trimmed line, so one name with two URLs
  // remains two links.
  std::set<std::string> lines;
  size_t pos = 0;
  for (size_t end = text.find('\n'); end != std::string_view::npos; pos = end + 1, end = text.find('\n', pos)) {
    std::string line = Trim(text.substr(pos, end - pos));
    if (!line.empty() && line.find('|') != std::string::npos) lines.insert(std::move(line));
  }
  std::vector<ResourceLink> links;
  for (const std::string& line : lines) {
    // Counts accepted links, so lines with an empty name or URL do not use up the limit.
    if (static_cast<int>(links.size()) >= kMaxResourceLinks) break;
    const size_t bar = line.find('|');
    ResourceLink link{Trim(line.substr(0, bar)), Trim(line.substr(bar + 1))};
    if (!link.name.empty() && !link.url.empty()) links.push_back(std::move(link));
  }
  return links;
}

std::string ResourceLinksText(const std::vector<ResourceLink>& links) {
  std::string text;
  for (const ResourceLink& link : links) text += link.name + "|" + link.url + "\n";
  return text;
}

std::string LoadResourceLinksText() {
  std::vector<unsigned char> bytes;
  if (GetProfileBinary(kSection, kValue, bytes)) return std::string(bytes.begin(), bytes.end());
  std::string text = DefaultResourceLinksText();
  // The result is ignored: the caller gets the default text even when it cannot be saved.
  StoreResourceLinksText(text);
  return text;
}

bool StoreResourceLinksText(const std::string& text, std::string* error) {
  return WriteProfileBinary(kSection, kValue, std::vector<unsigned char>(text.begin(), text.end()), error);
}

bool IsOpenableResourceLink(std::string_view url) {
  if (url.empty() || url != Trim(url)) return false;
  // Read as unsigned, so UTF-8 bytes from 0x80 up are not mistaken for control characters.
  for (unsigned char c : url)
    if (c == '"' || c < 0x20 || c == 0x7F) return false;
  return shell::IsAllowedLink(std::string(url));
}

std::string ReadmeUrl(const std::string& programFolder, std::string_view anchor) {
  std::string url = shell::FileUrl(programFolder + "/readme.htm");
  // Added after the path is encoded, so the "#" stays a fragment mark instead of becoming part of
  // the file name.
  if (!anchor.empty()) url += "#" + std::string(anchor);
  return url;
}

}  // namespace kv
