/*
 * Takes one statement handle through allocation, execution, description and fetching. Open goes
 * through OpenWith, which calls AllocStatement and then runs ExecuteStatement, DescribeResult and
 * FetchDeclaredRow in that order; MoveNext brings later rows and FlushResultSet later result sets.
 * The execute, describe and fetch calls are repeated while the driver answers SQL_STILL_EXECUTING.
 * Cancel may use the handle from another thread, so canceling and freeing take the same lock.
 */
#include "platform/odbc/Recordset.h"

#include "platform/odbc/StatementWatch.h"

#include <cstring>

namespace {

// Cuts a UTF-8 text to at most maxChars code points.
void CutToChars(std::string& s, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut lands on the
    // first byte of a surplus character. With maxChars 2, "aéb" (61 C3 A9 62) is cut at index 3
    // and keeps "aé".
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars == maxChars) {
      s.resize(i);
      return;
    }
    ++chars;
  }
}

// ER_UNSUPPORTED_PS of the MySQL family.
constexpr SQLINTEGER kUnsupportedInPreparedStatement = 1295;

// A ';' with more than blanks and semicolons after it: text a driver may split into statements.
bool MayHoldSeveralStatements(const std::string& sql) {
  // "SELECT 1;" gives false and "SELECT 1; SELECT 2" gives true. Quotes are not parsed, so "SELECT
  // 'a;b'" gives true as well; ExecuteStatement then merely prepares a text it could have executed
  // directly.
  const size_t semicolon = sql.find(';');
  return semicolon != std::string::npos &&
         sql.find_first_not_of(" \t\r\n;", semicolon) != std::string::npos;
}

// What the driver said when it refused a statement handle on the connection, taken at once:
// the next call on the connection (from any thread) replaces its diagnostics.
CDBException AllocFailure(SQLRETURN rc, SQLHDBC hdbc) {
  CDBException e(rc);
  e.BuildErrorString(hdbc, SQL_NULL_HSTMT);
  // Without any diagnostics the connection itself is asked whether it is dead, so that the caller
  // still gets a reason.
  if (e.m_strError.empty() && e.m_strStateNativeOrigin.empty()) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const bool lost = SQL_SUCCEEDED(SQLGetConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
                      dead == SQL_CD_TRUE;
    e.m_strError = lost ? "The connection to the data source is lost."
                        : "The ODBC driver could not allocate a statement on the connection.";
  }
  return e;
}

SQLINTEGER NativeError(SQLHSTMT h) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  // The message is not wanted. A text cut to this buffer yields SQL_SUCCESS_WITH_INFO, which still
  // counts as success, and the native code is filled in regardless.
  SQLCHAR text[8];
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, h, 1, state, &native, text, sizeof text, &length)))
    return 0;
  return native;
}

}  // namespace

CRecordset::CRecordset(CDatabase* pDatabase) : m_pDatabase(pDatabase) {
  if (CDatabase* db = Database(); db && db->IsOpen()) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    // A refusal is not reported here: the handle stays null and AllocStatement tries again when
    // the recordset is opened.
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db->m_hdbc, &h))) {
      m_hstmt = h;
      kvodbc::StatementWatch::Allocated(h);
    }
  }
}

CRecordset::~CRecordset() {
  // An exception leaving a destructor would end the program. The Close reached from here is this
  // class's own, since overrides of derived classes are no longer active.
  try {
    Close();
  } catch (...) {
  }
}

void CRecordset::DeclareTextField(std::string* pField, size_t maxChars, bool bGuarded) {
  // The index in m_fields decides the column: the first declared field reads column 1, the second
  // column 2. The address is stored, so the member must stay alive while rows are fetched.
  m_fields.push_back({pField, 0, maxChars, bGuarded, false});
  m_nFields = int(m_fields.size());
}

void CRecordset::DeclareIntField(int* pField) {
  m_fields.push_back({pField, 1, 0, false, false});
  m_nFields = int(m_fields.size());
}

void CRecordset::DeclareLongField(long* pField) {
  m_fields.push_back({pField, 2, 0, false, false});
  m_nFields = int(m_fields.size());
}

bool CRecordset::AllocStatement(unsigned nOpenType, const char* lpszSQL, unsigned dwOptions) {
  m_nOpenType = nOpenType;
  m_strSQL = lpszSQL ? lpszSQL : "";
  m_dwOptions = dwOptions;
  // Everything known about an earlier result is dropped before anything can fail, so a FALSE
  // return leaves an undescribed recordset at its end.
  m_nResultCols = -1;
  m_rgODBCFieldInfos.clear();
  m_bBOF = m_bEOF = true;
  CDatabase* db = Database();
  if (!db || !db->IsOpen()) {
    m_allocFailure = CDBException(SQL_ERROR);
    m_allocFailure.m_strError = "The connection to the data source is not open.";
    return false;
  }
  SQLHSTMT h = m_hstmt.load();
  if (h == SQL_NULL_HSTMT) {
    const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, db->m_hdbc, &h);
    if (!SQL_SUCCEEDED(rc)) {
      m_allocFailure = AllocFailure(rc, db->m_hdbc);
      return false;
    }
    m_hstmt = h;
    kvodbc::StatementWatch::Allocated(h);
  } else {
    // A handle kept from an earlier open may still have an open cursor, on which a new execution
    // would be refused; closing it and dropping column bindings makes the handle reusable.
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeStmt(h, SQL_UNBIND);
  }
  return true;
}

void CRecordset::ExecuteStatement(unsigned dwOptions) {
  SQLHSTMT h = m_hstmt;
  OnSetOptions(h);
  SQLRETURN rc;
  const CDatabase* db = Database();
  if ((dwOptions & executeDirect) && db && db->m_bPrepareSeveralStatements &&
      MayHoldSeveralStatements(m_strSQL)) {
    do {
      rc = SQLPrepare(h, (SQLCHAR*)m_strSQL.c_str(), SQL_NTS);
    } while (rc == SQL_STILL_EXECUTING);
    // The native error is read before any other call on the statement, which would replace the
    // diagnostics. Any other prepare failure is thrown in the else branch.
    if (!Check(rc) && NativeError(h) == kUnsupportedInPreparedStatement) {
      // A statement the server cannot prepare (CREATE PROCEDURE with its body) is one
      // statement to the driver, which executes it directly as text.
      StopIfCanceled();
      do {
        rc = SQLExecDirect(h, (SQLCHAR*)m_strSQL.c_str(), SQL_NTS);
      } while (rc == SQL_STILL_EXECUTING);
    } else {
      if (!Check(rc)) ThrowDBException(rc, h);
      // Asked again after the prepare, because a cancel may have come while it ran.
      StopIfCanceled();
      do {
        rc = SQLExecute(h);
      } while (rc == SQL_STILL_EXECUTING);
    }
  } else if (dwOptions & executeDirect) {
    StopIfCanceled();
    do {
      rc = SQLExecDirect(h, (SQLCHAR*)m_strSQL.c_str(), SQL_NTS);
    } while (rc == SQL_STILL_EXECUTING);
  } else {
    do {
      rc = SQLPrepare(h, (SQLCHAR*)m_strSQL.c_str(), SQL_NTS);
    } while (rc == SQL_STILL_EXECUTING);
    if (!Check(rc)) ThrowDBException(rc, h);
    StopIfCanceled();
    do {
      rc = SQLExecute(h);
    } while (rc == SQL_STILL_EXECUTING);
  }
  // Common check for all three ways of executing. SQL_NO_DATA passes, as an UPDATE or DELETE that
  // touches no row may return it.
  if (!Check(rc)) ThrowDBException(rc, h);
}

void CRecordset::StopIfCanceled() const {
  if (!IsCancelAsked()) return;
  CDBException e(SQL_ERROR);
  e.m_strError = "Operation canceled";
  // HY008 is the standard ODBC state for a canceled operation.
  e.m_strStateNativeOrigin = "State:HY008,Native:0,Origin:\n";
  throw e;
}

bool CRecordset::Open(unsigned nOpenType, const char* lpszSQL, unsigned dwOptions) {
  return OpenWith(nOpenType, lpszSQL, dwOptions, [&] {
    ExecuteStatement(dwOptions);
    DescribeResult();
    // A statement without result columns has no cursor to fetch from; m_bEOF then keeps the true
    // set by AllocStatement.
    if (m_nResultCols != 0) FetchDeclaredRow();
    // Both flags are true for an empty result and both false once a first row was read.
    m_bBOF = m_bEOF;
  });
}

void CRecordset::DescribeResult() {
  SQLHSTMT h = m_hstmt;
  // The count stays -1 until the last column is described, so after a throw midway
  // GetODBCFieldInfo refuses every index.
  m_nResultCols = -1;
  m_rgODBCFieldInfos.clear();
  SQLSMALLINT count = 0;
  SQLRETURN rc;
  do {
    rc = SQLNumResultCols(h, &count);
  } while (rc == SQL_STILL_EXECUTING);
  if (!Check(rc)) ThrowDBException(rc, h);
  m_rgODBCFieldInfos.resize(size_t(count));
  for (SQLSMALLINT n = 1; n <= count; ++n) {
    CODBCFieldInfo& fi = m_rgODBCFieldInfos[size_t(n - 1)];
    char name[257] = {};
    SQLSMALLINT nameLen = 0;
    do {
      // The driver gets room for 255 bytes and a terminator, but nameLen reports the full length;
      // 256 or more therefore means that the name was cut.
      rc = SQLDescribeCol(h, SQLUSMALLINT(n), (SQLCHAR*)name, 256, &nameLen, &fi.m_nSQLType, &fi.m_nPrecision,
                          &fi.m_nScale, &fi.m_nNullability);
    } while (rc == SQL_STILL_EXECUTING);
    if (!Check(rc)) ThrowDBException(rc, h);
    // A name the driver had to cut keeps what it wrote.
    fi.m_strName = (nameLen >= 0 && nameLen < 256) ? std::string(name, size_t(nameLen)) : std::string(name);
  }
  m_nResultCols = count;
}

void CRecordset::FetchDeclaredRow() {
  SQLHSTMT h = m_hstmt;
  SQLRETURN rc;
  do {
    rc = SQLFetch(h);
  } while (rc == SQL_STILL_EXECUTING);
  // Check accepts SQL_NO_DATA, so the end of the rows must be recognised before the general test
  // below.
  if (rc == SQL_NO_DATA) {
    Check(rc);
    m_bEOF = true;
    return;
  }
  if (!Check(rc)) ThrowDBException(rc, h);
  m_bEOF = false;
  // Columns are read in ascending order, which drivers may require of SQLGetData.
  for (size_t i = 0; i < m_fields.size(); ++i) {
    DeclaredField& f = m_fields[i];
    SQLUSMALLINT col = SQLUSMALLINT(i + 1);
    SQLLEN ind = 0;
    if (f.kind == 0) {
      // A UTF-8 character takes up to 4 bytes, plus one for the terminator: 255 characters need
      // 1021 bytes.
      std::string buf(f.maxChars * 4 + 1, '\0');
      do {
        rc = SQLGetData(h, col, SQL_C_CHAR, buf.data(), SQLLEN(buf.size()), &ind);
      } while (rc == SQL_STILL_EXECUTING);
      if (!SQL_SUCCEEDED(rc)) {
        if (f.bGuarded) continue;  // the member keeps its previous value
        ThrowDBException(rc, h);
      }
      f.bNull = ind == SQL_NULL_DATA;
      auto* s = static_cast<std::string*>(f.pField);
      if (f.bNull) {
        s->clear();
      } else {
        // For a cut value the indicator is the full length or the negative SQL_NO_TOTAL; the
        // buffer less its terminator is used then.
        size_t len = (ind >= 0 && size_t(ind) < buf.size()) ? size_t(ind) : buf.size() - 1;
        buf.resize(len);
        // a value cut by the driver may end in the middle of a character
        buf.resize(strnlen(buf.c_str(), len));
        CutToChars(buf, f.maxChars);
        *s = std::move(buf);
      }
    } else {
      SQLBIGINT v = 0;
      do {
        rc = SQLGetData(h, col, SQL_C_SBIGINT, &v, sizeof v, &ind);
      } while (rc == SQL_STILL_EXECUTING);
      if (!SQL_SUCCEEDED(rc)) {
        // As with text, a guarded field keeps both its value and its NULL flag from before.
        if (f.bGuarded) continue;
        ThrowDBException(rc, h);
      }
      f.bNull = ind == SQL_NULL_DATA;
      if (f.bNull) v = 0;
      if (f.kind == 1)
        *static_cast<int*>(f.pField) = int(v);
      else
        *static_cast<long*>(f.pField) = long(v);
    }
  }
}

void CRecordset::MoveNext() {
  if (m_bEOF || !IsOpen()) return;
  FetchDeclaredRow();
}

bool CRecordset::FlushResultSet() {
  SQLHSTMT h = m_hstmt;
  if (h == SQL_NULL_HSTMT) return false;
  SQLRETURN rc;
  do {
    rc = SQLMoreResults(h);
  } while (rc == SQL_STILL_EXECUTING);
  if (!Check(rc)) ThrowDBException(rc, h);
  if (rc == SQL_NO_DATA) return false;
  // The new set is undescribed, and clearing m_bEOF lets MoveNext fetch its first row instead of
  // returning at once.
  m_nResultCols = -1;
  m_bBOF = m_bEOF = false;
  return true;
}

void CRecordset::GetODBCFieldInfo(short nIndex, CODBCFieldInfo& info) const {
  // With m_nResultCols at -1 or 0 no index passes.
  if (nIndex < 0 || nIndex >= m_nResultCols) ThrowDBException(KV_SQL_ERROR_FIELD_NOT_FOUND);
  info = m_rgODBCFieldInfos[size_t(nIndex)];
}

void CRecordset::Cancel() {
  // Held across SQLCancel, so that FreeStatement cannot free the handle between the load and the
  // call.
  std::lock_guard<std::mutex> lock(m_cancelLock);
  SQLHSTMT h = m_hstmt.load();
  if (h != SQL_NULL_HSTMT) SQLCancel(h);
}

bool CRecordset::IsFieldNull(const void* pField) const {
  for (const DeclaredField& f : m_fields)
    if (f.pField == pField) return f.bNull;
  return false;
}

void CRecordset::FreeStatement() {
  std::lock_guard<std::mutex> lock(m_cancelLock);
  // Clearing the member in the same step makes a second Close, or a later Cancel, find null and do
  // nothing.
  SQLHSTMT h = m_hstmt.exchange(SQL_NULL_HSTMT);
  if (h != SQL_NULL_HSTMT) {
    // Must precede SQLFreeHandle: it takes the handle off the watch's list, and CancelAll could
    // otherwise pass a freed handle to the driver.
    kvodbc::StatementWatch::Freeing(h);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
}

void CRecordset::Close() {
  FreeStatement();
  m_nResultCols = -1;
  m_rgODBCFieldInfos.clear();
  m_bBOF = m_bEOF = true;
}

bool CRecordset::Check(SQLRETURN nRetCode) const {
  return nRetCode == SQL_SUCCESS || nRetCode == SQL_SUCCESS_WITH_INFO || nRetCode == SQL_NEED_DATA ||
         nRetCode == SQL_NO_DATA;
}

void CRecordset::OnSetOptions(SQLHSTMT hstmt) {
  if (CDatabase* db = Database()) db->OnSetOptions(hstmt);
}

void CRecordset::ThrowDBException(SQLRETURN nRetCode, SQLHSTMT hstmt) const {
  // Loaded once, so the null test and the handle come from the same database even if the owner is
  // switched meanwhile.
  const CDatabase* db = Database();
  ::ThrowDBException(nRetCode, db ? db->m_hdbc : SQL_NULL_HDBC, hstmt);
}
