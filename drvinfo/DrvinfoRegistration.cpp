// The component's registration: the AppID script, the class script and the type library.
#include "drvinfo/DrvinfoServer.h"
#include "platform/com/Registrar.h"

using namespace kv::com;

namespace {

using F = RegKeyFlag;

// The AppID script.
const RegScript& AppIdScript() {
  // Built once and shared by registering and unregistering. The %APPID% marks stay in the script
  // and are filled in by the replacements passed with each run. AppID is a parent key shared with
  // other components, hence NoRemove.
  static const RegScript script{
      {"AppID", F::NoRemove, std::nullopt, {}},
      {"AppID\\%APPID%", F::Plain, "Drvinfo", {}},
      {"AppID\\Drvinfo.DLL", F::Plain, std::nullopt, {{"AppID", "%APPID%"}}},
  };
  return script;
}

// The class script: both ProgIDs and the class key.
const RegScript& ClassScript() {
  // These statics are initialized in order on the first call; the script copies both strings, so
  // they have to come first.
  static const std::string clsid = StringFromGUID(CLSID_ODBCDriverInfo61);
  static const std::string key = "CLSID\\" + clsid;
  static const RegScript script{
      {"Drvinfo.ODBCDriverInfo61.1", F::Plain, "ODBCDriverInfo61 Class", {}},
      {"Drvinfo.ODBCDriverInfo61.1\\CLSID", F::Plain, clsid, {}},
      {"Drvinfo.ODBCDriverInfo61", F::Plain, "ODBCDriverInfo61 Class", {}},
      {"Drvinfo.ODBCDriverInfo61\\CLSID", F::Plain, clsid, {}},
      {"Drvinfo.ODBCDriverInfo61\\CurVer", F::Plain, "Drvinfo.ODBCDriverInfo61.1", {}},
      {"CLSID", F::NoRemove, std::nullopt, {}},
      {key, F::ForceRemove, "ODBCDriverInfo61 Class", {{"AppID", "%APPID%"}}},
      {key + "\\ProgID", F::Plain, "Drvinfo.ODBCDriverInfo61.1", {}},
      {key + "\\VersionIndependentProgID", F::Plain, "Drvinfo.ODBCDriverInfo61", {}},
      {key + "\\Programmable", F::ForceRemove, std::nullopt, {}},
      {key + "\\InprocServer32", F::Plain, "%MODULE%", {{"ThreadingModel", "Apartment"}}},
      {key + "\\TypeLib", F::Plain, StringFromGUID(LIBID_DrvinfoLib), {}},
  };
  return script;
}

const TypeLibDesc& TypeLib() {
  static const TypeLibDesc lib{
      LIBID_DrvinfoLib, 1, 0, 0x409, "Drvinfo 1.0 Type Library", {{IID_IODBCDriverInfo61, "IODBCDriverInfo61"}}};
  return lib;
}

// The keys stand without the percent signs used around them in the scripts. A new map is made per
// call because the module path is the caller's.
RegReplacements Replacements(const std::string& modulePath) {
  return {{"MODULE", modulePath}, {"APPID", StringFromGUID(APPID_Drvinfo)}};
}

}  // namespace

// Writes the AppID before the class that refers to it, then the type library, and stops at the
// first failure without undoing earlier steps. Exceptions must not cross a COM entry point, so
// whatever is thrown comes back as E_OUTOFMEMORY.
HRESULT DrvinfoRegisterServer(const std::string& modulePath) {
  try {
    const RegReplacements r = Replacements(modulePath);
    HRESULT hr = RegistrarRun(AppIdScript(), true, r);
    if (Failed(hr)) return hr;
    hr = RegistrarRun(ClassScript(), true, r);
    if (Failed(hr)) return hr;
    // The class has no component categories to register.
    return RegisterTypeLib(TypeLib(), modulePath);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// The class goes first and the AppID it refers to last. A failure ends the run, so the later
// entries stay registered.
HRESULT DrvinfoUnregisterServer(const std::string& modulePath) {
  try {
    const RegReplacements r = Replacements(modulePath);
    HRESULT hr = RegistrarRun(ClassScript(), false, r);
    if (Failed(hr)) return hr;
    hr = UnRegisterTypeLib(TypeLib());
    if (Failed(hr)) return hr;
    return RegistrarRun(AppIdScript(), false, r);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
