#pragma once
// Readable texts for every kind of failure: system error numbers, component result codes
// (HRESULT-shaped, with their error information), file-error causes and database errors.
// None of these functions shows anything, and none raises.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// Shown or logged wherever a failure carries no text of its own.
inline constexpr const char* kUnknownErrorText = "An unknown error has occurred.";
// The text of an out-of-memory failure caught by a handler.
inline constexpr const char* kMemoryExceptionText = "Memory exception occurred.";

// Result codes of the component runtime: negative values are failures.
using KvResult = std::int32_t;

// A system error number as a failure code (facility 7, as the component runtime reports
// failed system calls).
KvResult ResultFromErrno(int err);

// The text of an error: `code` 0 means the calling thread's errno; a positive code is a
// system error number; a negative code is a failure result code. A code that stays 0 gives an
// empty text. The text is trimmed on both sides.
std::string GetErrorText(long code = 0);
const std::string& GetErrorText(long code, std::string& text);
std::string GetLastErrorMessage();
void GetLastErrorMessage(std::string& text);

// The message of a failure result code alone (without the "HRESULT:" frame).
std::string ResultCodeMessage(KvResult hr);

// Error information a component attached to the failing thread.
struct ComErrorInfo {
  std::string source;
  std::string description;
};

// A failing result code with the error information of its thread, if any.
class CComError : public std::exception {
 public:
  explicit CComError(KvResult hr, std::optional<ComErrorInfo> info = std::nullopt);
  KvResult Error() const noexcept { return m_hr; }
  // The message of the code, computed once per object.
  const std::string& ErrorMessage() const;
  const std::optional<ComErrorInfo>& ErrorInfo() const noexcept { return m_info; }
  const char* what() const noexcept override;

 private:
  KvResult m_hr;
  std::optional<ComErrorInfo> m_info;
  mutable std::string m_message;
  mutable bool m_haveMessage = false;
};

// "HRESULT: 0x%08lx; Error: %s", then "\nSource: ...; Description: ..." when the error
// carries error information; trimmed.
std::string GetComErrorMessage(const CComError& error);
void GetComErrorMessage(const CComError& error, std::string& text);

// Where ThrowComError takes the calling thread's error information from: by default the
// component runtime's per-thread slot (TakeComErrorInfo, which empties it); null for none.
using ComErrorInfoSource = std::optional<ComErrorInfo> (*)();
void SetComErrorInfoSource(ComErrorInfoSource source);

// Raises a CComError for the code with the thread's current error information.
[[noreturn]] void ThrowComError(KvResult hr);

// File-error causes, numbered as the texts below count them.
enum FileErrorCause {
  kFileNone = 0,
  kFileGeneric = 1,
  kFileNotFound = 2,
  kFileBadPath = 3,
  kFileTooManyOpen = 4,
  kFileAccessDenied = 5,
  kFileInvalid = 6,
  kFileRemoveCurrentDir = 7,
  kFileDirectoryFull = 8,
  kFileBadSeek = 9,
  kFileHardIO = 10,
  kFileSharingViolation = 11,
  kFileLockViolation = 12,
  kFileDiskFull = 13,
  kFileEndOfFile = 14,
};

// The cause of a failed file operation from its errno.
int FileErrorCauseFromErrno(int err);

// The fixed sentence of a file-error cause ("An unspecified error occurred." for any other).
std::string FileExceptionText(int cause);
void FileExceptionText(std::string& text, int cause);
std::string GetFileExceptionMessage(int cause);
void GetFileExceptionMessage(std::string& text, int cause);

// Why a file could not be written: `detail` where the writer said more than its errno does
// (the folder that takes no new file and why, a name too long, a folder given; see
// kv::fs::ReplacementFile::OpenFailure), else the fixed sentence of the errno's cause.
std::string FileWriteFailureText(int err, const std::string& detail = {});

// Normalises a database error's two texts for a message box: the state text is trimmed and
// its records read "State: X; Native: n; Origin: o"; the error text is trimmed on the right.
void TidyDBErrorText(std::string& errorText, std::string& stateText) noexcept;

// The same on a database exception object with the members m_strError and
// m_strStateNativeOrigin; a null exception does nothing.
template <class DbException>
void TidyDBErrorText(DbException* e) noexcept {
  if (e == nullptr) return;
  try {
    TidyDBErrorText(e->m_strError, e->m_strStateNativeOrigin);
  } catch (...) {
  }
}

// A database error as shown: "%s\n%s" of the error and state texts, the state text alone
// when the error text is empty, and the unknown-error text when both are.
std::string FormatDBErrorMessage(const std::string& errorText, const std::string& stateText);
