#pragma once
// A small disk of its own for a test: a tmpfs of the given size mounted on a fresh folder for as
// long as the object lives, so that a write runs out of room at the scale a test wants.
// Mounting needs the right to mount (CI runs as root); where it is not given, ok() is false and
// reason() says why, for GTEST_SKIP. The disk is always unmounted again, also when the test
// failed.
#include <cstddef>
#include <string>
#include <vector>

namespace kvtest {

// Where a disk goes instead of a fresh folder: over a folder that exists, whose path the
// program has fixed already (the data folder); what the folder holds is hidden until the disk
// goes.
struct MountOver {
  std::string folder;
};

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes, const std::string& stem = "disk");
  SmallDisk(std::size_t bytes, const MountOver& over);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ok() const { return m_mounted; }
  const std::string& reason() const { return m_reason; }
  // The folder the disk is mounted on.
  const std::string& path() const { return m_path; }

  // Bytes still free for a new file.
  std::size_t FreeBytes() const;
  // Takes the room of the disk with a file of its own (".filler") until at most `leave` bytes
  // are free; false when the file could not be written.
  bool FillLeaving(std::size_t leave);
  // The names in the disk's folder, sorted, without the filler.
  std::vector<std::string> Names() const;
  // Makes the disk take no change (a read-only file system, which binds root too) or takes
  // changes again; false when the system refused.
  bool SetReadOnly(bool readOnly);

 private:
  std::string m_path;
  std::string m_reason;
  bool m_mounted = false;
};

}  // namespace kvtest

// Skips the test with the reason when the disk could not be mounted.
#define KV_REQUIRE_SMALL_DISK(disk)                                              \
  do {                                                                           \
    if (!(disk).ok()) GTEST_SKIP() << "no small disk: " << (disk).reason();      \
  } while (0)
