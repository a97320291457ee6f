#pragma once
// The statements a thread allocates while it works for one call that may be canceled from
// another thread: the call's thread installs a watch, every statement allocated on it is listed
// there until it is freed, and Cancel asks the driver to cancel each listed statement. A
// statement is never freed while a cancel works on it.
#include <sql.h>
#include <sqlext.h>

#include <mutex>
#include <vector>

namespace kvodbc {

class StatementWatch {
 public:
  // Any thread: SQLCancel on every statement listed now; nothing once the watch is closed.
  void CancelAll();
  bool Canceled() const;
  // The call is over: the list is dropped, and a cancel that comes late touches nothing.
  void Close();

  // The watch of the calling thread (null when it has none) and its setting; a scope object
  // sets it for its lifetime.
  static StatementWatch* Current();
  class Scope {
   public:
    explicit Scope(StatementWatch* watch);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    StatementWatch* m_previous;
  };

  // Called where statements are allocated and freed, on the thread that owns them.
  static void Allocated(SQLHSTMT h);
  // Before SQLFreeHandle: waits for a cancel working on the statement.
  static void Freeing(SQLHSTMT h);

 private:
  mutable std::mutex m_mutex;
  std::vector<SQLHSTMT> m_statements;
  bool m_canceled = false;
  bool m_closed = false;
};

}  // namespace kvodbc
