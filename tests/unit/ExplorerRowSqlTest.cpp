// SELECT statements the explorer generates, per DBMS family, with quoting of awkward names.
#include <gtest/gtest.h>

#include <climits>

#include "explorer/CopyNames.h"
#include "explorer/Quoting.h"
#include "explorer/RowSql.h"

namespace {

// Pins the SQL text the explorer generates per DBMS: row-limited SELECTs, quoted names, binary
// literal affixes, copy texts and the script inserted into the editor. Tests fill an
// ExplorerConnectionInfo, mostly through InfoFor, and compare the returned strings exactly. The
// functions read the DBMS flags and quote characters from that struct, so a test often changes one
// field and calls again, and its later assertions depend on the earlier changes. For the
// Transact-SQL family WrapWithSetRowCount comes first, and the SQL and separator it leaves go on
// to ComposeEditorInsertion.
enum class Family { Oracle, Db2, SqlServer, FoxPro, Informix, MySql, PostgreSql, Sybase, Generic };

// Starts with double quotes on both sides; SQL Server replaces them with brackets and MySQL with
// backticks. SQL Server sets two flags, while Sybase sets only m_bTransactSqlFamily, and the row
// count tests depend on that difference. Generic sets no flag.
ExplorerConnectionInfo InfoFor(Family f) {
  ExplorerConnectionInfo info;
  info.m_strQuotePrefix = info.m_strQuoteSuffix = "\"";
  switch (f) {
    case Family::Oracle: info.m_bDbmsOracle = true; break;
    case Family::Db2: info.m_bDbmsDb2 = true; break;
    case Family::SqlServer:
      info.m_bSqlServer7OrLater = info.m_bTransactSqlFamily = true;
      info.m_strQuotePrefix = "[";
      info.m_strQuoteSuffix = "]";
      break;
    case Family::FoxPro: info.m_bDbmsVisualFoxPro = true; break;
    case Family::Informix: info.m_bDbmsInformix = true; break;
    case Family::MySql: info.m_bDbmsMySql = true; info.m_strQuotePrefix = info.m_strQuoteSuffix = "`"; break;
    case Family::PostgreSql: info.m_bDbmsPostgreSql = true; break;
    case Family::Sybase: info.m_bTransactSqlFamily = true; break;
    case Family::Generic: break;
  }
  return info;
}

// In rows, a negative number means no limit, 0 means a statement that returns no rows, and a
// positive number is the limit.
struct LimitCase {
  Family family;
  int rows;
  const char* expected;
};

TEST(ExplorerRowSql, RowLimitPerDbmsFamily) {
  // Oracle compares with rows + 1, so 10 gives ROWNUM < 11 and 0 gives ROWNUM < 1, which matches
  // nothing. INT_MAX gives 2147483648, so the sum must be made in a type wider than int. MySQL
  // writes LIMIT 0 for no rows, while Db2, SQL Server, Informix, PostgreSQL and Generic get WHERE
  // 1 = 2. PostgreSQL with 10 rows gets the same text as with -1: no limit clause. FoxPro accepts
  // TOP only together with ORDER BY.
  const LimitCase cases[] = {
      {Family::Oracle, 10, "SELECT \"a\", \"b\" FROM \"s\".\"T\" WHERE ROWNUM < 11"},
      {Family::Oracle, 0, "SELECT \"a\", \"b\" FROM \"s\".\"T\" WHERE ROWNUM < 1"},
      {Family::Oracle, INT_MAX, "SELECT \"a\", \"b\" FROM \"s\".\"T\" WHERE ROWNUM < 2147483648"},
      {Family::Db2, 10, "SELECT \"a\", \"b\" FROM \"s\".\"T\" FETCH FIRST 10 ROWS ONLY"},
      {Family::Db2, 0, "SELECT \"a\", \"b\" FROM \"s\".\"T\" WHERE 1 = 2"},
      {Family::SqlServer, 10, "SELECT TOP 10 [a], [b] FROM [s].[T]"},
      {Family::SqlServer, 0, "SELECT [a], [b] FROM [s].[T] WHERE 1 = 2"},
      {Family::FoxPro, 10, "SELECT TOP 10 \"a\", \"b\" FROM \"s\".\"T\" ORDER BY 1"},
      {Family::Informix, 10, "SELECT FIRST 10 \"a\", \"b\" FROM \"s\".\"T\""},
      {Family::Informix, 0, "SELECT \"a\", \"b\" FROM \"s\".\"T\" WHERE 1 = 2"},
      {Family::MySql, 10, "SELECT `a`, `b` FROM `s`.`T` LIMIT 10"},
      {Family::MySql, 0, "SELECT `a`, `b` FROM `s`.`T` LIMIT 0"},
      {Family::PostgreSql, 10, "SELECT \"a\", \"b\" FROM \"s\".\"T\""},
      {Family::PostgreSql, 0, "SELECT \"a\", \"b\" FROM \"s\".\"T\" WHERE 1 = 2"},
      {Family::PostgreSql, -1, "SELECT \"a\", \"b\" FROM \"s\".\"T\""},
      {Family::Generic, 0, "SELECT \"a\", \"b\" FROM \"s\".\"T\" WHERE 1 = 2"},
  };
  // The sources below hold a pointer to this item, so it must outlive the loop.
  CSchemaObjectItem table("T", "TABLE", "", "s", "", kKindTable);
  for (const auto& c : cases) {
    RowSelectSource source;
    source.pObject = &table;
    source.objectColumns = {"a", "b"};
    EXPECT_EQ(BuildSelectStatement(InfoFor(c.family), source, c.rows), c.expected)
        << "family " << static_cast<int>(c.family) << " rows " << c.rows;
  }
}

TEST(ExplorerRowSql, ColumnPartFallbacksAndSelectedColumns) {
  ExplorerConnectionInfo info = InfoFor(Family::PostgreSql);
  CSchemaObjectItem table("T", "TABLE", "", "", "", kKindTable);
  RowSelectSource source;
  source.pObject = &table;
  // The column list could not be read: the object's own star.
  EXPECT_EQ(BuildSelectStatement(info, source, -1), "SELECT \"T\".* FROM \"T\"");
  // For a text DBMS the star carries no object name, where other connections get \"T\".* for an
  // unread column list.
  info.m_bDbmsText = true;
  EXPECT_EQ(BuildSelectStatement(info, source, -1), "SELECT * FROM \"T\"");
  // Cleared again so that the bare star below comes from bIncludeColNames alone, even though a
  // column list is now present.
  info.m_bDbmsText = false;
  source.bIncludeColNames = false;
  source.objectColumns = {"a"};
  EXPECT_EQ(BuildSelectStatement(info, source, -1), "SELECT * FROM \"T\"");

  // Two selected columns, then one whose name carries brackets of its own.
  source.bFromColumns = true;
  // The selected columns win over objectColumns, which still holds \"a\", and they are listed
  // although bIncludeColNames is still false.
  source.selectedColumns = {"a", "b c"};
  std::string name;
  EXPECT_EQ(BuildSelectStatement(info, source, 5, &name), "SELECT \"a\", \"b c\" FROM \"T\"");
  // Several columns have no single name, so an underscore stands in the column's place. In the
  // file name the quotes go and the dot becomes an underscore too: \"T\"._ ends as T__.
  EXPECT_EQ(name, "\"T\"._");
  EXPECT_EQ(DefaultSaveFileName(name, "\"", "\""), "T__");
  // The brackets belong to the name and are kept, in the statement as well as in the reported
  // name.
  source.selectedColumns = {"x[1]"};
  EXPECT_EQ(BuildSelectStatement(info, source, -1, &name), "SELECT \"x[1]\" FROM \"T\"");
  EXPECT_EQ(name, "\"T\".\"x[1]\"");

  // Without an object there is nothing to select from, and the result is an empty string.
  source.pObject = nullptr;
  EXPECT_EQ(BuildSelectStatement(info, source, -1), "");
}

TEST(ExplorerRowSql, ClosingQuoteDoubledInEveryPart) {
  // Only the closing quote character is doubled inside a part. With brackets, x]; DROP TABLE y --
  // becomes [x]]; DROP TABLE y --], where ]] stands for one ] in the name, so the whole text stays
  // a single identifier. An empty schema drops its dot as well.
  struct Case {
    const char* prefix;
    const char* suffix;
    const char* schema;
    const char* name;
    const char* expected;
  } cases[] = {
      {"\"", "\"", "o\"s", "a\"b", "\"o\"\"s\".\"a\"\"b\""},
      {"[", "]", "dbo", "x]; DROP TABLE y --", "[dbo].[x]]; DROP TABLE y --]"},
      {"`", "`", "", "we`ird", "`we``ird`"},
      {"\"", "\"", "", "a_b", "\"a_b\""},
      {"[", "]", "", "T", "[T]"},
  };
  for (const auto& c : cases) {
    // No DBMS flag is set, so the result depends on the quote pair of the case alone.
    ExplorerConnectionInfo info;
    info.m_strQuotePrefix = c.prefix;
    info.m_strQuoteSuffix = c.suffix;
    CSchemaObjectItem table(c.name, "TABLE", "", c.schema, "", kKindTable);
    EXPECT_EQ(QuoteObjectName(info, table), c.expected) << c.name;
  }
  // A bracketed type text after the name is cut off together with the space before it, and only
  // then is the rest quoted: Order Details [int NOT NULL] gives [Order Details].
  EXPECT_EQ(QuoteIdentifier("[", "Order Details [int NOT NULL]", "]"), "[Order Details]");
  EXPECT_EQ(QuoteIdentifier("\"", "say \"hi\" [text]", "\""), "\"say \"\"hi\"\"\"");
  // The arguments run prefix, schema, name, suffix, separator; an empty schema leaves out the
  // separator.
  EXPECT_EQ(QuoteQualifiedName("[", "", "T", "]", "."), "[T]");
  EXPECT_EQ(QuoteQualifiedName("[", "dbo", "T", "]", "."), "[dbo].[T]");
  EXPECT_EQ(QuoteIdentifier("", "plain", ""), "plain");
  // The second argument tells whether a backslash escapes. If it does, backslashes are doubled
  // along with the apostrophe: a\'b becomes 'a\\''b'.
  EXPECT_EQ(QuoteLiteral("it's", false), "'it''s'");
  EXPECT_EQ(QuoteLiteral("a\\'b", true), "'a\\\\''b'");
}

TEST(ExplorerRowSql, QuotingOffFallsBackToDriverQuoteForAwkwardNames) {
  ExplorerConnectionInfo info;
  // The quote prefix and suffix stay unset, which means quoting is off. The driver's own quote
  // character is then used just for names that cannot stand bare, such as those with a space or an
  // apostrophe.
  info.m_strIdentifierQuoteChar = "\"";
  CSchemaObjectItem plain("orders", "TABLE", "", "", "", kKindTable);
  CSchemaObjectItem spaced("Order Details", "TABLE", "", "", "", kKindTable);
  EXPECT_EQ(QuoteObjectName(info, plain), "orders");
  EXPECT_EQ(QuoteObjectName(info, spaced), "\"Order Details\"");
  EXPECT_EQ(QuoteColumnName(info, "id"), "id");
  EXPECT_EQ(QuoteColumnName(info, "a'b"), "\"a'b\"");
}

TEST(ExplorerRowSql, MySqlFamilyQualifiesFromTheCatalogColumnAndNeverSplitsNames) {
  ExplorerConnectionInfo info = InfoFor(Family::MySql);
  // A table in the current catalog is written without it, one in another catalog is qualified. So
  // shop is left out below, while arch`ive is put in front with its backtick doubled.
  info.m_strCurrentCatalog = "shop";
  CSchemaObjectItem here("t", "TABLE", "shop", "", "", kKindTable);
  CSchemaObjectItem there("t", "TABLE", "arch`ive", "", "", kKindTable);
  // The driver reports the database in TABLE_CAT: a dot in the name is part of the name.
  CSchemaObjectItem dotted("dot.ted", "TABLE", "shop", "", "", kKindTable);
  CSchemaObjectItem dottedThere("dot.ted", "TABLE", "arch`ive", "", "", kKindTable);
  EXPECT_EQ(QuoteObjectName(info, here), "`t`");
  EXPECT_EQ(QuoteObjectName(info, there), "`arch``ive`.`t`");
  EXPECT_EQ(QuoteObjectName(info, dotted), "`dot.ted`");
  EXPECT_EQ(QuoteObjectName(info, dottedThere), "`arch``ive`.`dot.ted`");
  // Outside the family the catalog does not qualify.
  info.m_bDbmsMySql = false;
  // Only the flag was cleared: the backticks are still in info, and just the catalog part goes
  // away.
  EXPECT_EQ(QuoteObjectName(info, there), "`t`");
}

TEST(ExplorerRowSql, QuotingOffKeepsNamesTheDbmsWouldFoldQuoted) {
  // PostgreSQL folds bare names to lower case, Oracle and Db2 to upper case. A name already in the
  // folded case stays the same when bare, so it needs no quotes; MixedCase would change and gets
  // them.
  struct Case {
    Family family;
    const char* name;
    const char* expected;
  } cases[] = {
      {Family::PostgreSql, "lower_case", "lower_case"},
      {Family::PostgreSql, "MixedCase", "\"MixedCase\""},
      {Family::PostgreSql, "UPPER", "\"UPPER\""},
      {Family::Oracle, "UPPER_1", "UPPER_1"},
      {Family::Oracle, "lower", "\"lower\""},
      {Family::Db2, "Mixed", "\"Mixed\""},
      {Family::Generic, "MixedCase", "MixedCase"},  // a DBMS that does not fold
      {Family::PostgreSql, "has space", "\"has space\""},
  };
  for (const Case& c : cases) {
    ExplorerConnectionInfo info = InfoFor(c.family);
    // Emptying prefix and suffix turns quoting off, while the driver's quote character remains for
    // names that need it.
    info.m_strQuotePrefix = info.m_strQuoteSuffix = "";
    info.m_strIdentifierQuoteChar = "\"";
    EXPECT_EQ(QuoteColumnName(info, c.name), c.expected) << c.name;
  }
  // The schema decides the quotes of the whole name too.
  ExplorerConnectionInfo pg = InfoFor(Family::PostgreSql);
  pg.m_strQuotePrefix = pg.m_strQuoteSuffix = "";
  pg.m_strIdentifierQuoteChar = "\"";
  // Sales needs quotes, and t gets them along with it, though t alone would stay bare. With the
  // schema public neither part is quoted.
  EXPECT_EQ(QuoteObjectName(pg, CSchemaObjectItem("t", "TABLE", "", "Sales", "", kKindTable)), "\"Sales\".\"t\"");
  EXPECT_EQ(QuoteObjectName(pg, CSchemaObjectItem("t", "TABLE", "", "public", "", kKindTable)), "public.t");
}

TEST(ExplorerRowSql, BinaryLiteralsInTheDbmsFamilysForm) {
  // What each driver reports for SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY.
  BinaryLiteralAffixes sqlite{"", "", "0x", "", "0x", ""};
  BinaryLiteralAffixes quotes{"'", "'", "'", "'", "'", "'"};
  BinaryLiteralAffixes mssql{"0x", "", "0x", "", "0x", ""};
  // Writes the three affix pairs as prefix|suffix in one string, so a single comparison covers all
  // six fields.
  auto affixes = [](const BinaryLiteralAffixes& a) {
    return a.m_strBinaryPrefix + "|" + a.m_strBinarySuffix + " " + a.m_strVarBinaryPrefix + "|" +
           a.m_strVarBinarySuffix + " " + a.m_strLongVarBinaryPrefix + "|" + a.m_strLongVarBinarySuffix;
  };
  ExplorerConnectionInfo sqliteInfo;
  // SQLite is recognized by its DBMS name here, with no flag set. Its reported 0x is replaced by
  // X'...'.
  sqliteInfo.m_strDbmsName = "SQLite";
  EXPECT_EQ(affixes(BinaryLiteralsForDbms(sqliteInfo, sqlite)), "X'|' X'|' X'|'");
  // Plain quotes would make an ordinary string literal in MySQL, so they are replaced by the hex
  // form X'...'.
  EXPECT_EQ(affixes(BinaryLiteralsForDbms(InfoFor(Family::MySql), quotes)), "X'|' X'|' X'|'");
  // The suffix closes the string and then casts it, so a value reads '\\x...'::bytea.
  EXPECT_EQ(affixes(BinaryLiteralsForDbms(InfoFor(Family::PostgreSql), quotes)),
            "'\\x|'::bytea '\\x|'::bytea '\\x|'::bytea");
  // Affixes that make a literal stay: 0x in the MySQL family, and everything elsewhere.
  EXPECT_EQ(affixes(BinaryLiteralsForDbms(InfoFor(Family::MySql), mssql)), "0x| 0x| 0x|");
  EXPECT_EQ(affixes(BinaryLiteralsForDbms(InfoFor(Family::SqlServer), mssql)), "0x| 0x| 0x|");
  EXPECT_EQ(affixes(BinaryLiteralsForDbms(InfoFor(Family::Generic), quotes)), "'|' '|' '|'");
}

TEST(ExplorerRowSql, CopyTextsOfObjectsColumnsProceduresAndParameters) {
  ExplorerConnectionInfo mssql = InfoFor(Family::SqlServer);
  EXPECT_EQ(CopyTextOfObject(mssql, CSchemaObjectItem("Orders", "TABLE", "", "dbo", "", kKindTable)), "[dbo].[Orders]");
  EXPECT_EQ(CopyTextOfObject(mssql, CSchemaObjectItem("Orders", "TABLE", "", "", "", kKindTable)), "[Orders]");
  ExplorerConnectionInfo pg = InfoFor(Family::PostgreSql);
  const CSchemaObjectItem child("ch\"ild", "TABLE", "", "public", "", kKindTable);
  EXPECT_EQ(CopyTextOfObject(pg, child), "\"public\".\"ch\"\"ild\"");
  // With true as the last argument each column carries the full object name; with false just the
  // quoted columns are listed.
  EXPECT_EQ(CopyTextOfColumns(pg, child, {"cid", "Pid", "x[1]"}, true),
            "\"public\".\"ch\"\"ild\".\"cid\", \"public\".\"ch\"\"ild\".\"Pid\", \"public\".\"ch\"\"ild\".\"x[1]\"");
  EXPECT_EQ(CopyTextOfColumns(pg, child, {"cid", "Pid"}, false), "\"cid\", \"Pid\"");
  ExplorerConnectionInfo text = InfoFor(Family::Generic);
  // For a text DBMS the columns stay unqualified even when qualification is asked for.
  text.m_bDbmsText = true;
  EXPECT_EQ(CopyTextOfColumns(text, child, {"a"}, true), "\"a\"");
  // With quoting off only what needs quotes gets them.
  pg.m_strQuotePrefix = pg.m_strQuoteSuffix = "";
  pg.m_strIdentifierQuoteChar = "\"";
  // The column is judged apart from the object name: Pid gets quotes while public.t stays bare.
  // Within an object name, one part that needs quotes brings them to the whole name.
  EXPECT_EQ(CopyTextOfColumns(pg, CSchemaObjectItem("t", "TABLE", "", "public", "", kKindTable), {"cid", "Pid"}, true),
            "public.t.cid, public.t.\"Pid\"");

  ExplorerConnectionInfo sybase = InfoFor(Family::Sybase);
  // In the Transact-SQL family the ;1 after the name is cut, and neither schema nor quotes are
  // added. For PostgreSQL ;1 is part of the name and stays.
  EXPECT_EQ(CopyTextOfProcedure(sybase, CSchemaObjectItem("sp_who;1", "Procedure", "", "dbo", "", kKindProcedure)),
            "sp_who");
  EXPECT_EQ(CopyTextOfProcedure(pg, CSchemaObjectItem("f;1", "Function", "", "", "", kKindProcedure)), "f;1");
  // The bracketed type text at the end is cut, and the direction in parentheses is kept.
  EXPECT_EQ(CopyTextOfParameter("a (SQL_PARAM_INPUT) [int4 INPUT]"), "a (SQL_PARAM_INPUT)");
  EXPECT_EQ(CopyTextOfParameter("plain"), "plain");
}

TEST(ExplorerRowSql, TransactSqlRowCountWrapper) {
  ExplorerConnectionInfo sybase = InfoFor(Family::Sybase);
  // Both are in and out values: an empty separator is filled with GO, and oneRun turns true in
  // that case.
  std::string separator;
  bool oneRun = false;
  std::string sql = "SELECT \"a\" FROM \"T\"";
  WrapWithSetRowCount(sybase, 10, sql, separator, oneRun);
  // SET ROWCOUNT stays in force for the session, so the script ends by setting it back to 0, which
  // lifts the limit. GO puts each statement in a batch of its own.
  EXPECT_EQ(sql, "SET ROWCOUNT 10\nGO\nSELECT \"a\" FROM \"T\"\nGO\nSET ROWCOUNT 0");
  EXPECT_EQ(separator, "GO");
  EXPECT_TRUE(oneRun);
  auto insertion = ComposeEditorInsertion(sybase, true, sql, separator, "\r\n");
  EXPECT_EQ(insertion.text, "\r\n\r\nSET ROWCOUNT 10\r\nGO\r\nSELECT \"a\" FROM \"T\"\r\nGO\r\nSET ROWCOUNT 0\r\nGO");
  // Two CR LF pairs come before the script, four characters, so the selection starts at SET.
  EXPECT_EQ(insertion.selectFrom, 4u);
  // An editor with LF line ends gets LF only.
  insertion = ComposeEditorInsertion(sybase, true, sql, separator, "\n");
  EXPECT_EQ(insertion.text, "\n\n" + sql + "\nGO");
  EXPECT_EQ(insertion.selectFrom, 2u);

  // All rows: a leading SET ROWCOUNT 0; an existing separator is kept and not one-run.
  separator = "go";
  // Reset so that the EXPECT_FALSE below tests this call and not a value left from the previous
  // one.
  oneRun = false;
  sql = "SELECT 1";
  WrapWithSetRowCount(sybase, -1, sql, separator, oneRun);
  EXPECT_EQ(sql, "SET ROWCOUNT 0\ngo\nSELECT 1");
  EXPECT_FALSE(oneRun);

  // SQL Server uses TOP, so n rows and 0 rows stay as they are.
  ExplorerConnectionInfo mssql = InfoFor(Family::SqlServer);
  separator.clear();
  sql = "SELECT TOP 10 [a] FROM [T]";
  WrapWithSetRowCount(mssql, 10, sql, separator, oneRun);
  EXPECT_EQ(sql, "SELECT TOP 10 [a] FROM [T]");
  // The separator is filled in although the SQL itself did not change.
  EXPECT_EQ(separator, "GO");

  // Outside the family nothing changes.
  ExplorerConnectionInfo pg = InfoFor(Family::PostgreSql);
  separator.clear();
  oneRun = false;
  WrapWithSetRowCount(pg, 10, sql, separator, oneRun);
  EXPECT_TRUE(separator.empty());
  EXPECT_FALSE(oneRun);
}

TEST(ExplorerRowSql, EditorInsertionAndRowPrompt) {
  // With no separator PostgreSQL gets a closing semicolon and Generic gets nothing. The second
  // argument decides whether two line ends go in front, which moves selectFrom from 0 to 4.
  auto pg = ComposeEditorInsertion(InfoFor(Family::PostgreSql), false, "SELECT 1", "", "\r\n");
  EXPECT_EQ(pg.text, "SELECT 1;");
  EXPECT_EQ(pg.selectFrom, 0u);
  auto generic = ComposeEditorInsertion(InfoFor(Family::Generic), true, "SELECT 1", "", "\r\n");
  EXPECT_EQ(generic.text, "\r\n\r\nSELECT 1");
  EXPECT_EQ(generic.selectFrom, 4u);

  // Spaces around the number are ignored, and text that is empty or not purely a number gives -1,
  // the same value that stands for all rows in BuildSelectStatement.
  EXPECT_EQ(ParseRowLimit("10"), 10);
  EXPECT_EQ(ParseRowLimit(" 0 "), 0);
  EXPECT_EQ(ParseRowLimit("99999999999"), INT_MAX);
  // The value above still fits in 64 bits, this one does not, so the parser must also clamp when
  // the conversion itself overflows.
  EXPECT_EQ(ParseRowLimit("99999999999999999999999999"), INT_MAX);
  EXPECT_EQ(ParseRowLimit(""), -1);
  EXPECT_EQ(ParseRowLimit("1x"), -1);
}

}  // namespace
