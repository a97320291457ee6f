#pragma once
// A session of its own on the test's database, opened for one statement and closed again: to
// change the server behind the program's back, or to see what other sessions see (committed
// work only).
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>

#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"

namespace kvtest {

// Runs the SQL; a failed connect fails the test.
inline void Exec(const std::string& connect, const std::string& sql) {
  CKVDatabase db;
  ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
  db.ExecuteSQL(sql.c_str());
  SafeCloseDatabase(db);
}

// The first column of the first row the SQL returns ("" when it returns none).
inline std::string OtherValue(const std::string& connect, const std::string& sql) {
  CKVDatabase db;
  if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return "(no connection)";
  CRecordsetEx rs(&db, nullptr);
  std::string v;
  if (rs.OpenQuery(sql, 0) && !rs.IsEOF()) rs.GetFieldValue(0, v);
  rs.Close();
  SafeCloseDatabase(db);
  return v;
}

}  // namespace kvtest
