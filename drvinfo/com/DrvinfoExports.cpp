// The four exports of the driver-information component. Nothing else leaves the library
// (Drvinfo.map): the code it is built from stays private to it.
#include "drvinfo/DrvinfoServer.h"
#include "drvinfo/ui/DrvinfoServerUi.h"

using namespace kv::com;

#define DRVINFO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Loaded into a program, the component shows its dialogs and sheet through the program's
// windows library.
struct InstallWindows {
  InstallWindows() { InstallDrvinfoWindows(); }
} g_installWindows;

std::string ThisModule() { return ModulePathOf(reinterpret_cast<const void*>(&ThisModule)); }

}  // namespace

DRVINFO_EXPORT HRESULT DllCanUnloadNow() noexcept { return DrvinfoCanUnloadNow(); }

DRVINFO_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) noexcept {
  try {
    return DrvinfoGetClassObject(clsid, iid, object);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

DRVINFO_EXPORT HRESULT DllRegisterServer() noexcept {
  try {
    const std::string path = ThisModule();
    if (path.empty()) return E_UNEXPECTED;
    return DrvinfoRegisterServer(path);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

DRVINFO_EXPORT HRESULT DllUnregisterServer() noexcept {
  try {
    return DrvinfoUnregisterServer(ThisModule());
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
