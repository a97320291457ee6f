/*
 * Turns an ODBC return code and the driver's diagnostics into an exception. ThrowDBException
 * constructs it, lets BuildErrorString fill in the texts and throws a copy. BuildErrorString
 * prefers a fixed text where FrameworkText has one and otherwise walks the records with
 * ReadDiagRecord. The handles must still be allocated at that point, because the diagnostics are
 * freed with them.
 */
#include "platform/odbc/DBException.h"

#include <vector>

namespace {

const char* FrameworkText(SQLRETURN rc) {
  switch (rc) {
    case KV_SQL_ERROR_API_CONFORMANCE:
      return "The ODBC driver does not support the required API conformance level 1.";
    case KV_SQL_ERROR_SQL_CONFORMANCE:
      return "The ODBC driver does not support the minimum SQL grammar.";
    case KV_SQL_ERROR_FIELD_NOT_FOUND:
      return "The requested column is not in the result set.";
    case SQL_INVALID_HANDLE:
      return "Invalid ODBC handle.";
    default:
      return nullptr;
  }
}

}  // namespace

bool ReadDiagRecord(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT n, std::string& state, SQLINTEGER& native,
                    std::string& message) {
  SQLCHAR st[6] = {};
  std::vector<SQLCHAR> buf(1024);
  SQLSMALLINT len = 0;
  native = 0;
  SQLRETURN rc = SQLGetDiagRec(type, h, n, st, &native, buf.data(), SQLSMALLINT(buf.size()), &len);
  if (!SQL_SUCCEEDED(rc)) return false;
  // len leaves out the terminator: a message of 1023 characters fits, one of 1024 was cut and is
  // read again into 1025 bytes. Reading a record does not consume it.
  if (len >= SQLSMALLINT(buf.size())) {  // the whole message, not its first kilobyte
    buf.resize(size_t(len) + 1);
    rc = SQLGetDiagRec(type, h, n, st, &native, buf.data(), SQLSMALLINT(buf.size()), &len);
    if (!SQL_SUCCEEDED(rc)) return false;
  }
  state.assign(reinterpret_cast<char*>(st));
  message.assign(reinterpret_cast<char*>(buf.data()));
  return true;
}

CDBException::CDBException(SQLRETURN nRetCode) : m_nRetCode(nRetCode) {}

void CDBException::BuildErrorString(SQLHDBC hdbc, SQLHSTMT hstmt) {
  if (const char* text = FrameworkText(m_nRetCode)) {
    m_strError = text;
    return;
  }
  SQLSMALLINT type = hstmt != SQL_NULL_HSTMT ? SQL_HANDLE_STMT : SQL_HANDLE_DBC;
  SQLHANDLE h = hstmt != SQL_NULL_HSTMT ? SQLHANDLE(hstmt) : SQLHANDLE(hdbc);
  // At most two passes: the statement first, then its connection if the statement had no record.
  for (int pass = 0; pass < 2 && h != SQL_NULL_HANDLE; ++pass) {
    std::string state, message;
    SQLINTEGER native = 0;
    for (SQLSMALLINT n = 1; ReadDiagRecord(type, h, n, state, native, message); ++n) {
      // The origin is the bracketed vendor, driver and data-source parts in front.
      std::string origin;
      size_t pos = 0;
      // "[A][B] no table" gives the origin "[A][B]" and the message "no table". A bracket that is
      // never closed ends the scan and stays in the message.
      while (pos < message.size() && message[pos] == '[') {
        size_t close = message.find(']', pos);
        if (close == std::string::npos) break;
        pos = close + 1;
      }
      origin = message.substr(0, pos);
      while (pos < message.size() && message[pos] == ' ') ++pos;
      if (!m_strError.empty()) m_strError += '\n';
      m_strError += message.substr(pos);
      m_strStateNativeOrigin += "State:" + state + ",Native:" + std::to_string(native) + ",Origin:" + origin + "\n";
    }
    // A statement without records may have left them on its connection.
    if (!m_strStateNativeOrigin.empty() || type == SQL_HANDLE_DBC || hdbc == SQL_NULL_HDBC) break;
    type = SQL_HANDLE_DBC;
    h = hdbc;
  }
}

const char* CDBException::what() const noexcept {
  // The state text stands in when the records carried no message. The pointer belongs to this
  // object and lasts only while its strings stay unchanged.
  return m_strError.empty() ? m_strStateNativeOrigin.c_str() : m_strError.c_str();
}

void ThrowDBException(SQLRETURN nRetCode, SQLHDBC hdbc, SQLHSTMT hstmt) {
  CDBException e(nRetCode);
  e.BuildErrorString(hdbc, hstmt);
  throw e;
}
