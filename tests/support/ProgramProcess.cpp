/*
 * Starts the program with fork and execve, polls for its end, and finds or closes its windows
 * through a display connection separate from the toolkit's. The two halves meet only in the pid:
 * the one returned by the start is compared with the process id that each window carries as a
 * property. Window lookups go through Find for ordinary windows and FindDialog for dialogs, and
 * SendDelete posts the close request to what they found. These methods use the display without
 * checking it, so callers ask ok() first.
 */
#include "support/ProgramProcess.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/paths/UserFolders.h"

extern char** environ;

namespace kvtest {

// A failure to open either file or to fork gives -1 here. A failed chdir, dup2 or execve happens
// in the child and shows only later, as exit status 127 from WaitForProgramEnd.
pid_t StartProgramProcess(const std::vector<std::string>& args, const std::string& dir, const std::string& err,
                          const std::vector<std::string>& environment) {
  // Everything the child needs is made before the fork: this process runs threads of its own.
  std::vector<std::string> all = {kv::paths::ProgramFolder() + "/KVODBC61"};
  all.insert(all.end(), args.begin(), args.end());
  // The pointers refer into the strings of `all`, which must not change from here until execve has
  // run.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The added entries replace this process's of the same names.
  std::vector<std::string> added = environment;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The name keeps its equals sign, so an added "PATH=/x" replaces "PATH=/bin" but leaves
    // "PATHEXT=1" alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& a : added) replaced = replaced || a.rfind(name, 0) == 0;
    if (!replaced) envp.push_back(*e);
  }
  for (std::string& a : added) envp.push_back(a.data());
  envp.push_back(nullptr);
  // Close-on-exec drops these descriptors in the program, while the copies dup2 makes as 1 and 2
  // lack the flag and stay open.
  const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = out >= 0 && errFd >= 0 ? fork() : -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || dup2(out, 1) < 0 || dup2(errFd, 2) < 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    // Unlike exit, _exit runs no exit handlers and flushes no stdio buffers copied from the
    // parent.
    _exit(127);
  }
  if (out >= 0) close(out);
  if (errFd >= 0) close(errFd);
  return pid;
}

// The pid must be a started child, not -1, which waitpid and kill take for a whole set of
// processes. An end by signal also gives -1.
int WaitForProgramEnd(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed child, so no zombie remains.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
namespace {

// The X library's functions, found in the process (the toolkit loaded it) rather than linked.
struct Xlib {
  decltype(&XOpenDisplay) open = nullptr;
  decltype(&XCloseDisplay) close = nullptr;
  decltype(&XDefaultRootWindow) root = nullptr;
  decltype(&XQueryTree) tree = nullptr;
  decltype(&XInternAtom) atom = nullptr;
  decltype(&XGetWindowProperty) prop = nullptr;
  decltype(&XSendEvent) send = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XFree) free = nullptr;

  Xlib() {
    Fn(open, "XOpenDisplay");
    Fn(close, "XCloseDisplay");
    Fn(root, "XDefaultRootWindow");
    Fn(tree, "XQueryTree");
    Fn(atom, "XInternAtom");
    Fn(prop, "XGetWindowProperty");
    Fn(send, "XSendEvent");
    Fn(flush, "XFlush");
    Fn(free, "XFree");
  }
  // One missing function is enough to leave the display unopened.
  bool ok() const { return open && close && root && tree && atom && prop && send && flush && free; }

 private:
  template <class F>
  static void Fn(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
};

// The lookup runs once, at the first call, so the toolkit must have loaded the library by then.
const Xlib& X() {
  static const Xlib x;
  return x;
}

Display* D(void* display) { return static_cast<Display*>(display); }

// A window's property as bytes (a number, a window id or a text); empty when missing.
std::string Property(Display* d, Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 16384 bytes of the property are read.
  if (X().prop(d, w, property, 0, 4096, False, AnyPropertyType, &type, &format, &items, &after, &data) != Success)
    return {};
  std::string out;
  if (data) {
    // The library hands 32-bit items over as longs.
    const std::size_t size = format == 32 ? items * sizeof(long) : format == 16 ? items * 2 : items;
    out.assign(reinterpret_cast<const char*>(data), size);
    X().free(data);
  }
  return out;
}

// Zero stands for a property that is missing or is not exactly one long. With 8-byte longs, a
// single 32-bit item arrives as 8 bytes and passes the size check.
unsigned long Cardinal(Display* d, Window w, Atom property) {
  const std::string bytes = Property(d, w, property);
  unsigned long value = 0;
  if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

}  // namespace

ProgramWindows::ProgramWindows() {
  if (X().ok()) display_ = X().open(nullptr);
}

ProgramWindows::~ProgramWindows() {
  if (display_) X().close(D(display_));
}

// Only direct children of the root are examined, in stacking order from the bottom, and the first
// match wins.
unsigned long ProgramWindows::FindDialog(pid_t pid) {
  Display* d = D(display_);
  const Atom pidAtom = X().atom(d, "_NET_WM_PID", False);
  const Atom transientAtom = X().atom(d, "WM_TRANSIENT_FOR", False);
  Window rootOut = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!X().tree(d, X().root(d), &rootOut, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i)
    if (Cardinal(d, children[i], pidAtom) == static_cast<unsigned long>(pid) &&
        Cardinal(d, children[i], transientAtom) != 0)
      found = children[i];
  if (children) X().free(children);
  return found;
}

bool ProgramWindows::ShowsDialog(pid_t pid) { return FindDialog(pid) != 0; }

// `title` is written only on a match, and an empty `part` matches any title.
unsigned long ProgramWindows::Find(pid_t pid, const std::string& part, std::string* title) {
  Display* d = D(display_);
  const Atom pidAtom = X().atom(d, "_NET_WM_PID", False);
  const Atom transientAtom = X().atom(d, "WM_TRANSIENT_FOR", False);
  const Atom nameAtom = X().atom(d, "_NET_WM_NAME", False);
  Window rootOut = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!X().tree(d, X().root(d), &rootOut, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    if (Cardinal(d, children[i], pidAtom) != static_cast<unsigned long>(pid) ||
        Cardinal(d, children[i], transientAtom) != 0)
      continue;
    const std::string name = Property(d, children[i], nameAtom);
    if (name.find(part) == std::string::npos) continue;
    found = children[i];
    if (title) *title = name;
  }
  if (children) X().free(children);
  return found;
}

std::string ProgramWindows::Title(pid_t pid, const std::string& part) {
  std::string title;
  Find(pid, part, &title);
  return title;
}

bool ProgramWindows::CloseDialog(pid_t pid) {
  const unsigned long w = FindDialog(pid);
  return w != 0 && SendDelete(w);
}

bool ProgramWindows::Close(pid_t pid, const std::string& part) {
  const Window w = Find(pid, part, nullptr);
  return w != 0 && SendDelete(w);
}

// True means the request was sent, not that the window closed: the program may still ask a
// question or refuse.
bool ProgramWindows::SendDelete(unsigned long w) {
  Display* d = D(display_);
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = X().atom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(X().atom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = X().send(d, w, False, NoEventMask, &event) != 0;
  // XSendEvent only queues the request, and the flush pushes it out before the caller starts
  // waiting.
  X().flush(d);
  return sent;
}

}  // namespace kvtest
