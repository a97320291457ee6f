// BSTRs, the UTF-8/UTF-16 conversions, variants and the text form of GUIDs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/com/Com.h"
#include "platform/text/Utf8.h"

namespace kv::com {
namespace {

// A BSTR's block: the byte length of the text, then the text and a closing NUL.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// Steps back from the text pointer that callers hold to the start of the malloc block, which is
// the address free needs. Valid only for a non-null BSTR made by SysAllocStringLen.
std::uint32_t* Header(BSTR s) { return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(s) - kPrefix); }

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

BSTR SysAllocStringLen(LPCOLESTR text, std::uint32_t length) {
  // Keeps prefix, text and NUL together within 32 bits: at most 2147483644 units pass, and their
  // 4294967288 bytes still fit the length prefix.
  if (length > (0xFFFFFFFFu - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
  auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  const std::uint32_t byteLength = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &byteLength, kPrefix);
  auto* s = reinterpret_cast<BSTR>(block + kPrefix);
  if (text != nullptr) {
    std::memcpy(s, text, bytes);
  } else {
    // Without a source text the caller gets a zeroed buffer of the requested length to fill in.
    std::memset(s, 0, bytes);
  }
  s[length] = u'\0';
  return s;
}

BSTR SysAllocString(LPCOLESTR text) {
  if (text == nullptr) return nullptr;
  std::uint32_t n = 0;
  while (text[n] != u'\0') ++n;
  return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(Header(text));
}

// Uses the stored byte length, so NULs inside the text are counted, whereas Utf8FromBstr stops at
// the first one.
std::uint32_t SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, Header(text), kPrefix);
  return bytes / sizeof(OLECHAR);
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) {
      // One byte of a broken sequence becomes one replacement character.
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // For U+1F600 the remainder is 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten
      // bits, 0x200, give 0xDE00.
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += n;
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate counts only with a low one right after it: 0xD83D 0xDE00 becomes 0x10000 +
    // 0xF400 + 0x200 = 0x1F600. A surrogate on its own falls to the next branch and is replaced.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// Null means the BSTR could not be allocated; an empty text gives a non-null BSTR of length zero.
BSTR BstrFromUtf8(std::string_view text) {
  try {
    const std::u16string wide = Utf16FromUtf8(text);
    return SysAllocStringLen(wide.data(), static_cast<std::uint32_t>(wide.size()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::string Utf8FromBstr(LPCOLESTR text) {
  if (text == nullptr) return {};
  std::size_t n = 0;
  while (text[n] != u'\0') ++n;
  return Utf8FromUtf16(std::u16string_view(text, n));
}

void VariantInit(VARIANT* v) {
  if (v == nullptr) return;
  v->vt = VT_EMPTY;
  v->reserved1 = v->reserved2 = v->reserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_INVALIDARG;
  // The string is freed before VariantInit overwrites the type; a second clear then finds VT_EMPTY
  // and frees nothing.
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  VariantInit(v);
  return S_OK;
}

std::string StringFromGUID(const GUID& g) {
  // Two braces, four hyphens and 32 hex digits make 38 characters, 39 with the closing NUL.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

}  // namespace kv::com
