#include "platform/fs/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv::fs {
namespace {

std::string SysText(const std::string& what, const std::string& path, int err) {
  return what + " \"" + path + "\": " + std::strerror(err);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& folder) {
  const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace

namespace {

constexpr std::size_t kTempSuffixLength = 6;  // the six X of mkostemp's template
constexpr const char* kTempMark = ".tmp.";

}  // namespace

std::string TempFilePrefix(const std::string& path) {
  std::string name = NameOf(path);
  // A name the file system takes must not fail for want of room for the temporary file's own
  // longer name: the name is cut (at the start of a character) so that the whole fits.
  const std::size_t room = NAME_MAX - kTempSuffixLength - std::strlen(kTempMark);
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name + kTempMark;
}

std::string NameLengthFailure(const std::string& path) {
  if (path.size() >= PATH_MAX)
    return "The path is too long: the system takes paths of at most " + std::to_string(PATH_MAX - 1) + " bytes.";
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end - start > NAME_MAX) {
      // The file's name ends the path the message shows above this text; a folder's is named.
      const std::string what = end == path.size()
                                   ? std::string("The name of the file")
                                   : "The name of the folder \"" + path.substr(start, end - start) + "\"";
      return what + " is too long: " + std::to_string(end - start) + " bytes, where the file system takes at most " +
             std::to_string(NAME_MAX) + ".";
    }
    start = end + 1;
  }
  return {};
}

namespace {

bool IsTempName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int CreateTempFile(const std::string& folder, const std::string& prefix, std::string& tempPath) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string temp = folder + "/" + prefix + std::string(kTempSuffixLength, 'X');
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // A sweep that came between making and locking may have removed the file: then it is no
    // longer ours to write, and another is made.
    struct stat mine {}, named {};
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        const int err = errno;
        close(fd);
        unlink(temp.c_str());
        errno = err;
        return -1;
      }
    }
    if (fstat(fd, &mine) == 0 && lstat(temp.c_str(), &named) == 0 && SameFile(mine, named)) {
      tempPath = std::move(temp);
      return fd;
    }
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

void RemoveStaleTempFiles(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> candidates;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (IsTempName(name, prefix)) candidates.push_back(folder + "/" + name);
  }
  closedir(dir);
  for (const auto& f : candidates) {
    const int fd = open(f.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    // A writer still at work holds its file locked; a killed one's lock went with it.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(f.c_str(), &named) == 0 && SameFile(opened, named))
      unlink(f.c_str());
    close(fd);
  }
}

void RemoveStaleTempFiles(const std::string& path) { RemoveStaleTempFiles(FolderOf(path), TempFilePrefix(path)); }

FileLock::FileLock(const std::string& path) {
  fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = std::string("Cannot open the lock file \"") + path + ".lock\": " + std::strerror(errno);
    return;
  }
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = std::string("Cannot lock \"") + path + "\": " + std::strerror(errno);
    close(fd_);
    fd_ = -1;
    return;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

bool WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode,
                         std::string* error, int* errorNumber) {
  auto setError = [&](std::string text, int err) {
    SetError(error, std::move(text));
    if (errorNumber) *errorNumber = err;
  };
  if (std::string tooLong = NameLengthFailure(path); !tooLong.empty()) {
    setError(std::move(tooLong), ENAMETOOLONG);
    return false;
  }
  const std::string folder = FolderOf(path);
  RemoveStaleTempFiles(folder, TempFilePrefix(path));
  std::string temp;
  const int fd = CreateTempFile(folder, TempFilePrefix(path), temp);
  if (fd < 0) {
    int err = errno;
    setError(TempFileFailureText(folder, err), err);
    return false;
  }
  auto fail = [&](const std::string& what, int err) {
    close(fd);
    unlink(temp.c_str());
    setError(SysText(what, path, err), err);
    return false;
  };
  if (fchmod(fd, mode) != 0) return fail("Cannot set the mode of", errno);
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("Cannot write", errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return fail("Cannot flush", errno);
  if (close(fd) != 0) {
    int err = errno;
    unlink(temp.c_str());
    setError(SysText("Cannot write", path, err), err);
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    setError(SysText("Cannot replace", path, err), err);
    return false;
  }
  // The rename itself must reach the disk too, or a crash could bring the old file back.
  SyncFolder(folder);
  return true;
}

mode_t CurrentUmask() {
  FILE* f = std::fopen("/proc/self/status", "re");
  if (!f) return 022;
  char line[256];
  mode_t mask = 022;
  while (std::fgets(line, sizeof line, f)) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(f);
  return mask;
}

ReplacementFile::~ReplacementFile() { Abandon(); }

std::string TempFileFailureText(const std::string& folder, int err) {
  return SysText("Cannot create a temporary file in", folder, err);
}

namespace {

// The file `path` names: for a symbolic link, the file at the end of its chain, which need not
// exist yet (a link that points nowhere names the file it would point to). 0, or ELOOP.
int FollowLinks(const std::string& path, std::string& target) {
  target = path;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
    return 0;
  }
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = current;
      return 0;
    }
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return errno != 0 ? errno : EIO;
    const std::string link(buffer.data(), static_cast<std::size_t>(n));
    current = link[0] == '/' ? link : FolderOf(current) + "/" + link;
  }
  return ELOOP;
}

constexpr const char* kFolderNotFile = "This is a folder, not a file: give the name of a file.";

}  // namespace

int ReplacementFile::Open(const std::string& path, std::optional<mode_t> forcedMode) {
  Abandon();
  m_openFailure.clear();
  m_target = path;
  // A name the file system cannot hold is said as such, not as a folder that took no file.
  if (std::string tooLong = NameLengthFailure(path); !tooLong.empty()) {
    m_openFailure = std::move(tooLong);
    return ENAMETOOLONG;
  }
  // A link stays: the file it names gets the content, also when that file does not exist yet.
  if (const int err = FollowLinks(path, m_target); err != 0) {
    m_openFailure = std::string("The link cannot be followed: ") + std::strerror(err);
    return err;
  }
  if (!m_target.empty() && m_target.back() == '/') {
    m_openFailure = kFolderNotFile;
    return EISDIR;
  }
  if (m_target != path) {
    if (std::string tooLong = NameLengthFailure(m_target); !tooLong.empty()) {
      m_openFailure = std::move(tooLong);
      return ENAMETOOLONG;
    }
  }
  struct stat st {};
  mode_t mode = 0666 & ~CurrentUmask();
  bool exists = false;
  if (stat(m_target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      m_openFailure = kFolderNotFile;
      return EISDIR;
    }
    // Renaming over a file needs only the folder: a file the user may not write is refused
    // as writing it in place would be. On a file system that takes no change the folder is
    // what refuses, and is named.
    if (faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) {
      const int err = errno != 0 ? errno : EACCES;
      if (err == EROFS) m_openFailure = TempFileFailureText(FolderOf(m_target), err);
      return err;
    }
    if (!S_ISREG(st.st_mode)) {
      const int fd = open(m_target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return errno != 0 ? errno : EIO;
      m_fd = fd;
      m_direct = true;
      m_writePath = m_target;
      return 0;
    }
    mode = st.st_mode & 07777;
    exists = true;
  }
  const std::string folder = FolderOf(m_target);
  const std::string prefix = TempFilePrefix(m_target);
  RemoveStaleTempFiles(folder, prefix);
  std::string temp;
  const int fd = CreateTempFile(folder, prefix, temp);
  if (fd < 0) {
    const int err = errno != 0 ? errno : EIO;
    m_openFailure = TempFileFailureText(folder, err);
    return err;
  }
  if (forcedMode) mode = *forcedMode;
  // A replaced file stays its owner's where the process may give it away (a privileged one).
  if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
    const int ignored = fchown(fd, st.st_uid, st.st_gid);
    (void)ignored;
  }
  if (fchmod(fd, mode) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    close(fd);
    return err;
  }
  m_fd = fd;
  m_direct = false;
  m_writePath = std::move(temp);
  return 0;
}

int ReplacementFile::Write(std::string_view data) {
  if (m_fd < 0) return EBADF;
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = write(m_fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

int ReplacementFile::Commit() {
  if (m_fd < 0) return EBADF;
  int err = 0;
  if (m_direct) {
    if (close(m_fd) != 0) err = errno;
    m_fd = -1;
    m_direct = false;
    return err;
  }
  // Renamed while still open and locked, so that no sweep of another writer of the same target
  // takes it for a leftover between the close and the rename.
  if (fsync(m_fd) != 0) err = errno;
  if (err == 0 && rename(m_writePath.c_str(), m_target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(m_writePath.c_str());
    close(m_fd);
    m_fd = -1;
    return err;
  }
  close(m_fd);
  m_fd = -1;
  // The rename itself must reach the disk too, or a crash could bring the old file back.
  SyncFolder(FolderOf(m_target));
  return 0;
}

void ReplacementFile::Abandon() noexcept {
  if (m_fd < 0) return;
  if (!m_direct) unlink(m_writePath.c_str());
  close(m_fd);
  m_fd = -1;
  m_direct = false;
}

int ReplaceUserFile(const std::string& path, std::string_view data, std::string* openFailure) {
  ReplacementFile file;
  int err = file.Open(path);
  if (err != 0 && openFailure != nullptr) *openFailure = file.OpenFailure();
  if (err == 0) err = file.Write(data);
  if (err == 0) err = file.Commit();
  return err;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string* error, bool* missing) {
  out.clear();
  if (missing) *missing = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (missing && errno == ENOENT) *missing = true;
    SetError(error, SysText("Cannot open", path, errno));
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      SetError(error, SysText("Cannot read", path, err));
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool MakeFolders(const std::string& path, mode_t mode, std::string* error) {
  if (path.empty()) return true;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    SetError(error, SysText("Cannot make the folder", path, ENOTDIR));
    return false;
  }
  const std::string parent = FolderOf(path);
  if (parent != path && parent != "." && parent != "/" && !MakeFolders(parent, mode, error))
    return false;
  if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
    SetError(error, SysText("Cannot make the folder", path, errno));
    return false;
  }
  return true;
}

}  // namespace kv::fs
