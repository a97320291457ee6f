#include "connection/RecordsetEx.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "connection/KVDBException.h"

namespace {

// A bound buffer holds at most this many bytes; a longer value is read again whole.
constexpr SQLULEN kMaxBoundSize = 8192;

bool IsBinaryType(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

bool IsCharType(SQLSMALLINT t) {
  return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR ||
         t == SQL_WLONGVARCHAR || t == -152;
}

bool IsNumericType(SQLSMALLINT t) {
  switch (t) {
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_INTEGER: case SQL_SMALLINT: case SQL_FLOAT:
    case SQL_REAL: case SQL_DOUBLE: case SQL_BIGINT: case SQL_TINYINT:
      return true;
    default:
      return false;
  }
}

// Unbounded character and binary types read as their long forms.
SQLSMALLINT WidenedType(SQLSMALLINT t, SQLULEN size) {
  if (size == 0 || size > 65535) {
    if (t == SQL_VARCHAR) return SQL_LONGVARCHAR;
    if (t == SQL_WVARCHAR) return SQL_WLONGVARCHAR;
    if (t == SQL_VARBINARY) return SQL_LONGVARBINARY;
  }
  return t;
}

void AppendHex(std::string& out, const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  size_t at = out.size();
  out.resize(at + 2 * n);
  for (size_t i = 0; i < n; ++i) {
    out[at + 2 * i] = digits[p[i] >> 4];
    out[at + 2 * i + 1] = digits[p[i] & 15];
  }
}

bool StartsWithNoCase(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && strncasecmp(s.c_str(), p.c_str(), p.size()) == 0;
}

bool EndsWithNoCase(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && strncasecmp(s.c_str() + s.size() - p.size(), p.c_str(), p.size()) == 0;
}

}  // namespace

CRecordsetEx::CRecordsetEx(CKVDatabase* pDatabase, IRecordsetOwner* pOwner)
    : CRecordset(pDatabase), m_pOwner(pOwner) {}

CRecordsetEx::~CRecordsetEx() {
  try {
    Close();
  } catch (...) {
  }
}

bool CRecordsetEx::OpenQuery(const std::string& sql, int nMaxRows) {
  m_nMaxRows = nMaxRows;
  return Open(forwardOnly, sql.c_str(), executeDirect | noDirtyFieldCheck | readOnly);
}

bool CRecordsetEx::Open(unsigned nOpenType, const char* lpszSQL, unsigned dwOptions) {
  m_plan.clear();
  m_bBound = false;
  m_bOnRow = false;
  return OpenWith(nOpenType, lpszSQL, dwOptions, [&] {
    ExecuteStatement(dwOptions);
    DescribeColumns();
    if (m_nResultCols != 0) Fetch();
    m_bBOF = m_bEOF;
  });
}

bool CRecordsetEx::Prepare(const std::string& sql) {
  m_plan.clear();
  m_bBound = false;
  m_bOnRow = false;
  return OpenWith(forwardOnly, sql.c_str(), noDirtyFieldCheck | readOnly, [&] {
    SQLHSTMT h = m_hstmt;
    Database()->OnSetOptions(h);
    SQLRETURN rc;
    do {
      rc = SQLPrepare(h, (SQLCHAR*)m_strSQL.c_str(), SQL_NTS);
    } while (rc == SQL_STILL_EXECUTING);
    if (!Check(rc)) ThrowDBException(rc, h);
  });
}

void CRecordsetEx::Close() {
  CRecordset::Close();
  m_plan.clear();
  m_bBound = false;
  m_bOnRow = false;
}

void CRecordsetEx::OnSetOptions(SQLHSTMT hstmt) {
  CRecordset::OnSetOptions(hstmt);
  // A negative limit (the engine's choice for the MySQL family) sets nothing: MariaDB's driver
  // turns any SQL_MAX_ROWS into a LIMIT clause, and "LIMIT -1" fails every statement.
  if (m_nMaxRows > 0)
    SQLSetStmtAttr(hstmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_nMaxRows)), 0);
}

bool CRecordsetEx::Check(SQLRETURN nRetCode) const {
  switch (nRetCode) {
    case SQL_SUCCESS:
    case SQL_NEED_DATA:
      return true;
    case SQL_SUCCESS_WITH_INFO:
    case SQL_NO_DATA:
      if (m_pOwner && m_pOwner->IsExecuting() && !m_pOwner->IsRunErrorShown()) {
        CKVDBException e(nRetCode);
        CollectInfoMessages(m_pOwner, m_hstmt.load());
      }
      return true;
    default:
      return false;
  }
}

void CRecordsetEx::ReadDriverCapabilities() {
  if (m_bCapsKnown) return;
  m_bCapsKnown = true;
  SQLUINTEGER gd = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(Database()->m_hdbc, SQL_GETDATA_EXTENSIONS, &gd, sizeof gd, nullptr))) gd = 0;
  m_bAnyOrder = (gd & SQL_GD_ANY_ORDER) != 0;
  // A bound value that the driver had to cut is read again with SQLGetData on its bound
  // column; without that, and without SQLGetData in any column order, nothing is bound.
  m_bCanBind = (gd & SQL_GD_BOUND) && (gd & SQL_GD_ANY_COLUMN) && (gd & SQL_GD_ANY_ORDER);
}

void CRecordsetEx::DescribeColumns() {
  SQLHSTMT h = m_hstmt;
  if (h != SQL_NULL_HSTMT && m_bBound) SQLFreeStmt(h, SQL_UNBIND);
  m_bBound = false;
  m_plan.clear();
  m_bOnRow = false;
  DescribeResult();
  BuildPlan();
}

void CRecordsetEx::BuildPlan() {
  ReadDriverCapabilities();
  size_t n = size_t(std::max<short>(m_nResultCols, 0));
  m_plan.assign(n, ColumnPlan());
  m_cells.assign(n, std::string());
  m_cellStamp.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const CODBCFieldInfo& fi = m_rgODBCFieldInfos[i];
    ColumnPlan& c = m_plan[i];
    SQLSMALLINT type = WidenedType(fi.m_nSQLType, fi.m_nPrecision);
    c.binary = IsBinaryType(type);
    // Long and unbounded columns are bound too, to a buffer of moderate size: most values
    // fit, and one that does not is read again whole.
    SQLULEN p = std::min(fi.m_nPrecision == 0 ? kMaxBoundSize : fi.m_nPrecision, kMaxBoundSize);
    c.bound = m_bCanBind;
    if (!c.bound) continue;
    SQLULEN width;
    if (c.binary)
      width = p;
    else if (IsCharType(type))
      width = 4 * p + 1;  // UTF-8 takes up to four bytes a character
    else if (IsNumericType(type))
      width = p + 72;  // sign, point and exponent around the digits
    else
      width = std::max<SQLULEN>(4 * p + 1, 72);
    c.width = SQLLEN(std::min(width, kMaxBoundSize));
  }
}

void CRecordsetEx::BindPlan() {
  SQLHSTMT h = m_hstmt;
  for (size_t i = 0; i < m_plan.size(); ++i) {
    ColumnPlan& c = m_plan[i];
    if (!c.bound) continue;
    c.data.assign(size_t(c.width), 0);
    c.ind = 0;
    SQLRETURN rc = SQLBindCol(h, SQLUSMALLINT(i + 1), c.binary ? SQL_C_BINARY : SQL_C_CHAR, c.data.data(), c.width,
                              &c.ind);
    if (!SQL_SUCCEEDED(rc)) ThrowDBException(rc, h);
  }
  m_bBound = true;
}

void CRecordsetEx::Fetch() {
  SQLHSTMT h = m_hstmt;
  ++m_rowStamp;
  m_nLastRead = -1;
  if (!m_bBound) BindPlan();
  m_bOnRow = false;
  SQLRETURN rc;
  do {
    rc = SQLFetch(h);
  } while (rc == SQL_STILL_EXECUTING);
  if (rc == SQL_NO_DATA) {
    Check(rc);
    m_bEOF = true;
    return;
  }
  if (!Check(rc)) ThrowDBException(rc, h);
  m_bOnRow = true;
  m_bEOF = false;
}

void CRecordsetEx::MoveNext() {
  if (m_bEOF || !IsOpen()) return;
  Fetch();
}

bool CRecordsetEx::FlushResultSet() {
  SQLHSTMT h = m_hstmt;
  if (h == SQL_NULL_HSTMT) return false;
  if (m_bBound) SQLFreeStmt(h, SQL_UNBIND);
  m_bBound = false;
  m_bOnRow = false;
  return CRecordset::FlushResultSet();
}

void CRecordsetEx::GetFieldValue(short nIndex, std::string& value) {
  if (m_nResultCols <= 0) return;
  if (nIndex < 0 || nIndex >= m_nResultCols) ThrowDBException(KV_SQL_ERROR_FIELD_NOT_FOUND);
  CODBCFieldInfo& fi = m_rgODBCFieldInfos[size_t(nIndex)];
  ColumnPlan& c = m_plan[size_t(nIndex)];
  if (!c.described) {
    fi.m_nSQLType = WidenedType(fi.m_nSQLType, fi.m_nPrecision);
    c.described = true;
  }
  if (c.bound && m_bOnRow) {
    SQLLEN ind = c.ind;
    const char* p = c.data.data();
    bool cut = ind == SQL_NO_TOTAL || (c.binary ? ind > c.width : ind >= c.width);
    if (ind == SQL_NULL_DATA) {
      value.clear();
      return;
    }
    if (cut) {
      value = ReadCell(nIndex, ind == SQL_NO_TOTAL ? 0 : size_t(ind));
    } else if (c.binary) {
      value.clear();
      AppendHex(value, reinterpret_cast<const unsigned char*>(p), size_t(ind));
    } else {
      value.assign(p, size_t(ind));
    }
  } else {
    value = ReadCell(nIndex);
  }
  if (c.binary && m_pOwner) ApplyBinaryAffixes(fi.m_nSQLType, value);
}

void CRecordsetEx::ApplyBinaryAffixes(SQLSMALLINT type, std::string& value) const {
  if (value.empty()) return;
  const BinaryLiteralAffixes& a = m_pOwner->GetBinaryLiterals();
  const std::string* prefix = &a.m_strLongVarBinaryPrefix;
  const std::string* suffix = &a.m_strLongVarBinarySuffix;
  if (type == SQL_BINARY) {
    prefix = &a.m_strBinaryPrefix;
    suffix = &a.m_strBinarySuffix;
  } else if (type == SQL_VARBINARY) {
    prefix = &a.m_strVarBinaryPrefix;
    suffix = &a.m_strVarBinarySuffix;
  }
  bool addPrefix = !prefix->empty() && !StartsWithNoCase(value, *prefix);
  bool addSuffix = !suffix->empty() && !EndsWithNoCase(value, *suffix);
  if (addPrefix) value.insert(0, *prefix);
  if (addSuffix) value += *suffix;
}

void CRecordsetEx::GetFieldValueByName(const std::string& name, std::string& value) {
  if (m_nResultCols <= 0) return;
  for (short i = 0; i < m_nResultCols; ++i) {
    if (m_rgODBCFieldInfos[size_t(i)].m_strName == name) {
      GetFieldValue(i, value);
      return;
    }
  }
  ThrowDBException(KV_SQL_ERROR_FIELD_NOT_FOUND);
}

const std::string& CRecordsetEx::ReadCell(short nIndex, size_t sizeHint) {
  size_t i = size_t(nIndex);
  if (m_cellStamp[i] == m_rowStamp) return m_cells[i];
  // A driver that reads columns only in ascending order gets every unbound column before
  // this one read (and kept) first.
  if (!m_bAnyOrder) {
    for (int k = m_nLastRead + 1; k < nIndex; ++k) {
      if (m_plan[size_t(k)].bound || m_cellStamp[size_t(k)] == m_rowStamp) continue;
      ReadWhole(SQLUSMALLINT(k + 1), m_plan[size_t(k)].binary, 0, m_cells[size_t(k)]);
      m_cellStamp[size_t(k)] = m_rowStamp;
    }
  }
  ReadWhole(SQLUSMALLINT(nIndex + 1), m_plan[i].binary, sizeHint, m_cells[i]);
  m_cellStamp[i] = m_rowStamp;
  m_nLastRead = std::max<int>(m_nLastRead, nIndex);
  return m_cells[i];
}

void CRecordsetEx::ReadWhole(SQLUSMALLINT column, bool binary, size_t sizeHint, std::string& out) {
  SQLHSTMT h = m_hstmt;
  const SQLSMALLINT ctype = binary ? SQL_C_BINARY : SQL_C_CHAR;
  const CODBCFieldInfo& fi = m_rgODBCFieldInfos[column - 1];
  // The first piece is sized from the length the bound buffer reported, else from the
  // description within sensible bounds; the rest comes in one more call once the driver
  // reports the total.
  SQLULEN p = fi.m_nPrecision;
  size_t avail = sizeHint > 0                         ? sizeHint + 1
                 : (p > 0 && p <= kMaxBoundSize) ? size_t(4 * p + 72)
                                                 : size_t(kMaxBoundSize);
  size_t len = 0;
  bool first = true;
  for (;;) {
    if (m_scratch.size() < len + avail) m_scratch.resize(len + avail);
    SQLLEN ind = 0;
    SQLRETURN rc;
    do {
      rc = SQLGetData(h, column, ctype, m_scratch.data() + len, SQLLEN(avail), &ind);
    } while (rc == SQL_STILL_EXECUTING);
    if (rc == SQL_NO_DATA && !first) break;
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) ThrowDBException(rc, h);
    first = false;
    if (ind == SQL_NULL_DATA) {
      len = 0;
      break;
    }
    bool cut = ind == SQL_NO_TOTAL || (binary ? size_t(ind) > avail : size_t(ind) >= avail);
    if (!cut) {
      len += size_t(ind);
      break;
    }
    // A character piece ends in its terminating NUL, perhaps early where the driver kept a
    // multi-byte character whole for the next piece.
    size_t got = binary ? avail : strnlen(m_scratch.data() + len, avail - 1);
    len += got;
    if (ind == SQL_NO_TOTAL)
      avail = std::max<size_t>(avail * 2, 65536);
    else
      avail = std::max<size_t>(size_t(ind) - got + (binary ? 0 : 1), 2);
  }
  out.clear();
  if (binary)
    AppendHex(out, reinterpret_cast<const unsigned char*>(m_scratch.data()), len);
  else
    out.assign(m_scratch.data(), len);
  // Keep a one-off huge value from holding its memory for the rest of the result.
  if (m_scratch.size() > (size_t(1) << 24)) std::vector<char>().swap(m_scratch);
}
