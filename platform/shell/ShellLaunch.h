#pragma once
// Starting programs and opening documents and links with the desktop's default program.
// Programs are started from an argument vector, never through a shell, so no file name
// or link text can change what runs.
#include <functional>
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

// What an opener started without waiting reports once it has ended: an empty error when it
// opened its target. Called on a thread of the opener's own.
using OpenerEnded = std::function<void(const std::string& error)>;

// As OpenWithDefaultProgram and ShowInFileManager, without waiting: false with `error` when
// the opener cannot even be started (nothing to open, a refused link, a missing file, no
// opener); otherwise true, and `ended` follows once the opener has ended.
bool StartOpening(const std::string& documentOrLink, OpenerEnded ended, std::string* error);
bool StartShowingInFileManager(const std::string& path, OpenerEnded ended, std::string* error);

}  // namespace kv::shell
