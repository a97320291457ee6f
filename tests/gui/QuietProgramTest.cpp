// The real program says nothing on stderr when nothing went wrong: neither on a plain start
// (its first query window and the data-source dialog up) nor in an unattended run that ends
// without errors.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths/UserFolders.h"
#include "support/TestEnv.h"

namespace {

std::string Program() { return kv::paths::ProgramFolder() + "/KVODBC61"; }

// Starts the program in `dir` with its stderr going to `err`; its pid. Everything the child
// needs is made before the fork: this process runs threads of its own.
pid_t Start(const std::vector<std::string>& args, const std::string& dir, const std::string& err) {
  std::vector<std::string> all = {Program()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = out >= 0 && errFd >= 0 ? fork() : -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || dup2(out, 1) < 0 || dup2(errFd, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (out >= 0) close(out);
  if (errFd >= 0) close(errFd);
  return pid;
}

// The exit status, or -1 when the program did not end within the time.
int WaitForEnd(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Whether a process shows a dialog on the display: a window of its own (by the _NET_WM_PID the
// toolkit sets on every top-level window) that is transient for another. Asked through the X
// library the toolkit has loaded into this test process already.
class DisplayWatch {
 public:
  DisplayWatch() {
    open_ = Fn<void* (*)(const char*)>("XOpenDisplay");
    close_ = Fn<int (*)(void*)>("XCloseDisplay");
    root_ = Fn<unsigned long (*)(void*)>("XDefaultRootWindow");
    tree_ = Fn<int (*)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*)>("XQueryTree");
    atom_ = Fn<unsigned long (*)(void*, const char*, int)>("XInternAtom");
    prop_ = Fn<int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                       unsigned long*, unsigned long*, unsigned char**)>("XGetWindowProperty");
    free_ = Fn<int (*)(void*)>("XFree");
    if (open_ && close_ && root_ && tree_ && atom_ && prop_ && free_) display_ = open_(nullptr);
  }
  ~DisplayWatch() {
    if (display_) close_(display_);
  }
  bool ok() const { return display_ != nullptr; }

  bool ShowsDialog(pid_t pid) {
    const unsigned long pidAtom = atom_(display_, "_NET_WM_PID", 0);
    const unsigned long transientAtom = atom_(display_, "WM_TRANSIENT_FOR", 0);
    unsigned long rootOut = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!tree_(display_, root_(display_), &rootOut, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
      found = Cardinal(children[i], pidAtom) == static_cast<unsigned long>(pid) && Cardinal(children[i], transientAtom) != 0;
    if (children) free_(children);
    return found;
  }

 private:
  template <class F>
  static F Fn(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
  // The first 32-bit item of a window's property (a window id or a number); 0 when missing.
  unsigned long Cardinal(unsigned long window, unsigned long property) {
    unsigned long type = 0, items = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    constexpr unsigned long kAnyPropertyType = 0;
    if (prop_(display_, window, property, 0, 1, 0, kAnyPropertyType, &type, &format, &items, &after, &data) != 0)
      return 0;
    unsigned long value = 0;
    // The library hands 32-bit items over as longs.
    if (data && items == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
    if (data) free_(data);
    return value;
  }

  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  unsigned long (*root_)(void*) = nullptr;
  int (*tree_)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*) = nullptr;
  unsigned long (*atom_)(void*, const char*, int) = nullptr;
  int (*prop_)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
               unsigned long*, unsigned long*, unsigned char**) = nullptr;
  int (*free_)(void*) = nullptr;
  void* display_ = nullptr;
};

}  // namespace

TEST(QuietProgram, AStartAndAnUnattendedRunWriteNothingOnStderr) {
  const std::string dir = kvtest::MakeTempDir("quiet");
  std::ofstream(dir + "/a.sql") << "select 1 as n\n";
  const std::string db = kvtest::SqliteConnectString(dir + "/t.db");

  // Unattended runs that end well: executing files with a log, and saving a result.
  const std::vector<std::vector<std::string>> runs = {{"-c", db, "-e", "a.sql", "-g", "e.log"},
                                                      {"-c", db, "-i", "a.sql", "-o", "out.csv", "-g", "i.log"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[2]);
    const std::string err = dir + "/run" + args[2] + ".err";
    const pid_t pid = Start(args, dir, err);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, WaitForEnd(pid, std::chrono::seconds(120)));
    EXPECT_EQ("", kvtest::ReadFileBytes(err));
  }

  // A plain start: the main frame, its first query window and the data-source dialog that asks
  // for the window's connection. Once the dialog is up the start is complete.
  DisplayWatch watch;
  ASSERT_TRUE(watch.ok());
  const std::string err = dir + "/start.err";
  const pid_t pid = Start({}, dir, err);
  ASSERT_GT(pid, 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < end) {
    shown = watch.ShowsDialog(pid);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ("", kvtest::ReadFileBytes(err));
}
