#include "app/StateFile.h"

#include "common/ErrorText.h"
#include "platform/fs/AtomicFile.h"

#include <algorithm>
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

namespace {

// Parses the file's text: lines beyond the limits are skipped; of the file lines the newest
// (last) ones are kept.
StateData ParseStateText(const std::string& text) {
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
  return read;
}

// Reads the whole text of an open file.
bool ReadAll(int fd, std::string& text, int& err) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
}

// Reads and parses an open state file, and closes it; a read that fails says so for the path.
bool ReadStateFrom(int fd, const std::string& path, StateData& data, std::string& error) {
  std::string text;
  int err = 0;
  const bool ok = ReadAll(fd, text, err);
  ::close(fd);
  if (!ok) {
    error = StateFileErrorText(path, err);
    return false;
  }
  data = ParseStateText(text);
  return true;
}

// The list's entries as a set, for asking whether an entry is in it.
std::set<std::string> Entries(const std::list<std::string>& list) { return {list.begin(), list.end()}; }

// How many entries of `ours`, walked from one end, stand in `base` walked from the same end, in
// the same order: the entries beyond them were added at that end since.
template <class It>
std::size_t UnchangedRun(It o, It oEnd, It b, It bEnd) {
  std::size_t n = 0;
  for (; o != oEnd; ++o, ++n) {
    b = std::find(b, bEnd, *o);
    if (b == bEnd) break;
    ++b;
  }
  return n;
}

// Counted from the end: the entries before them were put at the front since.
std::size_t UnchangedTail(const std::list<std::string>& ours, const std::list<std::string>& base) {
  return UnchangedRun(ours.rbegin(), ours.rend(), base.rbegin(), base.rend());
}

// Counted from the start: the entries after them were appended since.
std::size_t UnchangedHead(const std::list<std::string>& ours, const std::list<std::string>& base) {
  return UnchangedRun(ours.begin(), ours.end(), base.begin(), base.end());
}

}  // namespace

bool LoadStateFile(const std::string& path, StateData& data, std::string& error) {
  error.clear();
  // A read waits for another instance's save under way; a folder that cannot hold the lock
  // file is read all the same, since every save replaces the file in one step.
  fs::FileLock lock(path);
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
  return ReadStateFrom(fd, path, data, error);
}

StateData MergeStateData(const StateData& base, const StateData& ours, const StateData& theirs) {
  StateData merged;

  merged.stateValues = theirs.stateValues;
  std::set<std::string> keys;
  for (const auto& [key, value] : base.stateValues) keys.insert(key);
  for (const auto& [key, value] : ours.stateValues) keys.insert(key);
  for (const std::string& key : keys) {
    auto b = base.stateValues.find(key);
    auto o = ours.stateValues.find(key);
    const bool inBase = b != base.stateValues.end(), inOurs = o != ours.stateValues.end();
    if (inBase == inOurs && (!inBase || b->second == o->second)) continue;  // not changed here
    if (inOurs) merged.stateValues[key] = o->second;
    else merged.stateValues.erase(key);
  }

  {
    const std::set<std::string> kept = Entries(ours.folderLocations);
    std::set<std::string> dropped;
    for (const auto& line : base.folderLocations)
      if (!kept.count(line)) dropped.insert(line);
    const std::size_t used = ours.folderLocations.size() - UnchangedTail(ours.folderLocations, base.folderLocations);
    auto end = std::next(ours.folderLocations.begin(), static_cast<std::ptrdiff_t>(used));
    merged.folderLocations.assign(ours.folderLocations.begin(), end);
    const std::set<std::string> front = Entries(merged.folderLocations);
    for (const auto& line : theirs.folderLocations)
      if (!front.count(line) && !dropped.count(line)) merged.folderLocations.push_back(line);
  }

  {
    const std::string s2 = kFileConnectionSeparator;
    const std::set<std::string> kept = Entries(ours.filesWithConnection);
    std::set<std::string> dropped;
    for (const auto& line : base.filesWithConnection)
      if (!kept.count(line)) dropped.insert(line);
    const std::size_t unchanged = UnchangedHead(ours.filesWithConnection, base.filesWithConnection);
    auto begin = std::next(ours.filesWithConnection.begin(), static_cast<std::ptrdiff_t>(unchanged));
    std::set<std::string> replaced;
    for (auto it = begin; it != ours.filesWithConnection.end(); ++it) replaced.insert(FileKeyOnSave(*it, s2));
    for (const auto& line : theirs.filesWithConnection)
      if (!dropped.count(line) && !replaced.count(FileKeyOnSave(line, s2)))
        merged.filesWithConnection.push_back(line);
    merged.filesWithConnection.insert(merged.filesWithConnection.end(), begin, ours.filesWithConnection.end());
  }
  return merged;
}

bool SaveStateFile(const std::string& path, const StateData& base, const StateData& ours, StateData& merged,
                   std::string& error) {
  error.clear();
  fs::FileLock lock(path);
  if (!lock.ok()) {
    error = "'" + path + "'\n" + lock.error();
    return false;
  }
  StateData theirs = base;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (!ReadStateFrom(fd, path, theirs, error)) return false;
  } else if (errno != ENOENT) {
    // What another instance wrote cannot be read: it is not written over.
    error = StateFileErrorText(path, errno);
    return false;
  }
  StateData result = MergeStateData(base, ours, theirs);
  if (!WriteStateFile(path, result, error)) return false;
  merged = std::move(result);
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
