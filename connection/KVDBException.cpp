#include "connection/KVDBException.h"

#include <cctype>
#include <strings.h>
#include <vector>

CKVDBException::CKVDBException(SQLRETURN nRetCode) : CDBException(nRetCode) {}

CKVDBException::~CKVDBException() = default;

namespace {

void TrimRight(std::string& s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
}

// Reads diagnostic record n of the statement whole; false at the end or on failure.
bool ReadRecord(SQLHSTMT hstmt, SQLSMALLINT n, std::string& state, std::string& message) {
  SQLCHAR st[6] = {};
  SQLINTEGER native = 0;
  std::vector<SQLCHAR> buf(512);
  SQLSMALLINT len = 0;
  SQLRETURN rc = SQLGetDiagRec(SQL_HANDLE_STMT, hstmt, n, st, &native, buf.data(), SQLSMALLINT(buf.size()), &len);
  if (!SQL_SUCCEEDED(rc)) return false;
  if (len >= SQLSMALLINT(buf.size())) {
    buf.resize(size_t(len) + 1);
    rc = SQLGetDiagRec(SQL_HANDLE_STMT, hstmt, n, st, &native, buf.data(), SQLSMALLINT(buf.size()), &len);
    if (!SQL_SUCCEEDED(rc)) return false;
  }
  state.assign(reinterpret_cast<char*>(st));
  message.assign(reinterpret_cast<char*>(buf.data()));
  return true;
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
  try {
    pOwner->EditMessageTarget([](std::string& t) {
      if (!t.empty()) t += "\n\n";
    });
  } catch (...) {
  }
  std::string state, message;
  for (SQLSMALLINT n = 1; ReadRecord(hstmt, n, state, message); ++n) {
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
    pOwner->EditMessageTarget([](std::string& t) { TrimRight(t); });
  } catch (...) {
  }
}
