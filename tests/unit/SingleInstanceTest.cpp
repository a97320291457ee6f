/*
 * Runs a real listener on a Unix socket in a temporary folder and sends it open commands, checking
 * which are taken, which are refused and what becomes of the socket file. A test that needs the
 * outcome passes the handler of a collector to the server's start, sends through the socket, then
 * waits on the collector. The pure text checks of a command come first, without a socket. The last
 * test forks, so that a client with another user id can connect.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/SingleInstance.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Collects what the listening side hands over.
struct Received {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> commands;
  // The closure keeps a pointer to this object, so the object must outlive the server. The tests
  // declare it before the server, which is therefore destroyed first.
  kv::InstanceServer::Handler Handler() {
    return [this](const std::string& c) {
      std::lock_guard lock(mutex);
      commands.push_back(c);
      cv.notify_all();
    };
  }
  // Returns a copy made under the lock. After 20 seconds it returns whatever has arrived, so a
  // lost command fails the caller's comparison instead of hanging the test.
  std::vector<std::string> WaitFor(std::size_t n) {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return commands.size() >= n; });
    return commands;
  }
};

// The temporary stream closes at the end of its statement, so the content is written before the
// path is returned.
std::string MakeFile(const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name;
  std::ofstream(path) << "select 1;\n";
  return path;
}

}  // namespace

TEST(SingleInstance, OpenCommandFormAndWhatIsPassedOn) {
  std::string dir = kvtest::MakeTempDir("si");
  std::string file = MakeFile(dir, "q one.sql");
  std::string path;
  ASSERT_TRUE(kv::ParseOpenCommand(kv::MakeOpenCommand(file), path));
  EXPECT_EQ(path, file);
  EXPECT_FALSE(kv::ParseOpenCommand("[open(\"no closing quote", path));
  EXPECT_FALSE(kv::ParseOpenCommand("[print(\"/x\")]", path));

  struct Case {
    std::string command;
    bool accepted;
  } cases[] = {
      {kv::MakeOpenCommand(file), true},
      {kv::MakeOpenCommand(dir), false},                        // a folder
      {kv::MakeOpenCommand(dir + "/missing.sql"), false},       // no such file
      {kv::MakeOpenCommand("q one.sql"), false},                // relative
      {"[print(\"" + file + "\")]", false},                     // another command
      {"[OPEN(\"" + file + "\")]", false},                      // the form is exact
  };
  for (const auto& c : cases) EXPECT_EQ(kv::IsAcceptableOpenCommand(c.command), c.accepted) << c.command;
}

TEST(SingleInstance, RunningInstanceTakesOnlyTheOpenCommandOfARegularFile) {
  std::string dir = kvtest::MakeTempDir("si");
  std::string socketPath = dir + "/s.sock";
  std::string file = MakeFile(dir, "a.sql");
  Received received;
  kv::InstanceServer server;
  ASSERT_TRUE(server.Start(socketPath, received.Handler()));

  // A second listener on the same socket is refused while the first runs.
  kv::InstanceServer second;
  EXPECT_FALSE(second.Start(socketPath, nullptr));

  // The two refused commands go first: had either been handed over, it would stand before the
  // accepted one in the list compared below.
  EXPECT_FALSE(kv::SendToRunningInstance(socketPath, "[print(\"" + file + "\")]"));
  EXPECT_FALSE(kv::SendToRunningInstance(socketPath, kv::MakeOpenCommand(dir)));
  EXPECT_TRUE(kv::SendToRunningInstance(socketPath, kv::MakeOpenCommand(file)));
  auto got = received.WaitFor(1);
  EXPECT_EQ(got, std::vector<std::string>{kv::MakeOpenCommand(file)});

  server.Stop();
  EXPECT_FALSE(fs::exists(socketPath));
  EXPECT_FALSE(kv::SendToRunningInstance(socketPath, kv::MakeOpenCommand(file)));
}

TEST(SingleInstance, StaleSocketOfAnEndedProgramIsReplaced) {
  std::string dir = kvtest::MakeTempDir("si");
  std::string socketPath = dir + "/s.sock";
  {  // a socket file that nobody listens on any more
    // bind creates the socket file and close does not remove it, which leaves a path where nobody
    // answers. Binding to an existing path fails, so Start has to clear it first.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  Received received;
  kv::InstanceServer server;
  ASSERT_TRUE(server.Start(socketPath, received.Handler()));
  std::string file = MakeFile(dir, "b.sql");
  EXPECT_TRUE(kv::SendToRunningInstance(socketPath, kv::MakeOpenCommand(file)));

  // A regular file in the socket's place is never removed.
  server.Stop();
  std::string notSocket = MakeFile(dir, "plain");
  kv::InstanceServer third;
  EXPECT_FALSE(third.Start(notSocket, nullptr));
  EXPECT_TRUE(fs::is_regular_file(notSocket));
}

TEST(SingleInstance, SocketFolderIsPrivateToTheUser) {
  std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string path = kv::InstanceSocketPath();
  ASSERT_EQ(path, runtime + "/Marlowen/KVODBC61.sock");
  struct stat st {};
  ASSERT_EQ(::stat((runtime + "/Marlowen").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod((runtime + "/Marlowen").c_str(), 0755);
  // Asking for the path also repairs the folder: its mode, widened to 0755 just above, must be
  // 0700 again after this call.
  EXPECT_FALSE(kv::InstanceSocketPath().empty());
  ASSERT_EQ(::stat((runtime + "/Marlowen").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SingleInstance, ConnectionFromAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  // Folder, file and socket are opened to everyone below, so file permissions cannot stop the
  // child and the refusal has to come from the listener.
  std::string dir = kvtest::MakeTempDir("si");
  ::chmod(dir.c_str(), 0777);
  ::chmod(kvtest::TempHome().c_str(), 0755);
  std::string socketPath = dir + "/s.sock";
  std::string file = MakeFile(dir, "c.sql");
  ::chmod(file.c_str(), 0644);
  Received received;
  kv::InstanceServer server;
  ASSERT_TRUE(server.Start(socketPath, received.Handler()));
  ::chmod(socketPath.c_str(), 0777);

  // The child reports by exit code: 0 not taken, 1 taken, 3 ids not changed, 4 no connection. The
  // group is changed first, since giving up root also gives up the right to do so. _exit keeps the
  // child from running the parent's destructors and remaining tests.
  pid_t child = ::fork();
  if (child == 0) {
    // A plain client that sends the command without checking who listens.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(4);
    // MSG_NOSIGNAL turns a dropped connection into an error return; SIGPIPE would kill the child
    // and fail the WIFEXITED check.
    std::string command = kv::MakeOpenCommand(file);
    // The listener may drop the connection before the command is written: not taken.
    if (::send(fd, command.data(), command.size(), MSG_NOSIGNAL) < 0) ::_exit(0);
    ::shutdown(fd, SHUT_WR);
    // Starts as 0, so a connection closed without a reply counts as not taken.
    char reply = 0;
    ::_exit(::read(fd, &reply, 1) == 1 && reply == '1' ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // not taken

  // The same command from this user is taken, and it is the only one handed over.
  EXPECT_TRUE(kv::SendToRunningInstance(socketPath, kv::MakeOpenCommand(file)));
  EXPECT_EQ(received.WaitFor(1).size(), 1u);
  ::chmod(kvtest::TempHome().c_str(), 0700);
}
