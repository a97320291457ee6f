// The module, the class factory and the ODBCDriverInfo61 object of the component.
#include "drvinfo/DrvinfoServer.h"

#include <atomic>
#include <cctype>
#include <new>
#include <string_view>

using namespace kv::com;

namespace {

// Counts live objects, references to the class factory and LockServer locks together; the module
// may be unloaded when it is zero.
std::atomic<long> g_lockCount{0};

// The object: no state of its own between calls. Created inside an outer object it takes the
// aggregated form: its interfaces hand reference counting and interface queries to the
// outer object, and only its inner unknown answers for itself.
class CODBCDriverInfo61 final : public IODBCDriverInfo61, public ISupportErrorInfo {
 public:
  // Without an outer object the object is its own controlling unknown, so the delegating methods
  // below end in m_inner in both cases. The reference count still starts at 0; CreateInstance
  // takes the first reference.
  explicit CODBCDriverInfo61(IUnknown* outer) : m_inner(this), m_outer(outer != nullptr ? outer : &m_inner) {
    DrvinfoModuleLock();
  }
  ~CODBCDriverInfo61() { DrvinfoModuleUnlock(); }
  CODBCDriverInfo61(const CODBCDriverInfo61&) = delete;
  CODBCDriverInfo61& operator=(const CODBCDriverInfo61&) = delete;

  // Reaches the object's own count and identity, past any outer object. The class factory needs it
  // to create and release the object.
  IUnknown* Inner() { return &m_inner; }

  // IUnknown of the interfaces: the controlling unknown's.
  HRESULT QueryInterface(const IID& iid, void** object) override { return m_outer->QueryInterface(iid, object); }
  std::uint32_t AddRef() override { return m_outer->AddRef(); }
  std::uint32_t Release() override { return m_outer->Release(); }

  // ISupportErrorInfo
  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override {
    return iid == IID_IODBCDriverInfo61 ? S_OK : S_FALSE;
  }

  // IDispatch: the two methods by name and dispatch id; no type information is served.
  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    if (count == nullptr) return E_INVALIDARG;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo** info) override {
    // Cleared even though the call fails, so a caller that releases the pointer anyway does not
    // use a stray value.
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(const IID& iid, LPOLESTR* names, std::uint32_t count, LCID, DISPID* ids) override;
  HRESULT Invoke(DISPID id, const IID& iid, LCID, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, std::uint32_t* argError) override;

  // IODBCDriverInfo61
  HRESULT Display(BSTR connect, BSTR catalog, std::int32_t loadCursorLib) override {
    return ShowDriverInfo(nullptr, connect, catalog, loadCursorLib);
  }
  HRESULT Display1(BSTR connect, BSTR catalog, std::int32_t loadCursorLib, BSTR link) override {
    return ShowDriverInfo(link, connect, catalog, loadCursorLib);
  }

 private:
  // The object's own identity and reference count.
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(CODBCDriverInfo61* self) : m_self(self) {}
    // IUnknown yields this inner object, the others an interface of the enclosing one. An outer
    // object holds on to the inner pointer and asks it for the interfaces it wants to expose.
    HRESULT QueryInterface(const IID& iid, void** object) override {
      if (object == nullptr) return E_POINTER;
      if (iid == IID_IUnknown) {
        *object = static_cast<IUnknown*>(this);
      } else if (iid == IID_IODBCDriverInfo61 || iid == IID_IDispatch) {
        *object = static_cast<IODBCDriverInfo61*>(m_self);
      } else if (iid == IID_ISupportErrorInfo) {
        *object = static_cast<ISupportErrorInfo*>(m_self);
      } else {
        *object = nullptr;
        return E_NOINTERFACE;
      }
      // Counted through the pointer handed out: for IUnknown that is the inner count, for the
      // other interfaces the controlling unknown's, which is the outer object's when aggregated.
      static_cast<IUnknown*>(*object)->AddRef();
      return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override {
      const std::uint32_t n = --m_refs;
      // Deletes the enclosing object, and this member with it, so the count is returned from a
      // local and no member is touched afterwards.
      if (n == 0) delete m_self;
      return n;
    }

   private:
    CODBCDriverInfo61* m_self;
    std::atomic<std::uint32_t> m_refs{0};
  };

  InnerUnknown m_inner;
  IUnknown* m_outer;
};

constexpr DISPID kDispDisplay = 1;
constexpr DISPID kDispDisplay1 = 2;

// Folds case for ASCII only, as tolower is not defined for larger values. The length test comes
// before b[i] is read, so "Display1" against "Display" fails at index 7; the last line rejects a
// shorter name, since "Disp" stops at 4 of 7.
bool SameNameNoCase(LPCOLESTR a, std::u16string_view b) {
  std::size_t i = 0;
  for (; a[i] != u'\0'; ++i) {
    if (i >= b.size()) return false;
    const char16_t x = a[i] < 128 ? static_cast<char16_t>(std::tolower(a[i])) : a[i];
    const char16_t y = b[i] < 128 ? static_cast<char16_t>(std::tolower(b[i])) : b[i];
    if (x != y) return false;
  }
  return i == b.size();
}

HRESULT CODBCDriverInfo61::GetIDsOfNames(const IID& iid, LPOLESTR* names, std::uint32_t count, LCID, DISPID* ids) {
  if (!(iid == GUID_NULL)) return E_INVALIDARG;
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  // Only the method is named; the methods take no named arguments.
  HRESULT hr = S_OK;
  // Every slot gets a defined value before the first name is looked at, so names of arguments keep
  // DISPID_UNKNOWN.
  for (std::uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (names[0] == nullptr) return DISP_E_UNKNOWNNAME;
  if (SameNameNoCase(names[0], u"Display")) {
    ids[0] = kDispDisplay;
  } else if (SameNameNoCase(names[0], u"Display1")) {
    ids[0] = kDispDisplay1;
  } else {
    hr = DISP_E_UNKNOWNNAME;
  }
  // With more than one name the call reports an unknown name, although ids[0] still holds the
  // method's id if that was recognized.
  return count > 1 ? DISP_E_UNKNOWNNAME : hr;
}

// An argument as a string: a string, or nothing (empty, null or left out) for a null one.
HRESULT StringArgument(const VARIANT& v, BSTR& out) {
  switch (v.vt) {
    // The string is borrowed from the caller's argument and must not be freed here.
    case VT_BSTR: out = v.bstrVal; return S_OK;
    case VT_EMPTY:
    case VT_NULL: out = nullptr; return S_OK;
    case VT_ERROR:
      // Automation passes an omitted optional argument as this error code; other error values are
      // a type mismatch.
      if (v.scode == DISP_E_PARAMNOTFOUND) {
        out = nullptr;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT LongArgument(const VARIANT& v, std::int32_t& out) {
  switch (v.vt) {
    case VT_I4: out = v.lVal; return S_OK;
    case VT_I2: out = v.iVal; return S_OK;
    // An Automation true is -1, so it is brought to 1. Types outside these three are refused and
    // not converted.
    case VT_BOOL: out = v.boolVal != 0 ? 1 : 0; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Checks the call, unpacks the arguments and runs the same Display or Display1 that direct callers
// use. The argument count must match exactly, so an omitted string still needs its placeholder.
HRESULT CODBCDriverInfo61::Invoke(DISPID id, const IID& iid, LCID, std::uint16_t flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excepInfo, std::uint32_t* argError) {
  if (!(iid == GUID_NULL)) return E_INVALIDARG;
  if (id != kDispDisplay && id != kDispDisplay1) return DISP_E_MEMBERNOTFOUND;
  if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr) return E_INVALIDARG;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  const std::uint32_t wanted = id == kDispDisplay ? 3 : 4;
  if (params->cArgs != wanted) return DISP_E_BADPARAMCOUNT;

  // Arguments come last first.
  auto arg = [&](std::uint32_t position) -> const VARIANT& { return params->rgvarg[wanted - 1 - position]; };
  BSTR connect = nullptr;
  BSTR catalog = nullptr;
  BSTR link = nullptr;
  std::int32_t cursor = 0;
  HRESULT hr = S_OK;
  std::uint32_t bad = 0;
  // Stops at the first argument that does not convert and keeps its position, counted from the
  // left.
  if (Failed(hr = StringArgument(arg(0), connect))) bad = 0;
  else if (Failed(hr = StringArgument(arg(1), catalog))) bad = 1;
  else if (Failed(hr = LongArgument(arg(2), cursor))) bad = 2;
  else if (wanted == 4 && Failed(hr = StringArgument(arg(3), link))) bad = 3;
  if (Failed(hr)) {
    // The caller expects an index into the reversed array: a bad catalog in Display is position 1
    // and gives 3 - 1 - 1 = 1, a bad first argument gives 2.
    if (argError != nullptr) *argError = wanted - 1 - bad;
    return hr;
  }

  // The methods return no value, so the result is set to empty.
  if (result != nullptr) VariantInit(result);
  hr = id == kDispDisplay ? Display(connect, catalog, cursor) : Display1(connect, catalog, cursor, link);
  if (hr == DISP_E_EXCEPTION && excepInfo != nullptr) {
    // The error information the method set travels in the exception record.
    *excepInfo = EXCEPINFO{};
    excepInfo->scode = hr;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
      info->GetSource(&excepInfo->bstrSource);
      info->GetDescription(&excepInfo->bstrDescription);
      // GetErrorInfo hands over a reference that has to be released; the two strings now belong to
      // the caller of Invoke.
      info->Release();
    }
  }
  return hr;
}

// One static object serves all callers, so it has no count of its own and is never deleted. AddRef
// and Release move the module's lock count instead and return fixed numbers that say nothing about
// the real count.
class CDrvinfoClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // A held class factory keeps the module loaded.
  std::uint32_t AddRef() override {
    DrvinfoModuleLock();
    return 2;
  }
  std::uint32_t Release() override {
    DrvinfoModuleUnlock();
    return 1;
  }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // An outer object may only ask for the inner unknown.
    if (outer != nullptr && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    auto* created = new (std::nothrow) CODBCDriverInfo61(outer);
    if (created == nullptr) return E_OUTOFMEMORY;
    IUnknown* inner = created->Inner();
    // Holds the object during the query. A successful query raises the count to 2 and the release
    // leaves 1 for the caller; without this reference a failed query would leave the object at 0
    // with nothing to delete it.
    inner->AddRef();
    const HRESULT hr = inner->QueryInterface(iid, object);
    inner->Release();  // deletes the object when the query failed
    return hr;
  }
  HRESULT LockServer(int lock) override {
    if (lock != 0) {
      DrvinfoModuleLock();
    } else {
      DrvinfoModuleUnlock();
    }
    return S_OK;
  }
};

CDrvinfoClassFactory g_factory;

}  // namespace

void DrvinfoModuleLock() { ++g_lockCount; }
void DrvinfoModuleUnlock() { --g_lockCount; }
long DrvinfoModuleLockCount() { return g_lockCount.load(); }

// Success goes through the factory's QueryInterface, so the returned pointer already holds a
// module lock that the caller gives back with Release.
HRESULT DrvinfoGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(clsid == CLSID_ODBCDriverInfo61)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, object);
}

HRESULT DrvinfoCanUnloadNow() { return g_lockCount.load() == 0 ? S_OK : S_FALSE; }
