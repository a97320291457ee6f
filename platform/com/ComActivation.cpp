// Finding registered classes and loading their servers: class ids from ProgIDs and back, and
// the class objects of in-process servers, loaded by absolute path from the program's folder.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "platform/com/Com.h"
#include "platform/paths/UserFolders.h"
#include "platform/registry/RegistryStore.h"

namespace kv::com {
namespace {

// A missing value and a value that is not text both give nullopt, so callers need one test only,
// and each turns it into its own failure code. An ExpandString comes back as stored; nothing is
// expanded here.
std::optional<std::string> DefaultValue(const std::string& key) {
  auto v = kv::reg::RegistryStore::ClassesRoot().GetValue(key, "");
  if (!v || (v->type != kv::reg::ValueType::String && v->type != kv::reg::ValueType::ExpandString)) return std::nullopt;
  return v->text;
}

// Resolves symbolic links, "." and "..", which needs a path that exists. Failure is the empty
// string, so callers test for it before they compare two results: two failures would compare
// equal.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return {};
  return buf;
}

// One entry of the table: it stands for one dlopen reference, which whoever erases the entry gives
// back with dlclose. A function pointer is null when the library lacks that export.
struct LoadedServer {
  void* handle = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
};

// Servers() takes no lock itself, so callers hold this one while they use the table. The map is
// allocated once and never destroyed, so it stays usable while static objects are torn down at
// exit.
std::mutex g_serversLock;
std::map<std::string, LoadedServer>& Servers() {
  static auto* servers = new std::map<std::string, LoadedServer>();
  return *servers;
}

// A server file as the runtime may load it: an absolute path whose folder is the program's
// own. Anything else is refused, so that no planted library is ever loaded.
HRESULT CheckServerPath(const std::string& p, std::string& path) {
  const auto slash = p.rfind('/');
  if (p.empty() || p.front() != '/' || slash == std::string::npos || slash + 1 == p.size()) {
    SetErrorInfoText(p, "The server is not named by an absolute path.");
    return E_ACCESSDENIED;
  }
  // Both folders are compared in resolved form, so different spellings of one folder match. With
  // the program in /opt/app, "/opt/app/../app/libx.so" gives the folder "/opt/app" and the path
  // "/opt/app/libx.so", and that path is also the table's key.
  const std::string folder = RealPath(slash == 0 ? "/" : p.substr(0, slash));
  const std::string programFolder = RealPath(kv::paths::ProgramFolder());
  if (folder.empty() || programFolder.empty() || folder != programFolder) {
    SetErrorInfoText(p, "The server does not lie in the program's folder.");
    return E_ACCESSDENIED;
  }
  path = folder + p.substr(slash);
  return S_OK;
}

// An absent or empty entry means the class is not registered; a refused path keeps the code and
// the error text of CheckServerPath. The file itself is not looked at yet.
HRESULT ServerPath(const CLSID& clsid, std::string& path) {
  const auto registered = DefaultValue("CLSID\\" + StringFromGUID(clsid) + "\\InprocServer32");
  if (!registered || registered->empty()) return REGDB_E_CLASSNOTREG;
  return CheckServerPath(*registered, path);
}

HRESULT LoadServer(const std::string& path, LoadedServer& server) {
  // Held across dlopen, so two threads asking for one path get one entry and one reference. The
  // mutex is not recursive: code that runs while a library loads must not call back into functions
  // that take it.
  std::lock_guard<std::mutex> lock(g_serversLock);
  auto& servers = Servers();
  if (auto it = servers.find(path); it != servers.end()) {
    server = it->second;
    return S_OK;
  }
  // Never unmapped: a component's windows may leave callbacks into its code with the
  // windows library.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* why = ::dlerror();
    SetErrorInfoText(path, why != nullptr ? why : "The server could not be loaded.");
    return E_MODULE_NOT_FOUND;
  }
  LoadedServer loaded;
  loaded.handle = handle;
  // A missing export is no failure here: RegisterServerFile also accepts libraries that only
  // register something, and CoGetClassObject tests the pointer itself.
  loaded.getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
  loaded.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
  servers.emplace(path, loaded);
  server = loaded;
  return S_OK;
}

}  // namespace

HRESULT CLSIDFromString(std::string_view text, CLSID* clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  return ParseGuid(text, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  try {
    // A backslash would make the name a path to a deeper key of the store.
    if (progId.empty() || progId.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
    const auto text = DefaultValue(std::string(progId) + "\\CLSID");
    if (!text || !ParseGuid(*text, *clsid)) return CO_E_CLASSSTRING;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT ProgIDFromCLSID(const CLSID& clsid, std::string* progId) {
  if (progId == nullptr) return E_INVALIDARG;
  try {
    const auto text = DefaultValue("CLSID\\" + StringFromGUID(clsid) + "\\ProgID");
    if (!text || text->empty()) return REGDB_E_CLASSNOTREG;
    *progId = *text;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT CoGetClassObject(const CLSID& clsid, std::uint32_t context, const IID& iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  // CLSCTX_ALL (0x17) contains bit 0x1 and passes; CLSCTX_LOCAL_SERVER (0x4) alone is turned away
  // before the store is read.
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  try {
    std::string path;
    HRESULT hr = ServerPath(clsid, path);
    if (Failed(hr)) return hr;
    LoadedServer server;
    hr = LoadServer(path, server);
    if (Failed(hr)) return hr;
    if (server.getClassObject == nullptr) {
      SetErrorInfoText(path, "The server has no DllGetClassObject.");
      return E_PROC_NOT_FOUND;
    }
    return server.getClassObject(clsid, iid, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid,
                         void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (Failed(hr)) return hr;
  hr = factory->CreateInstance(outer, iid, object);
  // The factory is needed for this one call, so its reference is given back whether or not the
  // creation succeeded.
  factory->Release();
  return hr;
}

// Takes the same route to the path as CoGetClassObject but loads nothing, so S_OK does not promise
// that the library loads or has DllGetClassObject.
HRESULT CheckClassServer(const CLSID& clsid) {
  try {
    std::string path;
    HRESULT hr = ServerPath(clsid, path);
    if (Failed(hr)) return hr;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return E_MODULE_NOT_FOUND;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT RegisterServerFile(const std::string& serverPath, bool doRegister) {
  try {
    std::string path;
    HRESULT hr = CheckServerPath(serverPath, path);
    if (Failed(hr)) return hr;
    LoadedServer server;
    hr = LoadServer(path, server);
    if (Failed(hr)) return hr;
    const char* name = doRegister ? "DllRegisterServer" : "DllUnregisterServer";
    auto fn = reinterpret_cast<DllRegisterServerFn>(::dlsym(server.handle, name));
    hr = fn != nullptr ? fn() : E_PROC_NOT_FOUND;
    // Only the missing export is described here; when the export ran and failed, its own error
    // information is left in place.
    if (fn == nullptr) SetErrorInfoText(path, std::string("The server has no ") + name + ".");
    // A library that makes no objects is not kept.
    if (server.getClassObject == nullptr) {
      std::lock_guard<std::mutex> lock(g_serversLock);
      // Another thread may have removed the entry meanwhile. Only the one whose erase succeeds
      // closes the handle, so the reference is given back once.
      if (Servers().erase(path) > 0) ::dlclose(server.handle);
    }
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT OleRun(IUnknown* object) { return object != nullptr ? S_OK : E_INVALIDARG; }

void CoFreeUnusedLibraries() {
  try {
    // Asked outside the lock: a server's answer may take its own locks.
    std::vector<std::pair<std::string, LoadedServer>> servers;
    {
      std::lock_guard<std::mutex> lock(g_serversLock);
      servers.assign(Servers().begin(), Servers().end());
    }
    for (const auto& [path, server] : servers) {
      // A server without DllCanUnloadNow cannot say that it is idle, so it stays loaded, as does
      // one that answers anything but S_OK.
      if (server.canUnloadNow == nullptr || server.canUnloadNow() != S_OK) continue;
      std::lock_guard<std::mutex> lock(g_serversLock);
      if (Servers().erase(path) > 0) ::dlclose(server.handle);
    }
  } catch (...) {
  }
}

std::size_t LoadedServerCount() {
  std::lock_guard<std::mutex> lock(g_serversLock);
  return Servers().size();
}

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = RealPath(info.dli_fname);
  // When the name the loader reports cannot be resolved, it is returned as reported; an address in
  // no loaded object gives "".
  return path.empty() ? std::string(info.dli_fname) : path;
}

}  // namespace kv::com
