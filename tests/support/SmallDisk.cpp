/*
 * Mounts a size-limited tmpfs in the constructor and unmounts it in the destructor, with
 * `m_mounted` deciding whether there is anything to undo. In between, a filler file uses up room
 * until a wanted amount is left, measured afresh from the file system around each write.
 */
#include "SmallDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "TestEnv.h"

namespace kvtest {
namespace {

constexpr const char* kFiller = ".filler";

}  // namespace

SmallDisk::SmallDisk(std::size_t bytes, const std::string& stem) : SmallDisk(bytes, MountOver{MakeTempDir(stem)}) {}

SmallDisk::SmallDisk(std::size_t bytes, const MountOver& over) : m_path(over.folder) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("kvtest", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
    m_mounted = true;
  else
    m_reason = std::string("mounting a tmpfs on ") + m_path + ": " + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
  // Without a mount of its own, unmounting could take away a disk that something else put on this
  // folder.
  if (!m_mounted) return;
  // A program the test started may still hold a file there: the disk goes once it lets go.
  if (::umount(m_path.c_str()) != 0) ::umount2(m_path.c_str(), MNT_DETACH);
}

std::size_t SmallDisk::FreeBytes() const {
  struct statvfs st {};
  if (::statvfs(m_path.c_str(), &st) != 0) return 0;
  // Blocks open to ordinary users times the fragment size: 16 blocks of 4096 give 65536 bytes.
  return static_cast<std::size_t>(st.f_bavail) * st.f_frsize;
}

bool SmallDisk::FillLeaving(std::size_t leave) {
  // Appending lets a later call with a smaller `leave` go on from the existing filler.
  const int fd = ::open((m_path + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string block(4096, 'f');
  bool ok = true;
  // With 4096-byte pages, 12288 free and `leave` 10000, it writes 2288 bytes; they take a whole
  // page, so 8192 stay free.
  while (ok && FreeBytes() > leave)
    ok = ::write(fd, block.data(), std::min(block.size(), FreeBytes() - leave)) > 0;
  ::close(fd);
  return ok;
}

bool SmallDisk::SetReadOnly(bool readOnly) {
  if (!m_mounted) return false;
  // A remount replaces the mount's flags, so those of the first mount are repeated.
  const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
  return ::mount(nullptr, m_path.c_str(), nullptr, flags, nullptr) == 0;
}

std::vector<std::string> SmallDisk::Names() const {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(m_path.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && name != kFiller) names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kvtest
