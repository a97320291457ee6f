/*
 * Registers the program as the user's default for SQL files, or takes that registration back. It
 * writes or deletes a desktop entry in the user's data folder, then rewrites mimeapps.list in the
 * configuration folder. The list is edited purely as text, line by line, so entries of other
 * programs pass through, and the file is replaced only if the text changed.
 */
#include "app/DefaultEditor.h"

#include <cstdio>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/paths/UserFolders.h"

namespace kv {
namespace {

// The MimeType line of the desktop entry in SetDefaultEditor spells out the same types, so a
// change here must be made there too.
const char* const kMimeTypes[] = {"application/sql", "text/x-sql"};
constexpr const char* kDefaultsSection = "[Default Applications]";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A final line break adds no empty line: "a\n\nb\n" gives "a", "" and "b", which
    // UpdateMimeApps joins back to the same text.
    auto end = text.find('\n', pos);
    lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

bool IsSectionHeader(const std::string& line) { return !line.empty() && line[0] == '['; }

// The mimeapps.list text with the program's defaults set (or removed).
std::string UpdateMimeApps(const std::string& text, bool registerIt) {
  std::vector<std::string> lines = SplitLines(text);
  std::vector<std::string> out;
  bool inDefaults = false, sawDefaults = false;
  auto ours = [](const std::string& line) {
    for (const char* type : kMimeTypes)
      if (line.rfind(std::string(type) + "=", 0) == 0) return true;
    return false;
  };
  auto addOurs = [&] {
    if (registerIt)
      for (const char* type : kMimeTypes) out.push_back(std::string(type) + "=" + kDesktopEntryName);
  };
  for (const std::string& line : lines) {
    if (IsSectionHeader(line)) {
      // The next header ends the defaults section, so our lines are added just before it.
      if (inDefaults) addOurs();
      // Only this section is edited; the same types under other headers are copied unchanged.
      inDefaults = line == kDefaultsSection;
      sawDefaults = sawDefaults || inDefaults;
      out.push_back(line);
      continue;
    }
    if (inDefaults && ours(line)) {
      // Another program's default stays when the registration is removed.
      if (!registerIt && line.find(kDesktopEntryName) == std::string::npos) out.push_back(line);
      continue;
    }
    out.push_back(line);
  }
  // When the defaults section is the last one, no header follows to trigger the insertion.
  if (inDefaults) addOurs();
  if (!sawDefaults && registerIt) {
    if (!out.empty() && !out.back().empty()) out.push_back("");
    out.push_back(kDefaultsSection);
    addOurs();
  }
  std::string result;
  for (const std::string& line : out) result += line + "\n";
  return result;
}

}  // namespace

std::string DesktopExecLine(const std::string& programPath) {
  // Inside double quotes the desktop-entry format escapes ", `, $ and \ with a backslash,
  // and the file's string escapes double every backslash again (a literal backslash is
  // four); a literal % is written %%.
  std::string quoted = "\"";
  // For example, /opt/a$b becomes "/opt/a\\$b" %f in the file. The %f stays outside the quotes,
  // where the desktop replaces it with the file to open.
  for (char c : programPath) {
    if (c == '\\') {
      quoted += "\\\\\\\\";
      continue;
    }
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    quoted += c;
  }
  return quoted + "\" %f";
}

bool SetDefaultEditor(bool registerIt, const std::string& programPath) {
  try {
    std::string appsFolder = paths::DataHome() + "/applications";
    std::string entryPath = appsFolder + "/" + kDesktopEntryName;
    std::string mimeAppsPath = paths::ConfigHome() + "/mimeapps.list";
    bool ok = true;
    if (registerIt) {
      std::string entry =
          "[Desktop Entry]\n"
          "Type=Application\n"
          "Name=Korvane (using ODBC) 6.1\n"
          "Comment=ODBC query workbench\n"
          "Exec=" + DesktopExecLine(programPath) + "\n"
          "MimeType=application/sql;text/x-sql;\n"
          "Terminal=false\n"
          "NoDisplay=true\n";
      ok = fs::MakeFolders(appsFolder, 0700) && fs::WriteFileAtomically(entryPath, entry, 0644);
    } else {
      // The result is ignored, so an entry that is already gone is not a failure.
      std::remove(entryPath.c_str());
    }
    std::string mimeApps;
    bool missing = false;
    // A list that exists but cannot be read ends the work here; going on with empty text would
    // replace the user's other defaults. A missing list is simply treated as empty.
    if (!fs::ReadWholeFile(mimeAppsPath, mimeApps, nullptr, &missing) && !missing) return false;
    if (missing && !registerIt) return ok;
    std::string updated = UpdateMimeApps(mimeApps, registerIt);
    if (updated != mimeApps)
      ok = fs::MakeFolders(paths::ConfigHome(), 0700) && fs::WriteFileAtomically(mimeAppsPath, updated, 0600) && ok;
    return ok;
  } catch (...) {
    return false;
  }
}

}  // namespace kv
