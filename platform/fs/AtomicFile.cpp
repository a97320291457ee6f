#include "platform/fs/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

std::string TempFilePrefix(const std::string& path) { return NameOf(path) + ".tmp."; }

void RemoveStaleTempFiles(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = TempFilePrefix(path);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
      stale.push_back(folder + "/" + name);
  }
  closedir(dir);
  for (const auto& f : stale) unlink(f.c_str());
}

bool WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode,
                         std::string* error, int* errorNumber) {
  auto setError = [&](std::string text, int err) {
    SetError(error, std::move(text));
    if (errorNumber) *errorNumber = err;
  };
  const std::string folder = FolderOf(path);
  std::string temp = folder + "/" + TempFilePrefix(path) + "XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    setError(SysText("Cannot create a temporary file in", folder, err), err);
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
  int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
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
