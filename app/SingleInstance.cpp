/*
 * Passes a file named on the command line to a program of the same user that is already running,
 * over a Unix stream socket. On the sending side HandOverToRunningInstance resolves and checks the
 * path, then SendToRunningInstance writes the command, ends its sending side and reads the answer.
 * On the listening side Start binds the socket and starts a thread, where Run waits for clients
 * and Serve handles them one at a time. Stop wakes that thread through a pipe and joins it before
 * the descriptors are closed.
 */
#include "app/SingleInstance.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/text/Utf8.h"

namespace kv {
namespace {

// Room for the longest path plus the 10 characters around it: 7 of the prefix and 3 of the closing
// part.
constexpr std::size_t kMaxCommand = PATH_MAX + 64;
constexpr const char* kOpenPrefix = "[open(\"";

// A folder that only this user can reach: created 0700, or existing, owned by the user,
// not a link and closed to others.
bool PrivateFolder(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat looks at the name itself, so a link to a folder fails S_ISDIR instead of being followed.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

bool PeerIsThisUser(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The terminating zero must fit as well, so a path of exactly sizeof sun_path bytes is refused.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void SetTimeout(int fd, int option, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // send may take only part of the text, hence the loop; MSG_NOSIGNAL turns a peer that has gone
    // into an error return instead of a SIGPIPE that would end the program.
    ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until the peer ends its side, the limit or the time-out; false on error or overflow.
bool ReadAll(int fd, std::string& text, std::size_t limit) {
  char buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > limit) return false;
  }
}

}  // namespace

std::string InstanceSocketPath() {
  std::string base;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    base = std::string(runtime) + "/Marlowen";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    base = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/Marlowen-" + std::to_string(::getuid());
  }
  if (!PrivateFolder(base)) return {};
  std::string path = base + "/KVODBC61.sock";
  sockaddr_un addr;
  return FillAddress(path, addr) ? path : std::string();
}

std::string MakeOpenCommand(const std::string& path) { return kOpenPrefix + path + "\")]"; }

bool ParseOpenCommand(const std::string& command, std::string& path) {
  const std::size_t prefix = std::strlen(kOpenPrefix);
  if (command.compare(0, prefix, kOpenPrefix) != 0) return false;
  auto quote = command.find('"', prefix);
  if (quote == std::string::npos) return false;
  path = command.substr(prefix, quote - prefix);
  return true;
}

bool IsAcceptableOpenCommand(const std::string& command) {
  std::string path;
  if (!ParseOpenCommand(command, path) || path.empty() || path[0] != '/') return false;
  // stat stops at the first zero byte, so without this test a shorter path would be checked than
  // the one passed on.
  if (path.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SendToRunningInstance(const std::string& socketPath, const std::string& command) {
  sockaddr_un addr;
  if (!FillAddress(socketPath, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool taken = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && PeerIsThisUser(fd)) {
    SetTimeout(fd, SO_SNDTIMEO, 5);
    SetTimeout(fd, SO_RCVTIMEO, 10);
    std::string reply;
    // The listener's ReadAll returns true only at the end of the stream, so without the shutdown
    // both sides would wait for each other until a time-out.
    if (WriteAll(fd, command) && ::shutdown(fd, SHUT_WR) == 0 && ReadAll(fd, reply, 16))
      taken = reply.rfind("1", 0) == 0;
  }
  ::close(fd);
  return taken;
}

InstanceServer::~InstanceServer() { Stop(); }

bool InstanceServer::Start(const std::string& socketPath, Handler handler) {
  Stop();
  sockaddr_un addr;
  if (!FillAddress(socketPath, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EADDRINUSE) {
      ::close(fd);
      return false;
    }
    // A socket file is there: another program listens, or one that ended left it behind.
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool alive = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) ::close(probe);
    struct stat st {};
    // A connection that succeeded proves a live listener, whose socket is left alone. Otherwise
    // only a socket is removed: an ordinary file at this path stays, and Start fails.
    if (alive || ::lstat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        ::unlink(socketPath.c_str()) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return false;
    }
  }
  int pipeFds[2];
  if (::listen(fd, 8) != 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    ::close(fd);
    ::unlink(socketPath.c_str());
    return false;
  }
  // Run reads these members without a lock, so they are set before the thread starts and stay
  // unchanged until Stop has joined it.
  m_fd = fd;
  m_wakeRead = pipeFds[0];
  m_wakeWrite = pipeFds[1];
  m_path = socketPath;
  m_handler = std::move(handler);
  m_thread = std::thread([this] { Run(); });
  return true;
}

// Must not be called from the handler, which runs on the thread that is joined here. A second call
// finds m_fd at -1 and does nothing.
void InstanceServer::Stop() {
  if (m_fd < 0) return;
  char c = 'x';
  while (::write(m_wakeWrite, &c, 1) < 0 && errno == EINTR) {
  }
  if (m_thread.joinable()) m_thread.join();
  // The socket file is ours only while it is still the one we bound.
  ::unlink(m_path.c_str());
  ::close(m_fd);
  ::close(m_wakeRead);
  ::close(m_wakeWrite);
  m_fd = m_wakeRead = m_wakeWrite = -1;
}

void InstanceServer::Run() {
  for (;;) {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is looked at first, so a stop wins over clients still waiting.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Serve(client);
    ::close(client);
  }
}

void InstanceServer::Serve(int client) {
  if (!PeerIsThisUser(client)) return;
  SetTimeout(client, SO_RCVTIMEO, 2);
  SetTimeout(client, SO_SNDTIMEO, 2);
  std::string command;
  // Too long a command or a time-out ends the connection without an answer, which the sender
  // counts as not taken.
  if (!ReadAll(client, command, kMaxCommand)) return;
  while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
  bool accepted = IsAcceptableOpenCommand(command);
  // The sender is answered at once; the command is carried out afterwards.
  WriteAll(client, accepted ? "1\n" : "0\n");
  if (accepted && m_handler) m_handler(command);
}

bool HandOverToRunningInstance(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') return false;
  char resolved[PATH_MAX];
  // The running program may have another working directory, so the path must be absolute; a name
  // that does not exist ends here too.
  if (!::realpath(argv[1], resolved)) return false;
  // ParseOpenCommand stops at the next double quote: /a/x"y.txt would arrive as /a/x, so such a
  // name is not sent.
  std::string path = resolved;
  // A name that is no UTF-8 is not handed over as text: this start refuses it itself.
  if (path.find('"') != std::string::npos || !IsValidUtf8(path)) return false;
  std::string command = MakeOpenCommand(path);
  if (!IsAcceptableOpenCommand(command)) return false;
  std::string socketPath = InstanceSocketPath();
  return !socketPath.empty() && SendToRunningInstance(socketPath, command);
}

}  // namespace kv
