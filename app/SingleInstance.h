#pragma once
// One running program per user takes the shell's open command from later starts: a later
// start that names a file hands "[open("path")]" to it over a Unix socket in the user's
// runtime folder and ends. The folder is the user's own (0700), the peer's user id is
// checked on both ends, and only the open command for an existing regular file is passed on.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace kv {

// "$XDG_RUNTIME_DIR/Marlowen/KVODBC61.sock" (without XDG_RUNTIME_DIR a private folder in the
// temporary folder). Creates the folder with mode 0700; empty when no safe folder exists.
std::string InstanceSocketPath();

// The open command of a file, and its parsing: the command begins with [open(" and the path
// runs to the next double quote. False when the form is wrong.
std::string MakeOpenCommand(const std::string& path);
bool ParseOpenCommand(const std::string& command, std::string& path);

// The open command is passed on only for an absolute path naming an existing regular file.
bool IsAcceptableOpenCommand(const std::string& command);

// Sends the command to the program listening on `socketPath` and waits for its answer.
// True when that program took the command.
bool SendToRunningInstance(const std::string& socketPath, const std::string& command);

// The listening side. Every accepted command is handed to the callback on the listener's
// own thread; the callback must pass it to the UI thread itself.
class InstanceServer {
 public:
  using Handler = std::function<void(const std::string& command)>;
  InstanceServer() = default;
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

  // False when another program already listens there or the socket cannot be made.
  bool Start(const std::string& socketPath, Handler handler);
  void Stop();
  bool IsListening() const { return m_fd >= 0; }

 private:
  void Run();
  void Serve(int client);

  int m_fd = -1;
  int m_wakeRead = -1;
  int m_wakeWrite = -1;
  std::string m_path;
  Handler m_handler;
  std::thread m_thread;
};

// When the command line (the bytes the program was given) is a single file argument whose path
// is UTF-8 and another instance listens, hands the file to it. True when it was taken: this start then ends at once.
bool HandOverToRunningInstance(int argc, char** argv);

}  // namespace kv
