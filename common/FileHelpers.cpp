/*
 * Wraps file-system, desktop and settings calls so that most failures come back as a flag and a
 * message that is cleared on entry. Existence checks follow links and treat whatever cannot be
 * examined as absent. Opening a link relies on the caller naming the browser by the same path
 * lookup used here, since that comparison decides whether the link rules apply. Moving a file
 * steps down from an atomic rename to a hard link or a copy, and path normalisation compares file
 * identities before it trusts a purely textual result.
 */
#include "common/FileHelpers.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "platform/com/Com.h"
#include "platform/registry/RegistryStore.h"
#include "platform/shell/ShellLaunch.h"

namespace fs = std::filesystem;

namespace {

// The slash is kept so that the folder's length is also the offset of the file name: "/a/b.txt"
// gives "/a/", and a bare name gives an empty folder.
std::string SplitFolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The absolute path of a program on PATH, or empty.
std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t p = 0;
  // The bound includes the end of the string, and stepping past the last separator ends the loop.
  // Empty entries are skipped, not read as the current folder.
  while (p <= dirs.size()) {
    size_t q = dirs.find(':', p);
    if (q == std::string::npos) q = dirs.size();
    std::string dir = dirs.substr(p, q - p);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + program;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    p = q + 1;
  }
  return {};
}

// Copies a file to a new target that must not exist; for moves across file systems.
bool CopyToNewFile(const std::string& from, const std::string& to, int& err) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link at `to` also counts as
  // existing.
  if (fs::exists(fs::symlink_status(to, ec))) {
    err = EEXIST;
    return false;
  }
  if (!fs::copy_file(from, to, fs::copy_options::none, ec)) {
    // The cause is saved first because the removal of a partial copy reuses `ec`.
    err = ec.value() ? ec.value() : EIO;
    fs::remove(to, ec);
    return false;
  }
  return true;
}


}  // namespace

void CreateGuidName(std::string& name) {
  unsigned char b[16];
  size_t got = 0;
  // getrandom may be interrupted or deliver fewer bytes than asked, so the loop continues until
  // all 16 are filled.
  while (got < sizeof b) {
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowComError(ResultFromErrno(errno));
    }
    got += static_cast<size_t>(n);
  }
  // A version-4 identifier.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  // The top two bits become binary 10, the standard variant: 0xC5 turns into 0x85.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  bool allZero = true;
  for (unsigned char c : b) allZero = allZero && c == 0;
  if (allZero) {
    name.clear();
    return;
  }
  // The first byte is widened before the shift, as shifting a value of 0x80 or more by 24 would
  // overflow an int.
  const unsigned long data1 = (static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  const unsigned data2 = (b[4] << 8) | b[5];
  const unsigned data3 = (b[6] << 8) | b[7];
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08lX_%04X_%04x_%02X%02X_%02X%02X%02X%02X%02X%02X", data1, data2,
                data3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  name = buf;
  for (char& c : name)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
}

bool ShellOpen(std::string& message, const std::string& file, const std::string& parameters) {
  message.clear();
  std::string error;
  bool ok;
  if (parameters.empty()) {
    ok = kv::shell::OpenWithDefaultProgram(file, &error);
  } else {
    // One argument, never split: a caller's quotes around it are not part of it.
    std::string arg = parameters;
    // One enclosing pair of quotes is removed, so "a b" in quotes is passed as the single argument
    // a b.
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
    // The link rules apply when `file` is exactly what GetBrowserPath returns. An argument that is
    // not an allowed link may still name an existing local file, which is then handed over as a
    // file URL.
    if (file == GetBrowserPath() && !kv::shell::IsAllowedLink(arg)) {
      if (Exists(arg)) {
        arg = kv::shell::FileUrl(arg);
      } else {
        message = "Only http, https and file links can be opened: \"" + arg + "\".";
        return false;
      }
    }
    ok = kv::shell::StartProgram({file, arg}, {}, &error);
  }
  if (!ok) message = error.empty() ? std::string(kUnknownErrorText) : error;
  return ok;
}

void FindAssociatedExe(const std::string& file, std::string& executable) {
  executable.clear();
  if (Exists(file)) executable = FindOnPath("xdg-open");
}

std::string GetBrowserPath() {
  std::string path = FindOnPath("xdg-open");
  // The bare name is the fallback, so the result is never empty, unlike that of FindAssociatedExe.
  return path.empty() ? std::string("xdg-open") : path;
}

bool ShowFileInExplorer(const std::string& path, std::string& message) {
  message.clear();
  std::string error;
  if (kv::shell::ShowInFileManager(path, &error)) return true;
  message = error.empty() ? std::string(kUnknownErrorText) : error;
  return false;
}

bool RenameFileWithMessage(const std::string& oldName, const std::string& newName,
                           std::string& message) {
  message.clear();
  int err = 0;
  // Never replace an existing target, as a plain rename would here.
  if (renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  err = errno;
  // EINVAL can mean that the file system does not support the no-replace flag. The source must
  // exist before the link is tried, and if linking fails, its errno replaces the first cause.
  if (err == EINVAL && !newName.empty() && Exists(oldName)) {
    // The file system cannot rename without replacing: a hard link never replaces.
    if (link(oldName.c_str(), newName.c_str()) == 0) {
      unlink(oldName.c_str());
      return true;
    }
    err = errno;
  }
  // A rename or link across file systems ends here. If the source cannot be removed after the
  // copy, the copy is deleted again so that the file does not stay in both places.
  if (err == EXDEV) {
    if (CopyToNewFile(oldName, newName, err)) {
      if (unlink(oldName.c_str()) == 0) return true;
      err = errno;
      unlink(newName.c_str());
    }
  }
  // `err` holds the cause from the last step tried, which need not be the rename.
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      message = "File or path specified by '" + oldName + "' not found.";
      break;
    case EEXIST:
    case EACCES:
    case EPERM:
    case ENOTEMPTY:
    case EISDIR:
    case EROFS:
      message = "File or directory specified by '" + newName + "' already exists or could not be created.";
      break;
    case EINVAL:
    case ENAMETOOLONG:
      message = "'" + newName + "'.\nName contains invalid characters.";
      break;
    default:
      message = kUnknownErrorText;
      break;
  }
  return false;
}

// Taking the folder off first keeps dots in folder names out of the search: "/a.d/file" has no
// extension, "/a/b.tar.gz" gives "b.tar" and "gz", and "/a/.profile" gives an empty name and
// "profile". `folder` must not be the string passed as `path`, which is read again after `folder`
// is assigned.
void SplitPath(const std::string& path, std::string& folder, std::string& fileName,
               std::string& extension) {
  folder = SplitFolderOf(path);
  std::string name = path.substr(folder.size());
  auto dot = name.rfind('.');
  if (dot == std::string::npos) {
    fileName = name;
    extension.clear();
  } else {
    fileName = name.substr(0, dot);
    extension = Trim(name.substr(dot + 1));
  }
}

std::string GetFileExtension(const std::string& path) {
  std::string folder, name, ext;
  SplitPath(path, folder, name, ext);
  return ext;
}

bool ShortenFolderPath(const std::string& path, std::string& result, bool fileNameOnFailure) {
  result = path;
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  // For "/x" the text before the slash is empty, so the root is named explicitly.
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  if (IsFolder(folder)) return true;
  if (fileNameOnFailure) {
    result = path.substr(slash + 1);
    return true;
  }
  return false;
}

bool CreateFolderPath(const std::string& path, std::string& message) {
  message.clear();
  if (Exists(path)) return true;
  std::error_code ec;
  try {
    // create_directories also returns false when it had nothing to create, hence the folder check
    // beside it.
    if (!path.empty() && (fs::create_directories(path, ec) || IsFolder(path)) && !ec) return true;
  } catch (const std::exception& e) {
    message = "'" + path + "'\n" + (*e.what() ? std::string(e.what()) : std::string(kUnknownErrorText));
    return false;
  }
  // An error may have been reported although the folder is there now, for example because another
  // process made it; that counts as success.
  if (IsFolder(path)) return true;
  message = "'" + path + "'\nInvalid path.";
  return false;
}

// The slash is among the refused characters, so pass a bare name, not a path. An empty name is
// accepted.
bool CheckFileNameChars(std::string& message, const std::string& name) {
  static const char kBad[] = "\\/:*?\"<>|";
  message.clear();
  if (name.find_first_of(kBad) == std::string::npos) return true;
  message = "'" + name + "'\n" + "A file name cannot contain any of the following " +
            "characters:\n\t" + kBad;
  return false;
}

// The full key path and the relative path grow together on each descent: a subkey A with a child B
// adds "A" and "A\B". The set is not cleared, so results add to what it holds.
void CollectRegistrySubkeys(const std::string& keyPath, std::set<std::string>& paths,
                            const std::string& prefix) {
  const auto& store = kv::reg::RegistryStore::CurrentUser();
  for (const std::string& name : store.SubkeyNames(keyPath)) {
    std::string path = prefix.empty() ? name : prefix + "\\" + name;
    paths.insert(path);
    CollectRegistrySubkeys(keyPath + "\\" + name, paths, path);
  }
}

void FreeUnusedComLibraries() noexcept {
  try {
    kv::com::CoFreeUnusedLibraries();
  } catch (...) {
  }
}

bool IsWow64() { return false; }

bool ActivateExcelCompatibilityChecker() { return false; }

namespace {

// Both paths name one existing file or folder.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

std::string NormalizedAbsolutePath(const std::string& path, const std::string& currentFolder) {
  namespace fs = std::filesystem;
  const fs::path raw = !path.empty() && path[0] == '/' ? fs::path(path) : fs::path(currentFolder) / path;
  const fs::path lexical = raw.lexically_normal();
  if (lexical == raw) return raw.string();
  // The file, or for a file not there (yet) its folder, must stay the same one.
  struct stat st {};
  const bool exists = ::stat(raw.c_str(), &st) == 0;
  // A file that does not exist has no identity to compare, so its parent folder stands in for it.
  const std::string rawCheck = exists ? raw.string() : raw.parent_path().string();
  const std::string lexicalCheck = exists ? lexical.string() : lexical.parent_path().string();
  // If /a/link points to /b/c, "/a/link/../f" names /b/f, while the textual form says /a/f. The
  // identities differ, so the links are resolved instead.
  if (SameFile(rawCheck, lexicalCheck)) return lexical.string();
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(raw, ec);
  return ec ? lexical.string() : canonical.string();
}
