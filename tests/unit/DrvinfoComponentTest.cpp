// The driver-information component as the program meets it: the real Drvinfo.so beside the
// test program, registered in the test's classes store, created through the runtime.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "common/ComServer.h"
#include "common/DrvinfoLib.h"
#include "connection/DriverInfoCommand.h"
#include "drvinfo/DrvinfoServer.h"
#include "platform/com/ComPtr.h"
#include "platform/paths/UserFolders.h"
#include "platform/registry/RegistryStore.h"

using namespace kv::com;

namespace {

// Builds the absolute path of the component's library. The same text is expected in InprocServer32
// and is what RegisterServerFile accepts below.
std::string ServerPath() { return kv::paths::ProgramFolder() + "/Drvinfo.so"; }

// Handed out by reference, so a value a test plants here is the one the runtime reads when it next
// looks up a class.
kv::reg::RegistryStore& Classes() { return kv::reg::RegistryStore::ClassesRoot(); }

// Reads one value as text; an empty name means the key's default value. An absent value and a
// value of another type become marker texts, so a comparison fails with a readable reason and an
// empty result is never dereferenced.
std::string Text(const std::string& key, const std::string& name = "") {
  auto v = Classes().GetValue(key, name);
  if (!v) return "<missing>";
  return v->type == kv::reg::ValueType::String ? v->text : "<not a string>";
}

// Each test starts with the component registered and ends with idle servers dropped. Tests are
// free to unregister the component or spoil its path, because the next SetUp registers it again.
class DrvinfoComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs against a component
    // that could not be registered.
    ASSERT_TRUE(RegisterComServer(kDrvinfoVersionIndependentProgId, kDrvinfoServerFile));
  }
  // The smart pointers local to a test body are already destroyed when this runs, so the objects
  // they held no longer keep the server loaded.
  void TearDown() override { CoFreeUnusedLibraries(); }
};

// An outer object that counts the references the inner object hands to it.
struct Outer : IUnknown {
  // Starts at 1 for the test's own hold on the object, so any higher count comes from references
  // handed over by the inner object.
  std::atomic<int> refs{1};
  HRESULT QueryInterface(const IID&, void** object) override {
    *object = nullptr;
    // COM requires the out pointer to be null when a query fails, hence the assignment before this
    // return.
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs; }
  // Never deletes: the object lives on the test's stack, so reaching zero must not free it.
  std::uint32_t Release() override { return --refs; }
};

}  // namespace

// Compares the store with a table of expected values, registers a second time, then unregisters
// and looks for leftovers. A key added to the registration needs a row here, and unregistration
// has to remove it too.
TEST_F(DrvinfoComponent, RegistrationWritesTheScriptsAndTypeLibraryAndUnregistrationTakesThemAway) {
  const std::string clsid = "CLSID\\{20D2D77F-D898-4203-A136-0F9BB2B428B4}";
  const std::string appId = "{22021D4C-2F2E-41C9-ACE8-E7B13D63039D}";
  const std::string libid = "{D3792368-E0D5-4E96-B17D-04E76D312101}";
  const std::string itf = "Interface\\{BADB1714-9977-40B8-987A-9D3E42BBF1AD}";
  const std::string module = ServerPath();
  // An empty name stands for the key's default value. The rows cross-check each other: both
  // ProgIDs lead to the CLSID, CurVer leads to the versioned ProgID, and the CLSID leads back to
  // both.
  const struct {
    std::string key, name, value;
  } expected[] = {
      {"AppID\\" + appId, "", "Drvinfo"},
      {"AppID\\Drvinfo.DLL", "AppID", appId},
      {"Drvinfo.ODBCDriverInfo61.1", "", "ODBCDriverInfo61 Class"},
      {"Drvinfo.ODBCDriverInfo61.1\\CLSID", "", "{20D2D77F-D898-4203-A136-0F9BB2B428B4}"},
      {"Drvinfo.ODBCDriverInfo61", "", "ODBCDriverInfo61 Class"},
      {"Drvinfo.ODBCDriverInfo61\\CLSID", "", "{20D2D77F-D898-4203-A136-0F9BB2B428B4}"},
      {"Drvinfo.ODBCDriverInfo61\\CurVer", "", "Drvinfo.ODBCDriverInfo61.1"},
      {clsid, "", "ODBCDriverInfo61 Class"},
      {clsid, "AppID", appId},
      {clsid + "\\ProgID", "", "Drvinfo.ODBCDriverInfo61.1"},
      {clsid + "\\VersionIndependentProgID", "", "Drvinfo.ODBCDriverInfo61"},
      {clsid + "\\InprocServer32", "", module},
      {clsid + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {clsid + "\\TypeLib", "", libid},
      {"TypeLib\\" + libid + "\\1.0", "", "Drvinfo 1.0 Type Library"},
      {"TypeLib\\" + libid + "\\1.0\\409\\linux", "", module},
      {itf, "", "IODBCDriverInfo61"},
      {itf + "\\TypeLib", "", libid},
      {itf + "\\TypeLib", "Version", "1.0"},
  };
  for (const auto& e : expected) EXPECT_EQ(Text(e.key, e.name), e.value) << e.key << " " << e.name;
  // Only the key's presence is checked, since Programmable is a marker and the table expects no
  // value in it.
  EXPECT_TRUE(Classes().KeyExists(clsid + "\\Programmable"));

  // Registered once, the ProgID counts as registered and nothing is run again.
  EXPECT_TRUE(IsProgIdRegistered("Drvinfo.ODBCDriverInfo61"));
  EXPECT_TRUE(IsProgIdRegistered("Drvinfo.ODBCDriverInfo61.1"));
  // The class may also be named by its CLSID in braces, not just by a ProgID.
  EXPECT_TRUE(IsProgIdRegistered("{20D2D77F-D898-4203-A136-0F9BB2B428B4}"));
  EXPECT_FALSE(IsProgIdRegistered("Drvinfo.Nothing"));
  EXPECT_TRUE(RegisterComServer(kDrvinfoVersionIndependentProgId, kDrvinfoServerFile));

  // With false as the second argument the same call unregisters, and it takes the same absolute
  // path.
  ASSERT_EQ(RegisterServerFile(module, false), S_OK);
  // Only the shared roots stay, empty.
  for (const char* root : {"AppID", "CLSID", "TypeLib", "Interface"}) {
    EXPECT_TRUE(Classes().KeyExists(root)) << root;
    EXPECT_TRUE(Classes().SubkeyNames(root).empty()) << root;
  }
  EXPECT_FALSE(Classes().KeyExists("Drvinfo.ODBCDriverInfo61"));
  EXPECT_FALSE(Classes().KeyExists("Drvinfo.ODBCDriverInfo61.1"));
  EXPECT_FALSE(IsProgIdRegistered("Drvinfo.ODBCDriverInfo61"));
}

// Plants a foreign path, sees creation refused and registration repair it, then tries server names
// that must be turned down, and finally tells apart the two ways an unknown class can fail.
TEST_F(DrvinfoComponent, RegistrationComesOnlyFromTheProgramFolder) {
  // A registration that names a server elsewhere (another build of the program) is replaced.
  ASSERT_TRUE(Classes().SetValue("CLSID\\{20D2D77F-D898-4203-A136-0F9BB2B428B4}\\InprocServer32", "",
                                 kv::reg::Value::String("/elsewhere/Drvinfo.so")));
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID("Drvinfo.ODBCDriverInfo61", &clsid), S_OK);
  IUnknown* object = nullptr;
  // The class is found in the store but its server lies outside the program's folder, so the
  // answer is a refusal and not "class not registered".
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            E_ACCESSDENIED);
  EXPECT_EQ(object, nullptr);
  // Success alone would not show that the foreign path was replaced, so the stored path is read
  // back next.
  EXPECT_TRUE(RegisterComServer(kDrvinfoVersionIndependentProgId, kDrvinfoServerFile));
  EXPECT_EQ(Text("CLSID\\{20D2D77F-D898-4203-A136-0F9BB2B428B4}\\InprocServer32"), ServerPath());

  // Servers are never looked for anywhere but in the program's folder, by absolute path.
  EXPECT_FALSE(RegisterComServer("Drvinfo.Missing", "NoSuchServer.so"));
  EXPECT_FALSE(RegisterComServer("Drvinfo.Missing", "../Drvinfo.so"));
  // This call wants a full path: the bare name is refused although a file of that name stands in
  // the program's folder.
  EXPECT_EQ(RegisterServerFile("Drvinfo.so", true), E_ACCESSDENIED);
  EXPECT_EQ(RegisterServerFile("/tmp/Drvinfo.so", true), E_ACCESSDENIED);
  // A library without the registration export is no component.
  EXPECT_FALSE(RegisterComServer("Drvinfo.Missing", "libkvcom.so"));
  EXPECT_FALSE(IsProgIdRegistered("Drvinfo.Missing"));

  // A class that is not registered, and one the server does not make.
  const CLSID unknown = MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  // With no key for the class the lookup itself fails. Below, the key is planted with the real
  // server's path, so the lookup succeeds and the refusal then comes from the server, with a
  // different code.
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  ASSERT_TRUE(Classes().SetValue("CLSID\\{01234567-89AB-CDEF-0123-456789ABCDEF}\\InprocServer32", "",
                                 kv::reg::Value::String(ServerPath())));
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(DrvinfoComponent, CreatedFromItsProgIdWithOneIdentityForItsInterfaces) {
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID("Drvinfo.ODBCDriverInfo61", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_ODBCDriverInfo61);
  // From here on the constant is used, so it does not matter what the failed lookup leaves in
  // clsid.
  EXPECT_EQ(CLSIDFromProgID("Drvinfo.NoSuchClass", &clsid), CO_E_CLASSSTRING);
  std::string progId;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_ODBCDriverInfo61, &progId), S_OK);
  EXPECT_EQ(progId, "Drvinfo.ODBCDriverInfo61.1");

  ComPtr<IUnknown> unknown;
  ASSERT_EQ(CoCreateInstance(CLSID_ODBCDriverInfo61, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, unknown.OutVoid()),
            S_OK);
  EXPECT_EQ(OleRun(unknown.Get()), S_OK);
  ComPtr<IODBCDriverInfo61> info;
  ComPtr<IDispatch> dispatch;
  ComPtr<ISupportErrorInfo> errors;
  ComPtr<IUnknown> again;
  ASSERT_EQ(unknown.As(IID_IODBCDriverInfo61, info), S_OK);
  ASSERT_EQ(unknown.As(IID_IDispatch, dispatch), S_OK);
  ASSERT_EQ(info.As(IID_ISupportErrorInfo, errors), S_OK);
  ASSERT_EQ(errors.As(IID_IUnknown, again), S_OK);
  // The cast compiles because IODBCDriverInfo61 derives from IDispatch; both queries must lead to
  // that one base, so name-based and direct callers reach the same object.
  EXPECT_EQ(static_cast<IDispatch*>(info.Get()), dispatch.Get());
  // COM's identity rule: asking any interface of an object for IUnknown gives the same pointer,
  // here after going through two other interfaces.
  EXPECT_EQ(again.Get(), unknown.Get());
  EXPECT_EQ(unknown.As(IID_IClassFactory, again), E_NOINTERFACE);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IODBCDriverInfo61), S_OK);
  // S_FALSE is a success code, so the exact value is compared; a plain success test could not tell
  // yes from no.
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

  // Only the in-process server exists.
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ODBCDriverInfo61, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);

  // Created inside an outer object, it answers only for its inner unknown and hands its
  // interfaces' counting to the outer one.
  Outer outer;
  // Under aggregation the creator must ask for IUnknown, the one interface that does not forward
  // its counting to the outer object.
  EXPECT_EQ(CoCreateInstance(CLSID_ODBCDriverInfo61, &outer, CLSCTX_INPROC_SERVER, IID_IODBCDriverInfo61,
                             reinterpret_cast<void**>(&object)),
            CLASS_E_NOAGGREGATION);
  // Declared after outer and so destroyed before it; the inner object never outlives the object it
  // forwards to.
  ComPtr<IUnknown> inner;
  ASSERT_EQ(CoCreateInstance(CLSID_ODBCDriverInfo61, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.OutVoid()),
            S_OK);
  ComPtr<IODBCDriverInfo61> aggregated;
  ASSERT_EQ(inner.As(IID_IODBCDriverInfo61, aggregated), S_OK);
  // One from the start plus one for the interface just obtained makes 2. The inner unknown adds
  // nothing, because it counts for itself.
  EXPECT_EQ(outer.refs, 2);
  aggregated.Reset();
  EXPECT_EQ(outer.refs, 1);
}

TEST_F(DrvinfoComponent, UnloadedOnlyWhenNoObjectOrLockHoldsIt) {
  // The counts below need a start at zero, so idle servers are dropped first.
  CoFreeUnusedLibraries();
  EXPECT_EQ(LoadedServerCount(), 0u);

  ComPtr<IODBCDriverInfo61> info;
  ASSERT_EQ(CoCreateInstance(CLSID_ODBCDriverInfo61, nullptr, CLSCTX_INPROC_SERVER, IID_IODBCDriverInfo61,
                             info.OutVoid()),
            S_OK);
  EXPECT_EQ(LoadedServerCount(), 1u);
  CoFreeUnusedLibraries();
  EXPECT_EQ(LoadedServerCount(), 1u);
  info.Reset();

  // A held class factory, and a lock on it, keep the server too.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_ODBCDriverInfo61, CLSCTX_INPROC_SERVER, IID_IClassFactory, factory.OutVoid()),
            S_OK);
  EXPECT_EQ(factory->LockServer(1), S_OK);
  // With the factory gone, only the lock is left to hold the server through the next free call.
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_EQ(LoadedServerCount(), 1u);
  // The lock belongs to the server and not to one factory object, so it can be undone through a
  // newly fetched factory.
  ASSERT_EQ(CoGetClassObject(CLSID_ODBCDriverInfo61, CLSCTX_INPROC_SERVER, IID_IClassFactory, factory.OutVoid()),
            S_OK);
  EXPECT_EQ(factory->LockServer(0), S_OK);
  CoFreeUnusedLibraries();
  // The lock is gone now; the factory reference alone keeps the server.
  EXPECT_EQ(LoadedServerCount(), 1u);
  factory.Reset();

  CoFreeUnusedLibraries();
  EXPECT_EQ(LoadedServerCount(), 0u);
  // Let go of, it is found again.
  ASSERT_EQ(CoCreateInstance(CLSID_ODBCDriverInfo61, nullptr, CLSCTX_INPROC_SERVER, IID_IODBCDriverInfo61,
                             info.OutVoid()),
            S_OK);
}

TEST_F(DrvinfoComponent, DispatchFindsTheMethodsByNameAndChecksTheArguments) {
  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(CoCreateInstance(CLSID_ODBCDriverInfo61, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             dispatch.OutVoid()),
            S_OK);
  std::u16string display1 = u"DISPLAY1";
  std::u16string display = u"Display";
  std::u16string other = u"Show";
  LPOLESTR names[] = {display1.data()};
  DISPID id = 0;
  // A name must match in full: DISPLAY1 gives 2, while its shorter beginning Display gives 1.
  EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0x409, &id), S_OK);
  EXPECT_EQ(id, 2);
  names[0] = display.data();
  EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0x409, &id), S_OK);
  EXPECT_EQ(id, 1);
  names[0] = other.data();
  EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0x409, &id), DISP_E_UNKNOWNNAME);
  // The id still held 1 from the lookup before, so this shows that a failed lookup overwrites it.
  EXPECT_EQ(id, DISPID_UNKNOWN);
  std::uint32_t count = 9;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  // Zero means no type information is offered, so late-bound callers depend on GetIDsOfNames and
  // Invoke. The starting 9 proves the count was written.
  EXPECT_EQ(count, 0u);

  VARIANT args[4];
  for (auto& a : args) VariantInit(&a);
  // Three positional arguments and no named ones. That count is wrong for method 2 but right for
  // method 1, which therefore gets as far as checking types.
  DISPPARAMS params{args, nullptr, 3, 0};
  std::uint32_t argError = 99;
  EXPECT_EQ(dispatch->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError),
            DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(dispatch->Invoke(7, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError),
            DISP_E_MEMBERNOTFOUND);
  // Display's arguments come last first: the cursor flag must be a number.
  args[0].vt = VT_BSTR;
  args[0].bstrVal = nullptr;
  EXPECT_EQ(dispatch->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError),
            DISP_E_TYPEMISMATCH);
  // The index counts within the reversed array, so 0 is the last parameter.
  EXPECT_EQ(argError, 0u);
}

// The cursor flag adds 4 and a link to the local readme's anchor adds 8, so both give 12. Case and
// surrounding quotes do not matter, but a web address or a shortened anchor adds nothing.
TEST(DrvinfoCall, OpenOptionsFollowTheCursorFlagAndTheReadmeAnchor) {
  const struct {
    bool cursor;
    const char* link;
    unsigned options;
  } cases[] = {
      {false, "", 0},
      {true, "", 4},
      {false, "https://example.org/odbc#Scalar_Functions", 0},
      {false, "\"file:///opt/kv/readme.htm#Scalar_Functions\"", 8},
      {true, "FILE:///C:/X/README.HTM#SCALAR_FUNCTIONS", 12},
      {false, "file:///opt/kv/readme.htm#Scalar", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DrvinfoOpenOptions(c.cursor, c.link), c.options) << c.link;
}

TEST(DrvinfoCall, TheHostProgramsSettingsGiveTheExplorerTheme) {
  const std::string odbcKey = "Software\\Marlowen\\Korvane (using ODBC) 6.1\\Options\\Environment\\Other";
  const std::string adoKey = "Software\\Marlowen\\Korvane (using ADO) 6.1\\Options\\Environment\\Other";
  EXPECT_EQ(DrvinfoHostOptionsKey("KVODBC61"), odbcKey);
  EXPECT_EQ(DrvinfoHostOptionsKey("kvodbc61.exe"), odbcKey);
  EXPECT_EQ(DrvinfoHostOptionsKey("KVADO61.EXE"), adoKey);
  // The whole name has to match, so one extra digit gives no key.
  EXPECT_EQ(DrvinfoHostOptionsKey("KVODBC611"), "");
  EXPECT_EQ(DrvinfoHostOptionsKey("unit_tests"), "");

  auto& user = kv::reg::RegistryStore::CurrentUser();
  ASSERT_TRUE(user.SetValue(odbcKey, "Explorer Theme", kv::reg::Value::Dword(0)));
  ASSERT_TRUE(user.SetValue(adoKey, "Explorer Theme", kv::reg::Value::String("0")));
  // Zero differs from the 1 used when no number is found, so it can only come from the stored
  // value.
  EXPECT_EQ(DrvinfoExplorerLookFor("kvodbc61").theme, 0);
  EXPECT_TRUE(DrvinfoExplorerLookFor("kvodbc61").vistaOrLater);
  // A theme stored as text is not the host's number.
  EXPECT_EQ(DrvinfoExplorerLookFor("KVADO61.exe").theme, 1);
  EXPECT_EQ(DrvinfoExplorerLookFor("other").theme, 1);
}

TEST(DrvinfoCall, TheProgramsLinkPointsIntoItsReadmeFullyEncoded) {
  // A "#" in a folder name has to become %23, or it would be taken for the start of the anchor;
  // slashes stay as they are.
  EXPECT_EQ(DriverInfoReadmeLink("/opt/Q R/kv"), "\"file:///opt/Q%20R/kv/readme.htm#Scalar_Functions\"");
  EXPECT_EQ(DriverInfoReadmeLink("/a#b"), "\"file:///a%23b/readme.htm#Scalar_Functions\"");
  // Ties the two functions together: the quoted, encoded link built by one must still be
  // recognised by the other.
  EXPECT_EQ(DrvinfoOpenOptions(false, DriverInfoReadmeLink("/opt/Q R")), 8u);
}
