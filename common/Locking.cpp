/*
 * Makes the holder's recursive mutex on the heap and wraps lock and unlock so that a failure comes
 * back as false.
 */
#include "common/Locking.h"

#include <exception>

#include "common/ErrorText.h"

CCriticalSectionHolder::CCriticalSectionHolder() {
  try {
    m_pCriticalSection = std::make_unique<std::recursive_mutex>();
  } catch (const std::exception& e) {
    // An exception may carry an empty what(), which would leave no reason to show.
    m_strCreateError = *e.what() ? e.what() : kUnknownErrorText;
  } catch (...) {
    m_strCreateError = kUnknownErrorText;
  }
}

bool SafeLock(CCriticalSectionHolder* holder) noexcept {
  if (holder == nullptr || !holder->m_pCriticalSection) return false;
  try {
    holder->m_pCriticalSection->lock();
    return true;
  } catch (...) {
    return false;
  }
}

bool SafeLock(CCriticalSectionHolder& holder) noexcept { return SafeLock(&holder); }

bool SafeUnlock(CCriticalSectionHolder* holder) noexcept {
  if (holder == nullptr || !holder->m_pCriticalSection) return false;
  try {
    // Only the thread that holds the mutex may get here, once for each successful SafeLock: the
    // standard leaves other unlocks undefined, and the catch does not cover them.
    holder->m_pCriticalSection->unlock();
    return true;
  } catch (...) {
    return false;
  }
}

bool SafeUnlock(CCriticalSectionHolder& holder) noexcept { return SafeUnlock(&holder); }
