#include "app/StateFile.h"

#include "common/ErrorText.h"
#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

// Paths are compared without regard to ASCII case, as the file has always done.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

constexpr const char* kTempPrefix = ".ooefs.dat.";

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Key of a file line when reading: upper-cased path plus the connection string.
std::string FileKeyOnLoad(const std::string& line, const std::string& sep) {
  auto first = line.find(sep);
  std::string key = UpperAscii(line.substr(0, first));
  auto second = line.find(sep, first + sep.size());
  if (second != std::string::npos) key += line.substr(second + sep.size());
  return key;
}

// Key of a file line when writing: upper-cased path plus the connection caption.
std::string FileKeyOnSave(const std::string& line, const std::string& sep) {
  auto first = line.find(sep);
  if (first == std::string::npos) return line;
  std::string key = UpperAscii(line.substr(0, first));
  auto second = line.find(sep, first + sep.size());
  if (second != std::string::npos) key += line.substr(first + sep.size(), second - first - sep.size());
  return key;
}

}  // namespace

std::string StateFileErrorText(const std::string& path, int err) {
  return "'" + path + "'\n" + GetFileExceptionMessage(FileErrorCauseFromErrno(err));
}

bool LoadStateFile(const std::string& path, StateData& data, std::string& error) {
  error.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // A first start: the empty file is the state, and later saves may replace it.
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    error = StateFileErrorText(path, errno);
    return false;
  }

  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = StateFileErrorText(path, errno);
      ::close(fd);
      return false;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);

  const std::string s1 = kFolderLocationSeparator;
  const std::string s2 = kFileConnectionSeparator;
  StateData read;
  std::set<std::string> fileKeys;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    if (line.find(s1) != std::string::npos) {
      if (read.folderLocations.size() < kMaxFolderLocations) read.folderLocations.push_back(line);
    } else if (line.find(s2) != std::string::npos) {
      if (fileKeys.insert(FileKeyOnLoad(line, s2)).second) read.filesWithConnection.push_back(line);
    } else if (auto bar = line.find('|'); bar != std::string::npos) {
      read.stateValues.emplace(line.substr(0, bar), line.substr(bar + 1));
    }
  }
  // New files are appended at the end: keep the newest ones.
  while (read.filesWithConnection.size() > kMaxFilesWithConnection) read.filesWithConnection.pop_front();

  data = std::move(read);
  return true;
}

bool WriteStateFile(const std::string& path, const StateData& data, std::string& error) {
  error.clear();
  const std::string s1 = kFolderLocationSeparator;
  const std::string s2 = kFileConnectionSeparator;

  std::string text;
  for (const auto& [key, value] : data.stateValues) text += key + "|" + value + "\r\n";

  std::set<std::string> folderKeys;
  std::size_t folders = 0;
  for (const auto& line : data.folderLocations) {
    if (folders >= kMaxFolderLocations) break;
    auto sep = line.find(s1);
    std::string key = sep == std::string::npos
                          ? line
                          : line.substr(0, sep) + UpperAscii(line.substr(sep + s1.size()));
    if (!folderKeys.insert(key).second) continue;
    text += line + "\r\n";
    ++folders;
  }

  std::set<std::string> fileKeys;
  std::list<const std::string*> files;
  for (const auto& line : data.filesWithConnection)
    if (fileKeys.insert(FileKeyOnSave(line, s2)).second) files.push_back(&line);
  while (files.size() > kMaxFilesWithConnection) files.pop_front();
  for (const auto* line : files) text += *line + "\r\n";

  // A run killed while it saved left its temporary file behind; the next save removes it.
  fs::RemoveStaleTempFiles(FolderOf(path), kTempPrefix);
  std::string temp;
  int fd = fs::CreateTempFile(FolderOf(path), kTempPrefix, temp);
  if (fd < 0) {
    if (temp.empty()) temp = FolderOf(path) + "/" + kTempPrefix + "XXXXXX";
    error = StateFileErrorText(temp, errno);
    return false;
  }
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = StateFileErrorText(temp, err);
    return false;
  }
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace kv
