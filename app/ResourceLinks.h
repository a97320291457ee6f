#pragma once
// The user's list of web links (Help > Resources), stored as text lines "name|URL\n" in one
// binary setting, and the pages of the program's own readme.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr int kMaxResourceLinks = 2048;

struct ResourceLink {
  std::string name;
  std::string url;
  bool operator==(const ResourceLink&) const = default;
};

// The four links a first start stores.
std::string DefaultResourceLinksText();

// The links of a stored text as the menu lists them: every line ended by "\n" (text after the
// last one is ignored), trimmed, holding "|", sorted byte-wise and listed once; split at the
// first "|" into a name and a URL, both trimmed and non-empty; at most 2048.
std::vector<ResourceLink> ParseResourceLinks(std::string_view text);

// The stored text of links in the given order: name, "|", URL and "\n" each.
std::string ResourceLinksText(const std::vector<ResourceLink>& links);

// The stored text ("General" "SQLURLs"); the default text, stored first, when there is none.
std::string LoadResourceLinksText();
bool StoreResourceLinksText(const std::string& text, std::string* error = nullptr);

// Whether the program opens a link: http, https or file, with no quote, blank-free ends and
// no control character in it.
bool IsOpenableResourceLink(std::string_view url);

// The readme beside the program as a fully encoded file URL, at an anchor when one is given.
std::string ReadmeUrl(const std::string& programFolder, std::string_view anchor = {});

// The two archived pages of Help > Resources > Archives; their addresses are also their
// menu texts.
inline constexpr const char* kArchiveLink1 =
    "https://web.archive.org/web/2008/http://msdn.microsoft.com/en-us/library/ms714177.aspx";
inline constexpr const char* kArchiveLink2 =
    "https://web.archive.org/web/2008/http://msdn.microsoft.com/en-us/library/ms711683.aspx";

}  // namespace kv
