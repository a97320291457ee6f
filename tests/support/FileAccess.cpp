/*
 * Reads and writes the calling thread's capability sets through raw system calls, saving the
 * effective words on construction and restoring them on destruction, which must therefore happen
 * on the same thread.
 */
#include "FileAccess.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvtest {
namespace {
constexpr unsigned kDacBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool GetCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}
bool SetCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}
}  // namespace

ScopedFilePermissionsEnforced::ScopedFilePermissionsEnforced() {
  __user_cap_data_struct data[2]{};
  if (!GetCaps(data)) return;
  m_saved[0] = data[0].effective;
  m_saved[1] = data[1].effective;
  if ((data[0].effective & kDacBits) == 0) return;
  // The permitted set keeps both bits, which is what lets the destructor raise them again.
  data[0].effective &= ~kDacBits;
  m_changed = SetCaps(data);
}

ScopedFilePermissionsEnforced::~ScopedFilePermissionsEnforced() {
  // Nothing is restored when nothing was dropped.
  if (!m_changed) return;
  __user_cap_data_struct data[2]{};
  if (!GetCaps(data)) return;
  data[0].effective = m_saved[0];
  data[1].effective = m_saved[1];
  SetCaps(data);
}

}  // namespace kvtest
