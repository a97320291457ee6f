#pragma once
// The driver-information component's server: the module's lock count, the class factory of
// ODBCDriverInfo61, the object with its dual interface, and the common body of Display and
// Display1. The component's exports (drvinfo/com) call these; nothing here needs a window:
// the sheet and the connection dialogs come in through IDrvinfoWindows.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/DrvinfoLib.h"

class CKVDatabase;

// --- the module

// Live objects and class-factory locks and references.
void DrvinfoModuleLock();
void DrvinfoModuleUnlock();
long DrvinfoModuleLockCount();

// The exports' bodies.
kv::com::HRESULT DrvinfoGetClassObject(const kv::com::CLSID& clsid, const kv::com::IID& iid, void** object);
kv::com::HRESULT DrvinfoCanUnloadNow();

// --- the windows of a call

// The host program's explorer look of list views, handed on to the sheet.
struct DrvinfoExplorerLook {
  bool vistaOrLater = true;
  int theme = 1;
};

// What a call shows. The component installs its windows when it is loaded; without them a
// call that must show anything fails with a clear error.
class IDrvinfoWindows {
 public:
  virtual ~IDrvinfoWindows() = default;
  struct Scope {
    virtual ~Scope() = default;
  };
  // Windows can be shown now: on the application's main thread.
  virtual bool CanShow() const = 0;
  // The wait cursor, from the start of a call until the sheet shows.
  virtual std::unique_ptr<Scope> Wait() = 0;
  // Runs the modal sheet over the open connection and returns when the user has closed it.
  virtual void RunSheet(CKVDatabase& db, const std::string& initialCatalog, bool cursorLib,
                        const std::string& scalarFunctionsLink, const DrvinfoExplorerLook& look) = 0;
  // Says that the user canceled the call's connect (`text`), as the host says it of its own
  // connects, and returns when the user has read it.
  virtual void ShowConnectCanceled(const std::string& text) = 0;
};
void SetDrvinfoWindows(std::shared_ptr<IDrvinfoWindows> windows);

// --- the common body of Display and Display1

// The open options of a call: use the cursor library (4) when asked; no connection dialog (8)
// when the link points into the program's readme at its scalar-functions anchor (compared
// without regard to case).
unsigned DrvinfoOpenOptions(bool loadCursorLib, const std::string& link);

// The settings key under HKEY_CURRENT_USER whose "Explorer Theme" the component follows for
// a host program file name ("KVODBC61", "kvodbc61.exe", ...); empty for any other host.
std::string DrvinfoHostOptionsKey(const std::string& hostFileName);
// The explorer look for a host: theme 1 unless the host's settings hold another as a number.
DrvinfoExplorerLook DrvinfoExplorerLookFor(const std::string& hostFileName);
// The same for the running program.
DrvinfoExplorerLook DrvinfoHostExplorerLook();

// Opens the connection (asking for a data source when connect is null), shows the sheet,
// closes the connection. S_OK also when the user cancelled a dialog or the connect's wait (which
// is said, and nothing is shown); on failure
// DISP_E_EXCEPTION with the thread's error information (source: the class's ProgID), or
// E_OUTOFMEMORY.
kv::com::HRESULT ShowDriverInfo(kv::com::BSTR link, kv::com::BSTR connect, kv::com::BSTR catalog,
                                std::int32_t loadCursorLib);

// --- registration

// Registers (or unregisters) the component whose file is at modulePath: the AppID script,
// the class script, the type library, in that order (unregistration: the class script, the
// type library, then the AppID script). Stops at the first failure and returns its result.
kv::com::HRESULT DrvinfoRegisterServer(const std::string& modulePath);
kv::com::HRESULT DrvinfoUnregisterServer(const std::string& modulePath);
