// The statement recordset on the three live drivers: values as text (NULL, long text,
// multi-byte UTF-8, binary with the driver's affixes), the row limit, driver messages,
// error texts, several result sets and cancel.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "OdbcLiveCases.h"
#include "common/ErrorText.h"
#include "connection/KVDBException.h"

using namespace kvlive;

namespace {

class RecordsetLive : public ::testing::TestWithParam<DriverCase> {
 protected:
  void TearDown() override {
    if (db.IsOpen()) {
      for (const std::string& t : tables) {
        try {
          Exec(db, "drop table " + t);
        } catch (...) {
        }
      }
    }
    SafeCloseDatabase(db);
  }
  std::string Table(const std::string& stem) {
    tables.push_back(UniqueName(stem));
    return tables.back();
  }
  std::string Rows(int n) {
    char sql[256];
    std::snprintf(sql, sizeof sql, GetParam().rowsSql, n);
    return sql;
  }
  CKVDatabase db;
  std::vector<std::string> tables;
};

// 100,000 characters with a three-byte character in every ten.
std::string LongText() {
  std::string s;
  for (int i = 0; i < 10000; ++i) s += "abcdefghi\xE2\x82\xAC";
  return s;
}

std::vector<std::string> Row(CRecordsetEx& rs) {
  std::vector<std::string> row(size_t(rs.GetODBCFieldCount()));
  for (short c = 0; c < rs.GetODBCFieldCount(); ++c) rs.GetFieldValue(c, row[size_t(c)]);
  return row;
}

}  // namespace

TEST_P(RecordsetLive, ValuesReadWholeAsText) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  std::string t = Table("values");
  const std::string big = LongText();
  const std::string utf8 = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // e-acute, euro, an emoji
  Exec(db, "create table " + t + " (id int, t " + d.textType + ", v varchar(20), b " + d.blobType + ")" + d.tableOptions);
  Exec(db, "insert into " + t + " values (1, '" + big + "', '" + utf8 + "', " + d.binaryLiteral + ")");
  Exec(db, "insert into " + t + " values (2, null, '', null)");
  // A long binary value: 3,000 bytes of AB.
  std::string longBlob = std::string("x'") + std::string(6000, 'A') + "'";
  for (size_t i = 3; i < longBlob.size() - 1; i += 2) longBlob[i] = 'B';
  if (std::string(d.name) == "PostgreSQL") longBlob = "decode(repeat('ab', 3000), 'hex')";
  Exec(db, "insert into " + t + " values (3, 'x', 'y', " + longBlob + ")");

  TestOwner owner;
  owner.affixes.m_strVarBinaryPrefix = owner.affixes.m_strLongVarBinaryPrefix = owner.affixes.m_strBinaryPrefix = "0x";
  for (IRecordsetOwner* o : {static_cast<IRecordsetOwner*>(nullptr), static_cast<IRecordsetOwner*>(&owner)}) {
    SCOPED_TRACE(o ? "with owner" : "without owner");
    CRecordsetEx rs(&db, o);
    ASSERT_TRUE(rs.OpenQuery("select id, t, v, b, null as n from " + t + " order by id", 0));
    ASSERT_EQ(rs.GetODBCFieldCount(), 5);
    ASSERT_FALSE(rs.IsEOF());
    std::vector<std::string> r1 = Row(rs);
    EXPECT_EQ(r1[0], "1");
    EXPECT_EQ(r1[1].size(), big.size());
    EXPECT_TRUE(r1[1] == big);
    EXPECT_EQ(r1[2], utf8);
    EXPECT_EQ(r1[3], o ? "0x0102FF" : "0102FF");
    EXPECT_EQ(r1[4], "");
    // Reading a value again gives it again.
    std::string again;
    rs.GetFieldValue(1, again);
    EXPECT_TRUE(again == big);
    rs.MoveNext();
    ASSERT_FALSE(rs.IsEOF());
    std::vector<std::string> r2 = Row(rs);
    EXPECT_EQ(r2, (std::vector<std::string>{"2", "", "", "", ""}));
    rs.MoveNext();
    ASSERT_FALSE(rs.IsEOF());
    std::string blob;
    rs.GetFieldValue(3, blob);
    std::string expect;
    for (int i = 0; i < 3000; ++i) expect += "AB";
    EXPECT_EQ(blob, (o ? "0x" : "") + expect);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
  }
  // Values longer than their buffers were read again whole: no truncation warning became a
  // message of the executing owner.
  EXPECT_EQ(owner.messages, "");
  EXPECT_FALSE(owner.infoMessages);
}

TEST_P(RecordsetLive, ValueLongerThanItsDescriptionIsComplete) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  std::string sql;
  if (d.understatedType) {
    std::string t = Table("understated");
    Exec(db, "create table " + t + " (v " + std::string(d.understatedType) + ")");
    Exec(db, "insert into " + t + " values ('" + std::string(2000, 'y') + "')");
    sql = "select v from " + t;
  } else if (d.understatedSql) {
    sql = d.understatedSql;
  } else {
    GTEST_SKIP() << d.name << " describes its values truthfully";
  }
  EXPECT_EQ(Column0(db, sql), std::vector<std::string>{std::string(2000, 'y')});
  TestOwner owner;
  CRecordsetEx rs(&db, &owner);
  ASSERT_TRUE(rs.OpenQuery(sql, 0));
  std::string v;
  rs.GetFieldValue(0, v);
  EXPECT_EQ(v.size(), 2000u);
  EXPECT_EQ(owner.messages, "");  // the driver's truncation warning is no message
  if (std::string(d.name) == "PostgreSQL") {
    // psqlODBC describes an unbounded varchar as 255 characters long.
    EXPECT_EQ(Column0(db, "select repeat('z', 300)::varchar"), std::vector<std::string>{std::string(300, 'z')});
  }
}

TEST_P(RecordsetLive, LongValuesAmongShortOnesInOneResult) {
  const DriverCase& d = GetParam();
  KV_CONNECT_CASE(db, d);
  std::string t = Table("mixed");
  Exec(db, "create table " + t + " (id int, t " + std::string(d.textType) + ", b " + d.blobType + ")" + d.tableOptions);
  auto text = [](int i) { return i % 7 == 0 ? std::string(9000 + i, char('a' + i % 26)) : "v" + std::to_string(i); };
  ASSERT_TRUE(db.BeginTrans());
  for (int i = 1; i <= 300; ++i) {
    std::string blob = i % 11 == 0 ? std::string(d.binaryLiteral) : "null";
    Exec(db, "insert into " + t + " values (" + std::to_string(i) + ", '" + text(i) + "', " + blob + ")");
  }
  ASSERT_TRUE(db.CommitTrans());
  CRecordsetEx rs(&db);
  ASSERT_TRUE(rs.OpenQuery("select id, t, b from " + t + " order by id", 0));
  int i = 0;
  std::string id, v, b;
  while (!rs.IsEOF()) {
    ++i;
    // Read out of column order, the long column last.
    rs.GetFieldValue(2, b);
    rs.GetFieldValue(0, id);
    rs.GetFieldValue(1, v);
    ASSERT_EQ(id, std::to_string(i));
    ASSERT_EQ(v, text(i)) << "row " << i;
    ASSERT_EQ(b, i % 11 == 0 ? "0102FF" : "") << "row " << i;
    rs.MoveNext();
  }
  EXPECT_EQ(i, 300);
}

TEST_P(RecordsetLive, RowLimitStopsTheRows) {
  KV_CONNECT_CASE(db, GetParam());
  EXPECT_EQ(Column0(db, Rows(1000), 10).size(), 10u);
  EXPECT_EQ(Column0(db, Rows(1000), -1).size(), 1000u);  // the engine's "no limit" for MySQL
  // Statements without rows run under a limit too. MariaDB's driver writes a limit into every
  // statement as a LIMIT clause, so the MySQL family gets -1 from the engine.
  const int limit = std::string(GetParam().name) == "MariaDB" ? -1 : 10;
  std::string t = Table("limited");
  CRecordsetEx rs(&db);
  ASSERT_TRUE(rs.OpenQuery("create table " + t + " (a int)", limit));
  ASSERT_TRUE(rs.OpenQuery("insert into " + t + " values (1)", limit));
  rs.Close();
  EXPECT_EQ(Column0(db, "select a from " + t, limit), std::vector<std::string>{"1"});
  std::vector<std::string> all = Column0(db, Rows(1000), 0);
  ASSERT_EQ(all.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(all[size_t(i)], std::to_string(i + 1));
}

TEST_P(RecordsetLive, DriverMessagesReachTheOwner) {
  const DriverCase& d = GetParam();
  if (!d.infoSql) GTEST_SKIP() << d.name << " gives no informational messages";
  KV_CONNECT_CASE(db, d);
  TestOwner owner;
  owner.messages = "earlier text";
  {
    CRecordsetEx rs(&db, &owner);
    rs.OpenQuery(d.infoSql, 0);
  }
  EXPECT_TRUE(owner.infoMessages);
  EXPECT_EQ(owner.messages.rfind("earlier text\n\n", 0), 0u) << owner.messages;
  EXPECT_NE(owner.messages.find(d.infoText), std::string::npos) << owner.messages;
  EXPECT_EQ(owner.messages.find('['), std::string::npos) << owner.messages;
  EXPECT_FALSE(std::isspace(static_cast<unsigned char>(owner.messages.back())));
  if (std::string(d.name) == "PostgreSQL") {
    // The notice and the warning both; psqlODBC joins them into one record.
    EXPECT_NE(owner.messages.find("NOTICE: kv first notice"), std::string::npos) << owner.messages;
    EXPECT_NE(owner.messages.find("WARNING: kv second notice"), std::string::npos) << owner.messages;
  }

  if (d.twoResultsSql && std::string(d.name) == "PostgreSQL") {
    // A notice of a later statement of the batch shows once, whichever step reports it
    // (psqlODBC runs the whole batch at the first step).
    TestOwner after;
    CRecordsetEx rs(&db, &after);
    ASSERT_TRUE(rs.OpenQuery("select 1 as a; do $$ begin raise notice 'kv after the rows'; end $$", 0));
    while (!rs.IsEOF()) rs.MoveNext();
    while (rs.FlushResultSet()) rs.DescribeColumns();
    EXPECT_EQ(after.messages, "NOTICE: kv after the rows");
  }

  // In results-in-text mode the messages go to the text results.
  TestOwner text;
  text.resultsInText = true;
  {
    CRecordsetEx rs(&db, &text);
    rs.OpenQuery(d.infoSql, 0);
  }
  EXPECT_TRUE(text.messages.empty());
  EXPECT_NE(text.textResults.find(d.infoText), std::string::npos);

  // Nothing is collected while the owner is not executing or its error is on display.
  for (int which = 0; which < 2; ++which) {
    TestOwner idle;
    if (which == 0) idle.executing = false;
    if (which == 1) idle.errorShown = true;
    CRecordsetEx rs(&db, &idle);
    rs.OpenQuery(d.infoSql, 0);
    EXPECT_TRUE(idle.messages.empty()) << which << ": " << idle.messages;
    EXPECT_FALSE(idle.infoMessages) << which;
  }
}

TEST_P(RecordsetLive, AStatementWhoseRunIsBeingCanceledIsNotSent) {
  // A cancel asked before the statement reaches the driver finds nothing running to stop; the
  // statement must then not be sent at all, or it would run its whole time.
  const DriverCase& d = GetParam();
  if (!d.longSql) GTEST_SKIP() << d.name << " has no long-running statement";
  KV_CONNECT_CASE(db, d);
  TestOwner canceling;
  canceling.cancelPending = true;
  CRecordsetEx rs(&db, &canceling);
  try {
    rs.OpenQuery(d.longSql, 0);
    FAIL() << "the statement was sent";
  } catch (CDBException& e) {
    EXPECT_NE(e.m_strStateNativeOrigin.find("State:HY008"), std::string::npos) << e.m_strStateNativeOrigin;
  }
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_TRUE(canceling.messages.empty()) << canceling.messages;
  // Once the cancel is over the same recordset runs statements again.
  canceling.cancelPending = false;
  ASSERT_TRUE(rs.OpenQuery("select 7", 0));
  std::string v;
  rs.GetFieldValue(0, v);
  EXPECT_EQ(v, "7");
}

TEST_P(RecordsetLive, ErrorsCarryTextAndState) {
  KV_CONNECT_CASE(db, GetParam());
  CRecordsetEx rs(&db);
  try {
    rs.OpenQuery("select * from kv_table_that_is_not_there", 0);
    FAIL() << "no exception";
  } catch (CDBException& e) {
    EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
    EXPECT_NE(e.m_strError.find("kv_table_that_is_not_there"), std::string::npos) << e.m_strError;
    EXPECT_NE(e.m_strError[0], '[') << e.m_strError;
    EXPECT_EQ(e.m_strStateNativeOrigin.rfind("State:", 0), 0u) << e.m_strStateNativeOrigin;
    EXPECT_NE(e.m_strStateNativeOrigin.find(",Native:"), std::string::npos);
    EXPECT_NE(e.m_strStateNativeOrigin.find(",Origin:"), std::string::npos);
    TidyDBErrorText(&e);
    std::string shown = FormatDBErrorMessage(e.m_strError, e.m_strStateNativeOrigin);
    EXPECT_EQ(shown, e.m_strError + "\n" + e.m_strStateNativeOrigin);
    EXPECT_NE(shown.find("\nState: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("; Native: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("; Origin: "), std::string::npos) << shown;
  }
  EXPECT_FALSE(rs.IsOpen());  // a failed open leaves the statement closed
  // The recordset opens again after the failure.
  ASSERT_TRUE(rs.OpenQuery("select 7", 0));
  std::string v;
  rs.GetFieldValue(0, v);
  EXPECT_EQ(v, "7");
}

TEST_P(RecordsetLive, ColumnsByIndexAndName) {
  KV_CONNECT_CASE(db, GetParam());
  std::string t = Table("noresult");
  CRecordsetEx rs(&db);
  // A statement without a result set has no columns, and reading a value does nothing.
  ASSERT_TRUE(rs.OpenQuery("create table " + t + " (a int)", 0));
  EXPECT_EQ(rs.GetODBCFieldCount(), 0);
  std::string v = "untouched";
  rs.GetFieldValue(0, v);
  EXPECT_EQ(v, "untouched");

  ASSERT_TRUE(rs.OpenQuery("select 1 as first, 'two' as second", 0));
  rs.GetFieldValueByName("second", v);
  EXPECT_EQ(v, "two");
  CODBCFieldInfo info;
  rs.GetODBCFieldInfo(0, info);
  EXPECT_EQ(info.m_strName, "first");
  for (short bad : {short(-1), short(2)}) {
    try {
      rs.GetFieldValue(bad, v);
      ADD_FAILURE() << "no exception for index " << bad;
    } catch (CDBException& e) {
      EXPECT_EQ(e.m_nRetCode, KV_SQL_ERROR_FIELD_NOT_FOUND);
    }
  }
  EXPECT_THROW(rs.GetFieldValueByName("SECOND", v), CDBException);  // names compare exactly
}

TEST_P(RecordsetLive, EveryResultSetIsDescribedAndRead) {
  const DriverCase& d = GetParam();
  if (!d.twoResultsSql) GTEST_SKIP() << d.name << " returns one result set per statement";
  std::string connect = d.connect();
  KV_REQUIRE_SERVER(connect, d.name);
  ASSERT_TRUE(db.OpenEx((connect + d.twoResultsConnect).c_str(), CDatabase::noOdbcDialog));
  CRecordsetEx rs(&db);
  ASSERT_TRUE(rs.OpenQuery(d.twoResultsSql, 0));
  std::string v;
  rs.GetFieldValue(0, v);
  EXPECT_EQ(v, "1");
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  ASSERT_TRUE(rs.FlushResultSet());
  rs.DescribeColumns();
  ASSERT_EQ(rs.GetODBCFieldCount(), 2);
  rs.MoveNext();
  ASSERT_FALSE(rs.IsEOF());
  rs.GetFieldValueByName("b", v);
  EXPECT_EQ(v, "x");
  rs.GetFieldValue(1, v);
  EXPECT_EQ(v, "2");
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_FALSE(rs.FlushResultSet());
}

TEST_P(RecordsetLive, CancelStopsARunningStatement) {
  const DriverCase& d = GetParam();
  if (!d.longSql) GTEST_SKIP() << d.name << " has no long-running statement";
  KV_CONNECT_CASE(db, d);
  CRecordsetEx rs(&db);
  std::atomic<bool> done{false};
  bool failed = false;
  std::thread worker([&] {
    try {
      rs.OpenQuery(d.longSql, 0);
      std::string v;
      while (!rs.IsEOF()) {
        rs.GetFieldValue(0, v);
        rs.MoveNext();
      }
    } catch (CDBException&) {
      failed = true;
    }
    done = true;
  });
  // Cancel until the worker gives up; a cancel that comes before the statement runs is lost,
  // so it is repeated.
  while (!done) {
    rs.Cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  worker.join();
  EXPECT_TRUE(failed);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecordsetLive, ::testing::ValuesIn(kDrivers), CaseName);
