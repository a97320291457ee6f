#pragma once
// Self-registration of components in the classes store (HKCR): registration scripts of keys
// with their default and named values, and the registration of a type library with its
// interfaces. All values written are strings.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Com.h"

namespace kv::com {

enum class RegKeyFlag {
  Plain,        // created by registration; removed by unregistration once it has no subkeys
  NoRemove,     // created by registration; never removed
  ForceRemove,  // removed with everything below it before registration and by unregistration
};

struct RegScriptKey {
  // Below HKCR, parts separated by "\"; "%NAME%" stands for the replacement NAME.
  std::string path;
  RegKeyFlag flag = RegKeyFlag::Plain;
  std::optional<std::string> defaultValue;
  std::vector<std::pair<std::string, std::string>> values;  // named values
};

// Keys in the order of the script: a parent before its children.
using RegScript = std::vector<RegScriptKey>;
// Replacement name (without "%") and its text, e.g. {"MODULE", "/opt/x/Drvinfo.so"}.
using RegReplacements = std::vector<std::pair<std::string, std::string>>;

// Runs a script on the classes store in one atomic change of the store: registration
// writes its keys and values; unregistration takes them away again as the flags say.
// S_OK, or REGDB_E_WRITEREGDB with error information when the store cannot be written (then
// nothing changed).
KVCOM_API HRESULT RegistrarRun(const RegScript& script, bool doRegister, const RegReplacements& replacements);

struct TypeLibInterface {
  IID iid;
  std::string name;
};

struct TypeLibDesc {
  GUID libid;
  unsigned short majorVersion = 1;
  unsigned short minorVersion = 0;
  LCID lcid = 0;
  std::string helpString;
  std::vector<TypeLibInterface> interfaces;  // dual interfaces, marshalled as automation ones
};

// Records the library under TypeLib\{libid}\<major.minor> (with its file, flags and help
// folder) and each interface under Interface\{iid}; unregistration removes both again.
KVCOM_API HRESULT RegisterTypeLib(const TypeLibDesc& lib, const std::string& modulePath);
KVCOM_API HRESULT UnRegisterTypeLib(const TypeLibDesc& lib);

}  // namespace kv::com
