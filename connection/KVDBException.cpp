#include "connection/KVDBException.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

CKVDBException::CKVDBException(SQLRETURN nRetCode) : CDBException(nRetCode) {}

CKVDBException::~CKVDBException() = default;

namespace {

void TrimRight(std::string& s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
}

}  // namespace

std::string StripVendorPrefixes(std::string text) {
  while (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) break;
    size_t cut = close + 1;
    if (cut < text.size() && text[cut] == ' ') ++cut;
    text.erase(0, cut);
  }
  return text;
}

void CollectInfoMessages(IRecordsetOwner* pOwner, SQLHSTMT hstmt) {
  if (!pOwner) return;
  // What the target held before this call is left as it was: in results in text it ends with
  // the line end of the last value read, which belongs to that value.
  std::size_t before = 0;
  try {
    pOwner->EditMessageTarget([&](std::string& t) {
      before = t.size();
      if (!t.empty()) t += "\n\n";
    });
  } catch (...) {
  }
  std::string state, message;
  SQLINTEGER native = 0;
  for (SQLSMALLINT n = 1; ReadDiagRecord(SQL_HANDLE_STMT, hstmt, n, state, native, message); ++n) {
    if (strcasecmp(state.c_str(), "01004") == 0 || strcasecmp(state.c_str(), "02000") == 0) break;
    if (pOwner->IsCancelPending()) break;
    std::string text = StripVendorPrefixes(message);
    if (pOwner->TrimsMessageWhitespace()) TrimRight(text);
    if (text.empty()) continue;  // an empty notice, 00000 or not, adds nothing
    text += '\n';
    try {
      pOwner->EditMessageTarget([&](std::string& t) { t += text; });
      pOwner->SetInfoMessagesAdded();
    } catch (...) {
    }
  }
  try {
    // Trimmed back to the last message, or to the text as it was when none came.
    pOwner->EditMessageTarget([&](std::string& t) {
      const std::size_t keep = std::min(before, t.size());
      while (t.size() > keep && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    });
  } catch (...) {
  }
}
