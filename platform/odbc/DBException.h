#pragma once
// The database exception of the ODBC framework layer: a return code, an error text and a
// state text built from the driver's diagnostic records.
#include <sql.h>
#include <sqlext.h>

#include <exception>
#include <string>

// Framework error codes for failures that carry no driver diagnostics.
enum : SQLRETURN {
  KV_SQL_ERROR_API_CONFORMANCE = 1014,
  KV_SQL_ERROR_SQL_CONFORMANCE = 1015,
  KV_SQL_ERROR_FIELD_NOT_FOUND = 1026,
};

class CDBException : public std::exception {
 public:
  explicit CDBException(SQLRETURN nRetCode = SQL_ERROR);
  ~CDBException() override = default;

  // Fills both texts from the diagnostics of the statement (when given) or else of the
  // connection, or from the framework's own text for the framework error codes.
  // For every diagnostic record the error text gets the message without its leading
  // bracketed origin parts, and the state text gets
  // "State:<sqlstate>,Native:<code>,Origin:<bracketed parts>\n". Messages of several records
  // are separated by "\n".
  void BuildErrorString(SQLHDBC hdbc, SQLHSTMT hstmt);

  const char* what() const noexcept override;

  SQLRETURN m_nRetCode;
  std::string m_strError;
  std::string m_strStateNativeOrigin;
};

// Reads diagnostic record n (from 1) of the handle whole, however long its message; false when
// there is none or the driver manager fails.
bool ReadDiagRecord(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT n, std::string& state, SQLINTEGER& native,
                    std::string& message);

// Builds the exception for the return code from the handles' diagnostics and throws it.
[[noreturn]] void ThrowDBException(SQLRETURN nRetCode, SQLHDBC hdbc = SQL_NULL_HDBC,
                                   SQLHSTMT hstmt = SQL_NULL_HSTMT);
