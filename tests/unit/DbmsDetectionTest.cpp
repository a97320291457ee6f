/*
 * Checks how a product name, version, driver file name and connect string turn into DBMS and
 * capability flags, and how those flags steer identifier quoting. Most flag tests go through
 * Detect, which upper-cases the name, runs the detection and then derives the capabilities; the
 * last step works on what the earlier ones stored, so the order matters. The other tests feed
 * literal text to the string rules around connecting: batch separators, caption names, ports, DB2
 * strings and isolation levels. No test opens a connection, so a failure points at a rule and not
 * at a driver.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/ConnectSession.h"
#include "connection/DataSourceNames.h"
#include "connection/DbmsInfo.h"

namespace {

// The empty defaults let a test give just the name. An empty version reads as number 0, so flags
// that need a minimum version stay false.
DbmsFlags Detect(const std::string& name, const std::string& version = "", const std::string& driver = "",
                 const std::string& connect = "") {
  DbmsFlags f;
  DetectDbms(f, UpperDbmsName(name), version, driver, connect);
  DeriveCapabilityFlags(f);
  return f;
}

}  // namespace

TEST(DbmsDetection, SqlServerByMajorVersion) {
  // The leading zero must not hide the major version: "09.00.1399" reads as 9, which is 7 or
  // later.
  DbmsFlags f = Detect("Microsoft SQL Server", "09.00.1399");
  EXPECT_TRUE(f.m_bDbmsSqlServer);
  EXPECT_TRUE(f.m_bSqlServer7OrLater);
  EXPECT_TRUE(f.m_bTransactSqlFamily);
  EXPECT_TRUE(f.m_bUseSetParseOnly);
  EXPECT_TRUE(f.m_bCanShowDependencies);
  EXPECT_FALSE(f.m_bCanShowProcDependencies);
  EXPECT_TRUE(f.m_bCanScriptTableDefinition);
  EXPECT_TRUE(f.m_bCanShowObjectText);
  EXPECT_FALSE(Detect("Microsoft SQL Server", "6.50.201").m_bSqlServer7OrLater);
  // A bare "9" does not set the flag although its leading number is 9, so the version text needs
  // more than the major number.
  EXPECT_FALSE(Detect("Microsoft SQL Server", "9").m_bSqlServer7OrLater);
  EXPECT_FALSE(Detect("Microsoft SQL Server", "").m_bSqlServer7OrLater);
}

TEST(DbmsDetection, OracleVersionsAndNamesThatContainTheWord) {
  EXPECT_TRUE(Detect("Oracle", "9.2.0.1").m_bOracle92OrLater);
  EXPECT_FALSE(Detect("Oracle", "9.0.1").m_bOracle92OrLater);
  EXPECT_TRUE(Detect("Oracle", "10.2").m_bOracle92OrLater);
  // The name only has to contain the word, so "Oracle7 Server" is Oracle. Version 7.3 is below 9.2
  // and loses table scripting, yet object text stays available.
  DbmsFlags seven = Detect("Oracle7 Server", "7.3");
  EXPECT_TRUE(seven.m_bDbmsOracle);
  EXPECT_FALSE(seven.m_bOracle92OrLater);
  EXPECT_FALSE(seven.m_bCanScriptTableDefinition);
  EXPECT_TRUE(seven.m_bCanShowObjectText);
}

TEST(DbmsDetection, TheChainTakesTheFirstMatch) {
  // The name contains "SQL Server" but must end up with neither the Microsoft nor the ASE flag.
  DbmsFlags sybaseName = Detect("Sybase SQL Server", "12.5");
  EXPECT_FALSE(sybaseName.m_bDbmsSybaseAse);
  EXPECT_FALSE(sybaseName.m_bDbmsSqlServer);
  // Without "Microsoft" in front, "SQL Server" means Sybase ASE, and 12.5.4 falls in the 11 or 12
  // group; 15.0 below does not.
  DbmsFlags ase = Detect("SQL Server", "12.5.4");
  EXPECT_TRUE(ase.m_bDbmsSybaseAse);
  EXPECT_TRUE(ase.m_bSybaseAse11Or12);
  EXPECT_TRUE(ase.m_bCanShowProcDependencies);
  EXPECT_FALSE(Detect("Adaptive Server Enterprise", "15.0").m_bSybaseAse11Or12);
  EXPECT_TRUE(Detect("DB2/NT").m_bDbmsDb2);
  EXPECT_TRUE(Detect("DB2 UDB").m_bDbmsDb2);
  // Both words occur in this name. Informix is matched before DB2 and ends the chain, so moving
  // the DB2 check ahead would flip both results.
  DbmsFlags both = Detect("Informix DB2 bridge");
  EXPECT_TRUE(both.m_bDbmsInformix);
  EXPECT_FALSE(both.m_bDbmsDb2);
  EXPECT_TRUE(Detect("Adaptive Server Anywhere").m_bTransactSqlFamily);
  EXPECT_TRUE(Detect("FileMaker Pro 7").m_bDbmsFileMaker);
  EXPECT_TRUE(Detect("Visual FoxPro").m_bDbmsVisualFoxPro);
  // The flags are joined with "or", so the loop proves that each name sets at least one of the
  // five, not which one.
  for (const char* name : {"Firebird", "Pervasive.SQL", "Mimer SQL Engine", "Ingres", "InterBase"}) {
    DbmsFlags f = Detect(name);
    EXPECT_TRUE(f.m_bDbmsFirebird || f.m_bDbmsPervasive || f.m_bDbmsMimer || f.m_bDbmsIngres || f.m_bDbmsInterBase)
        << name;
  }
}

TEST(DbmsDetection, MySqlFamilyIncludesMariaDb) {
  for (const char* name : {"MySQL", "MariaDB", "mariadb"}) {
    DbmsFlags f = Detect(name);
    EXPECT_TRUE(f.m_bDbmsMySql) << name;
    EXPECT_FALSE(f.m_bTransactSqlFamily) << name;
    EXPECT_TRUE(f.m_bCanScriptTableDefinition) << name;
    EXPECT_TRUE(f.m_bCanShowObjectText) << name;  // procedures supported by default
  }
  // Detect can't be used here, because the procedure flag has to be cleared between detection and
  // derivation. The name is therefore passed already upper-cased.
  DbmsFlags noProcs;
  DetectDbms(noProcs, "MYSQL", "", "", "");
  noProcs.m_bHasSQLProcedures = false;
  DeriveCapabilityFlags(noProcs);
  EXPECT_FALSE(noProcs.m_bCanShowObjectText);
}

TEST(DbmsDetection, PostgreSqlNotesADatabaseInTheString) {
  // The key is found whatever its case: "database=d" counts.
  EXPECT_TRUE(Detect("PostgreSQL", "15.0", "psqlodbcw.so", "ODBC;DRIVER={x};database=d").m_bPostgreSqlDatabaseInString);
  EXPECT_FALSE(Detect("PostgreSQL", "15.0", "psqlodbcw.so", "ODBC;DSN=pg").m_bPostgreSqlDatabaseInString);
  // A value that only looks like the key is not it.
  EXPECT_FALSE(Detect("PostgreSQL", "", "", "ODBC;DSN=pg;APP={DATABASE=x}").m_bPostgreSqlDatabaseInString);
  EXPECT_TRUE(Detect("PostgreSQL").m_bCanShowObjectText);
}

TEST(DbmsDetection, FileDatabasesByNameOrDriverFile) {
  EXPECT_TRUE(Detect("EXCEL").m_bFileDatabase);
  DbmsFlags blank = Detect("TEXT ");
  EXPECT_FALSE(blank.m_bDbmsText);  // the upper-cased name is not trimmed
  EXPECT_FALSE(blank.m_bFileDatabase);
  // The driver file name alone is enough to make a file database, even when the name misses
  // because of its trailing blank. Its case doesn't matter, as "AceOdbc.DLL" shows.
  EXPECT_TRUE(Detect("TEXT ", "", "odbcjt32.dll").m_bFileDatabase);
  EXPECT_TRUE(Detect("SQLite", "", "AceOdbc.DLL").m_bFileDatabase);
  DbmsFlags sqlite = Detect("SQLite", "3.40", "sqlite3odbc.so");
  EXPECT_FALSE(sqlite.m_bFileDatabase);
  EXPECT_FALSE(sqlite.m_bCanShowObjectText);
}

TEST(DbmsDetection, LeadingNumbers) {
  EXPECT_EQ(LeadingNumber("09.00"), 9);
  EXPECT_EQ(LeadingNumber("x1"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
  // Only ASCII letters are raised; the two bytes of the accented letter pass through unchanged, so
  // the UTF-8 stays valid.
  EXPECT_EQ(UpperDbmsName("Caf\xc3\xa9 db"), "CAF\xc3\xa9 DB");
}

TEST(DbmsDetection, MultipleResultSetsAndBatchSeparator) {
  EXPECT_TRUE(MultipleResultSetsFromInfo("Y", "x.so"));
  // Only a capital "Y" counts as yes. The next check shows one driver file that is taken to
  // support multiple result sets even though it answers "N".
  EXPECT_FALSE(MultipleResultSetsFromInfo("y", "x.so"));
  EXPECT_TRUE(MultipleResultSetsFromInfo("N", "msOrcl32.dll"));
  struct Case {
    const char* in;
    const char* out;
  };
  // An empty separator, or one with a blank or tab in it, falls back to "GO". The word "<null>" in
  // either case is the way to ask for no separator, and other text is kept as it is.
  for (const Case& c : {Case{"", "GO"}, Case{"G O", "GO"}, Case{"x\t", "GO"}, Case{"<null>", ""},
                        Case{"<NULL>", ""}, Case{"END", "END"}, Case{";", ";"}})
    EXPECT_EQ(NormalizeBatchSeparator(c.in), c.out) << c.in;
}

TEST(DbmsDetection, IdentifierQuotes) {
  DbmsFlags ss = Detect("Microsoft SQL Server", "10.0");
  // With quoted identifiers off, SQL Server gets brackets even though the driver reports a double
  // quote.
  IdentifierQuotes off = ChooseIdentifierQuotes(false, "\"", ss);
  EXPECT_EQ(off.prefix, "[");
  EXPECT_EQ(off.suffix, "]");
  EXPECT_FALSE(off.useQuotedIdentifiers);
  IdentifierQuotes on = ChooseIdentifierQuotes(true, "\"", ss);
  EXPECT_EQ(on.prefix, "\"");
  EXPECT_EQ(on.suffix, "\"");
  EXPECT_TRUE(on.useQuotedIdentifiers);
  // When the driver reports no quote character, Oracle names stay unquoted while Access falls back
  // to brackets.
  EXPECT_EQ(ChooseIdentifierQuotes(true, "", Detect("Oracle", "10.2")).prefix, "");
  EXPECT_EQ(ChooseIdentifierQuotes(true, "", Detect("ACCESS")).prefix, "[");
  EXPECT_EQ(ChooseIdentifierQuotes(true, "`", Detect("MariaDB")).suffix, "`");
}

TEST(DataSourceNames, DatabaseServerAndPortFromTheString) {
  EXPECT_EQ(DatabaseNameFromConnectString("ODBC;DATABASE=pubs;UID=u"), "pubs");
  EXPECT_EQ(DatabaseNameFromConnectString("ODBC;DSN=x;DB=sample"), "sample");
  // Braces hold a value together, so the semicolon inside doesn't end it, and the braces
  // themselves are dropped.
  EXPECT_EQ(DatabaseNameFromConnectString("ODBC;DSN=x;DATABASE={a;b}"), "a;b");
  // The key must match as a whole; NEWDATABASE merely ends in DATABASE.
  EXPECT_EQ(DatabaseNameFromConnectString("ODBC;DSN=x;NEWDATABASE=no"), "");
  EXPECT_EQ(AppendPortFromConnectString("srv1", "ODBC;SRVR=srv1;Port=5432;"), "srv1:5432");
  // An empty port adds no colon, and a port without a server adds nothing at all.
  EXPECT_EQ(AppendPortFromConnectString("srv1", "ODBC;SRVR=srv1;Port=;"), "srv1");
  EXPECT_EQ(AppendPortFromConnectString("", "ODBC;Port=5432"), "");
}

TEST(DataSourceNames, RecentKeysAndShortNames) {
  DataSourceNames dsn = BuildDataSourceNames(false, "ODBC;DSN=Sales;UID=u", "Sales", "");
  EXPECT_EQ(dsn.captionDsn, "\\Sales");
  EXPECT_EQ(dsn.captionDsnShort, "Sales");
  DataSourceNames file = BuildDataSourceNames(false, "ODBC;FILEDSN=/home/u/dsn/pg.dsn", "", "/home/u/dsn/pg.dsn");
  // The caption of a file data source is the full path followed by the key "FILEDSN="; the short
  // form keeps only the part after the last slash.
  EXPECT_EQ(file.captionDsn, "/home/u/dsn/pg.dsnFILEDSN=");
  EXPECT_EQ(file.captionDsnShort, "pg.dsn");
  // For DB2, a string without DBALIAS leaves both captions empty, although a DSN name is given.
  DataSourceNames db2 = BuildDataSourceNames(true, "ODBC;DRIVER={IBM DB2 ODBC DRIVER};DSN=s", "s", "");
  EXPECT_EQ(db2.captionDsn, "");
  EXPECT_EQ(db2.captionDsnShort, "");
  DataSourceNames none = BuildDataSourceNames(false, "ODBC;DRIVER={SQLite3};Database=/x", "", "");
  EXPECT_EQ(none.captionDsn, "");
  // A DB2 data source without an alias is not remembered under its name.
  EXPECT_TRUE(IsDb2DsnWithoutAlias(true, "SAMPLE", "ODBC;DSN=sample;UID=u"));
  EXPECT_FALSE(IsDb2DsnWithoutAlias(true, "SAMPLE", "ODBC;DSN=sample;DBALIAS=S"));
  EXPECT_FALSE(IsDb2DsnWithoutAlias(false, "SAMPLE", "ODBC;DSN=sample"));
  EXPECT_EQ(BuildDataSourceNames(true, "ODBC;DSN=sample;UID=u", "sample", "").captionDsn, "");
}

TEST(ConnectStrings, Db2StringsPreparedForTheDriversDialog) {
  std::string s = "DRIVER={IBM DB2 ODBC DRIVER};DSN=x;DBALIAS=SAMPLE;UID=u";
  // True means that the string was changed: the values of DSN and DBALIAS are emptied while the
  // keys and the remaining entries stay in place.
  EXPECT_TRUE(FixDb2ConnectString(s, false));
  EXPECT_EQ(s, "DRIVER={IBM DB2 ODBC DRIVER};DSN=;DBALIAS=;UID=u");
  // Server authentication keeps the string untouched, and so does passing true as the second
  // argument, as the "silent" case shows. Another driver or a missing alias also gives false.
  std::string server = "DRIVER={IBM DB2 ODBC DRIVER};DBALIAS=SAMPLE;AUTHENTICATION=SERVER";
  EXPECT_FALSE(FixDb2ConnectString(server, false));
  EXPECT_EQ(server, "DRIVER={IBM DB2 ODBC DRIVER};DBALIAS=SAMPLE;AUTHENTICATION=SERVER");
  std::string silent = "DRIVER={IBM DB2 ODBC DRIVER};DBALIAS=SAMPLE";
  EXPECT_FALSE(FixDb2ConnectString(silent, true));
  std::string other = "DRIVER={PostgreSQL Unicode};DBALIAS=SAMPLE";
  EXPECT_FALSE(FixDb2ConnectString(other, false));
  std::string noAlias = "DRIVER={IBM DB2 ODBC DRIVER};UID=u";
  EXPECT_FALSE(FixDb2ConnectString(noAlias, false));
}

TEST(ConnectStrings, IsolationLevels) {
  EXPECT_EQ(IsolationLevelConstant(0), SQLUINTEGER(SQL_TXN_READ_COMMITTED));
  EXPECT_EQ(IsolationLevelConstant(3), SQLUINTEGER(SQL_TXN_SERIALIZABLE));
  // Valid indexes run from 0 to 3; outside that range, on either side, the constant is 0.
  EXPECT_EQ(IsolationLevelConstant(4), 0u);
  EXPECT_EQ(IsolationLevelConstant(-1), 0u);
  EXPECT_STREQ(IsolationLevelName(2), "REPEATABLE READ");
}
