#include "platform/shell/ShellLaunch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace kv::shell {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::string FileUrl(const std::string& path) {
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    if (!ec) abs = p.string();
  }
  static const char digits[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : abs) {
    if (IsUnreserved(c) || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += digits[c >> 4];
      url += digits[c & 15];
    }
  }
  return url;
}

bool IsAllowedLink(const std::string& url) {
  const std::string lower = LowerAscii(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
         lower.rfind("file:", 0) == 0;
}

namespace {

// Starts the program without a shell; false with a readable error when it cannot start.
bool Spawn(const std::vector<std::string>& argv, const std::string& workingFolder, pid_t& pid,
           std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    SetError(error, "No program to start.");
    return false;
  }
  if (!workingFolder.empty()) {
    struct stat st;
    if (stat(workingFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetError(error, "The folder \"" + workingFolder + "\" does not exist.");
      return false;
    }
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // posix_spawnp reports a program that cannot be executed as its own result, so a
  // missing program is an error here and not a silent child exit.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  // The program outlives us and gets no terminal signals of ours.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    if (rc == ENOENT)
      SetError(error, "The program \"" + argv[0] + "\" was not found.");
    else
      SetError(error, "Cannot start \"" + argv[0] + "\": " + std::strerror(rc));
    return false;
  }
  return true;
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

const char* OpenerStatusText(int status) {
  switch (status) {
    case 1: return "error in command line syntax";
    case 2: return "the file does not exist";
    case 3: return "no program to open it was found";
    case 4: return "the program that opens it failed";
    default: return "failed";
  }
}

// What the opener's exit status says: empty when it opened the target.
std::string OpenerResult(int status, const std::string& target) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return "The desktop could not open '" + target + "': xdg-open ended with " +
         (code >= 0 ? "status " + std::to_string(code) + " (" + OpenerStatusText(code) + ")"
                    : std::string("a signal")) +
         ".";
}

// The desktop's opener hands the target to its program and ends with a status that says
// whether that worked. It is waited for however long it takes: an opener that fails slowly
// has failed all the same. Empty when it opened the target.
std::string AwaitOpener(pid_t pid, const std::string& target) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, 0);
    if (done == pid) return OpenerResult(status, target);
    if (done < 0 && errno == EINTR) continue;
    return {};  // reaped elsewhere: nothing more to learn
  }
}

// What the opener is given for a document or link; false with the error when it is refused.
bool OpenerTarget(const std::string& documentOrLink, std::string& target, std::string* error) {
  target = documentOrLink;
  if (documentOrLink.empty()) {
    SetError(error, "Nothing to open.");
    return false;
  }
  const bool looksLikeUrl = documentOrLink.find("://") != std::string::npos ||
                            LowerAscii(documentOrLink.substr(0, 5)) == "file:";
  if (looksLikeUrl) {
    if (!IsAllowedLink(documentOrLink)) {
      SetError(error, "Only http, https and file links can be opened: \"" + documentOrLink + "\".");
      return false;
    }
    return true;
  }
  struct stat st;
  if (stat(documentOrLink.c_str(), &st) != 0) {
    SetError(error, "File or path specified by '" + documentOrLink + "' not found.");
    return false;
  }
  target = FileUrl(documentOrLink);
  return true;
}

// The folder the file manager shows for a path: the path itself, or a file's folder.
bool FolderTarget(const std::string& path, std::string& target, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetError(error, "File or path specified by '" + path + "' not found.");
    return false;
  }
  target = FileUrl(S_ISDIR(st.st_mode) ? path : std::filesystem::absolute(path).parent_path().string());
  return true;
}

bool RunOpener(const std::string& target, std::string* error) {
  pid_t pid = -1;
  if (!Spawn({"xdg-open", target}, {}, pid, error)) return false;
  const std::string failed = AwaitOpener(pid, target);
  if (failed.empty()) return true;
  SetError(error, failed);
  return false;
}

std::unique_ptr<StartedOpener> StartOpener(const std::string& target, std::string* error) {
  pid_t pid = -1;
  if (!Spawn({"xdg-open", target}, {}, pid, error)) return nullptr;
  return std::make_unique<StartedOpener>(pid, target);
}

}  // namespace

bool StartProgram(const std::vector<std::string>& argv, const std::string& workingFolder,
                  std::string* error) {
  pid_t pid = -1;
  if (!Spawn(argv, workingFolder, pid, error)) return false;
  // Started: reap it whenever it ends, without making the caller wait.
  ReapInBackground(pid);
  return true;
}

bool OpenWithDefaultProgram(const std::string& documentOrLink, std::string* error) {
  std::string target;
  return OpenerTarget(documentOrLink, target, error) && RunOpener(target, error);
}

bool ShowInFileManager(const std::string& path, std::string* error) {
  std::string target;
  return FolderTarget(path, target, error) && RunOpener(target, error);
}

StartedOpener::StartedOpener(int pid, std::string target) : pid_(pid), target_(std::move(target)) {}

std::unique_ptr<StartedOpener> StartedOpener::Ended(std::string error) {
  auto opener = std::make_unique<StartedOpener>(-1, std::string());
  opener->ended_ = true;
  opener->error_ = std::move(error);
  return opener;
}

StartedOpener::~StartedOpener() {
  // Reaped if it has ended; one still running runs on.
  if (!ended_ && pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
}

void StartedOpener::LeaveRunning() {
  if (ended_ || pid_ <= 0) return;
  ended_ = true;
  ReapInBackground(pid_);
}

bool StartedOpener::HasEnded(std::string& error) {
  if (!ended_) {
    int status = 0;
    pid_t done = -1;
    do {
      done = waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) return false;
    ended_ = true;
    // Reaped elsewhere: nothing more to learn.
    if (done == pid_) error_ = OpenerResult(status, target_);
  }
  error = error_;
  return true;
}

std::unique_ptr<StartedOpener> StartOpening(const std::string& documentOrLink, std::string* error) {
  std::string target;
  if (!OpenerTarget(documentOrLink, target, error)) return nullptr;
  return StartOpener(target, error);
}

std::unique_ptr<StartedOpener> StartShowingInFileManager(const std::string& path, std::string* error) {
  std::string target;
  if (!FolderTarget(path, target, error)) return nullptr;
  return StartOpener(target, error);
}

}  // namespace kv::shell
