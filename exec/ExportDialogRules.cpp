/*
 * Holds the decisions of the export dialog as plain functions over strings, plus the reading and
 * writing of its stored settings. The delimiter list makes a round trip: ParseDelimiterList turns
 * the stored string into entries, and UpdateDelimiterList adds the chosen delimiter and builds the
 * string to store again. A typed name passes through the path functions, which settle its folder
 * and its extension. Apart from the profile calls and the folder lookup, the results depend on the
 * arguments alone.
 */
#include "exec/ExportDialogRules.h"

#include <sys/stat.h>

#include "common/StringHelpers.h"
#include "platform/paths/UserFolders.h"
#include "platform/registry/Profile.h"

namespace {

bool Holds(const std::vector<std::string>& entries, const std::string& text) {
  for (const std::string& e : entries)
    if (EqualsNoCase(e, text)) return true;
  return false;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

// For "<,/><;/>" the first "/>" is at 2, so the entry is "," and the rest is "<;/>". Text after
// the last "/>" is ignored.
std::vector<std::string> ParseDelimiterList(const std::string& list) {
  std::string rest = Trim(list);
  if (rest.empty()) rest = kBuiltInDelimiterList;
  std::vector<std::string> entries;
  for (;;) {
    const std::size_t end = rest.find("/>");
    if (end == std::string::npos) break;
    // An item that starts with "/>" has no opening bracket to skip; it gives an empty entry and
    // keeps end - 1 from wrapping round.
    const std::string entry = end > 0 ? rest.substr(1, end - 1) : std::string();
    rest = rest.substr(end + 2);
    if (!Holds(entries, entry)) {
      entries.push_back(entry);
      if (static_cast<int>(entries.size()) >= kMaxDelimiterEntries) break;
    }
  }
  return entries;
}

// Changes the caller's entries too: "|" added to "," and ";" gives "<|/><,/><;/>". A delimiter
// already held keeps its place. No limit is applied here; the next parse keeps the first 16.
std::string UpdateDelimiterList(const std::string& delimiter, std::vector<std::string>& entries) {
  if (!delimiter.empty() && !Holds(entries, delimiter)) entries.insert(entries.begin(), delimiter);
  std::string list;
  for (const std::string& e : entries) list += "<" + e + "/>";
  return list;
}

// For type 1, "a.TXT" stays and "a.xls" becomes "a.xls.csv", since other extensions are kept as
// part of the name. Other types leave the path alone.
std::string GetChosenPath(const std::string& path, int type) {
  if (type == 1) {
    if (EndsWithNoCase(path, ".csv") || EndsWithNoCase(path, ".txt")) return path;
    return path + ".csv";
  }
  if (type == 2) {
    if (EndsWithNoCase(path, ".htm") || EndsWithNoCase(path, ".html")) return path;
    return path + ".htm";
  }
  return path;
}

std::string CheckDelimiter(const std::string& delimiter) {
  if (!delimiter.empty() && !IsSingleRepeatedChar(delimiter))
    return "Delimiter field cannot contain mixed characters.";
  // These characters build the "<entry/>" items, so a delimiter holding them could not be parsed
  // back from the stored list.
  if (delimiter.find_first_of("<>/") != std::string::npos)
    return "Delimiter field cannot contain any of the following characters:\n\n<>/";
  return {};
}

std::string ExportDialogFolder(const std::string& initialDir) {
  struct stat st {};
  if (!initialDir.empty() && initialDir[0] == '/' && ::stat(initialDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return initialDir;
  return kv::paths::HomeFolder();
}

std::string ResolveExportPath(const std::string& path, const std::string& folder) {
  if (path.empty() || path[0] == '/' || folder.empty()) return path;
  return folder + (folder.back() == '/' ? "" : "/") + path;
}

// "/a/b.csv" gives "/a/"; a bare name gives an empty string.
std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string QualifierForIndex(int index) {
  switch (index) {
    case 0: return "\"";
    case 1: return "'";
    case 2: return "`";
    default: return "";
  }
}

std::string ExistingFilesQuestion(const std::string& path, const std::string& workbookPath,
                                  const std::function<bool(const std::string&)>& exists) {
  const bool file = exists(path);
  // An empty workbook path means that no workbook is written, so it is not looked up.
  const bool workbook = !workbookPath.empty() && exists(workbookPath);
  if (file && workbook)
    return "'" + path + "'\n'" + workbookPath + "'\nThese files already exist. Replace existing files?";
  if (file) return "'" + path + "'\nThis file already exists. Replace existing file?";
  if (workbook) return "'" + workbookPath + "'\nThis file already exists. Replace existing file?";
  return {};
}

ExportDialogSettings ReadExportDialogSettings() {
  ExportDialogSettings s;
  s.qualifier = kv::GetProfileInt(kExportOptionsSection, "Qualifier", 0);
  s.delimiter = kv::GetProfileString(kExportOptionsSection, "Format", "");
  // An empty stored value reads as the default, so the writer stores "<None>" for an empty
  // delimiter to tell the two apart. The text "<None>" comes back from here as it stands.
  if (s.delimiter.empty()) s.delimiter = "|";
  s.delimiterList = kv::GetProfileString(kExportOptionsSection, "DelimiterList", "");
  s.columnNames = kv::GetProfileInt(kExportOptionsSection, "ColumnNames", 1) != 0;
  s.exportToExcel = kv::GetProfileInt(kExportOptionsSection, "ExportToExcel", 1) != 0;
  s.openHtml = kv::GetProfileInt(kExportOptionsSection, "OpenHTML", 1) != 0;
  s.initialDir = kv::GetProfileString(kExportOptionsSection, "InitialDir", "");
  return s;
}

void WriteExportDialogSettings(const ExportDialogSettings& s) {
  kv::WriteProfileInt(kExportOptionsSection, "Qualifier", s.qualifier);
  kv::WriteProfileString(kExportOptionsSection, "Format", s.delimiter.empty() ? "<None>" : s.delimiter);
  kv::WriteProfileString(kExportOptionsSection, "DelimiterList", s.delimiterList);
  kv::WriteProfileInt(kExportOptionsSection, "ColumnNames", s.columnNames ? 1 : 0);
  kv::WriteProfileInt(kExportOptionsSection, "ExportToExcel", s.exportToExcel ? 1 : 0);
  kv::WriteProfileInt(kExportOptionsSection, "OpenHTML", s.openHtml ? 1 : 0);
  kv::WriteProfileString(kExportOptionsSection, "InitialDir", s.initialDir);
}
