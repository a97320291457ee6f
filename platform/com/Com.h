#pragma once
// The component runtime: in-process components in shared libraries beside the program,
// reached through interfaces shaped like those of COM (result codes, GUIDs, length-prefixed
// UTF-16 strings, reference-counted interfaces, class factories and per-thread error
// information), registered in the classes store (HKCR) and created by class id or ProgID.
//
// The runtime is one shared library (libkvcom.so) so that every module of the process sees
// the same error-information slot of a thread and the same table of loaded components.
// Components are only ever loaded from the program's own folder, by absolute path.
//
// Both sides of an interface are built by the same compiler, so an interface is a class of
// pure virtual functions in the documented order and its layout is the vtable's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#define KVCOM_API __attribute__((visibility("default")))

namespace kv::com {

// --- result codes

using HRESULT = std::int32_t;

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }
constexpr HRESULT ResultCode(std::uint32_t u) { return static_cast<HRESULT>(u); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = ResultCode(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = ResultCode(0x80004002u);
inline constexpr HRESULT E_POINTER = ResultCode(0x80004003u);
inline constexpr HRESULT E_FAIL = ResultCode(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = ResultCode(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = ResultCode(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = ResultCode(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = ResultCode(0x80070057u);
inline constexpr HRESULT E_MODULE_NOT_FOUND = ResultCode(0x8007007Eu);
inline constexpr HRESULT E_PROC_NOT_FOUND = ResultCode(0x8007007Fu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = ResultCode(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = ResultCode(0x80040111u);
inline constexpr HRESULT REGDB_E_READREGDB = ResultCode(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = ResultCode(0x80040151u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = ResultCode(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = ResultCode(0x800401F3u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = ResultCode(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = ResultCode(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = ResultCode(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = ResultCode(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = ResultCode(0x80020007u);
inline constexpr HRESULT DISP_E_EXCEPTION = ResultCode(0x80020009u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = ResultCode(0x8002000Eu);

// --- GUIDs

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
  friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

namespace detail {
constexpr int HexValue(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
constexpr bool ReadHex(std::string_view text, std::size_t at, std::size_t digits, std::uint32_t& value) {
  value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int v = HexValue(text[at + i]);
    if (v < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(v);
  }
  return true;
}
}  // namespace detail

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hexadecimal digits of either case, braces
// required). False, and `out` untouched, for anything else.
constexpr bool ParseGuid(std::string_view text, GUID& out) {
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    return false;
  GUID g;
  std::uint32_t v = 0;
  if (!detail::ReadHex(text, 1, 8, v)) return false;
  g.Data1 = v;
  if (!detail::ReadHex(text, 10, 4, v)) return false;
  g.Data2 = static_cast<std::uint16_t>(v);
  if (!detail::ReadHex(text, 15, 4, v)) return false;
  g.Data3 = static_cast<std::uint16_t>(v);
  constexpr std::size_t at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i) {
    if (!detail::ReadHex(text, at[i], 2, v)) return false;
    g.Data4[i] = static_cast<std::uint8_t>(v);
  }
  out = g;
  return true;
}

// A GUID written in the source; a malformed text does not compile.
consteval GUID MakeGuid(const char* text) {
  GUID g;
  if (!ParseGuid(text, g)) throw "malformed GUID";
  return g;
}

// "{20D2D77F-D898-4203-A136-0F9BB2B428B4}": upper case, with braces.
KVCOM_API std::string StringFromGUID(const GUID& guid);

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_IErrorInfo = MakeGuid("{1CF2B120-547D-101B-8E65-08002B2BD119}");
inline constexpr IID IID_ICreateErrorInfo = MakeGuid("{22F03340-547D-101B-8E65-08002B2BD119}");
inline constexpr IID IID_ISupportErrorInfo = MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
// The marshaller of automation interfaces, named in an interface's registration.
inline constexpr CLSID CLSID_PSOAInterface = MakeGuid("{00020424-0000-0000-C000-000000000046}");

// --- strings

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// A length-prefixed, NUL-terminated UTF-16 string; null is the empty string.
using BSTR = OLECHAR*;

KVCOM_API BSTR SysAllocString(LPCOLESTR text);
// `length` characters of `text` (or that many zero characters when `text` is null).
KVCOM_API BSTR SysAllocStringLen(LPCOLESTR text, std::uint32_t length);
KVCOM_API void SysFreeString(BSTR text);
KVCOM_API std::uint32_t SysStringLen(BSTR text);

// UTF-8 and UTF-16 of each other; a malformed sequence reads as U+FFFD. They throw
// std::bad_alloc only.
KVCOM_API std::u16string Utf16FromUtf8(std::string_view text);
KVCOM_API std::string Utf8FromUtf16(std::u16string_view text);
// A new BSTR of the UTF-8 text; null when memory runs out.
KVCOM_API BSTR BstrFromUtf8(std::string_view text);
// The UTF-8 text of a BSTR (or of any NUL-terminated UTF-16 text); null gives "".
KVCOM_API std::string Utf8FromBstr(LPCOLESTR text);

// --- interfaces

struct ITypeInfo;  // not served: components report no type information

struct IUnknown {
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  virtual HRESULT LockServer(int lock) = 0;
};

struct ISupportErrorInfo : IUnknown {
  virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;
};

struct IErrorInfo : IUnknown {
  virtual HRESULT GetGUID(GUID* guid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT GetHelpContext(std::uint32_t* helpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
  virtual HRESULT SetGUID(const GUID& guid) = 0;
  virtual HRESULT SetSource(LPCOLESTR source) = 0;
  virtual HRESULT SetDescription(LPCOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPCOLESTR helpFile) = 0;
  virtual HRESULT SetHelpContext(std::uint32_t helpContext) = 0;
};

// --- late binding

using DISPID = std::int32_t;
using LCID = std::uint32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr std::uint16_t DISPATCH_METHOD = 1;

enum VARTYPE : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_ERROR = 10,  // with scode DISP_E_PARAMNOTFOUND: an argument left out
  VT_BOOL = 11,
};

struct VARIANT {
  std::uint16_t vt = VT_EMPTY;
  std::uint16_t reserved1 = 0, reserved2 = 0, reserved3 = 0;
  union {
    std::int32_t lVal;
    std::int16_t iVal;
    std::int16_t boolVal;
    HRESULT scode;
    BSTR bstrVal;
    std::int64_t llVal = 0;
  };
};
KVCOM_API void VariantInit(VARIANT* v);
// Frees what the variant owns (its BSTR) and leaves it empty.
KVCOM_API HRESULT VariantClear(VARIANT* v);

struct DISPPARAMS {
  VARIANT* rgvarg = nullptr;  // the arguments, last first
  DISPID* rgdispidNamedArgs = nullptr;
  std::uint32_t cArgs = 0;
  std::uint32_t cNamedArgs = 0;
};

struct EXCEPINFO {
  std::uint16_t wCode = 0;
  std::uint16_t wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  std::uint32_t dwHelpContext = 0;
  void* pvReserved = nullptr;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
  HRESULT scode = S_OK;
};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(const IID& iid, LPOLESTR* names, std::uint32_t count, LCID lcid,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, std::uint32_t* argError) = 0;
};

// --- per-thread error information

// A new error object, to be filled and handed to SetErrorInfo.
KVCOM_API HRESULT CreateErrorInfo(ICreateErrorInfo** created);
// Makes the object the calling thread's error information (null clears it). `reserved` is 0.
KVCOM_API HRESULT SetErrorInfo(std::uint32_t reserved, IErrorInfo* info);
// Takes the calling thread's error information out of its slot: S_OK with the object, or
// S_FALSE with null when there is none.
KVCOM_API HRESULT GetErrorInfo(std::uint32_t reserved, IErrorInfo** info);
// Sets error information of a source and a description (UTF-8) in one step.
KVCOM_API HRESULT SetErrorInfoText(std::string_view source, std::string_view description);

// --- activation

enum CLSCTX : std::uint32_t {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_ALL = 0x17,
};

// "{...}" to a class id (CO_E_CLASSSTRING when malformed).
KVCOM_API HRESULT CLSIDFromString(std::string_view text, CLSID* clsid);
// The class id registered under a ProgID (CO_E_CLASSSTRING when it is not registered).
KVCOM_API HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);
// The ProgID registered for a class id (REGDB_E_CLASSNOTREG when there is none).
KVCOM_API HRESULT ProgIDFromCLSID(const CLSID& clsid, std::string* progId);

// The class object of a registered in-process class. Only in-process servers exist here:
// the context must include CLSCTX_INPROC_SERVER. The server's path (its InprocServer32
// entry) must be absolute and lie in the program's folder; it is loaded once and kept.
KVCOM_API HRESULT CoGetClassObject(const CLSID& clsid, std::uint32_t context, const IID& iid,
                                   void** object);
KVCOM_API HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context,
                                   const IID& iid, void** object);
// S_OK when the class is registered with a server file that exists in the program's folder
// (so that CoCreateInstance may load it); otherwise the failure CoCreateInstance would meet.
KVCOM_API HRESULT CheckClassServer(const CLSID& clsid);
// Runs the DllRegisterServer (or DllUnregisterServer) export of a server file, which must
// lie in the program's folder and be named by its absolute path; E_PROC_NOT_FOUND when the
// server has no such export.
KVCOM_API HRESULT RegisterServerFile(const std::string& serverPath, bool doRegister);
// Servers run in the caller's process, so a created object is already running.
KVCOM_API HRESULT OleRun(IUnknown* object);
// Lets go of every loaded server whose DllCanUnloadNow answers S_OK. The code stays mapped
// (a component's windows library may still hold callbacks into it); a later creation finds
// it again.
KVCOM_API void CoFreeUnusedLibraries();
// How many servers the runtime holds now.
KVCOM_API std::size_t LoadedServerCount();

// The absolute path of the shared object (or program) that holds `address`.
KVCOM_API std::string ModulePathOf(const void* address);

// The exports every in-process server has.
using DllGetClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

}  // namespace kv::com
