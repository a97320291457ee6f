// Per-thread error information: one error object per thread, set by a component that fails
// a call and taken by the caller that reports it.
#include <atomic>
#include <new>

#include "platform/com/Com.h"

namespace kv::com {
namespace {

// Builds error objects and passes them from a failing callee to its caller through a thread-local
// slot that owns one reference. CreateErrorInfo makes an object, its ICreateErrorInfo side fills
// it and its IErrorInfo side reads it back. SetErrorInfo stores an object in the slot;
// GetErrorInfo empties the slot and hands that reference over, so a second call yields S_FALSE
// until another error is set. SetErrorInfoText runs the storing half for two UTF-8 texts. The slot
// needs no lock because each thread has its own, while the reference count is atomic, so
// references may be dropped on different threads.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
 public:
  // IUnknown: both interfaces share one identity (that of IErrorInfo).
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
      *object = static_cast<IErrorInfo*>(this);
    } else if (iid == IID_ICreateErrorInfo) {
      *object = static_cast<ICreateErrorInfo*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override {
    const std::uint32_t n = --m_refs;
    if (n == 0) delete this;
    return n;
  }

  // IErrorInfo
  HRESULT GetGUID(GUID* guid) override {
    if (guid == nullptr) return E_INVALIDARG;
    *guid = m_guid;
    return S_OK;
  }
  HRESULT GetSource(BSTR* out) override { return Copy(m_source, out); }
  HRESULT GetDescription(BSTR* out) override { return Copy(m_description, out); }
  HRESULT GetHelpFile(BSTR* out) override { return Copy(m_helpFile, out); }
  HRESULT GetHelpContext(std::uint32_t* out) override {
    if (out == nullptr) return E_INVALIDARG;
    *out = m_helpContext;
    return S_OK;
  }

  // ICreateErrorInfo
  HRESULT SetGUID(const GUID& guid) override {
    m_guid = guid;
    return S_OK;
  }
  HRESULT SetSource(LPCOLESTR text) override { return Assign(m_source, text); }
  HRESULT SetDescription(LPCOLESTR text) override { return Assign(m_description, text); }
  HRESULT SetHelpFile(LPCOLESTR text) override { return Assign(m_helpFile, text); }
  HRESULT SetHelpContext(std::uint32_t context) override {
    m_helpContext = context;
    return S_OK;
  }

 private:
  // An empty text comes back as a null BSTR with S_OK, so null alone does not mean failure; a
  // non-empty text that cannot be allocated gives E_OUTOFMEMORY. The caller owns the BSTR.
  static HRESULT Copy(const std::u16string& text, BSTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    return text.empty() || *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT Assign(std::u16string& target, LPCOLESTR text) {
    try {
      // The new string is built before it is moved in, so running out of memory leaves the old
      // text in place. Null clears the field.
      target = text != nullptr ? std::u16string(text) : std::u16string();
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  std::atomic<std::uint32_t> m_refs{1};
  GUID m_guid{};
  std::u16string m_source;
  std::u16string m_description;
  std::u16string m_helpFile;
  std::uint32_t m_helpContext = 0;
};

// The thread's slot; what is left in it goes with the thread.
struct Slot {
  IErrorInfo* info = nullptr;
  ~Slot() {
    if (info != nullptr) info->Release();
  }
};
thread_local Slot t_slot;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** created) {
  if (created == nullptr) return E_INVALIDARG;
  // The object starts with a count of one, which becomes the caller's reference without an AddRef.
  auto* object = new (std::nothrow) ErrorObject();
  *created = object;
  return object != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(std::uint32_t reserved, IErrorInfo* info) {
  if (reserved != 0) return E_INVALIDARG;
  // Taking the new reference before dropping the old one keeps the object alive when the one
  // already in the slot is set again.
  if (info != nullptr) info->AddRef();
  IErrorInfo* old = t_slot.info;
  t_slot.info = info;
  if (old != nullptr) old->Release();
  return S_OK;
}

HRESULT GetErrorInfo(std::uint32_t reserved, IErrorInfo** info) {
  if (reserved != 0 || info == nullptr) return E_INVALIDARG;
  *info = t_slot.info;
  t_slot.info = nullptr;
  return *info != nullptr ? S_OK : S_FALSE;
}

HRESULT SetErrorInfoText(std::string_view source, std::string_view description) {
  ICreateErrorInfo* create = nullptr;
  HRESULT hr = CreateErrorInfo(&create);
  if (Failed(hr)) return hr;
  try {
    create->SetGUID(GUID_NULL);
    create->SetSource(Utf16FromUtf8(source).c_str());
    create->SetDescription(Utf16FromUtf8(description).c_str());
    IErrorInfo* info = nullptr;
    hr = create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    if (Succeeded(hr)) {
      // The count is two here, for create and info, and three once the slot has its own; the two
      // Releases below leave the slot as the owner.
      SetErrorInfo(0, info);
      info->Release();
    }
  } catch (const std::bad_alloc&) {
    // A text conversion that runs out of memory lands here before the slot is touched, so the
    // thread's earlier error stays.
    hr = E_OUTOFMEMORY;
  }
  create->Release();
  return hr;
}

}  // namespace kv::com
