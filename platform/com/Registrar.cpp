// Registration scripts and type-library registration on the classes store.
#include "platform/com/Registrar.h"

#include <cstdio>
#include <new>

#include "platform/registry/RegistryStore.h"

namespace kv::com {
namespace {

using kv::reg::Key;

// Replaces each %NAME% that has an entry; the first entry of that name wins, and inserted text is
// not scanned again. An unknown name loses nothing: only its opening percent sign is copied and
// the scan goes on behind it, so in "50% of %MODULE%" the second sign can still open MODULE. With
// no replacements the text comes out unchanged.
std::string Expand(const std::string& text, const RegReplacements& replacements) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      const std::size_t end = text.find('%', i + 1);
      if (end != std::string::npos) {
        const std::string name = text.substr(i + 1, end - i - 1);
        bool replaced = false;
        for (const auto& [n, v] : replacements) {
          if (n == name) {
            out += v;
            replaced = true;
            break;
          }
        }
        if (replaced) {
          i = end + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

// The path must have at least one part, which both callers check first. Null when the parent key
// does not exist.
Key* ParentOf(Key& root, const std::vector<std::string>& parts) {
  if (parts.size() == 1) return &root;
  return root.Find(std::vector<std::string>(parts.begin(), parts.end() - 1));
}

void RegisterKeys(Key& root, const RegScript& script, const RegReplacements& replacements) {
  for (const RegScriptKey& k : script) {
    const std::vector<std::string> parts = kv::reg::SplitKeyPath(Expand(k.path, replacements));
    if (parts.empty()) continue;
    if (k.flag == RegKeyFlag::ForceRemove) {
      // Clears leftovers of an earlier registration before the key is made anew. This takes the
      // whole subtree, so a script that listed such a key after its children would lose what it
      // had just written for them.
      if (Key* parent = ParentOf(root, parts)) parent->DeleteSubkey(parts.back());
    }
    Key& key = root.Create(parts);
    if (k.defaultValue) key.SetValue("", kv::reg::Value::String(Expand(*k.defaultValue, replacements)));
    // Replacements apply to the value's text, not to its name, which is why unregistration can
    // delete values by the script's names as they stand.
    for (const auto& [name, value] : k.values) key.SetValue(name, kv::reg::Value::String(Expand(value, replacements)));
  }
}

void UnregisterKeys(Key& root, const RegScript& script, const RegReplacements& replacements) {
  // Children before their parents, so that a parent is seen without the script's subkeys.
  for (auto it = script.rbegin(); it != script.rend(); ++it) {
    const RegScriptKey& k = *it;
    if (k.flag == RegKeyFlag::NoRemove) continue;
    const std::vector<std::string> parts = kv::reg::SplitKeyPath(Expand(k.path, replacements));
    if (parts.empty()) continue;
    Key* key = root.Find(parts);
    Key* parent = ParentOf(root, parts);
    if (key == nullptr || parent == nullptr) continue;
    // A plain key first loses the named values the script gave it, then goes only if no subkeys
    // are left. A ForceRemove key skips this test and is deleted with everything below it.
    if (k.flag == RegKeyFlag::Plain) {
      for (const auto& value : k.values) key->DeleteValue(value.first);
      // Another component's subkeys keep the key.
      if (!key->subkeys.empty()) continue;
    }
    parent->DeleteSubkey(parts.back());
  }
}

}  // namespace

// The whole script runs inside a single Edit call on the store, so its keys are changed together.
// A failed edit leaves its text as the thread's error information for the caller to fetch with
// GetErrorInfo. Exceptions are turned into result codes here and do not reach the caller.
HRESULT RegistrarRun(const RegScript& script, bool doRegister, const RegReplacements& replacements) {
  try {
    std::string error;
    const bool ok = kv::reg::RegistryStore::ClassesRoot().Edit(
        [&](Key& root) {
          if (doRegister) {
            RegisterKeys(root, script, replacements);
          } else {
            UnregisterKeys(root, script, replacements);
          }
          return true;
        },
        &error);
    if (ok) return S_OK;
    SetErrorInfoText("", error);
    return REGDB_E_WRITEREGDB;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

namespace {

RegScript TypeLibScript(const TypeLibDesc& lib, const std::string& modulePath) {
  const std::string libid = StringFromGUID(lib.libid);
  const std::string version = std::to_string(lib.majorVersion) + "." + std::to_string(lib.minorVersion);
  char lcid[16];
  // The locale becomes a key name in hex without leading zeros: 1033 gives "409" and 0 gives "0".
  std::snprintf(lcid, sizeof lcid, "%x", static_cast<unsigned>(lib.lcid));
  const std::string key = "TypeLib\\" + libid + "\\" + version;
  std::string folder = modulePath;
  // "/opt/x/Drvinfo.so" gives "/opt/x"; for a file directly under the root, one character is kept
  // so that the folder is "/" and not empty.
  if (const auto slash = folder.rfind('/'); slash != std::string::npos) folder.erase(slash == 0 ? 1 : slash);

  // Parents stand before children, as both directions of RegistrarRun need. The library's own key
  // is plain while its version key is ForceRemove, so unregistering version 1.0 leaves the library
  // key in place as long as a 1.1 is still below it.
  RegScript script{
      {"TypeLib", RegKeyFlag::NoRemove, std::nullopt, {}},
      {"TypeLib\\" + libid, RegKeyFlag::Plain, std::nullopt, {}},
      {key, RegKeyFlag::ForceRemove, lib.helpString, {}},
      {key + "\\FLAGS", RegKeyFlag::Plain, "0", {}},
      {key + "\\HELPDIR", RegKeyFlag::Plain, folder, {}},
      {key + "\\" + lcid, RegKeyFlag::Plain, std::nullopt, {}},
      {key + "\\" + lcid + "\\linux", RegKeyFlag::Plain, modulePath, {}},
      {"Interface", RegKeyFlag::NoRemove, std::nullopt, {}},
  };
  const std::string marshaller = StringFromGUID(CLSID_PSOAInterface);
  for (const TypeLibInterface& itf : lib.interfaces) {
    const std::string ikey = "Interface\\" + StringFromGUID(itf.iid);
    script.push_back({ikey, RegKeyFlag::ForceRemove, itf.name, {}});
    script.push_back({ikey + "\\ProxyStubClsid", RegKeyFlag::Plain, marshaller, {}});
    script.push_back({ikey + "\\ProxyStubClsid32", RegKeyFlag::Plain, marshaller, {}});
    script.push_back({ikey + "\\TypeLib", RegKeyFlag::Plain, libid, {{"Version", version}}});
  }
  return script;
}

}  // namespace

HRESULT RegisterTypeLib(const TypeLibDesc& lib, const std::string& modulePath) {
  try {
    return RegistrarRun(TypeLibScript(lib, modulePath), true, {});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT UnRegisterTypeLib(const TypeLibDesc& lib) {
  try {
    // The module path ends up only in values, never in key paths or value names, so unregistration
    // finds the same keys with an empty one.
    return RegistrarRun(TypeLibScript(lib, std::string()), false, {});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace kv::com
