// The catalog recordsets on the three live drivers: each lists what the test created, a name
// holding "_" matches only itself, and a catalog function the driver lacks is refused.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "OdbcLiveCases.h"
#include "connection/CatalogRecordsets.h"

using namespace kvlive;

namespace {

// Fixture that gives a test its own connection, a parent and a child table, an index on the child
// and, where the driver case supplies one, a procedure. The tests open catalog recordsets on db
// and compare the rows with the names kept here. UniqueName is called again with the same word to
// find an object created earlier, so it must return the same name throughout one test.
class CatalogLive : public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override {
    const DriverCase& d = GetParam();
    KV_CONNECT_CASE(db, d);
    parent = UniqueName("parent");
    child = UniqueName("child");
    // The parent comes first because the child's foreign key refers to it; TearDown drops the two
    // in reverse order for the same reason.
    Exec(db, "create table " + parent + " (id int primary key, name varchar(20))" + d.tableOptions);
    Exec(db, "create table " + child + " (id int primary key, parent_id int references " + parent + " (id))" +
                 d.tableOptions);
    Exec(db, "create index " + UniqueName("child_ix") + " on " + child + " (parent_id)");
    if (d.createProcSql) {
      // proc stays empty when the case has no create statement, and TearDown takes that as the
      // sign that there is no procedure to drop.
      proc = UniqueName("proc");
      char sql[512];
      // The SQL of the case is itself the printf format and receives the name as its one argument.
      // Text beyond 511 characters would be cut off.
      std::snprintf(sql, sizeof sql, d.createProcSql, proc.c_str());
      Exec(db, sql);
    }
  }
  void TearDown() override {
    const DriverCase& d = GetParam();
    // TearDown also runs after a SetUp that ended early, so the connection may never have been
    // opened.
    if (db.IsOpen()) {
      // The last two tables exist only in the underscore test. Elsewhere their drop fails, and a
      // try around each drop keeps one failure from stopping the rest.
      for (const std::string& t : {child, parent, UniqueName("u_b"), UniqueName("uxb")}) {
        try {
          Exec(db, "drop table " + t);
        } catch (...) {
        }
      }
      if (!proc.empty()) {
        char sql[512];
        std::snprintf(sql, sizeof sql, d.dropProcSql, proc.c_str());
        try {
          Exec(db, sql);
        } catch (...) {
        }
      }
    }
    SafeCloseDatabase(db);
  }

  CKVDatabase db;
  std::string parent, child, proc;
};

// Every value of one member over the rows of an opened recordset.
template <class RS, class Get>
std::vector<std::string> Collect(RS& rs, Get get) {
  std::vector<std::string> out;
  while (!rs.IsEOF()) {
    // The value is copied out before MoveNext replaces the current row. The loop leaves the
    // recordset at its end, so a second Collect on it would give an empty vector.
    out.push_back(get(rs));
    rs.MoveNext();
  }
  return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

}  // namespace

TEST_P(CatalogLive, ColumnsOfOneTable) {
  CColumns rs(&db);
  rs.m_strFilterTable = parent;
  ASSERT_TRUE(rs.Open());
  ASSERT_FALSE(rs.IsEOF());
  std::vector<std::string> names;
  while (!rs.IsEOF()) {
    EXPECT_EQ(rs.m_strTableName, parent);
    names.push_back(rs.m_strColumnName);
    if (rs.m_strColumnName == "name") {
      // A driver may report varchar as the narrow or the wide type, so both are accepted.
      EXPECT_TRUE(rs.m_nDataType == SQL_VARCHAR || rs.m_nDataType == SQL_WVARCHAR) << rs.m_nDataType;
      EXPECT_EQ(rs.m_nColumnSize, 20);
      EXPECT_EQ(rs.m_nNullable, SQL_NULLABLE);
      EXPECT_FALSE(rs.IsFieldNull(&rs.m_nColumnSize));
    }
    if (rs.m_strColumnName == "id") EXPECT_EQ(rs.m_nDataType, SQL_INTEGER);
    rs.MoveNext();
  }
  // Comparing whole vectors checks the order as well: the columns must arrive as the create
  // statement lists them.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "name"}));
}

TEST_P(CatalogLive, AnUnderscoreMatchesOnlyItself) {
  const DriverCase& d = GetParam();
  // In a catalog search pattern "_" stands for one arbitrary character, so a filter ending in
  // "u_b" that is passed on unescaped would also match the table ending in "uxb".
  std::string exact = UniqueName("u_b"), other = UniqueName("uxb");
  Exec(db, "create table " + exact + " (only_in_exact int)" + d.tableOptions);
  Exec(db, "create table " + other + " (only_in_other int)" + d.tableOptions);
  CColumns cols(&db);
  cols.m_strFilterTable = exact;
  ASSERT_TRUE(cols.Open());
  // The two tables have different column names, so a wrongly matched table shows up here as a
  // second entry ending in ".only_in_other".
  EXPECT_EQ(Collect(cols, [](CColumns& r) { return r.m_strTableName + "." + r.m_strColumnName; }),
            std::vector<std::string>{exact + ".only_in_exact"});
  CTablePrivileges privs(&db);
  ASSERT_TRUE(privs.Open("", "", exact));
  // The loop passes on an empty list too: what counts is that no row belongs to the other table.
  for (const std::string& t : Collect(privs, [](CTablePrivileges& r) { return r.m_strTableName; })) EXPECT_EQ(t, exact);
}

TEST_P(CatalogLive, CatalogsAndTables) {
  const DriverCase& d = GetParam();
  CDatabases dbs(&db);
  // "%" is ODBC's value for asking for all catalogs.
  ASSERT_TRUE(dbs.Open("%"));
  std::vector<std::string> catalogs = Collect(dbs, [](CDatabases& r) { return r.m_strTableCat; });
  // A case without a catalog name checks only that the list opens and can be read.
  if (d.catalogName) EXPECT_TRUE(Has(catalogs, d.catalogName)) << ::testing::PrintToString(catalogs);

  CTables tables(&db);
  ASSERT_TRUE(tables.Open("'TABLE'"));
  std::vector<std::string> names;
  while (!tables.IsEOF()) {
    names.push_back(tables.m_strTableName);
    EXPECT_EQ(tables.m_strTableType, "TABLE");
    tables.MoveNext();
  }
  EXPECT_TRUE(Has(names, parent));
  EXPECT_TRUE(Has(names, child));
}

TEST_P(CatalogLive, KeysAndIndexes) {
  CPrimaryKeys pk(&db);
  ASSERT_TRUE(pk.Open("", "", parent));
  ASSERT_FALSE(pk.IsEOF());
  EXPECT_EQ(pk.m_strTableName, parent);
  EXPECT_EQ(pk.m_strColumnName, "id");
  EXPECT_EQ(pk.m_nKeySeq, 1);
  // The key has a single column, so the first row must also be the last.
  pk.MoveNext();
  EXPECT_TRUE(pk.IsEOF());

  CForeignKeys fk(&db);
  // The first three arguments name the table that is referred to and the last three the referring
  // side. Leaving the latter empty asks for the keys that point at parent, which finds child.
  ASSERT_TRUE(fk.Open("", "", parent, "", "", ""));
  ASSERT_FALSE(fk.IsEOF());
  EXPECT_EQ(fk.m_strPkTableName, parent);
  EXPECT_EQ(fk.m_strPkColumnName, "id");
  EXPECT_EQ(fk.m_strFkTableName, child);
  EXPECT_EQ(fk.m_strFkColumnName, "parent_id");
  EXPECT_EQ(fk.m_nKeySeq, 1);

  CStatistics st(&db);
  ASSERT_TRUE(st.Open("", "", child));
  // The list may also hold the primary key's index and a row of table statistics without an index
  // name, so the test looks for one entry instead of comparing the whole list.
  std::vector<std::string> indexed = Collect(st, [](CStatistics& r) { return r.m_strIndexName + ":" + r.m_strColumnName; });
  EXPECT_TRUE(Has(indexed, UniqueName("child_ix") + ":parent_id")) << ::testing::PrintToString(indexed);
}

TEST_P(CatalogLive, ProceduresAndTheirParameters) {
  const DriverCase& d = GetParam();
  CStoredProcedures procs(&db);
  ASSERT_TRUE(procs.Open());
  std::vector<std::string> names = Collect(procs, [](CStoredProcedures& r) { return r.m_strProcedureName; });
  if (!d.createProcSql) return;  // the driver lists none; the open itself is what is shown
  EXPECT_TRUE(Has(names, proc)) << ::testing::PrintToString(names);

  CStoredProcedureColumns params(&db);
  params.m_strFilterProcedure = proc;
  ASSERT_TRUE(params.Open());
  std::vector<std::string> cols;
  while (!params.IsEOF()) {
    EXPECT_EQ(params.m_strProcedureName, proc);
    // Rows of other kinds, such as a return value, are passed over, so only the declared input
    // parameter "a" is compared below.
    if (params.m_nColumnType == SQL_PARAM_INPUT) {
      cols.push_back(params.m_strColumnName);
      EXPECT_EQ(params.m_nDataType, SQL_INTEGER);
    }
    params.MoveNext();
  }
  EXPECT_EQ(cols, std::vector<std::string>{"a"});
}

TEST_P(CatalogLive, PrivilegesOrRefusal) {
  const DriverCase& d = GetParam();
  CTablePrivileges tp(&db);
  ASSERT_TRUE(tp.Open("", "", parent));
  std::vector<std::string> privileges = Collect(tp, [](CTablePrivileges& r) { return r.m_strPrivilege; });
  if (std::string(d.name) == "PostgreSQL") EXPECT_TRUE(Has(privileges, "SELECT"));

  CColumnPrivileges cp(&db);
  // missingFunction holds the ODBC number of the function the driver lacks. The refusal arrives as
  // a thrown C string; an exception of another type would escape this catch and fail the test.
  if (d.missingFunction == SQL_API_SQLCOLUMNPRIVILEGES) {
    try {
      cp.Open("", "", parent, "name");
      ADD_FAILURE() << "the missing catalog function was not refused";
    } catch (const char* text) {
      EXPECT_STREQ(text, "Driver is not capable of performing requested operation.");
    }
  } else {
    ASSERT_TRUE(cp.Open("", "", parent, "name"));
    while (!cp.IsEOF()) {
      EXPECT_EQ(cp.m_strColumnName, "name");
      cp.MoveNext();
    }
  }
}

TEST_P(CatalogLive, TypesGiveTheBinaryAffixes) {
  const DriverCase& d = GetParam();
  CGetTypeInfo ti(&db);
  ASSERT_TRUE(ti.Open());
  // The owner carries the affixes from the type list to the recordset opened further down, which
  // uses them to write binary values as text.
  TestOwner owner;
  int types = 0;
  while (!ti.IsEOF()) {
    ++types;
    BinaryLiteralAffixes& a = owner.affixes;
    if (ti.m_nDataType == SQL_BINARY) a.m_strBinaryPrefix = ti.m_strLiteralPrefix, a.m_strBinarySuffix = ti.m_strLiteralSuffix;
    if (ti.m_nDataType == SQL_VARBINARY)
      a.m_strVarBinaryPrefix = ti.m_strLiteralPrefix, a.m_strVarBinarySuffix = ti.m_strLiteralSuffix;
    if (ti.m_nDataType == SQL_LONGVARBINARY)
      a.m_strLongVarBinaryPrefix = ti.m_strLiteralPrefix, a.m_strLongVarBinarySuffix = ti.m_strLiteralSuffix;
    ti.MoveNext();
  }
  EXPECT_GT(types, 5);
  std::string t = UniqueName("bin");
  // SQLite lists affixes for its var- and long binary types only.
  Exec(db, "create table " + t + " (b " + std::string(d.name == std::string("PostgreSQL") ? "bytea" : "varbinary(16)") + ")");
  // The case spells the literal in its own SQL dialect, but it has to stand for the bytes 01 02
  // FF, which are expected back as "0102FF".
  Exec(db, "insert into " + t + " values (" + std::string(d.binaryLiteral) + ")");
  CRecordsetEx rs(&db, &owner);
  ASSERT_TRUE(rs.OpenQuery("select b from " + t, 0));
  CODBCFieldInfo info;
  rs.GetODBCFieldInfo(0, info);
  std::string v;
  rs.GetFieldValue(0, v);
  rs.GetODBCFieldInfo(0, info);
  const BinaryLiteralAffixes& a = owner.affixes;
  // The column's reported type picks the matching pair of affixes; a type that is neither
  // SQL_BINARY nor SQL_VARBINARY takes the long binary pair.
  std::string prefix = info.m_nSQLType == SQL_BINARY ? a.m_strBinaryPrefix
                       : info.m_nSQLType == SQL_VARBINARY ? a.m_strVarBinaryPrefix : a.m_strLongVarBinaryPrefix;
  std::string suffix = info.m_nSQLType == SQL_BINARY ? a.m_strBinarySuffix
                       : info.m_nSQLType == SQL_VARBINARY ? a.m_strVarBinarySuffix : a.m_strLongVarBinarySuffix;
  EXPECT_EQ(v, prefix + "0102FF" + suffix);
  // What each driver reports: SQLite 0x and nothing, the servers a quote on both sides.
  EXPECT_EQ(v, d.name == std::string("SQLite") ? "0x0102FF" : "'0102FF'");
  // The recordset is closed first because an open cursor can keep the table from being dropped.
  rs.Close();
  Exec(db, "drop table " + t);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CatalogLive, ::testing::ValuesIn(kDrivers), CaseName);
