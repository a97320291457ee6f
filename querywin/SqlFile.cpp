/*
 * Loads SQL files into UTF-8 text and replaces them on disk. Reading goes through checks on type
 * and size, a bounded read loop, decoding, and finally the line end and file status; each failure
 * returns early with a result code that ReadErrorText turns into words. Writing resolves links and
 * picks the permission bits before handing the bytes to the atomic writer. The file status lets a
 * caller compare a remembered file with the present one.
 */
#include "querywin/SqlFile.h"

#include "platform/fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kv::sqlfile {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

constexpr const char* kNotFoundText = "Cannot open file. File not found.";
constexpr const char* kTooLargeText = "The file size is too large to open.";

// The file a path finally names, following links; the path itself when it does not exist.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, where stat would already have followed it.
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf) != nullptr) return buf;
  }
  return path;
}

}  // namespace

FileStatus GetFileStatus(const std::string& path) {
  FileStatus fs;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fs;
  fs.valid = true;
  // Seconds and nanoseconds are joined into one number, so 1 s and 500 ns become 1,000,000,500.
  fs.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  fs.size = static_cast<std::uint64_t>(st.st_size);
  return fs;
}

// Two invalid statuses do not count as unchanged, so a file that could not be examined is never
// taken for the remembered one.
bool IsUnchanged(const FileStatus& remembered, const FileStatus& now) {
  return remembered.valid && now.valid && remembered.mtimeNs == now.mtimeNs &&
         remembered.size == now.size;
}

LoadedFile ReadSqlFile(const std::string& path) {
  LoadedFile lf;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist there
    // either.
    lf.result = errno == ENOENT || errno == ENOTDIR ? ReadResult::NotFound : ReadResult::Failed;
    lf.error = ErrnoText(errno);
    return lf;
  }
  if (S_ISDIR(st.st_mode)) {
    lf.result = ReadResult::Failed;
    lf.error = ErrnoText(EISDIR);
    return lf;
  }
  // A pipe or a device would never end (or block the window): only files are read.
  if (!S_ISREG(st.st_mode)) {
    lf.result = ReadResult::Failed;
    lf.error = "Not a regular file.";
    return lf;
  }
  if (static_cast<std::uint64_t>(st.st_size) >= kMaxFileSize) {
    lf.result = ReadResult::TooLarge;
    return lf;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The file can still vanish between the stat above and this open.
    lf.result = errno == ENOENT ? ReadResult::NotFound : ReadResult::Failed;
    lf.error = ErrnoText(errno);
    return lf;
  }
  // Read straight into the text's own buffer; one byte more than the size shows a file that
  // grew since it was examined.
  std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t used = 0;
  for (;;) {
    // Room must be made before the read: a read of zero bytes returns 0 and would look like the
    // end of the file. A file of 100 bytes that did not grow fills 100 of 101, and the next read
    // finds the end without enlarging the buffer.
    if (used == bytes.size()) bytes.resize(used + (1 << 16));
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      lf.result = ReadResult::Failed;
      lf.error = ErrnoText(errno);
      ::close(fd);
      return lf;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    // The limit is checked again because the file may have grown past the size that stat reported.
    if (used >= kMaxFileSize) {
      ::close(fd);
      lf.result = ReadResult::TooLarge;
      return lf;
    }
  }
  ::close(fd);
  bytes.resize(used);
  sqltext::DecodedFile decoded = sqltext::DecodeFileBytes(std::move(bytes));
  lf.encoding = decoded.encoding;
  // Text and status keep their defaults here, so the caller gets no partly decoded document.
  if (decoded.markBroken) {
    lf.result = ReadResult::BrokenMark;
    lf.error = sqltext::BrokenMarkText(decoded.encoding.encoding);
    return lf;
  }
  lf.text = std::move(decoded.text);
  lf.lineEnd = sqltext::DetectLineEnd(lf.text);
  lf.status = GetFileStatus(path);
  lf.result = ReadResult::Ok;
  return lf;
}

std::string WriteFileSafely(const std::string& path, const std::string& bytes) {
  const std::string target = ResolveTarget(path);
  mode_t mode;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return ErrnoText(EISDIR);
    // The file type bits are dropped; the setuid, setgid and sticky bits stay with the
    // permissions.
    mode = st.st_mode & 07777;
  } else {
    // A new file gets the usual permissions under the process's umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644.
    mode = 0666 & ~mask;
  }
  std::string error;
  if (!fs::WriteFileAtomically(target, bytes, mode, &error))
    return error.empty() ? std::string("The file could not be written.") : error;
  return {};
}

std::string ReadErrorText(const LoadedFile& file) {
  switch (file.result) {
    case ReadResult::Ok: return {};
    case ReadResult::NotFound: return kNotFoundText;
    // ReadSqlFile leaves the error text empty for this result, so the fixed wording is supplied
    // here.
    case ReadResult::TooLarge: return kTooLargeText;
    case ReadResult::Failed:
    case ReadResult::BrokenMark: return file.error;
  }
  return file.error;
}

std::string NotFoundMessage(const std::string& path) {
  return "'" + path + "'\n" + kNotFoundText;
}

std::string TooLargeMessage(const std::string& path) {
  return "'" + path + "'\n" + kTooLargeText;
}

}  // namespace kv::sqlfile
