/*
 * Opens, sets up and closes one ODBC connection and runs SQL on it. Open assembles a connection
 * string for OpenEx, which calls AllocConnect, Connect, VerifyConnect and GetConnectInfo in that
 * order, all working on m_hdbc; an exception from any of them frees the handle before it travels
 * on. Check decides which return codes count as success, and most failures are thrown with the
 * driver's diagnostics. CopyConnection makes two objects name the same handle, while
 * TakeConnection also resets the source so that one owner remains.
 */
#include "platform/odbc/Database.h"

#include <cstring>
#include <stdexcept>
#include <strings.h>

#include "platform/odbc/OdbcEnvironment.h"
#include "platform/odbc/StatementWatch.h"

CDatabase::CDatabase() = default;

CDatabase::~CDatabase() {
  try {
    // Close throws when the driver refuses to disconnect, and an exception leaving a destructor
    // would end the program.
    if (IsOpen()) Close();
  } catch (...) {
  }
}

bool CDatabase::Open(const char* lpszDSN, bool bExclusive, bool bReadOnly, const char* lpszConnect,
                     bool bUseCursorLib) {
  std::string connect = lpszConnect ? lpszConnect : "";
  // The prefix is no keyword=value pair, so it is cut before the driver manager sees the string.
  // "ODBC;UID=u" with the DSN "sales" becomes "UID=u;DSN=sales".
  if (connect.size() >= 5 && strncasecmp(connect.c_str(), "ODBC;", 5) == 0) connect.erase(0, 5);
  if (lpszDSN && *lpszDSN) {
    connect += ";DSN=";
    connect += lpszDSN;
  }
  unsigned options = 0;
  if (bExclusive) options |= openExclusive;
  if (bReadOnly) options |= openReadOnly;
  if (bUseCursorLib) options |= useCursorLib;
  return OpenEx(connect.c_str(), options);
}

bool CDatabase::OpenEx(const char* lpszConnectString, unsigned dwOptions) {
  // Tested before any member changes, so a contradictory call leaves an existing connection as it
  // was.
  if ((dwOptions & noOdbcDialog) && (dwOptions & forceOdbcDialog))
    throw std::invalid_argument("noOdbcDialog and forceOdbcDialog exclude each other");
  // Must precede AllocConnect, which derives the access mode from it. GetConnectInfo may still
  // clear it later.
  m_bUpdatable = !(dwOptions & openReadOnly);
  try {
    m_strConnect = lpszConnectString ? lpszConnectString : "";
    AllocConnect(dwOptions);
    if (!Connect(dwOptions)) return false;
    VerifyConnect();
    GetConnectInfo();
  } catch (...) {
    Free();
    throw;
  }
  return true;
}

bool CDatabase::Connect(unsigned dwOptions) {
  SQLCHAR out[4096];
  SQLSMALLINT outLen = 0;
  SQLRETURN rc = SQLDriverConnect(m_hdbc, nullptr, (SQLCHAR*)m_strConnect.c_str(), SQL_NTS, out, sizeof out,
                                  &outLen, SQL_DRIVER_NOPROMPT);
  // Has to come before Check, which accepts SQL_NO_DATA. No connection was made here, and the
  // caller gets false instead of an exception.
  if (rc == SQL_NO_DATA) {
    Free();
    return false;
  }
  if (!Check(rc)) ThrowDBException(rc);
  // outLen is the full length even when the buffer was too small: up to 4095 characters the
  // completed string is kept, from 4096 on the string passed in stays.
  if (outLen > 0 && size_t(outLen) < sizeof out) m_strConnect = "ODBC;" + std::string((char*)out, size_t(outLen));
  return true;
}

void CDatabase::AllocConnect(unsigned dwOptions) {
  SQLHENV env = kvodbc::GetEnvironment();
  if (env == SQL_NULL_HENV) throw std::bad_alloc();
  if (m_hdbc == SQL_NULL_HDBC) {
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &m_hdbc);
    if (!SQL_SUCCEEDED(rc)) {
      m_hdbc = SQL_NULL_HDBC;
      CDBException e(rc);
      // There is no connection handle to read diagnostics from, so the text is set directly.
      e.m_strError = "The ODBC driver manager could not allocate a connection.";
      throw e;
    }
  }
  // The login timeout and the cursor library only take effect when set before connecting. The
  // results are ignored, so a driver that refuses an attribute can still be connected.
  SQLSetConnectAttr(m_hdbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(m_dwLoginTimeout)), 0);
  if (!m_bUpdatable)
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  if (dwOptions & useCursorLib)
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_ODBC), 0);
}

void CDatabase::VerifyConnect() {
  SQLUSMALLINT api = 0, sql = 0;
  SQLRETURN rc = SQLGetInfo(m_hdbc, SQL_ODBC_API_CONFORMANCE, &api, sizeof api, nullptr);
  if (!Check(rc)) ThrowDBException(rc);
  if (api < SQL_OAC_LEVEL1) ThrowDBException(KV_SQL_ERROR_API_CONFORMANCE);
  rc = SQLGetInfo(m_hdbc, SQL_ODBC_SQL_CONFORMANCE, &sql, sizeof sql, nullptr);
  if (!Check(rc)) ThrowDBException(rc);
  if (sql < SQL_OSC_MINIMUM) ThrowDBException(KV_SQL_ERROR_SQL_CONFORMANCE);
}

void CDatabase::GetConnectInfo() {
  SQLUSMALLINT txn = SQL_TC_NONE;
  if (SQL_SUCCEEDED(SQLGetInfo(m_hdbc, SQL_TXN_CAPABLE, &txn, sizeof txn, nullptr)))
    m_bTransactions = txn != SQL_TC_NONE;
  char buf[64] = {};
  SQLSMALLINT len = 0;
  // This can only withdraw the right to update: a read-only source overrides the caller's wish,
  // but a writable one does not lift openReadOnly.
  if (SQL_SUCCEEDED(SQLGetInfo(m_hdbc, SQL_DATA_SOURCE_READ_ONLY, buf, sizeof buf, &len)) && buf[0] == 'Y')
    m_bUpdatable = false;
  buf[0] = 0;
  // A single blank is ODBC's answer for a driver that cannot quote identifiers; it is stored as an
  // empty string.
  if (SQL_SUCCEEDED(SQLGetInfo(m_hdbc, SQL_IDENTIFIER_QUOTE_CHAR, buf, sizeof buf, &len)))
    m_chIDQuoteChar = buf[0] == ' ' ? std::string() : std::string(buf);
  char driver[256] = {};
  // Stays false when the driver name cannot be read. The match ignores case and position, so
  // "libmaodbc.so" counts.
  m_bPrepareSeveralStatements =
      SQL_SUCCEEDED(SQLGetInfo(m_hdbc, SQL_DRIVER_NAME, driver, sizeof driver - 1, &len)) &&
      strcasestr(driver, "maodbc") != nullptr;
}

// Unlike Close, this reports nothing, so that OpenEx can pass on the error that brought it here.
// The disconnect also fails on a handle that was never connected; the handle is freed all the
// same.
void CDatabase::Free() {
  if (m_hdbc == SQL_NULL_HDBC) return;
  if (!SQL_SUCCEEDED(SQLDisconnect(m_hdbc))) {
    SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
    SQLDisconnect(m_hdbc);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
  m_hdbc = SQL_NULL_HDBC;
}

void CDatabase::CopyConnection(const CDatabase& other) {
  if (&other == this) return;
  // The previous handle is overwritten, not closed, so this object must not hold a connection of
  // its own. Afterwards only one of the two objects may close the shared one.
  m_hdbc = other.m_hdbc;
  m_strConnect = other.m_strConnect;
  m_bTransactions = other.m_bTransactions;
  m_bUpdatable = other.m_bUpdatable;
  m_dwLoginTimeout = other.m_dwLoginTimeout;
  m_dwQueryTimeout = other.m_dwQueryTimeout;
  m_hstmt = other.m_hstmt;
  m_bStripTrailingSpaces = other.m_bStripTrailingSpaces;
  m_bIncRecordCountOnAdd = other.m_bIncRecordCountOnAdd;
  m_bAddForUpdate = other.m_bAddForUpdate;
  m_chIDQuoteChar = other.m_chIDQuoteChar;
  m_bPrepareSeveralStatements = other.m_bPrepareSeveralStatements;
}

void CDatabase::TakeConnection(CDatabase& other) {
  if (&other == this) return;
  CopyConnection(other);
  // A fresh object supplies the closed state, so the source forgets the handle and cannot
  // disconnect it from under its new owner.
  CDatabase closed;
  other.CopyConnection(closed);
}

void CDatabase::Close() {
  if (m_hdbc == SQL_NULL_HDBC) return;
  SQLRETURN rc = SQLDisconnect(m_hdbc);
  if (!Check(rc)) {
    // A driver that refuses to disconnect with a transaction open (SQLite's) would leave the
    // connection alive and its database locked once the handle is dropped: the transaction is
    // rolled back, as a server does for a lost connection, and the connection closed; the
    // refusal is still reported.
    CDBException e(rc);
    // The diagnostics are read first, because the next calls on the same handle replace them.
    e.BuildErrorString(m_hdbc, SQL_NULL_HSTMT);
    SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
    SQLDisconnect(m_hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
    m_hdbc = SQL_NULL_HDBC;
    throw e;
  }
  SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
  m_hdbc = SQL_NULL_HDBC;
}

void CDatabase::OnSetOptions(SQLHSTMT hstmt) {
  // -1 means that no timeout is set. A driver that refuses the attribute once switches it to -1
  // below, so later statements do not ask again.
  if (m_dwQueryTimeout == -1) return;
  SQLRETURN rc = SQLSetStmtAttr(hstmt, SQL_ATTR_QUERY_TIMEOUT,
                                reinterpret_cast<SQLPOINTER>(SQLULEN(m_dwQueryTimeout)), 0);
  if (!SQL_SUCCEEDED(rc)) m_dwQueryTimeout = -1;
}

void CDatabase::ExecuteSQL(const char* lpszSQL) {
  SQLHSTMT hstmt = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &hstmt);
  if (!Check(rc)) ThrowDBException(rc);
  kvodbc::StatementWatch::Allocated(hstmt);
  // Used on both ways out; the watch is told while the handle is still valid.
  auto freeStatement = [hstmt] {
    kvodbc::StatementWatch::Freeing(hstmt);
    SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
  };
  try {
    OnSetOptions(hstmt);
    do {
      // A statement running asynchronously is polled by repeating the call until it returns its
      // real result.
      rc = SQLExecDirect(hstmt, (SQLCHAR*)lpszSQL, SQL_NTS);
    } while (rc == SQL_STILL_EXECUTING);
    // Check lets SQL_NO_DATA through, which an UPDATE or DELETE that touches no row may return.
    // The diagnostics are collected here, before the catch block frees the statement.
    if (!Check(rc) && rc != SQL_NEED_DATA) ThrowDBException(rc, hstmt);
    // Drain every result so that the statement leaves no cursor open on the connection.
    do {
      do {
        rc = SQLMoreResults(hstmt);
      } while (rc == SQL_STILL_EXECUTING);
    } while (SQL_SUCCEEDED(rc));
  } catch (...) {
    freeStatement();
    throw;
  }
  freeStatement();
}

bool CDatabase::Check(SQLRETURN nRetCode) const {
  // Wider than SQL_SUCCEEDED, which rejects SQL_NO_DATA; a caller to whom that code matters must
  // test it separately.
  return nRetCode == SQL_SUCCESS || nRetCode == SQL_SUCCESS_WITH_INFO || nRetCode == SQL_NO_DATA;
}

void CDatabase::ThrowDBException(SQLRETURN nRetCode, SQLHSTMT hstmt) const {
  ::ThrowDBException(nRetCode, m_hdbc, hstmt);
}
