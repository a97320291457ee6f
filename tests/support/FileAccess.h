#pragma once
// Lets a test make a file unreadable even when the tests run as root: while an object of
// this class lives, the calling thread loses the capabilities that bypass file permissions,
// so a file of mode 000 fails to open as it would for any user.
namespace kvtest {

class ScopedFilePermissionsEnforced {
 public:
  ScopedFilePermissionsEnforced();
  ~ScopedFilePermissionsEnforced();
  ScopedFilePermissionsEnforced(const ScopedFilePermissionsEnforced&) = delete;
  ScopedFilePermissionsEnforced& operator=(const ScopedFilePermissionsEnforced&) = delete;

 private:
  bool m_changed = false;
  unsigned m_saved[2] = {0, 0};
};

}  // namespace kvtest
