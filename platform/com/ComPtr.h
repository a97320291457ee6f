#pragma once
// Owning pointers for the component runtime: an interface pointer that releases its
// reference, and a BSTR that frees itself.
#include <string_view>
#include <utility>

#include "platform/com/Com.h"

namespace kv::com {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a reference the caller already owns.
  static ComPtr Attach(T* p) {
    ComPtr r;
    r.m_p = p;
    return r;
  }
  ComPtr(const ComPtr& o) : m_p(o.m_p) {
    if (m_p) m_p->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  // For functions that hand out a new reference: releases what is held first.
  T** Out() {
    Reset();
    return &m_p;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }

  template <class U>
  HRESULT As(const IID& iid, ComPtr<U>& out) const {
    if (!m_p) return E_POINTER;
    return m_p->QueryInterface(iid, out.OutVoid());
  }

 private:
  T* m_p = nullptr;
};

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : m_s(BstrFromUtf8(utf8)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : m_s(std::exchange(o.m_s, nullptr)) {}
  Bstr& operator=(Bstr&& o) noexcept {
    std::swap(m_s, o.m_s);
    return *this;
  }
  ~Bstr() { SysFreeString(m_s); }

  BSTR Get() const { return m_s; }
  BSTR* Out() {
    SysFreeString(std::exchange(m_s, nullptr));
    return &m_s;
  }
  std::string Utf8() const { return Utf8FromBstr(m_s); }

 private:
  BSTR m_s = nullptr;
};

}  // namespace kv::com
