/*
 * Keeps a newest-first list of key and folder pairs and picks the folder a file dialog starts in.
 * Remember moves a pair to the front and also writes the folder to the profile; InitialFolder
 * later tries the document's path, the list through Lookup, that profile value and a default, in
 * that order. The list belongs to the caller, so changes made here, including the dead entries
 * Lookup erases, show there at once.
 */
#include "querywin/FolderMemory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "common/StringHelpers.h"

namespace kv {
namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // from 0x80 up can be as plain char.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool FolderExists(const std::string& folder) {
  struct stat st {};
  return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

constexpr const char* kGeneral = "General";
constexpr const char* kInitialDir = "File Open Initial Dir";

}  // namespace

std::string FolderMemory::KeyFromCaption(const std::string& caption) {
  // Byte by byte, as the keys already in users' state files were made: a key is never shown,
  // and changing its form would lose the folders remembered under it.
  return SanitizeName(caption, '_');
}

std::string FolderMemory::FolderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  // The root keeps its slash: "/a.sql" gives "/", while "/q/a.sql" gives "/q".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FolderMemory::Remove(const std::string& path, const std::string& key) {
  const std::string folder = FolderOfPath(path);
  const std::string entry = key + kSeparator + folder;
  entries_.remove(entry);
  return folder;
}

void FolderMemory::Remember(const std::string& key, const std::string& path, IProfile& profile) {
  // Removing the same pair first keeps it from appearing twice; other folders under this key stay
  // further back.
  const std::string folder = Remove(path, key);
  entries_.push_front(key + kSeparator + folder);
  profile.WriteString(kGeneral, kInitialDir, folder);
}

std::string FolderMemory::Lookup(const std::string& key, const std::string& caption) {
  const std::string sep = kSeparator;
  const std::string lkey = Lower(key);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (Lower(it->substr(0, lkey.size())) != lkey || lkey.empty()) continue;
    // The first entry that begins with the key decides.
    if (it->compare(key.size(), sep.size(), sep) == 0) {
      std::string folder = it->substr(key.size() + sep.size());
      if (FolderExists(folder)) return folder;
      // The erased iterator is not used again, since the break below leaves the loop.
      entries_.erase(it);
    }
    break;
  }
  const auto brace = caption.find('{');
  // Keys hold sanitized text, so the part from the brace is sanitized too before it is sought
  // inside the entries.
  const std::string second =
      brace != std::string::npos && brace > 0 ? KeyFromCaption(caption.substr(brace)) : caption;
  const std::string lsecond = Lower(second);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    const auto at = it->find(sep);
    if (at == std::string::npos || Lower(*it).find(lsecond) == std::string::npos) continue;
    std::string folder = it->substr(at + sep.size());
    if (FolderExists(folder)) return folder;
    entries_.erase(it);
    return {};
  }
  return {};
}

std::string FolderMemory::InitialFolder(const std::string& documentPath, const std::string& key,
                                        const std::string& caption, const IProfile& profile,
                                        const std::string& defaultFolder) {
  std::string folder;
  // FolderOfPath returns a name without a slash unchanged, so such a document is passed over here.
  if (!documentPath.empty() && documentPath.find('/') != std::string::npos)
    folder = Trim(FolderOfPath(documentPath));
  // Each later source is asked only while the folder is still blank after trimming.
  if (folder.empty()) folder = Trim(Lookup(key, caption));
  if (folder.empty()) folder = Trim(profile.GetString(kGeneral, kInitialDir, ""));
  if (folder.empty()) folder = Trim(defaultFolder);
  return folder;
}

}  // namespace kv
