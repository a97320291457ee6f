/*
 * Checks the bytes first, so that the unchecked conversion only ever gets valid UTF-8, repaired
 * where needed.
 */
#include "platform/text/ui/WxText.h"

#include "platform/text/Utf8.h"

wxString WxFromUtf8(std::string_view bytes) {
  if (kv::IsValidUtf8(bytes)) return wxString::FromUTF8Unchecked(bytes.data(), bytes.size());
  const std::string valid = kv::ToValidUtf8(bytes);
  return wxString::FromUTF8Unchecked(valid.data(), valid.size());
}
