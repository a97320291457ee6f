#pragma once
// Reading and writing SQL documents on disk.
#include <cstdint>
#include <string>

#include "querywin/SqlText.h"

namespace kv::sqlfile {

// Files of this many bytes or more are refused.
constexpr std::uint64_t kMaxFileSize = 0x0FFFFFFF;  // 268,435,455

// What the document remembers of its file to notice changes made elsewhere.
struct FileStatus {
  bool valid = false;
  std::int64_t mtimeNs = 0;  // modification time, nanoseconds since the epoch
  std::uint64_t size = 0;
};

// Status of the file, or an invalid status when it cannot be read.
FileStatus GetFileStatus(const std::string& path);

// A file counts as unchanged only when both its time and its size are the same.
bool IsUnchanged(const FileStatus& remembered, const FileStatus& now);

// BrokenMark: the file's bytes are not what its byte-order mark declares; it is not read.
enum class ReadResult { Ok, NotFound, TooLarge, Failed, BrokenMark };

struct LoadedFile {
  ReadResult result = ReadResult::Failed;
  std::string text;  // UTF-8
  sqltext::FileEncoding encoding;
  sqltext::LineEnd lineEnd = sqltext::LineEnd::Lf;
  FileStatus status;
  std::string error;  // system text when result is Failed, the cause when it is BrokenMark
};

// Every reader of SQL files reads them here: the editor (and so the command line), Find in
// Files and the contents filter of remembered files.
LoadedFile ReadSqlFile(const std::string& path);

// Why a file was not read, without its path; empty when it was.
std::string ReadErrorText(const LoadedFile& file);

// Writes the bytes to path safely: a temporary file in the same folder, flushed to disk,
// then renamed over the target, so that a failure leaves the target as it was. A link is
// followed so that the file it points to is replaced, not the link. An existing target's
// permission bits are kept. Returns an empty text on success, else the reason.
std::string WriteFileSafely(const std::string& path, const std::string& bytes);

// The message texts the document shows for refused files ('%s' is the path).
std::string NotFoundMessage(const std::string& path);
std::string TooLargeMessage(const std::string& path);

}  // namespace kv::sqlfile
