#pragma once
// A server process stopped (SIGSTOP) for as long as the object lives: resumed by Resume or
// Terminate, by the destructor, and, should the test process die first, by a watchdog process of
// its own. And where the server processes of the test run are.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kvtest {

class StoppedProcess {
 public:
  // Seconds: longer than any test runs.
  static constexpr int kLongestStop = 300;

  explicit StoppedProcess(pid_t pid) : m_pid(pid) {
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) return;
    m_stopped = true;
    const pid_t parent = ::getpid();
    m_watchdog = ::fork();
    if (m_watchdog == 0) {
      // Only calls that are safe after a fork of a threaded process. A session of its own: the
      // watchdog outlives a test program that is killed with its process group (a time-out), and
      // no stop outlasts the longest a test may run.
      ::setsid();
      for (int tenths = 0; tenths < kLongestStop * 10 && ::getppid() == parent; ++tenths) {
        struct timespec pause {0, 100 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
      }
      ::kill(pid, SIGCONT);
      ::_exit(0);
    }
  }
  ~StoppedProcess() { Resume(); }
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;

  bool Stopped() const { return m_stopped; }
  void Resume() {
    if (!m_stopped) return;
    ::kill(m_pid, SIGCONT);
    m_stopped = false;
    if (m_watchdog > 0) {
      ::kill(m_watchdog, SIGKILL);
      ::waitpid(m_watchdog, nullptr, 0);
      m_watchdog = -1;
    }
  }
  // The server ends the process as soon as it runs again.
  void Terminate() {
    if (m_stopped) ::kill(m_pid, SIGTERM);
    Resume();
  }

 private:
  pid_t m_pid;
  pid_t m_watchdog = -1;
  bool m_stopped = false;
};

// The parent of a process (its fourth field in /proc/<pid>/stat); -1 when unknown.
inline pid_t ParentProcess(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 1));
  std::string state;
  long parent = -1;
  rest >> state >> parent;
  return static_cast<pid_t>(parent);
}

// The MariaDB server of the test run: its pid file lies beside its socket.
inline pid_t MariaDbServerProcess() {
  const char* socket = std::getenv("KV_TEST_MARIADB_SOCKET");
  if (socket == nullptr) return -1;
  std::string folder = socket;
  folder = folder.substr(0, folder.rfind('/'));
  std::ifstream in(folder + "/pid");
  long pid = -1;
  in >> pid;
  return static_cast<pid_t>(pid);
}

}  // namespace kvtest
