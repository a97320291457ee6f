/*
 * Builds window titles and takes them apart again by searching for the same two dash marks.
 * Compose joins caption, name and snippet, and the other functions recover the name from such a
 * title or from the shorter new-query text. No structure is stored beside the title, so a change
 * to the marks or their order must be made in the building and the parsing functions together.
 */
#include "querywin/DocTitle.h"

#include "querywin/SqlText.h"

namespace kv::doctitle {
namespace {

constexpr std::string_view kDash = " - ";
// This mark begins with kDash, so a search for kDash stops here too. NameFromTitle and MarkedName
// therefore step over the first dash before they look for the snippet.
constexpr std::string_view kDashParen = " - (";

std::string TrimBlanks(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Going on behind the inserted text keeps the loop finite even if `to` contains `from`.
    pos += to.size();
  }
  return s;
}

}  // namespace

std::string Clean(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return TrimBlanks(std::move(s));
}

std::string MakeSnippet(std::string_view sql) {
  std::string s(sqltext::PrefixCodePoints(sql, kSnippetChars));
  // The dots are added before cleaning, so blanks at the cut are no longer at the end and stay: a
  // long text that starts with 15 blanks becomes "..." and not "New Query".
  if (s.size() < sql.size()) s += "...";
  s = Clean(s);
  return s.empty() ? std::string("New Query") : s;
}

std::string Compose(std::string_view caption, std::string_view name, std::string_view snippet) {
  std::string title = ReplaceAll(std::string(caption), kDash, " -- ");
  title += kDash;
  title += name;
  title += kDashParen;
  title += snippet;
  title += ")";
  return Clean(title);
}

std::string NameBeforeFirstDash(std::string_view text) {
  const auto pos = text.find(kDash);
  return pos == std::string_view::npos ? std::string() : std::string(text.substr(0, pos));
}

std::string NameFromTitle(std::string_view title) {
  const auto pos = title.find(kDash);
  if (pos == std::string_view::npos) return {};
  std::string_view rest = title.substr(pos + kDash.size());
  const auto end = rest.find(kDashParen);
  return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
}

bool IsNewQueryText(std::string_view text) {
  // The literal must stay equal to the tail that NewQueryText writes.
  return text.find(" - (New Query)") != std::string_view::npos;
}

std::string MarkedName(std::string_view title) {
  const auto pos = title.find(kDash);
  if (pos == std::string_view::npos) return {};
  std::string_view rest = title.substr(pos + kDash.size());
  const auto end = rest.find(kDashParen);
  if (end == std::string_view::npos) return {};
  return std::string(rest.substr(0, end)) + "*";
}

// "db - a.sql* - (SELECT 1)" is first cut to "db - a.sql* ", then to "a.sql*" without caption and
// end blank, and with `marked` to "a.sql".
std::string ReduceToName(std::string_view title, bool marked) {
  std::string s(title);
  const auto paren = s.find(kDashParen);
  if (paren != std::string::npos) s.erase(paren + 1);
  const auto dash = s.find(kDash);
  if (dash != std::string::npos) {
    s = s.substr(dash + kDash.size());
    const auto last = s.find_last_not_of(' ');
    s.erase(last == std::string::npos ? 0 : last + 1);
  }
  if (marked) {
    const auto star = s.rfind('*');
    if (star != std::string::npos) s.erase(star);
  }
  return s;
}

std::string ProposedFileName(std::string_view reducedTitle) {
  std::string s(reducedTitle);
  const auto cut = s.find_first_of("\\/:*?\"<>|");
  // The rest is dropped, not just the one character: "a:b" gives "a.sql".
  if (cut != std::string::npos) s.erase(cut);
  return s + ".sql";
}

std::string NewQueryText(int counter) {
  return "Untitled_" + std::to_string(counter) + " - (New Query)";
}

}  // namespace kv::doctitle
