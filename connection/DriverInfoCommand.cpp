#include "connection/DriverInfoCommand.h"

#include "common/ComServer.h"
#include "common/DrvinfoLib.h"
#include "common/ErrorText.h"
#include "common/FileHelpers.h"
#include "platform/com/ComPtr.h"
#include "platform/shell/ShellLaunch.h"

namespace com = kv::com;

std::string DriverInfoReadmeLink(const std::string& programFolder) {
  return "\"" + kv::shell::FileUrl(programFolder + "/readme.htm") + "#Scalar_Functions\"";
}

namespace {

void Check(com::HRESULT hr) {
  if (com::Failed(hr)) ThrowComError(hr);
}

void Show(const std::optional<std::string>& connect, const std::optional<std::string>& catalog,
          const std::string& programFolder) {
  // Registered from the program's folder when it is not yet (the start-up's attempt may have
  // failed: a full or read-only data folder).
  std::string notRegistered;
  const bool registered = RegisterComServer(kDrvinfoVersionIndependentProgId, kDrvinfoServerFile, &notRegistered);
  // Only what this command's calls leave is reported.
  com::SetErrorInfo(0, nullptr);

  com::ComPtr<com::IUnknown> unknown;
  const com::HRESULT created = com::CoCreateInstance(
      CLSID_ODBCDriverInfo61, nullptr,
      com::CLSCTX_INPROC_SERVER | com::CLSCTX_INPROC_HANDLER | com::CLSCTX_LOCAL_SERVER | com::CLSCTX_REMOTE_SERVER,
      com::IID_IUnknown, unknown.OutVoid());
  // A class that is not there because its registration failed: the user learns that, and why,
  // rather than only the creation's "Class not registered".
  if (com::Failed(created) && !registered) {
    throw DriverInfoNotRegistered(std::string(kDriverInfoNotRegisteredText) + "\n" + notRegistered + "\n\n" +
                                  GetComErrorMessage(CComError(created, TakeComErrorInfo())));
  }
  Check(created);
  Check(com::OleRun(unknown.Get()));
  com::ComPtr<IODBCDriverInfo61> info;
  Check(unknown.As(IID_IODBCDriverInfo61, info));
  unknown.Reset();

  com::Bstr connectString;
  com::Bstr catalogName;
  if (connect) connectString = com::Bstr(*connect);
  if (catalog && !catalog->empty()) catalogName = com::Bstr(*catalog);
  com::Bstr link(DriverInfoReadmeLink(programFolder));
  if ((connect && !connectString.Get()) || (catalog && !catalog->empty() && !catalogName.Get()) || !link.Get())
    ThrowComError(com::E_OUTOFMEMORY);
  Check(info->Display1(connectString.Get(), catalogName.Get(), 0, link.Get()));
}

}  // namespace

void ShowDriverInformation(const std::optional<std::string>& connect, const std::optional<std::string>& catalog,
                           const std::string& programFolder) {
  try {
    Show(connect, catalog, programFolder);
  } catch (...) {
    FreeUnusedComLibraries();
    throw;
  }
  FreeUnusedComLibraries();
}
