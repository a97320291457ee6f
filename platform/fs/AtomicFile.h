#pragma once
// Replacing a file so that a crash, a full disk or a failing write never leaves it
// half written: the new content goes into a temporary file in the same folder, is
// flushed to the disk and then renamed over the target in one step.
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kv::fs {

// Writes `data` to `path` atomically with the given mode (0600 for settings and state).
// The folder must exist. Temporary files that earlier writers of `path` left when they were
// killed mid-write are removed first (see RemoveStaleTempFiles). On failure the target is
// untouched, the temporary file is removed, `error` (when given) receives a readable text and
// `errorNumber` (when given) the errno of the failing step.
bool WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode,
                         std::string* error = nullptr, int* errorNumber = nullptr);

// The prefix of the temporary files WriteFileAtomically makes for `path` (its file name +
// ".tmp."); the name goes on with six characters (mkostemp's). A file name too long to leave
// room for that is cut, so that every name the file system takes can be written.
std::string TempFilePrefix(const std::string& path);

// Why `path` cannot name a file because a name in it, or the whole, is longer than the system
// takes: "The name of the file is too long: <n> bytes, where the file system takes at most
// 255." (a folder's is named, as the path ends with the file's). Empty when the lengths are
// fine.
std::string NameLengthFailure(const std::string& path);

// Makes a new temporary file in `folder` named `prefix` and six characters, and locks it
// (flock) for as long as the returned descriptor is open: a live writer's file is never taken
// for a leftover. `tempPath` receives its path. -1 with errno set on failure.
int CreateTempFile(const std::string& folder, const std::string& prefix, std::string& tempPath);

// Removes the temporary files that writers killed mid-write left in `folder`: regular files
// named `prefix` and exactly six letters or digits, as CreateTempFile names them, that no live
// writer holds. Nothing else is touched.
void RemoveStaleTempFiles(const std::string& folder, const std::string& prefix);
// The same for the temporary files of `path` (see TempFilePrefix).
void RemoveStaleTempFiles(const std::string& path);

// An exclusive flock on "<path>.lock" for the life of the object, which a process holds for a
// whole read-change-write of `path`, so that two processes changing one file both keep their
// change. The file itself cannot carry the lock, since every write replaces it by a new one.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool ok() const { return fd_ >= 0; }
  // Why the lock could not be taken (empty when it was).
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// A file written in pieces that replaces `path` only once it is whole: the content goes into a
// locked temporary file beside the target (named as WriteFileAtomically names its own), and
// Commit flushes it to the disk and renames it over the target in one step. Until then the
// target keeps its old bytes, and a failed or abandoned file leaves nothing behind: a full disk
// or a failing writer never costs the user the file that was there.
//
// A link is followed, so the file it points to is replaced (or made, for a link that points to
// no file yet), not the link. A replaced file keeps
// its mode (and, where the process may, its owner); a new one gets the mode a newly created
// file gets under the process's umask. A file that exists but is not a regular file (a pipe, a
// device) cannot be replaced and is written directly.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // abandons a file that was not committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Starts replacing `path` (abandoning any file this object had open). 0, or the errno of the
  // failure: EISDIR for a folder, EACCES for a file the user may not write, ENAMETOOLONG for a
  // name longer than the system takes, and whatever making the temporary file gave. `mode`,
  // when given, is the mode of the content whatever the file had (a file of settings stays
  // private).
  int Open(const std::string& path, std::optional<mode_t> mode = std::nullopt);
  // Why the last Open failed where its errno alone would not say it plainly: the folder that
  // takes no new file, "Cannot create a temporary file in \"<folder>\": <cause>", as
  // WriteFileAtomically says it (a file that exists on a file system that takes no change too);
  // a name that is too long, named (see NameLengthFailure); a folder given for a file. Empty
  // otherwise (a file the user may not write: its errno says it).
  const std::string& OpenFailure() const { return m_openFailure; }
  bool IsOpen() const { return m_fd >= 0; }
  // The file the content finally goes to.
  const std::string& Target() const { return m_target; }
  // Where the content is written meanwhile (the target itself when it is written directly).
  const std::string& WritePath() const { return m_writePath; }
  int Descriptor() const { return m_fd; }
  // Writes all of `data`; 0 or the errno of the failing write.
  int Write(std::string_view data);
  // Flushes the content to the disk and puts it in the target's place; 0, or the errno of the
  // failing step, with the temporary file removed and the target as it was.
  int Commit();
  // Closes and removes the temporary file; the target stays as it was.
  void Abandon() noexcept;

 private:
  int m_fd = -1;
  bool m_direct = false;
  std::string m_target;
  std::string m_writePath;
  std::string m_openFailure;
};

// Replaces the user's file `path` with `data` through a ReplacementFile. 0, or the errno of the
// failing step (the file as it was then); `openFailure`, when given, receives the
// ReplacementFile's OpenFailure of a failed start.
int ReplaceUserFile(const std::string& path, std::string_view data, std::string* openFailure = nullptr);

// The text of a folder that took no new temporary file: "Cannot create a temporary file in
// \"<folder>\": <the system's text of err>".
std::string TempFileFailureText(const std::string& folder, int err);

// The file-creation mask of the process, read without changing it (umask() would, for a
// moment, for every thread).
mode_t CurrentUmask();

// Reads a whole file. False with `error` when it cannot be opened or read; `missing`
// (when given) is set when the file does not exist.
bool ReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr,
                   bool* missing = nullptr);

// Makes a folder and its parents with the given mode for the folders it creates.
bool MakeFolders(const std::string& path, mode_t mode, std::string* error = nullptr);

}  // namespace kv::fs
