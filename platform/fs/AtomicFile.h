#pragma once
// Replacing a file so that a crash, a full disk or a failing write never leaves it
// half written: the new content goes into a temporary file in the same folder, is
// flushed to the disk and then renamed over the target in one step.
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
// ".tmp."); the name goes on with six characters (mkostemp's).
std::string TempFilePrefix(const std::string& path);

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

// Reads a whole file. False with `error` when it cannot be opened or read; `missing`
// (when given) is set when the file does not exist.
bool ReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr,
                   bool* missing = nullptr);

// Makes a folder and its parents with the given mode for the folders it creates.
bool MakeFolders(const std::string& path, mode_t mode, std::string* error = nullptr);

}  // namespace kv::fs
