#pragma once
// The recordset through which every statement of the program runs: any SQL text opened
// forward-only, read-only and executed directly, the result columns described again for every
// result set, every value read as text. While its owner window is executing, informational
// return codes of the driver add the driver's messages to the window's messages; values of
// binary columns carry the driver's literal prefix and suffix.
//
// Values are fetched the way drivers are fastest: every column is bound to a character buffer
// of moderate size (binary columns to byte buffers, hex-encoded when read); a value longer than
// its buffer is read again with SQLGetData on its bound column until it is complete. A driver
// that cannot read a bound column again gets no bindings: every value is then read with
// SQLGetData. Rows are fetched one at a time: re-reading a cut value inside a block of rows
// needs the row positioned first, which drivers do unreliably (MariaDB's reads the block's
// first row), and a block gains only a few per cent over bound single rows.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "connection/KVDatabase.h"
#include "connection/RecordsetOwner.h"
#include "platform/odbc/Recordset.h"

class CRecordsetEx : public CRecordset {
 public:
  // The statement is allocated at once when the database is open. pOwner may be null.
  CRecordsetEx(CKVDatabase* pDatabase, IRecordsetOwner* pOwner = nullptr);
  ~CRecordsetEx() override;

  // Sets the row limit (0 or negative for none) and opens the SQL text forward-only, read-only, executed
  // directly; positioned on the first row of the first result set (or at its end). FALSE when
  // no statement could be allocated; throws CDBException with the recordset closed.
  bool OpenQuery(const std::string& sql, int nMaxRows);
  // Prepares the SQL text without executing it (query time-out applied, no row limit).
  bool Prepare(const std::string& sql);
  bool Open(unsigned nOpenType, const char* lpszSQL, unsigned dwOptions) override;
  void Close() override;
  void MoveNext() override;
  bool FlushResultSet() override;

  // (Re)builds the column count and descriptions of the current result set; call it after
  // every successful FlushResultSet, then MoveNext to reach the set's first row.
  void DescribeColumns();
  // The value of the 0-based column of the current row as text; NULL reads as empty. Nothing
  // happens when the statement has no result columns. Throws CDBException
  // (KV_SQL_ERROR_FIELD_NOT_FOUND for an index outside the columns).
  void GetFieldValue(short nIndex, std::string& value);
  // The same for the first column whose name equals the given name exactly.
  void GetFieldValueByName(const std::string& name, std::string& value);

  void OnSetOptions(SQLHSTMT hstmt) override;
  // TRUE for SQL_SUCCESS, SQL_NEED_DATA, SQL_SUCCESS_WITH_INFO and SQL_NO_DATA; the last two
  // collect the driver's messages into the owner while it is executing and its run's error is
  // not yet on display.
  bool Check(SQLRETURN nRetCode) const override;
  // The owner's run is being canceled.
  bool IsCancelAsked() const override { return m_pOwner != nullptr && m_pOwner->IsCancelPending(); }

  int m_nMaxRows = 0;
  IRecordsetOwner* m_pOwner = nullptr;

 private:
  struct ColumnPlan {
    bool bound = false;
    bool binary = false;     // fetched as bytes, delivered hex-encoded
    bool described = false;  // widened type written back into the description
    SQLLEN width = 0;        // bytes per row in the bound buffer
    std::vector<char> data;
    SQLLEN ind = 0;
  };

  void ReadDriverCapabilities();
  void BuildPlan();
  void BindPlan();
  void Fetch();
  const std::string& ReadCell(short nIndex, size_t sizeHint = 0);
  void ReadWhole(SQLUSMALLINT column, bool binary, size_t sizeHint, std::string& out);
  void ApplyBinaryAffixes(SQLSMALLINT type, std::string& value) const;

  std::vector<ColumnPlan> m_plan;
  bool m_bBound = false;
  bool m_bOnRow = false;  // the bound buffers hold the current row

  // Values read with SQLGetData for the current row.
  std::vector<std::string> m_cells;
  std::vector<std::uint64_t> m_cellStamp;
  std::uint64_t m_rowStamp = 1;
  int m_nLastRead = -1;
  std::vector<char> m_scratch;

  bool m_bCapsKnown = false;
  bool m_bCanBind = false;
  bool m_bAnyOrder = false;
};
