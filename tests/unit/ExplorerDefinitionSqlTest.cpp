// Definition and dependency scripts per DBMS: the texts, the one-run switches that go with
// them, and names that hold quote characters.
#include <gtest/gtest.h>

#include "explorer/DefinitionSql.h"

namespace {

enum class Family { Oracle92, Oracle8, SqlServer, Sybase, SqlAnywhere, MySql, Informix, Db2, Pervasive, Access,
                    PostgreSql, Generic };

ExplorerConnectionInfo InfoFor(Family f) {
  ExplorerConnectionInfo info;
  info.m_strQuotePrefix = info.m_strQuoteSuffix = "\"";
  info.m_strIdentifierQuoteChar = "\"";
  switch (f) {
    case Family::Oracle92: info.m_bDbmsOracle = info.m_bOracle92OrLater = true; break;
    case Family::Oracle8: info.m_bDbmsOracle = true; break;
    case Family::SqlServer:
      info.m_bSqlServer7OrLater = info.m_bTransactSqlFamily = true;
      info.m_strQuotePrefix = "[";
      info.m_strQuoteSuffix = "]";
      break;
    case Family::Sybase: info.m_bTransactSqlFamily = true; break;
    case Family::SqlAnywhere: info.m_bTransactSqlFamily = info.m_bDbmsSqlAnywhere = true; break;
    case Family::MySql:
      info.m_bDbmsMySql = true;
      info.m_strQuotePrefix = info.m_strQuoteSuffix = info.m_strIdentifierQuoteChar = "`";
      break;
    case Family::Informix: info.m_bDbmsInformix = true; break;
    case Family::Db2: info.m_bDbmsDb2 = true; break;
    case Family::Pervasive: info.m_bDbmsPervasive = true; break;
    case Family::Access: info.m_bFileDatabase = true; break;
    case Family::PostgreSql: info.m_bDbmsPostgreSql = true; break;
    case Family::Generic: break;
  }
  return info;
}

CSchemaObjectItem Object(const std::string& name, const std::string& schema, const std::string& type = "TABLE",
                         int kind = kKindTable) {
  return CSchemaObjectItem(name, type, "", schema, "", kind);
}

TEST(ExplorerDefinitionSql, OracleTableWithIndexesRunsOneStatementPerIndexBetweenSeparators) {
  const auto info = InfoFor(Family::Oracle92);
  auto script = BuildTableDefinitionSql(info, Object("T", "S"), {"I2", "I1"}, "GO");
  EXPECT_EQ(script.sql,
            "SELECT SYS.DBMS_METADATA.GET_DDL('TABLE', 'T', 'S') FROM DUAL\nGO\n"
            "SELECT SYS.DBMS_METADATA.GET_DDL('INDEX', 'I1', 'S') FROM DUAL\nGO\n"
            "SELECT SYS.DBMS_METADATA.GET_DDL('INDEX', 'I2', 'S') FROM DUAL");
  EXPECT_FALSE(script.oneRunSeparator);
  EXPECT_TRUE(TableDefinitionWantsText(info));

  // No indexes: an empty separator stays empty. With indexes it is "GO" for the run only.
  script = BuildTableDefinitionSql(info, Object("T.x", ""), {}, "");
  EXPECT_EQ(script.sql, "SELECT SYS.DBMS_METADATA.GET_DDL('TABLE', 'T') FROM DUAL");
  EXPECT_EQ(script.batchSeparator, "");
  EXPECT_FALSE(script.oneRunSeparator);
  script = BuildTableDefinitionSql(info, Object("T", ""), {"I1"}, "");
  EXPECT_EQ(script.batchSeparator, "GO");
  EXPECT_TRUE(script.oneRunSeparator);
  EXPECT_NE(script.sql.find("FROM DUAL\nGO\nSELECT"), std::string::npos);
}

struct TextCase {
  Family family;
  const char* name;
  const char* schema;
  const char* type;
  bool procedure;
  const char* sql;
  const char* column;  // the text run's output column
};

TEST(ExplorerDefinitionSql, ObjectTextPerDbms) {
  const TextCase cases[] = {
      {Family::SqlServer, "proc;1", "dbo", "Procedure", true, "exec sp_helptext 'dbo.proc'", ""},
      {Family::Sybase, "v", "", "VIEW", false, "exec sp_helptext 'v'", ""},
      {Family::Oracle92, "PKG.P", "S", "Procedure", true,
       "SELECT SYS.DBMS_METADATA.GET_DDL('PROCEDURE', 'PKG', 'S') FROM DUAL", ""},
      {Family::Oracle8, "P", "S", "Function", true,
       "SELECT TEXT FROM ALL_SOURCE WHERE TYPE = 'FUNCTION' AND NAME = 'P' AND OWNER = 'S'", ""},
      {Family::Oracle8, "V", "", "VIEW", false, "SELECT TEXT FROM ALL_VIEWS WHERE VIEW_NAME = 'V'", ""},
      {Family::Db2, "P", "S", "Procedure", true,
       "SELECT TEXT FROM SYSIBM.SYSPROCEDURES WHERE PROCNAME = 'P' AND PROCSCHEMA = 'S'", ""},
      {Family::Db2, "V", "S", "VIEW", false, "SELECT TEXT FROM SYSIBM.SYSVIEWS WHERE NAME = 'V' AND CREATOR = 'S'", ""},
      {Family::Pervasive, "v", "", "VIEW", false, "SELECT Xv$Misc FROM X$View WHERE Xv$Name = 'v'", ""},
      {Family::PostgreSql, "it's", "s'1", "VIEW", false,
       "SELECT definition FROM pg_catalog.pg_views WHERE viewname = 'it''s' AND schemaname = 's''1'", ""},
      {Family::PostgreSql, "f'n", "s1", "Function", true,
       "SELECT p.prosrc FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE "
       "p.proname = 'f''n' AND n.nspname = 's1'",
       ""},
      {Family::MySql, "v`1", "", "VIEW", false, "SHOW CREATE VIEW `v``1`", "Create View"},
      {Family::MySql, "f", "", "function", true, "SHOW CREATE FUNCTION `f`", "Create Function"},
      {Family::MySql, "p", "", "Procedure", true, "SHOW CREATE PROCEDURE `p`", "Create Procedure"},
      {Family::Generic, "v", "", "VIEW", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const auto script =
        BuildObjectTextSql(InfoFor(c.family), Object(c.name, c.schema, c.type, c.procedure ? kKindProcedure : kKindView),
                           c.procedure, "GO");
    EXPECT_EQ(script.sql, c.sql);
    EXPECT_EQ(script.textOutputColumn, c.column);
    EXPECT_FALSE(script.adoxDefinition);
  }
}

TEST(ExplorerDefinitionSql, InformixTextsKeepTheirLayoutAndEscapeNames) {
  const auto info = InfoFor(Family::Informix);
  auto script = BuildObjectTextSql(info, Object("p'x", "own", "Procedure", kKindProcedure), true, "GO");
  EXPECT_EQ(script.sql,
            "SELECT\n\ta.data\nFROM\n\tinformix.sysprocbody a, informix.sysprocedures b\nWHERE\n\ta.procid = "
            "b.procid AND\n\tb.procname = 'p''x' AND\n\ta.datakey = 'T' AND\n\tb.owner = 'own'\nORDER BY\n\tseqno");

  // The table definition: four statements between separators; the owner is quoted, the table
  // name only when it could not stand unquoted.
  script = BuildTableDefinitionSql(info, Object("orders", "own"), {}, "");
  EXPECT_TRUE(script.oneRunSeparator);
  EXPECT_NE(script.sql.find("ORDER BY\n\tcolno;\nGO\nUPDATE STATISTICS FOR TABLE \"own\".orders;\nGO\nSELECT"),
            std::string::npos);
  const std::string end = "a.nrows > 0 AND\n\ta.tabname = 'orders' AND\n\ta.owner = 'own'";
  EXPECT_EQ(script.sql.substr(script.sql.size() - end.size()), end);
  script = BuildTableDefinitionSql(info, Object("odd\"name; drop", "own"), {}, "GO");
  EXPECT_NE(script.sql.find("UPDATE STATISTICS FOR TABLE \"own\".\"odd\"\"name; drop\";\nGO"), std::string::npos);
}

TEST(ExplorerDefinitionSql, TransactSqlTablesAndDependencies) {
  const auto server = InfoFor(Family::SqlServer);
  EXPECT_EQ(BuildTableDefinitionSql(server, Object("T", "dbo"), {}, "GO").sql, "exec sp_help 'dbo.T'");
  EXPECT_FALSE(TableDefinitionWantsText(server));

  // A column's dependencies name the column apart; the name comes from the column, not from
  // its label.
  CSchemaColumnItem column;
  column.m_strName = "c[1]";
  column.m_strLabel = "c[1] [int NULL]";
  EXPECT_EQ(BuildDependenciesSql(server, &column, Object("T", "dbo"), "GO").sql, "exec sp_depends 'dbo.T', 'c[1]'");
  EXPECT_EQ(BuildDependenciesSql(server, nullptr, Object("o'k;2", ""), "GO").sql, "exec sp_depends 'o''k'");

  // SQL Anywhere: the column and index queries, a separator between them when the connection
  // has no multiple result sets.
  auto anywhere = InfoFor(Family::SqlAnywhere);
  auto script = BuildTableDefinitionSql(anywhere, Object("T", "DBA"), {}, "");
  EXPECT_TRUE(script.oneRunSeparator);
  const std::string columns =
      "SET ROWCOUNT 0\nGO\nSELECT cname, coltype, nulls, length, in_primary_key, colno, default_value, column_kind, "
      "remarks FROM sys.syscolumns WHERE tname = 'T' AND creator = 'DBA'\n";
  const std::string indexes = "SELECT iname, indextype, colnames FROM sys.sysindexes WHERE tname = 'T' AND creator = 'DBA'";
  EXPECT_EQ(script.sql, columns + "GO\n" + indexes);
  anywhere.m_bMultipleResultSets = true;
  EXPECT_EQ(BuildTableDefinitionSql(anywhere, Object("T", "DBA"), {}, "GO").sql, columns + indexes);
  EXPECT_EQ(BuildObjectTextSql(anywhere, Object("v", "DBA", "VIEW", kKindView), false, "GO").sql,
            "SET ROWCOUNT 0\nGO\nSELECT text FROM syscomments WHERE id = OBJECT_ID('DBA.v') ORDER BY number, colid2, "
            "colid");
}

TEST(ExplorerDefinitionSql, MySqlTablesReadTheirCreateStatementWhenTheDriverListsProcedures) {
  auto info = InfoFor(Family::MySql);
  auto script = BuildTableDefinitionSql(info, Object("t\\'", ""), {}, "GO");
  EXPECT_EQ(script.sql, "SHOW CREATE TABLE `t\\'`");
  EXPECT_EQ(script.textOutputColumn, "Create Table");
  EXPECT_TRUE(TableDefinitionWantsText(info));
  info.m_bHasSQLProcedures = false;
  script = BuildTableDefinitionSql(info, Object("t", ""), {}, "GO");
  EXPECT_EQ(script.sql, "DESCRIBE `t`");
  EXPECT_EQ(script.textOutputColumn, "");
  EXPECT_FALSE(TableDefinitionWantsText(info));
  // No dependency script in this family.
  EXPECT_EQ(BuildDependenciesSql(info, nullptr, Object("t", ""), "GO").sql, "");
}

TEST(ExplorerDefinitionSql, FileDatabaseAsksForAnAdoxDefinition) {
  const auto script = BuildObjectTextSql(InfoFor(Family::Access), Object("v", "", "VIEW", kKindView), false, "GO");
  EXPECT_EQ(script.sql, "v // Using ADOX::Views");
  EXPECT_TRUE(script.adoxDefinition);
  EXPECT_EQ(BuildObjectTextSql(InfoFor(Family::Access), Object("q", "", "Procedure", kKindProcedure), true, "GO").sql,
            "q // Using ADOX::Procedures");
}

TEST(ExplorerDefinitionSql, Db2DependencySeriesChosenByTypeIgnoringCase) {
  const auto info = InfoFor(Family::Db2);
  auto count = [](const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  const std::string view = BuildDb2DependenciesSql(info, Object("V", "S", "VIEW", kKindView));
  EXPECT_EQ(view.rfind("/*Tables*/\n", 0), 0u);
  EXPECT_EQ(count(view, "FOR FETCH ONLY;\n"), 4);
  EXPECT_NE(view.find("/*Triggers*/"), std::string::npos);
  EXPECT_NE(view.find("B.BTYPE = 'V' AND A.TRIGNAME"), std::string::npos);

  const std::string alias = BuildDb2DependenciesSql(info, Object("A", "S", "alias", kKindSynonym));
  EXPECT_EQ(count(alias, "FOR FETCH ONLY;\n"), 2);
  EXPECT_NE(alias.find("B.TYPE = 'A' AND B.TABNAME = 'A' AND B.TABSCHEMA = 'S'"), std::string::npos);

  const std::string table = BuildDependenciesSql(info, nullptr, Object("T'1", "SCH"), "GO").sql;
  EXPECT_EQ(table.rfind("/*Indexes*/\n", 0), 0u);
  EXPECT_EQ(count(table, "FOR FETCH ONLY;\n"), 7);
  EXPECT_EQ(table.substr(table.size() - 15), " FOR FETCH ONLY");
  // Name and schema go in pairs, escaped.
  EXPECT_EQ(count(table, "'T''1'"), count(table, "'SCH'"));
  EXPECT_EQ(count(table, "'T''1'"), 13);
  // The table-space block repeats the related-tables query under its own header.
  const auto tables = table.find("/*Tables*/\n"), spaces = table.find("/*Table Spaces*/\n");
  ASSERT_NE(spaces, std::string::npos);
  const std::string related = table.substr(tables + 11, table.find("/*Triggers*/") - tables - 11);
  EXPECT_EQ(table.substr(spaces + 17, related.size()), related);

  // The table definition: two statements in one batch.
  EXPECT_EQ(count(BuildTableDefinitionSql(info, Object("T", "S"), {}, "GO").sql, "FOR FETCH ONLY"), 2);
}

}  // namespace
