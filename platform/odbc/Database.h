#pragma once
// The database (connection) class of the ODBC framework layer: one connection handle in
// the shared environment, its connect string, time-outs and connection information.
#include <sql.h>
#include <sqlext.h>

#include <string>

#include "platform/odbc/DBException.h"

class CDatabase {
 public:
  // Option bits of OpenEx.
  enum DbOpenOptions : unsigned {
    openExclusive = 0x0001,  // ignored
    openReadOnly = 0x0002,
    useCursorLib = 0x0004,
    noOdbcDialog = 0x0008,
    forceOdbcDialog = 0x0010,
  };

  CDatabase();
  virtual ~CDatabase();
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Strips a leading "ODBC;" (any case) from the connect string, appends ";DSN=" and the DSN
  // when one is given, turns the flags into option bits and calls OpenEx.
  virtual bool Open(const char* lpszDSN, bool bExclusive = false, bool bReadOnly = false,
                    const char* lpszConnect = "ODBC;", bool bUseCursorLib = false);
  // Connects with the connect string (null for none): checks the options, allocates the
  // connection, runs Connect, then verifies the driver and reads the connection information.
  // TRUE when connected; FALSE when the connect was abandoned without an error; throws
  // CDBException (or std::bad_alloc) on failure, with the connection freed;
  // std::invalid_argument for contradicting options.
  virtual bool OpenEx(const char* lpszConnectString, unsigned dwOptions = 0);
  // Disconnects and frees the connection handle. May throw CDBException.
  virtual void Close();
  // Applies the connection's statement options to a new statement: the query time-out as
  // SQL_ATTR_QUERY_TIMEOUT unless it is -1; a driver that refuses it sets it to -1 for the rest
  // of the connection's life.
  virtual void OnSetOptions(SQLHSTMT hstmt);

  bool IsOpen() const { return m_hdbc != SQL_NULL_HDBC; }
  // The connect string: after a successful connect "ODBC;" followed by the completed string.
  const std::string& GetConnect() const { return m_strConnect; }
  bool CanTransact() const { return m_bTransactions; }
  bool CanUpdate() const { return m_bUpdatable; }
  void SetLoginTimeout(long seconds) { m_dwLoginTimeout = seconds; }
  void SetQueryTimeout(long seconds) { m_dwQueryTimeout = seconds; }

  // Takes over the open connection of `other` (its handle, string, time-outs and connection
  // information) without a driver call; `other` is left closed, as after Close.
  void TakeConnection(CDatabase& other);
  // Works on the open connection of `other` as well (its handle, string, time-outs and connection
  // information), which keeps owning it: the copy must be given up (its handle set to null)
  // before `other` closes, and is never closed itself.
  void CopyConnection(const CDatabase& other);

  // Executes SQL directly on a statement of its own; throws CDBException on failure.
  void ExecuteSQL(const char* lpszSQL);

  // TRUE for SQL_SUCCESS, SQL_SUCCESS_WITH_INFO and SQL_NO_DATA.
  bool Check(SQLRETURN nRetCode) const;
  [[noreturn]] void ThrowDBException(SQLRETURN nRetCode, SQLHSTMT hstmt = SQL_NULL_HSTMT) const;

  // Members as the framework has them.
  SQLHDBC m_hdbc = SQL_NULL_HDBC;
  std::string m_strConnect;
  bool m_bTransactions = false;
  bool m_bUpdatable = false;
  long m_dwLoginTimeout = 15;
  long m_dwQueryTimeout = 15;
  SQLHSTMT m_hstmt = SQL_NULL_HSTMT;  // database-level statement (none here)
  bool m_bStripTrailingSpaces = false;
  bool m_bIncRecordCountOnAdd = false;
  bool m_bAddForUpdate = false;
  std::string m_chIDQuoteChar;  // the driver's identifier quote character
  // The driver leaves its connection locked on the executing thread after it executes a text
  // of several statements directly (MariaDB Connector/ODBC 3.1), so that any other thread then
  // waits for ever: such texts are prepared and executed instead.
  bool m_bPrepareSeveralStatements = false;

 protected:
  // The driver-connect step of OpenEx: the completed string becomes m_strConnect. FALSE (the
  // connection freed) when the driver manager reports SQL_NO_DATA.
  virtual bool Connect(unsigned dwOptions);
  // Allocates the connection handle and sets its pre-connect attributes.
  void AllocConnect(unsigned dwOptions);
  // Refuses drivers below ODBC API conformance level 1 or the minimum SQL grammar.
  void VerifyConnect();
  // Reads transaction capability, read-only state and identifier quote character.
  void GetConnectInfo();
  // Disconnects (ignoring failures) and releases the connection handle.
  void Free();
};
