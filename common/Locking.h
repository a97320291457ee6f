#pragma once
// The query window's one lock, shared by its UI thread and its workers, and the calls
// that take and release it without ever letting an exception escape.
#include <memory>
#include <mutex>
#include <string>

// Holds the window's lock on the heap. The lock is recursive, like the critical section
// it stands for: a thread that holds it may take it again. When the lock cannot be made
// the holder has none, keeps the reason in m_strCreateError, and SafeLock refuses.
class CCriticalSectionHolder {
 public:
  CCriticalSectionHolder();
  virtual ~CCriticalSectionHolder() = default;
  CCriticalSectionHolder(const CCriticalSectionHolder&) = delete;
  CCriticalSectionHolder& operator=(const CCriticalSectionHolder&) = delete;

  std::unique_ptr<std::recursive_mutex> m_pCriticalSection;
  std::string m_strCreateError;
};

// Takes the lock (blocking, no time-out); false at once when the holder has none.
bool SafeLock(CCriticalSectionHolder* holder) noexcept;
bool SafeLock(CCriticalSectionHolder& holder) noexcept;
// Releases it; false when the holder has none. Pair every SafeLock with a SafeUnlock
// on the same holder, and never hold the lock across a send to another thread.
bool SafeUnlock(CCriticalSectionHolder* holder) noexcept;
bool SafeUnlock(CCriticalSectionHolder& holder) noexcept;
