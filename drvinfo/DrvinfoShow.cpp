// The common body of Display and Display1: open the component's own connection, show the
// sheet over it, and turn every failure into the caller's error information.
#include <sql.h>
#include <sqlext.h>

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <new>
#include <stdexcept>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "connection/ConnectPrompts.h"
#include "connection/KVDatabase.h"
#include "connection/ServerCall.h"
#include "drvinfo/DrvinfoServer.h"
#include "platform/paths/UserFolders.h"
#include "platform/registry/RegistryStore.h"

using namespace kv::com;

namespace {

std::mutex g_windowsLock;
std::shared_ptr<IDrvinfoWindows> g_windows;

std::shared_ptr<IDrvinfoWindows> Windows() {
  std::lock_guard<std::mutex> lock(g_windowsLock);
  return g_windows;
}

// The program's readme link carries this anchor: a call from the program never prompts.
constexpr const char* kReadmeAnchor = "readme.htm#Scalar_Functions";

// Sets the failure as the thread's error information: DISP_E_EXCEPTION, or E_OUTOFMEMORY
// when the text cannot be made.
HRESULT ReportFailure(const std::string& text) {
  std::u16string description;
  try {
    description = Utf16FromUtf8(text);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  ICreateErrorInfo* create = nullptr;
  if (Failed(CreateErrorInfo(&create)) || create == nullptr) return DISP_E_EXCEPTION;
  create->SetGUID(GUID_NULL);
  std::string progId;
  try {
    if (Succeeded(ProgIDFromCLSID(CLSID_ODBCDriverInfo61, &progId))) create->SetSource(Utf16FromUtf8(progId).c_str());
  } catch (...) {
  }
  create->SetDescription(description.c_str());
  IErrorInfo* info = nullptr;
  if (Succeeded(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
  return DISP_E_EXCEPTION;
}

std::string DatabaseErrorText(CDBException& e) {
  TidyDBErrorText(&e);
  const std::string text = Trim(FormatDBErrorMessage(e.m_strError, e.m_strStateNativeOrigin));
  return text.empty() ? kUnknownErrorText : text;
}

}  // namespace

void SetDrvinfoWindows(std::shared_ptr<IDrvinfoWindows> windows) {
  std::lock_guard<std::mutex> lock(g_windowsLock);
  g_windows = std::move(windows);
}

unsigned DrvinfoOpenOptions(bool loadCursorLib, const std::string& link) {
  unsigned options = loadCursorLib ? CDatabase::useCursorLib : 0u;
  if (FindNoCase(link, kReadmeAnchor) >= 0) options |= CDatabase::noOdbcDialog;
  return options;
}

std::string DrvinfoHostOptionsKey(const std::string& hostFileName) {
  // The host's program file, with or without the extension it has on other systems.
  std::string name = hostFileName;
  if (name.size() > 4 && FindNoCase(name, ".exe", static_cast<int>(name.size()) - 4) >= 0) name.resize(name.size() - 4);
  if (FindNoCase(name, "KVADO61") == 0 && name.size() == 7)
    return "Software\\Marlowen\\Korvane (using ADO) 6.1\\Options\\Environment\\Other";
  if (FindNoCase(name, "KVODBC61") == 0 && name.size() == 8)
    return "Software\\Marlowen\\Korvane (using ODBC) 6.1\\Options\\Environment\\Other";
  return {};
}

DrvinfoExplorerLook DrvinfoExplorerLookFor(const std::string& hostFileName) {
  DrvinfoExplorerLook look;
  try {
    const std::string key = DrvinfoHostOptionsKey(hostFileName);
    if (key.empty()) return look;
    auto value = kv::reg::RegistryStore::CurrentUser().GetValue(key, "Explorer Theme");
    if (value && value->type == kv::reg::ValueType::Dword) look.theme = static_cast<int>(value->dword);
  } catch (...) {
    look.theme = 1;
  }
  return look;
}

DrvinfoExplorerLook DrvinfoHostExplorerLook() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  const std::string path(exe, static_cast<std::size_t>(n));
  return DrvinfoExplorerLookFor(path.substr(path.rfind('/') + 1));
}

HRESULT ShowDriverInfo(BSTR link, BSTR connect, BSTR catalog, std::int32_t loadCursorLib) {
  try {
    std::shared_ptr<IDrvinfoWindows> windows = Windows();
    if (windows && !windows->CanShow())
      throw std::runtime_error("The driver information sheet can only be shown from the program's main thread.");
    std::unique_ptr<IDrvinfoWindows::Scope> wait;
    if (windows) wait = windows->Wait();

    const std::string linkText = Utf8FromBstr(link);
    const unsigned options = DrvinfoOpenOptions(loadCursorLib != 0, linkText);

    CKVDatabase db;
    bool opened = false;
    if (connect != nullptr) {
      opened = OpenDatabasePrompted(db, Utf8FromBstr(connect), options);
    } else {
      // The user picks the data source with the ordinary cursor.
      wait.reset();
      opened = OpenWithDataSourceDialog(db, options);
    }
    // The user cancelled a dialog: nothing to show.
    if (!opened) return S_OK;

    const DrvinfoExplorerLook look = DrvinfoHostExplorerLook();
    if (!windows) throw std::runtime_error("The driver information sheet cannot be shown without the program's windows.");
    wait.reset();
    windows->RunSheet(db, Utf8FromBstr(catalog), loadCursorLib != 0, linkText, look);
    CloseConnectionsOffUiThread({&db});
    return S_OK;
  } catch (const ServerCallCanceled& c) {
    // The component's own connect ran out of its login time-out: a failure like any other.
    if (c.timedOut) return ReportFailure(c.text);
    // The user canceled it: no failure, but the user's answer, as a cancelled connection
    // dialog is. The call ends as it does then, once the user has read what happened.
    try {
      if (std::shared_ptr<IDrvinfoWindows> windows = Windows()) windows->ShowConnectCanceled(c.text);
    } catch (...) {
    }
    return S_OK;
  } catch (CDBException& e) {
    return ReportFailure(DatabaseErrorText(e));
  } catch (const std::bad_alloc&) {
    return ReportFailure(kMemoryExceptionText);
  } catch (const std::exception& e) {
    const std::string what = Trim(e.what() != nullptr ? e.what() : "");
    return ReportFailure(what.empty() ? kUnknownErrorText : what);
  } catch (...) {
    const std::string text = GetErrorText(errno);
    return ReportFailure(text.empty() ? kUnknownErrorText : text);
  }
}
