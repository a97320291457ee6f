#pragma once
// Replacing a file so that a crash, a full disk or a failing write never leaves it
// half written: the new content goes into a temporary file in the same folder, is
// flushed to the disk and then renamed over the target in one step.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kv::fs {

// Writes `data` to `path` atomically with the given mode (0600 for settings and state).
// The folder must exist. On failure the target is untouched, the temporary file is
// removed, `error` (when given) receives a readable text and `errorNumber` (when given) the
// errno of the failing step.
bool WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode,
                         std::string* error = nullptr, int* errorNumber = nullptr);

// The prefix of the temporary files WriteFileAtomically makes for `path` (its file name +
// ".tmp."), so that a caller holding an exclusive lock can sweep up the leftovers of a
// writer that was killed mid-write.
std::string TempFilePrefix(const std::string& path);

// Removes leftover temporary files of `path` (see TempFilePrefix). Only safe while no
// other writer of the same file can be running.
void RemoveStaleTempFiles(const std::string& path);

// Reads a whole file. False with `error` when it cannot be opened or read; `missing`
// (when given) is set when the file does not exist.
bool ReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr,
                   bool* missing = nullptr);

// Makes a folder and its parents with the given mode for the folders it creates.
bool MakeFolders(const std::string& path, mode_t mode, std::string* error = nullptr);

}  // namespace kv::fs
