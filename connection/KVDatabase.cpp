#include "connection/KVDatabase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "common/ConnectString.h"

namespace {

std::mutex g_scopeLock;
CKVDatabase::ConnectScopeFactory g_scopeFactory;

void TrimRight(std::string& s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
}

}  // namespace

void CKVDatabase::SetConnectScopeFactory(ConnectScopeFactory factory) {
  std::lock_guard<std::mutex> lock(g_scopeLock);
  g_scopeFactory = std::move(factory);
}

std::unique_ptr<CKVDatabase::ConnectScope> CKVDatabase::MakeConnectScope() {
  ConnectScopeFactory factory;
  {
    std::lock_guard<std::mutex> lock(g_scopeLock);
    factory = g_scopeFactory;
  }
  return factory ? factory() : nullptr;
}

bool CKVDatabase::Connect(unsigned dwOptions) {
  // A braced data source name would reach the driver manager's data source but the driver's
  // defaults: written unbraced, or refused before any call.
  m_strConnect = UnbraceDataSourceNames(m_strConnect);
  std::unique_ptr<ConnectScope> scope = MakeConnectScope();
  // The completed string can be long (psqlODBC writes some thirty attributes): a buffer that
  // fits it, so that nothing of it, a password least of all, is cut.
  std::vector<SQLCHAR> out(16384);
  SQLSMALLINT outLen = 0;
  SQLRETURN rc = SQLDriverConnect(m_hdbc, nullptr, (SQLCHAR*)m_strConnect.c_str(), SQL_NTS, out.data(),
                                  SQLSMALLINT(out.size()), &outLen, SQL_DRIVER_NOPROMPT);
  scope.reset();
  if (rc == SQL_NO_DATA) {
    Free();
    return false;
  }
  if (!Check(rc)) ThrowDBException(rc);
  std::string completed;
  if (outLen > 0 && size_t(outLen) < out.size()) {
    completed.assign(reinterpret_cast<char*>(out.data()), size_t(outLen));
    // A driver that leaves DRIVER= out of its completed string (SQLite's) would make the
    // string unusable for a later connect: keep the input's.
    if (!HasConnectStringKey(completed, "DRIVER")) {
      for (const ConnectStringEntry& e : ParseConnectString(m_strConnect)) {
        if (e.hasEquals && IsConnectStringKey(e.key, "DRIVER")) {
          std::string pair = m_strConnect.substr(e.begin, e.end - e.begin);
          pair.erase(0, pair.find_first_not_of(' '));
          completed = pair + ";" + completed;
          break;
        }
      }
    }
  } else {
    // Nothing completed, or more than fits: the input string still connects.
    completed = m_strConnect;
  }
  m_strConnect = "ODBC;" + completed;
  return true;
}

bool CKVDatabase::GetNativeSql(const std::string& sql, std::string& result) {
  result.clear();
  // Some drivers (SQLite's) write a terminating NUL into the input at the output buffer's
  // length: each call gets a private copy of the text at least as long as the output buffer,
  // with the text's length given, so that the caller's string is never written.
  std::vector<SQLCHAR> input;
  auto call = [&](SQLCHAR* out, SQLINTEGER outSize, SQLINTEGER* outLen) {
    input.assign(std::max(sql.size() + 1, size_t(outSize)), 0);
    std::copy(sql.begin(), sql.end(), input.begin());
    return SQLNativeSql(m_hdbc, input.data(), SQLINTEGER(sql.size()), out, outSize, outLen);
  };
  SQLCHAR probe[260];
  SQLINTEGER len = -1;
  SQLRETURN rc = call(probe, SQLINTEGER(sizeof probe), &len);
  if (!Check(rc)) ThrowDBException(rc);
  size_t size = size_t(len > 0 ? len : 0) * 4 + 4;
  std::vector<SQLCHAR> buf(size, 0);
  len = -1;
  rc = call(buf.data(), SQLINTEGER(size), &len);
  result.assign(reinterpret_cast<char*>(buf.data()), strnlen(reinterpret_cast<char*>(buf.data()), size));
  buf.clear();
  if (!Check(rc)) ThrowDBException(rc);
  if (len > 0) {
    if (result.size() > size_t(len)) result.resize(size_t(len));
    TrimRight(result);
  }
  return true;
}

bool CKVDatabase::SetIsolationLevel(SQLUINTEGER level) {
  SQLRETURN rc = SQLSetConnectAttr(m_hdbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQLULEN(level)), 0);
  if (!Check(rc)) ThrowDBException(rc);
  return true;
}

bool CKVDatabase::BeginTrans() {
  if (!m_bTransactions) return false;
  SQLRETURN rc = SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  if (!Check(rc)) ThrowDBException(rc);
  return true;
}

bool CKVDatabase::EndTrans(SQLSMALLINT completion) {
  if (!m_bTransactions) return false;
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_hdbc, completion);
  if (!Check(rc)) ThrowDBException(rc);  // autocommit stays off
  SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return true;
}

bool CKVDatabase::CommitTrans() { return EndTrans(SQL_COMMIT); }

bool CKVDatabase::Rollback() { return EndTrans(SQL_ROLLBACK); }

std::string CKVDatabase::GetCurrentCatalog() {
  char buf[1040] = {};
  SQLINTEGER len = 0;
  SQLRETURN rc = SQLGetConnectAttr(m_hdbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf, &len);
  if (!Check(rc)) ThrowDBException(rc);
  buf[sizeof buf - 1] = 0;
  return std::string(buf);
}

bool IsConnectionDead(const CDatabase& db) {
  if (db.m_hdbc == SQL_NULL_HDBC) return false;
  SQLUINTEGER dead = SQL_CD_FALSE;
  const SQLRETURN rc = SQLGetConnectAttr(db.m_hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void SafeCloseDatabase(CDatabase& db) {
  if (db.m_hdbc != SQL_NULL_HDBC) {
    try {
      db.Close();
    } catch (...) {
    }
    // A close that failed before releasing the handle still leaves the object reset.
    if (db.m_hdbc != SQL_NULL_HDBC) {
      if (!SQL_SUCCEEDED(SQLDisconnect(db.m_hdbc))) {
        SQLEndTran(SQL_HANDLE_DBC, db.m_hdbc, SQL_ROLLBACK);
        SQLDisconnect(db.m_hdbc);
      }
      SQLFreeHandle(SQL_HANDLE_DBC, db.m_hdbc);
    }
  }
  db.m_hdbc = SQL_NULL_HDBC;
  db.m_hstmt = SQL_NULL_HSTMT;
  db.m_bUpdatable = false;
  db.m_bTransactions = false;
  db.m_dwLoginTimeout = 15;
  db.m_dwQueryTimeout = 15;
  db.m_bStripTrailingSpaces = false;
  db.m_bIncRecordCountOnAdd = false;
  db.m_bAddForUpdate = false;
  try {
    db.m_strConnect.clear();
  } catch (...) {
  }
}
