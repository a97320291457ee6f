#pragma once
// Starting programs and opening documents and links with the desktop's default program.
// Programs are started from an argument vector, never through a shell, so no file name
// or link text can change what runs.
#include <memory>
#include <string>
#include <vector>

namespace kv::shell {

// A fully percent-encoded "file://" URL of an absolute path: every byte but the
// unreserved characters (letters, digits, "-", ".", "_", "~") and "/" is written "%XX".
// A relative path is made absolute against the current folder first.
std::string FileUrl(const std::string& path);

// True for the links the program opens: http, https and file URLs (scheme without
// regard to case, followed by "://" for http/https and ":" for file).
bool IsAllowedLink(const std::string& url);

// Starts `argv[0]` (searched on PATH when it has no "/") with the arguments, in
// `workingFolder` when it is not empty, without waiting for it; the child is reaped in
// the background. False with a readable `error` when it cannot be started (program
// missing, folder missing, ...).
bool StartProgram(const std::vector<std::string>& argv, const std::string& workingFolder,
                  std::string* error);

// Opens a document (an absolute or relative path) or a link (IsAllowedLink) with the
// desktop's default program (xdg-open). Documents must exist; other links are refused. The
// opener's exit status is waited for, however long the opener takes: an opener that failed
// is an error, with its status in `error`. Call it where waiting is no harm (a worker);
// a window uses StartOpening.
bool OpenWithDefaultProgram(const std::string& documentOrLink, std::string* error);

// Shows a file's folder in the desktop's file manager; the opener is waited for as above.
bool ShowInFileManager(const std::string& path, std::string* error);

// An opener started without waiting for it. Nothing waits here either: HasEnded looks, and
// whoever started it looks again later (no thread is left behind, so the code that started it
// may be unloaded once it stopped looking).
class StartedOpener {
 public:
  StartedOpener(int pid, std::string target);
  // One that has ended already, with `error` (empty when it opened its target).
  static std::unique_ptr<StartedOpener> Ended(std::string error);
  // An opener still running is left to run.
  ~StartedOpener();
  StartedOpener(const StartedOpener&) = delete;
  StartedOpener& operator=(const StartedOpener&) = delete;

  // True once the opener has ended, with its failure in `error` (empty when it opened its
  // target). Never waits.
  bool HasEnded(std::string& error);
  // No one looks any more: an opener still running runs on and is reaped whenever it ends.
  void LeaveRunning();

 private:
  int pid_ = -1;
  std::string target_;
  bool ended_ = false;
  std::string error_;
};

// As OpenWithDefaultProgram and ShowInFileManager, without waiting: null with `error` when
// the opener cannot even be started (nothing to open, a refused link, a missing file, no
// opener); otherwise the started opener.
std::unique_ptr<StartedOpener> StartOpening(const std::string& documentOrLink, std::string* error);
std::unique_ptr<StartedOpener> StartShowingInFileManager(const std::string& path, std::string* error);

}  // namespace kv::shell
