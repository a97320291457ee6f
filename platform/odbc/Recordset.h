#pragma once
// The recordset class of the ODBC framework layer: one statement on a CDatabase, opened
// forward-only, with the result-column descriptions and, for recordsets that declare them,
// fields read by position into members after every fetch.
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/odbc/DBException.h"
#include "platform/odbc/Database.h"

// The description of one result column.
struct CODBCFieldInfo {
  std::string m_strName;
  SQLSMALLINT m_nSQLType = 0;
  SQLULEN m_nPrecision = 0;  // the column size
  SQLSMALLINT m_nScale = 0;  // decimal digits
  SQLSMALLINT m_nNullability = 0;
};

class CRecordset {
 public:
  enum OpenType : unsigned { dynaset = 0, snapshot = 1, forwardOnly = 2, dynamic = 3 };
  enum OpenOptions : unsigned {
    none = 0,
    readOnly = 0x0004,
    noDirtyFieldCheck = 0x0020,
    executeDirect = 0x2000,
  };

  // Allocates the statement at once when the database is open.
  explicit CRecordset(CDatabase* pDatabase = nullptr);
  virtual ~CRecordset();
  CRecordset(const CRecordset&) = delete;
  CRecordset& operator=(const CRecordset&) = delete;

  // Executes the SQL text (directly with executeDirect, else prepared and executed), describes
  // the result and reads the first row. FALSE when no statement could be allocated; throws
  // CDBException on a failing step, with the recordset closed.
  virtual bool Open(unsigned nOpenType = forwardOnly, const char* lpszSQL = nullptr, unsigned dwOptions = none);
  // Releases the statement; the recordset may be opened again.
  virtual void Close();
  // Fetches the next row; at the end of the rows IsEOF() turns true.
  virtual void MoveNext();
  // Moves to the next result set (SQLMoreResults); FALSE when there is none. The caller
  // describes the new set's columns and moves to its first row.
  virtual bool FlushResultSet();

  bool IsOpen() const { return m_hstmt.load() != SQL_NULL_HSTMT; }
  bool IsBOF() const { return m_bBOF; }
  bool IsEOF() const { return m_bEOF; }
  short GetODBCFieldCount() const { return m_nResultCols; }
  void GetODBCFieldInfo(short nIndex, CODBCFieldInfo& info) const;
  // Cancels the running step of the statement (SQLCancel). Safe to call from another thread
  // while the owning thread works on or closes the statement.
  void Cancel();
  // Whether the recordset has bound fields (the catalog recordsets have).
  bool HasBoundFields() const { return m_nFields > 0; }
  // Whether the last fetched value of a declared field was NULL.
  bool IsFieldNull(const void* pField) const;
  // Why the last open (or prepare) returned FALSE: the connection's diagnostics taken when the
  // driver refused the statement handle (a lost connection refuses it), or a text saying that
  // the database is not open or that the connection is lost. A caller for which a statement
  // that never ran is a failure throws it.
  [[noreturn]] void ThrowAllocFailure() const { throw m_allocFailure; }

  // The rule every statement step passes through: TRUE for SQL_SUCCESS,
  // SQL_SUCCESS_WITH_INFO, SQL_NEED_DATA and SQL_NO_DATA.
  virtual bool Check(SQLRETURN nRetCode) const;
  // Applies the database's statement options (query time-out).
  virtual void OnSetOptions(SQLHSTMT hstmt);
  [[noreturn]] void ThrowDBException(SQLRETURN nRetCode, SQLHSTMT hstmt = SQL_NULL_HSTMT) const;

  // Members as the framework has them.
  std::atomic<SQLHSTMT> m_hstmt{SQL_NULL_HSTMT};
  // Atomic: a connection left to a worker that is still inside the driver on it is handed to
  // another owner, and its statements are pointed at that owner while the worker runs.
  std::atomic<CDatabase*> m_pDatabase{nullptr};
  CDatabase* Database() const { return m_pDatabase.load(); }
  std::string m_strSQL;
  short m_nResultCols = -1;  // -1 undescribed, 0 no result set
  std::vector<CODBCFieldInfo> m_rgODBCFieldInfos;
  int m_nFields = 0;  // declared (bound) fields
  int m_nParams = 0;
  bool m_bBOF = true;
  bool m_bEOF = true;
  unsigned m_nOpenType = forwardOnly;
  unsigned m_dwOptions = none;

 protected:
  // Field declarations, in result-set order; each is read by position after every fetch.
  // Text fields keep at most maxChars characters.
  void DeclareTextField(std::string* pField, size_t maxChars = 255, bool bGuarded = false);
  void DeclareIntField(int* pField);
  // Read as a 64-bit integer, so that sizes beyond 32 bits (4 GiB text types) fit.
  void DeclareLongField(long* pField);

  // State caching and statement allocation; FALSE when no statement could be allocated.
  bool AllocStatement(unsigned nOpenType, const char* lpszSQL, unsigned dwOptions);
  // Allocates the statement, then runs the steps that open it; a step that throws closes the
  // recordset before the exception goes on. FALSE when no statement could be allocated.
  template <class Steps>
  bool OpenWith(unsigned nOpenType, const char* lpszSQL, unsigned dwOptions, Steps&& steps) {
    if (!AllocStatement(nOpenType, lpszSQL, dwOptions)) return false;
    try {
      steps();
    } catch (...) {
      Close();
      throw;
    }
    return true;
  }
  // Sets the statement options and executes m_strSQL directly or prepared (by dwOptions),
  // waiting out SQL_STILL_EXECUTING; throws CDBException when the driver refuses, and a
  // canceled-operation one (HY008) instead of sending the statement when a cancel was asked.
  void ExecuteStatement(unsigned dwOptions);
  // A cancel was asked for the statement's run. A cancel sent to the driver before the
  // statement reaches it finds nothing running and is lost, so the statement is not sent.
  virtual bool IsCancelAsked() const { return false; }
  void StopIfCanceled() const;
  // Builds m_nResultCols and m_rgODBCFieldInfos of the current result set.
  void DescribeResult();
  // Fetches one row and reads the declared fields; sets EOF at the end.
  void FetchDeclaredRow();
  // Frees the statement handle under the cancel lock.
  void FreeStatement();

 private:
  struct DeclaredField {
    void* pField;
    int kind;  // 0 text, 1 int, 2 long
    size_t maxChars;
    bool bGuarded;
    bool bNull;
  };
  std::vector<DeclaredField> m_fields;
  std::mutex m_cancelLock;
  CDBException m_allocFailure{SQL_ERROR};
};
