/*
 * A thread-local pointer names the watch in force, and Allocated and Freeing maintain that watch's
 * handle list under its mutex, the same one CancelAll holds.
 */
#include "platform/odbc/StatementWatch.h"

#include <algorithm>

namespace kvodbc {
namespace {
thread_local StatementWatch* t_current = nullptr;
}  // namespace

void StatementWatch::CancelAll() {
  std::lock_guard lock(m_mutex);
  if (m_closed) return;
  m_canceled = true;
  // Holding the mutex through the driver calls makes Freeing wait, so listed handles stay valid
  // here.
  for (SQLHSTMT h : m_statements) SQLCancel(h);
}

void StatementWatch::Close() {
  std::lock_guard lock(m_mutex);
  m_closed = true;
  m_statements.clear();
}

bool StatementWatch::Canceled() const {
  std::lock_guard lock(m_mutex);
  return m_canceled;
}

StatementWatch* StatementWatch::Current() { return t_current; }

// Scopes nest: the outer watch is remembered and put back by the destructor.
StatementWatch::Scope::Scope(StatementWatch* watch) : m_previous(t_current) { t_current = watch; }
StatementWatch::Scope::~Scope() { t_current = m_previous; }

void StatementWatch::Allocated(SQLHSTMT h) {
  StatementWatch* w = t_current;
  if (!w || h == SQL_NULL_HSTMT) return;
  std::lock_guard lock(w->m_mutex);
  if (!w->m_closed) w->m_statements.push_back(h);
}

void StatementWatch::Freeing(SQLHSTMT h) {
  StatementWatch* w = t_current;
  if (!w || h == SQL_NULL_HSTMT) return;
  std::lock_guard lock(w->m_mutex);
  w->m_statements.erase(std::remove(w->m_statements.begin(), w->m_statements.end(), h), w->m_statements.end());
}

}  // namespace kvodbc
