#pragma once
// The rules of the export dialog without its window: the delimiter list (a most-recently-used
// list stored as one string of "<entry/>" items, at most 16), the path that is saved to, the
// checks of a delimiter, the qualifier choices and the settings kept between dialogs.
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kExportOptionsSection = "Grid\\Export Options";
inline constexpr const char* kBuiltInDelimiterList = "<,/><\t/><|/><;/><~/><aaa/><bbbb/><ZZZZZ/>";
inline constexpr int kMaxDelimiterEntries = 16;

// The entries of a stored list (the built-in one when it is empty): each once (ignoring case),
// at most 16.
std::vector<std::string> ParseDelimiterList(const std::string& list);

// Puts a new non-empty delimiter first (when the entries do not hold it, ignoring case) and
// returns every entry as "<" + entry + "/>".
std::string UpdateDelimiterList(const std::string& delimiter, std::vector<std::string>& entries);

// The file that is saved to: the chosen name with ".csv" (type 1) or ".htm" (type 2) added
// unless it already ends in .csv/.txt or .htm/.html (ignoring case).
std::string GetChosenPath(const std::string& path, int type);

// Empty when the delimiter can be used; otherwise the message that says why not.
std::string CheckDelimiter(const std::string& delimiter);

// The folder the dialog saves into: the given one when it is an absolute path of an existing
// folder (a stored "InitialDir" may hold anything), else the user's home folder.
std::string ExportDialogFolder(const std::string& initialDir);
// A typed file name taken in the dialog's folder; an absolute path stays as it is.
std::string ResolveExportPath(const std::string& path, const std::string& folder);
// The folder of a resolved path, with its closing "/", as "InitialDir" keeps it.
std::string FolderOfPath(const std::string& path);

// The qualifier of a list index: 0 double quote, 1 single quote, 2 back quote, else none.
std::string QualifierForIndex(int index);
inline const std::vector<std::string> kQualifierNames = {"Double quote", "Single quote",
                                                         "Back quote", "<None>"};

// The question to ask when the output file or its workbook exists already (empty when neither
// does). The files are replaced only when the run writes them.
std::string ExistingFilesQuestion(const std::string& path, const std::string& workbookPath,
                                  const std::function<bool(const std::string&)>& exists);

// What the dialog remembers.
struct ExportDialogSettings {
  int qualifier = 0;
  std::string delimiter = "|";  // "<None>" stored for an empty one
  std::string delimiterList;
  bool columnNames = true;
  bool exportToExcel = true;
  bool openHtml = true;
  std::string initialDir;
};
ExportDialogSettings ReadExportDialogSettings();
void WriteExportDialogSettings(const ExportDialogSettings& settings);
