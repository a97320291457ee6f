/*
 * Looks up class ids through the component runtime and registers a component from the program's
 * folder. RegisterComServer first accepts an existing registration whose server passes the check,
 * then examines the file, then runs its registration. After a failure it asks TakeComErrorInfo for
 * the component's own description before falling back to the result code.
 */
#include "common/ComServer.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "common/StringHelpers.h"
#include "platform/com/ComPtr.h"
#include "platform/paths/UserFolders.h"

namespace com = kv::com;

bool IsProgIdRegistered(const std::string& text) {
  try {
    com::CLSID clsid;
    if (!text.empty() && text.front() == '{') return com::Succeeded(com::CLSIDFromString(text, &clsid));
    return com::Succeeded(com::CLSIDFromProgID(text, &clsid));
  } catch (...) {
    return false;
  }
}

bool RegisterComServer(const std::string& progId, const std::string& serverFileName, std::string* whyNot) {
  auto fail = [whyNot](std::string reason) {
    if (whyNot) *whyNot = Trim(reason).empty() ? std::string(kUnknownErrorText) : Trim(reason);
    return false;
  };
  try {
    // A registration that names a server outside this program's folder (another build or
    // installation of the program) cannot be loaded from here: it is replaced.
    com::CLSID clsid;
    if (IsProgIdRegistered(progId) && com::Succeeded(com::CLSIDFromProgID(progId, &clsid)) &&
        com::Succeeded(com::CheckClassServer(clsid)))
      return true;
    const std::string path = kv::paths::ProgramFolder() + "/" + serverFileName;
    struct stat st {};
    // 0 stands for a regular file; anything else that exists, such as a folder, is reported as
    // EISDIR, and a failed stat by its errno.
    const int found = ::stat(path.c_str(), &st) == 0 ? (S_ISREG(st.st_mode) ? 0 : EISDIR) : errno;
    if (found != 0) return fail("'" + path + "'\n" + GetFileExceptionMessage(FileErrorCauseFromErrno(found)));
    // Clears what an earlier call left on this thread, so that an old description is not taken for
    // the reason of this failure.
    com::SetErrorInfo(0, nullptr);
    const com::HRESULT hr = com::RegisterServerFile(path, true);
    if (com::Succeeded(hr)) return true;
    std::optional<ComErrorInfo> info = TakeComErrorInfo();
    if (info && !Trim(info->description).empty()) return fail(info->description);
    return fail(CComError(hr).ErrorMessage());
  } catch (const std::bad_alloc&) {
    return fail(kMemoryExceptionText);
  } catch (...) {
    return fail(kUnknownErrorText);
  }
}

std::optional<ComErrorInfo> TakeComErrorInfo() {
  try {
    auto info = com::ComPtr<com::IErrorInfo>();
    // S_FALSE, the answer when there is no error object, is a success code too, hence the
    // comparison with S_OK.
    if (com::GetErrorInfo(0, info.Out()) != com::S_OK || !info) return std::nullopt;
    com::Bstr source;
    com::Bstr description;
    info->GetSource(source.Out());
    info->GetDescription(description.Out());
    return ComErrorInfo{source.Utf8(), description.Utf8()};
  } catch (...) {
    return std::nullopt;
  }
}
