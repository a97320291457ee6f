/*
 * Turns failure numbers into sentences along two routes. System error numbers and result codes
 * share one lookup that tries a fixed table, then the C library's text, then a numbered or
 * hexadecimal fallback; file failures go from errno to a cause and from the cause to a fixed
 * sentence. A thrown component error carries its code and the thread's information, and its
 * sentence is worked out when first asked for. The source of that information is one process-wide
 * pointer, whereas errno is read at the moment of the call, so ask for its text before another
 * call changes it.
 */
#include "common/ErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/ComServer.h"
#include "common/StringHelpers.h"

namespace {


struct KnownResult {
  std::uint32_t hr;
  const char* text;
};

// Codes the component runtime, its servers and the automation-style interfaces report.
constexpr KnownResult kKnownResults[] = {
    {0x80004001u, "Not implemented"},
    {0x80004002u, "No such interface supported"},
    {0x80004003u, "Invalid pointer"},
    {0x80004004u, "Operation aborted"},
    {0x80004005u, "Unspecified error"},
    {0x8000FFFFu, "Catastrophic failure"},
    {0x80070005u, "Access is denied."},
    {0x80070006u, "The handle is invalid."},
    {0x8007000Eu, "Not enough memory resources are available to complete this operation."},
    {0x80070057u, "The parameter is incorrect."},
    {0x8007007Eu, "The specified module could not be found."},
    {0x8007007Fu, "The specified procedure could not be found."},
    {0x80040110u, "Class does not support aggregation (or class object is remote)"},
    {0x80040111u, "ClassFactory cannot supply requested class"},
    {0x80040154u, "Class not registered"},
    {0x800401F0u, "CoInitialize has not been called."},
    {0x800401F3u, "Invalid class string"},
    {0x80020003u, "Member not found."},
    {0x80020005u, "Type mismatch."},
    {0x80020006u, "Unknown name."},
    {0x80020009u, "Exception occurred."},
    {0x8002000Eu, "Invalid number of parameters."},
};

// The C library's text for an errno, or nothing when it knows none.
std::optional<std::string> ErrnoText(int err) {
  char buf[256];
  buf[0] = '\0';
  // GNU strerror_r returns the text (possibly a static one); it never fails.
  const char* text = strerror_r(err, buf, sizeof buf);
  // An empty answer and the library's "Unknown error N" both count as no text, which lets callers
  // go on to their own fallback.
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::string s(text);
  if (s.rfind("Unknown error", 0) == 0) return std::nullopt;
  return s;
}

// The value is passed as unsigned long, so the format must hold exactly one conversion with the
// "l" modifier, as in "%08lx".
std::string Hex(const char* format, std::uint32_t value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, static_cast<unsigned long>(value));
  return buf;
}

// The component runtime's per-thread slot, unless a caller names another source.
ComErrorInfoSource g_infoSource = &TakeComErrorInfo;

// Removes one trailing line break ("\n" or "\r\n").
void DropOneLineBreak(std::string& s) {
  if (!s.empty() && s.back() == '\n') {
    s.pop_back();
    if (!s.empty() && s.back() == '\r') s.pop_back();
  }
}

}  // namespace

KvResult ResultFromErrno(int err) {
  // Zero stays zero and a negative value is taken to be a result code already. A positive one goes
  // into the low 16 bits: ENOENT (2) becomes 0x80070002, which is negative as a KvResult.
  if (err <= 0) return static_cast<KvResult>(err);
  return static_cast<KvResult>(0x80070000u | (static_cast<std::uint32_t>(err) & 0xFFFFu));
}

std::string ResultCodeMessage(KvResult hr) {
  try {
    const auto u = static_cast<std::uint32_t>(hr);
    // The table is searched before the errno branch and therefore wins: 0x80070005 reads "Access
    // is denied.", not the C library's text for errno 5.
    for (const auto& k : kKnownResults) {
      if (k.hr == u) return k.text;
    }
    if ((u & 0xFFFF0000u) == 0x80070000u) {
      if (auto t = ErrnoText(static_cast<int>(u & 0xFFFFu))) {
        DropOneLineBreak(*t);
        return *t;
      }
    }
    // Codes in this range are shown by their distance from 0x80040200: 0x80040205 gives "IDispatch
    // error #5". 0x80040200 itself is outside and gets the hexadecimal text.
    if (u >= 0x80040201u && u <= 0x8004FFFFu) {
      return "IDispatch error #" + std::to_string(u - 0x80040200u);
    }
    return Hex("Unknown error 0x%0lX", u);
  } catch (...) {
    return kUnknownErrorText;
  }
}

std::string GetErrorText(long code) {
  try {
    // errno is read before any other work here, since later library calls may overwrite it.
    if (code == 0) code = errno;
    if (code == 0) return std::string();
    std::string text;
    if (code > 0) {
      if (auto t = ErrnoText(static_cast<int>(code))) {
        text = *t;
      } else {
        // A number the C library has no text for ends in the hexadecimal form: 9999 becomes
        // 0x8007270F and reads "Unknown error 0x8007270F".
        text = ResultCodeMessage(ResultFromErrno(static_cast<int>(code)));
      }
    } else {
      text = ResultCodeMessage(static_cast<KvResult>(code));
    }
    return Trim(text);
  } catch (...) {
    return kUnknownErrorText;
  }
}

// The returned reference is the caller's own `text`, so it is valid for as long as that string is.
const std::string& GetErrorText(long code, std::string& text) {
  text = GetErrorText(code);
  return text;
}

std::string GetLastErrorMessage() { return GetErrorText(0); }
void GetLastErrorMessage(std::string& text) { text = GetErrorText(0); }

CComError::CComError(KvResult hr, std::optional<ComErrorInfo> info)
    : m_hr(hr), m_info(std::move(info)) {}

// The flag is set after the assignment, so if building the text throws, the next call tries again.
// The reference points into this object and must not outlive it.
const std::string& CComError::ErrorMessage() const {
  if (!m_haveMessage) {
    m_message = ResultCodeMessage(m_hr);
    m_haveMessage = true;
  }
  return m_message;
}

// The pointer belongs to the cached message and lasts as long as the exception object. Since
// what() may not throw, a failure to build the message yields the constant text.
const char* CComError::what() const noexcept {
  try {
    return ErrorMessage().c_str();
  } catch (...) {
    return kUnknownErrorText;
  }
}

// Without error information, 0x80004005 gives "HRESULT: 0x80004005; Error: Unspecified error".
// With it, both labels appear even when their values are empty, and the final trim removes the
// blank an empty description leaves at the end.
std::string GetComErrorMessage(const CComError& error) {
  try {
    std::string text = Hex("HRESULT: 0x%08lx", static_cast<std::uint32_t>(error.Error())) +
                       "; Error: " + error.ErrorMessage();
    if (const auto& info = error.ErrorInfo()) {
      text += "\nSource: " + info->source + "; Description: " + info->description;
    }
    return Trim(text);
  } catch (...) {
    return kUnknownErrorText;
  }
}

void GetComErrorMessage(const CComError& error, std::string& text) {
  text = GetComErrorMessage(error);
}

void SetComErrorInfoSource(ComErrorInfoSource source) { g_infoSource = source; }

// With the default source, taking the information empties the thread's slot, so a second throw for
// the same failure would carry none.
void ThrowComError(KvResult hr) {
  std::optional<ComErrorInfo> info;
  if (g_infoSource != nullptr) info = g_infoSource();
  throw CComError(hr, std::move(info));
}

// Several errno values share a cause, and anything unlisted, 0 included, is generic. End of file
// is never returned, as no errno stands for it. A new case must differ in value from the existing
// ones: EWOULDBLOCK equals EAGAIN on Linux and would not compile beside it.
int FileErrorCauseFromErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR: return kFileBadPath;
    case EMFILE:
    case ENFILE: return kFileTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS: return kFileAccessDenied;
    case EBADF: return kFileInvalid;
    case EBUSY: return kFileRemoveCurrentDir;
    case EMLINK: return kFileDirectoryFull;
    case ESPIPE:
    case EOVERFLOW: return kFileBadSeek;
    case EIO: return kFileHardIO;
    case ETXTBSY: return kFileSharingViolation;
    case EAGAIN:
    case EDEADLK:
    case ENOLCK: return kFileLockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kFileDiskFull;
    default: return kFileGeneric;
  }
}

std::string FileExceptionText(int cause) {
  switch (cause) {
    case kFileNotFound: return "The file could not be located.";
    case kFileBadPath: return "All or part of the path is invalid.";
    case kFileTooManyOpen: return "The permitted number of open files was exceeded.";
    case kFileAccessDenied: return "The file could not be accessed.";
    case kFileInvalid: return "There was an attempt to use an invalid file handle.";
    case kFileRemoveCurrentDir: return "The current working directory cannot be removed.";
    case kFileDirectoryFull: return "There are no more directory entries.";
    case kFileBadSeek: return "There was an error trying to set the file pointer.";
    case kFileHardIO: return "There was a hardware error.";
    case kFileSharingViolation: return "SHARE.EXE was not loaded, or a shared region was locked.";
    case kFileLockViolation: return "There was an attempt to lock a region that was already locked.";
    case kFileDiskFull: return "The disk is full.";
    case kFileEndOfFile: return "The end of file was reached.";
    default: return "An unspecified error occurred.";
  }
}

void FileExceptionText(std::string& text, int cause) { text = FileExceptionText(cause); }
std::string GetFileExceptionMessage(int cause) { return FileExceptionText(cause); }
void GetFileExceptionMessage(std::string& text, int cause) { text = FileExceptionText(cause); }

std::string FileWriteFailureText(int err, const std::string& detail) {
  return detail.empty() ? FileExceptionText(FileErrorCauseFromErrno(err)) : detail;
}

// "State:S0022,Native:207,Origin:[x]" becomes "State: S0022; Native: 207; Origin: [x]". Apply it
// once per text, because a second pass would add another blank after "State:".
void TidyDBErrorText(std::string& errorText, std::string& stateText) noexcept {
  try {
    std::string state = Trim(stateText);
    state = ReplaceAll(state, "State:", "State: ");
    state = ReplaceAll(state, ",Native:", "; Native: ");
    state = ReplaceAll(state, ",Origin:", "; Origin: ");
    std::string error = TrimRight(errorText);
    // Both results are finished before either argument is touched, so an exception leaves the
    // caller's two texts as they were.
    stateText = std::move(state);
    errorText = std::move(error);
  } catch (...) {
  }
}

std::string FormatDBErrorMessage(const std::string& errorText, const std::string& stateText) {
  if (errorText.empty() && stateText.empty()) return kUnknownErrorText;
  if (errorText.empty()) return stateText;
  if (stateText.empty()) return errorText;
  return errorText + "\n" + stateText;
}
