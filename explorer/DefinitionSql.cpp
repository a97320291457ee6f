/*
 * Builds the text of catalog queries for the connected DBMS and returns it with the settings its
 * run needs. The script builders start from the caller's separator, then walk a chain of flag
 * tests in which the first match wins; sql stays empty when no branch applies. Scripts of several
 * batches call EnsureSeparator before they copy the separator into the text. For Oracle 9.2 or
 * later LoadIndexNames has to run first, as its set supplies the index statements of
 * BuildTableDefinitionSql. Only LoadIndexNames reads from the database; the other functions just
 * compose text.
 */
#include "explorer/DefinitionSql.h"

#include "common/StringHelpers.h"
#include "connection/CatalogRecordsets.h"
#include "explorer/Quoting.h"
#include "explorer/RowSql.h"

namespace {

// A string literal of the connection's dialect.
std::string Lit(const ExplorerConnectionInfo& info, const std::string& text) {
  // MySQL reads a backslash within a literal as an escape, so the flag asks for those to be
  // doubled too; otherwise a name ending in a backslash would swallow the closing quote.
  return QuoteLiteral(text, info.m_bDbmsMySql);
}

// The name before the first occurrence of `cut` (the whole name when it holds none).
std::string CutBefore(const std::string& name, char cut) {
  const auto at = name.find(cut);
  return at == std::string::npos ? name : name.substr(0, at);
}

// "S.N", or "N" without a schema: the name the Transact-SQL procedures take.
std::string UpperAscii(std::string text) {
  // Only a to z change, whatever the locale, so the bytes of other characters pass through
  // untouched.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string DottedName(const std::string& schema, const std::string& name) {
  // Nothing is quoted here: callers wrap the joined name in Lit as a whole, so "dbo" and "orders"
  // end up as the single literal 'dbo.orders'.
  return schema.empty() ? name : schema + "." + name;
}

// An empty separator becomes "GO" for this run only.
void EnsureSeparator(DefinitionScript& script) {
  // Must run before the separator is written into sql, since the text receives a copy. An empty
  // separator would leave only a blank line between the statements, with nothing to split at.
  if (script.batchSeparator.empty()) {
    script.batchSeparator = "GO";
    script.oneRunSeparator = true;
  }
}

DefinitionScript StartScript(const std::string& batchSeparator) {
  DefinitionScript script;
  script.batchSeparator = batchSeparator;
  return script;
}

std::string OracleDdl(const ExplorerConnectionInfo& info, const std::string& type, const std::string& name,
                      const std::string& schema) {
  std::string sql = "SELECT SYS.DBMS_METADATA.GET_DDL(" + Lit(info, type) + ", " + Lit(info, name);
  // Without a third argument GET_DDL looks in the session's current schema.
  if (!schema.empty()) sql += ", " + Lit(info, schema);
  return sql + ") FROM DUAL";
}

// Informix's table name stands unquoted in UPDATE STATISTICS unless it could not stand so.
std::string InformixTableName(const ExplorerConnectionInfo& info, const std::string& name) {
  // A plain name returns at once, so it stays unquoted even when quoting is switched on. For other
  // names, such as one with a space, EffectiveQuotes fills in the pair to use.
  if (IsPlainIdentifier(name)) return name;
  std::string prefix, suffix;
  EffectiveQuotes(info, name, prefix, suffix);
  return QuoteName(prefix, name, suffix);
}

}  // namespace

// Mirrors the branches of BuildTableDefinitionSql and must change with them: true where it writes
// GET_DDL or SHOW CREATE TABLE, false for DESCRIBE, which answers with one row per column.
bool TableDefinitionWantsText(const ExplorerConnectionInfo& info) {
  return info.m_bOracle92OrLater || (info.m_bDbmsMySql && info.m_bHasSQLProcedures);
}

DefinitionScript BuildTableDefinitionSql(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                                         const IndexNameSet& indexNames, const std::string& batchSeparator) {
  DefinitionScript script = StartScript(batchSeparator);
  const std::string& S = object.m_strSchema;
  std::string& sql = script.sql;

  // The test is for 9.2 or later, so an Oracle connection without that flag has no branch of its
  // own here and, with no other DBMS flag set, ends with empty sql.
  if (info.m_bOracle92OrLater) {
    sql = OracleDdl(info, "TABLE", CutBefore(object.m_strName, '.'), S);
    // Each index gets a batch of its own, in the order of the set: with indexes I1 and I2 the
    // script holds three statements and two separators.
    if (!indexNames.empty()) {
      EnsureSeparator(script);
      for (const std::string& index : indexNames)
        sql += "\n" + script.batchSeparator + "\n" + OracleDdl(info, "INDEX", index, S);
    }
  } else if (info.m_bDbmsSqlAnywhere) {
    // This branch stands before the Transact-SQL one, so a connection with both flags set gets
    // these catalog queries and not sp_help.
    EnsureSeparator(script);
    const std::string& SEP = script.batchSeparator;
    // Both catalog views call the table tname and its owner creator, so one condition serves both
    // queries.
    const std::string where = " WHERE tname = " + Lit(info, object.m_strName) + " AND creator = " + Lit(info, S);
    // SET ROWCOUNT 0 lifts a row limit left on the session, which could otherwise cut the column
    // list short. It runs as a batch of its own.
    sql = "SET ROWCOUNT 0\n" + SEP + "\n" +
          "SELECT cname, coltype, nulls, length, in_primary_key, colno, default_value, column_kind, remarks "
          "FROM sys.syscolumns" +
          where + "\n";
    // A connection without multiple result sets gets the index query as a separate batch;
    // otherwise both SELECTs share one batch and return two results.
    if (!info.m_bMultipleResultSets) sql += SEP + "\n";
    sql += "SELECT iname, indextype, colnames FROM sys.sysindexes" + where;
  } else if (info.m_bTransactSqlFamily) {
    sql = "exec sp_help " + Lit(info, DottedName(S, CutBefore(object.m_strName, ';')));
  } else if (info.m_bDbmsMySql) {
    const std::string name = QuoteObjectName(info, object);
    if (!info.m_bHasSQLProcedures) {
      sql = "DESCRIBE " + name;
    } else {
      sql = "SHOW CREATE TABLE " + name;
      // SHOW CREATE TABLE returns the table's name beside the statement, so the run is told which
      // column to print. The text has to equal the heading the server sends.
      script.textOutputColumn = "Create Table";
    }
  } else if (info.m_bDbmsInformix) {
    EnsureSeparator(script);
    const std::string& SEP = script.batchSeparator;
    const std::string N = Lit(info, object.m_strName), O = Lit(info, S);
    // The script has four batches: columns, a statistics update, the indexes, and figures for
    // single-column indexes. The separator follows each of them but the last.
    sql = "SELECT\n\tb.colno, b.colname, b.coltype, b.collength\nFROM\n\t"
          "informix.systables a, informix.syscolumns b \nWHERE\n\ta.tabid = b.tabid AND\n\t"
          "a.tabname = " +
          N + " AND\n\ta.owner = " + O + "\nORDER BY\n\tcolno;\n" + SEP;
    // The row and key counts in the Informix catalog date from the last statistics run, so this
    // batch has to stand before the queries that read them. It updates catalog data, while the
    // other batches only read.
    sql += "\nUPDATE STATISTICS FOR TABLE " + QuoteName(info.m_strQuotePrefix, S, info.m_strQuoteSuffix) + "." +
           InformixTableName(info, object.m_strName) + ";\n" + SEP;
    sql += "\nSELECT\n\tb.idxname, b.idxtype, b.clustered, b.*\nFROM\n\tinformix.systables a, informix.sysindexes b\n"
           "WHERE\n\ta.tabid = b.tabid AND\n\ta.tabname = " +
           N + " AND\n\ta.owner = " + O + ";\n" + SEP;
    // part2 = 0 keeps the indexes that have no second column, and part1 leads to the name of the
    // one they have. nrows > 0 keeps the division from failing on an empty table. With 50 distinct
    // keys in 200 rows percent_unique is (50 / 200) * 100 = 25.
    sql += "\nSELECT\n\tb.colname, c.idxname, "
           "c.idxtype, c.clustered, c.levels, c.leaves, c.nunique, "
           "a.nrows, {fn round((c.nunique / a.nrows) * 100, 2)} percent_unique\nFROM\n\tinformix.systables a, "
           "informix.syscolumns b, informix.sysindexes c\nWHERE\n\ta.tabid = b.tabid AND "
           "\n\ta.tabid = c.tabid AND\n\tb.colno = c.part1 AND\n\tc.part2 = 0 AND\n\t"
           "a.nrows > 0 AND\n\ta.tabname = " +
           N + " AND\n\ta.owner = " + O;
  } else if (info.m_bDbmsDb2) {
    const std::string N = Lit(info, object.m_strName), O = Lit(info, S);
    // The two statements are parted by ';' alone, so the batch separator stays as the caller gave
    // it, even when empty. The two catalogs name their columns differently: TABLE_NAME and
    // TABLE_SCHEMA in the first, TABNAME and TABSCHEMA in the second.
    sql = "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
          "COLUMN_DEFAULT, IS_NULLABLE, a.* FROM SYSIBM.COLUMNS a WHERE TABLE_NAME = " +
          N + " AND TABLE_SCHEMA = " + O + " FOR FETCH ONLY;\n" +
          "SELECT INDNAME, COLNAMES, COLCOUNT, UNIQUERULE, MADE_UNIQUE, UNIQUE_COLCOUNT, INDEXTYPE, a.* FROM "
          "SYSCAT.INDEXES a WHERE TABNAME = " +
          N + " AND TABSCHEMA = " + O + " FOR FETCH ONLY";
  }
  return script;
}

DefinitionScript BuildObjectTextSql(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object,
                                    bool procedure, const std::string& batchSeparator) {
  DefinitionScript script = StartScript(batchSeparator);
  const std::string& S = object.m_strSchema;
  // N holds the full name; the Transact-SQL and Oracle branches don't use it, because they cut the
  // name first.
  const std::string N = Lit(info, object.m_strName);
  std::string& sql = script.sql;

  if (info.m_bDbmsSqlAnywhere) {
    EnsureSeparator(script);
    // The source is stored in pieces over several rows, and the ORDER BY puts them back in
    // sequence; without it the text could come out scrambled.
    sql = "SET ROWCOUNT 0\n" + script.batchSeparator + "\n" + "SELECT text FROM syscomments WHERE id = OBJECT_ID(" +
          Lit(info, DottedName(S, object.m_strName)) + ") ORDER BY number, colid2, colid";
  } else if (info.m_bTransactSqlFamily) {
    sql = "exec sp_helptext " + Lit(info, DottedName(S, CutBefore(object.m_strName, ';')));
  } else if (info.m_bDbmsOracle) {
    // Only the part before a '.' is looked up: "PKG.RUN" fetches the text of "PKG".
    const std::string name = CutBefore(object.m_strName, '.');
    // Oracle keeps type names in upper case and compares them exactly, so "Procedure" has to
    // become "PROCEDURE" for both GET_DDL and ALL_SOURCE.
    const std::string type = UpperAscii(object.m_strType);
    if (info.m_bOracle92OrLater) {
      sql = OracleDdl(info, type, name, S);
    } else if (procedure) {
      sql = "SELECT TEXT FROM ALL_SOURCE WHERE TYPE = " + Lit(info, type) + " AND NAME = " + Lit(info, name);
      // With an empty schema the condition is left out, and the name then matches in each schema
      // the user can see.
      if (!S.empty()) sql += " AND OWNER = " + Lit(info, S);
    } else {
      sql = "SELECT TEXT FROM ALL_VIEWS WHERE VIEW_NAME = " + Lit(info, name);
      if (!S.empty()) sql += " AND OWNER = " + Lit(info, S);
    }
  } else if (info.m_bDbmsDb2) {
    // Unlike in the Oracle branch, the schema condition stays even when the schema is empty.
    sql = procedure ? "SELECT TEXT FROM SYSIBM.SYSPROCEDURES WHERE PROCNAME = " + N + " AND PROCSCHEMA = " + Lit(info, S)
                    : "SELECT TEXT FROM SYSIBM.SYSVIEWS WHERE NAME = " + N + " AND CREATOR = " + Lit(info, S);
  } else if (info.m_bDbmsPervasive) {
    // These system tables are searched by name alone; the object's schema plays no part.
    sql = procedure ? "SELECT Xp$Misc FROM X$Proc WHERE Xp$Name = " + N : "SELECT Xv$Misc FROM X$View WHERE Xv$Name = " + N;
  } else if (info.m_bFileDatabase) {
    // The text executor recognises this form; it does not run as SQL.
    script.adoxDefinition = true;
    // The name goes in as it is, neither quoted nor escaped, because this is a marker and not a
    // statement. A view named Sales gives "Sales // Using ADOX::Views".
    sql = object.m_strName + " // Using ADOX::" + (procedure ? "Procedures" : "Views");
  } else if (info.m_bDbmsPostgreSql) {
    if (procedure) {
      // Functions of the same name live in several schemas: the object's own is meant.
      sql = "SELECT p.prosrc FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
            "WHERE p.proname = " +
            N;
      // Overloads share proname, so even with the schema given one name can return several rows.
      // Without it, functions of that name in all schemas match.
      if (!S.empty()) sql += " AND n.nspname = " + Lit(info, S);
    } else {
      sql = "SELECT definition FROM pg_catalog.pg_views WHERE viewname = " + N + " AND schemaname = " + Lit(info, S);
    }
  } else if (info.m_bDbmsInformix) {
    const std::string O = Lit(info, S);
    // datakey 'T' selects the rows that hold the source text, leaving out the other forms of the
    // procedure kept in sysprocbody. In both queries the text is spread over rows, which seqno
    // puts in order.
    sql = procedure ? "SELECT\n\ta.data\nFROM\n\tinformix.sysprocbody a, informix.sysprocedures b\n"
                      "WHERE\n\ta.procid = b.procid AND\n\tb.procname = " +
                          N + " AND\n\ta.datakey = 'T' AND\n\tb.owner = " + O + "\nORDER BY\n\tseqno"
                    : "SELECT\n\ta.viewtext\nFROM\n\tinformix.sysviews a, informix.systables b\n"
                      "WHERE\n\ta.tabid = b.tabid AND\n\tb.tabname = " +
                          N + " AND\n\tb.owner = " + O + "\nORDER BY\n\tseqno";
  } else if (info.m_bDbmsMySql) {
    const std::string name = QuoteObjectName(info, object);
    if (!procedure) {
      sql = "SHOW CREATE VIEW " + name;
      script.textOutputColumn = "Create View";
    } else if (EqualsNoCase(object.m_strType, "Function")) {
      sql = "SHOW CREATE FUNCTION " + name;
      script.textOutputColumn = "Create Function";
    } else {
      sql = "SHOW CREATE PROCEDURE " + name;
      script.textOutputColumn = "Create Procedure";
    }
  }
  return script;
}

DefinitionScript BuildDependenciesSql(const ExplorerConnectionInfo& info, const CSchemaColumnItem* column,
                                      const CSchemaObjectItem& object, const std::string& batchSeparator) {
  DefinitionScript script = StartScript(batchSeparator);
  const std::string& S = object.m_strSchema;
  if (info.m_bTransactSqlFamily) {
    script.sql = "exec sp_depends " + Lit(info, DottedName(S, CutBefore(object.m_strName, ';')));
    // The column matters to sp_depends alone; the Informix and DB2 branches work on the whole
    // object.
    if (column != nullptr) {
      // The column's own name: a label's type part could hold brackets of the name.
      std::string name = column->m_strName;
      if (name.empty()) {
        name = column->m_strLabel;
        // The fallback cuts the label at its last bracket: "amount [money]" gives "amount".
        const auto at = name.rfind('[');
        if (at != std::string::npos) name = TrimRight(std::string_view(name).substr(0, at));
      }
      // The column is the second positional argument, as in exec sp_depends 'dbo.orders',
      // 'amount'.
      script.sql += ", " + Lit(info, name);
    }
  } else if (info.m_bDbmsInformix) {
    // The object is matched on the dependent side (dtabid) and the base side (btabid) is listed,
    // so for a view this gives the tables and views it is built on.
    script.sql = "SELECT\n\ta.tabname, a.tabtype, a.owner\nFROM\n\t"
                 "informix.sysdepend c, informix.systables a, "
                 "systables b\nWHERE\n\tc.btabid = a.tabid AND\n\t"
                 "c.dtabid = b.tabid AND\n\tb.tabname = " +
                 Lit(info, object.m_strName) + " AND\n\tb.owner = " + Lit(info, S);
  } else if (info.m_bDbmsDb2) {
    script.sql = BuildDb2DependenciesSql(info, object);
  }
  return script;
}

// Picks one of three scripts by the type text, ignoring case; whatever is neither a view nor an
// alias is treated as a table. Each query opens with a comment header, and each but the last ends
// in ';', so a piece without one, such as viewAliases, has to stay at the end.
std::string BuildDb2DependenciesSql(const ExplorerConnectionInfo& info, const CSchemaObjectItem& object) {
  const std::string N = Lit(info, object.m_strName), S = Lit(info, object.m_strSchema);
  // Functions used by the object's own definition. The join with ROUTINEPARMS gives a row per
  // parameter, so a function with two parameters appears at least twice.
  const std::string udfs =
      "/*UDFs*/\nSELECT DISTINCT A.ROUTINESCHEMA, A.ROUTINENAME, A.SPECIFICNAME, A.REMARKS, B.TYPENAME, B.ROWTYPE, "
      "B.TYPESCHEMA, B.ORDINAL, B.LENGTH, B.SCALE, B.PARMNAME, A.PARM_COUNT, A.FENCED, A.IMPLEMENTATION, "
      "A.FUNCTIONTYPE, A.RETURN_TYPENAME FROM SYSCAT.ROUTINES A, SYSCAT.ROUTINEPARMS B, SYSCAT.VIEWDEP C WHERE "
      "(A.SPECIFICNAME = B.SPECIFICNAME AND A.ROUTINESCHEMA = B.ROUTINESCHEMA AND A.ORIGIN IN ('B','E','U') AND "
      "C.VIEWNAME = " +
      N + " AND C.VIEWSCHEMA = " + S +
      " AND C.BTYPE = 'F' AND A.SPECIFICNAME = C.BNAME AND A.ROUTINESCHEMA = C.BSCHEMA) FOR FETCH ONLY;\n";
  // T gathers the aliases that point at the object and those its own definition reads. An alias
  // can enter T by both ways, which the DISTINCT of the outer SELECT evens out.
  const std::string viewAliases =
      "/*Aliases*/\nWITH T (TABNAME, TABSCHEMA) AS (SELECT TABNAME, TABSCHEMA FROM SYSCAT.TABLES WHERE TYPE = 'A' "
      "AND BASE_TABNAME = " +
      N + " AND BASE_TABSCHEMA = " + S +
      " UNION ALL SELECT BNAME, BSCHEMA FROM SYSCAT.VIEWDEP WHERE BTYPE = 'A' AND VIEWNAME = " + N +
      " AND VIEWSCHEMA = " + S +
      ") SELECT DISTINCT A.TABSCHEMA, A.TABNAME, A.BASE_TABSCHEMA, A.BASE_TABNAME, A.REMARKS, '' FROM SYSCAT.TABLES "
      "A, T WHERE (A.TYPE = 'A' AND A.TABNAME = T.TABNAME AND A.TABSCHEMA = T.TABSCHEMA) FOR FETCH ONLY";
  // A query that uses this list has to call SYSCAT.TABLES A in its FROM clause.
  const std::string tableColumns =
      "A.TABSCHEMA, A.TABNAME, A.TYPE, A.TBSPACE, A.INDEX_TBSPACE, A.LONG_TBSPACE, A.DATACAPTURE, A.DEFINER, "
      "A.REMARKS";

  // The view query looks both ways, one level deep: if V2 reads V1 and V3 reads V2, the script for
  // V2 lists V1 and V3, but not the views V1 reads. T never refers to itself, so there is no
  // recursion.
  if (EqualsNoCase(object.m_strType, "View")) {
    return "/*Tables*/\nSELECT DISTINCT " + tableColumns +
           " FROM SYSCAT.TABLES A, SYSCAT.VIEWDEP B WHERE (A.TYPE = 'T' AND A.TABNAME = B.BNAME AND A.TABSCHEMA = "
           "B.BSCHEMA AND B.BTYPE = 'T' AND B.VIEWNAME = " +
           N + " AND B.VIEWSCHEMA = " + S + ") FOR FETCH ONLY;\n" +
           "/*Views*/\nWITH T (TABNAME, TABSCHEMA) AS (SELECT BNAME, BSCHEMA FROM SYSCAT.VIEWDEP WHERE BTYPE = 'V' "
           "AND VIEWNAME = " +
           N + " AND VIEWSCHEMA = " + S +
           " UNION ALL SELECT VIEWNAME, VIEWSCHEMA FROM SYSCAT.VIEWDEP WHERE BTYPE = 'V' AND BNAME = " + N +
           " AND BSCHEMA = " + S +
           ") SELECT DISTINCT A.TABSCHEMA, A.TABNAME, A.TYPE, A.REMARKS FROM SYSCAT.TABLES A, T WHERE (A.TYPE = 'V' "
           "AND A.TABNAME = T.TABNAME AND A.TABSCHEMA = T.TABSCHEMA) FOR FETCH ONLY;\n" +
           "/*Triggers*/\nSELECT DISTINCT A.TABSCHEMA, A.TABNAME, A.TRIGSCHEMA, A.TRIGNAME, A.REMARKS FROM "
           "SYSCAT.TRIGGERS A, SYSCAT.TRIGDEP B WHERE (B.BNAME = " +
           N + " AND B.BSCHEMA = " + S +
           " AND B.BTYPE = 'V' AND A.TRIGNAME = B.TRIGNAME AND A.TRIGSCHEMA = B.TRIGSCHEMA) FOR FETCH ONLY;\n" + udfs +
           viewAliases;
  }
  // The alias's base is looked up in each of the three queries, and the outer TYPE test decides
  // where it shows: a base table under Tables, a base view under Views, another alias under
  // Aliases. Views and aliases built on this alias join through the UNION ALL.
  if (EqualsNoCase(object.m_strType, "Alias")) {
    return "/*Tables*/\nSELECT DISTINCT " + tableColumns +
           " FROM SYSCAT.TABLES A, SYSCAT.TABLES B WHERE (A.TYPE = 'T' AND A.TABNAME = B.BASE_TABNAME AND "
           "A.TABSCHEMA = B.BASE_TABSCHEMA AND B.TYPE = 'A' AND B.TABNAME = " +
           N + " AND B.TABSCHEMA = " + S + ") FOR FETCH ONLY;\n" +
           "/*Views*/\nWITH T (TABNAME, TABSCHEMA) AS (SELECT BASE_TABNAME, BASE_TABSCHEMA FROM SYSCAT.TABLES WHERE "
           "TYPE = 'A' AND TABNAME = " +
           N + " AND TABSCHEMA = " + S +
           " UNION ALL SELECT VIEWNAME, VIEWSCHEMA FROM SYSCAT.VIEWDEP WHERE BTYPE = 'A' AND BNAME = " + N +
           " AND BSCHEMA = " + S +
           ") SELECT DISTINCT A.TABSCHEMA, A.TABNAME, A.TYPE, A.REMARKS FROM SYSCAT.TABLES A, T WHERE (A.TYPE = 'V' "
           "AND A.TABNAME = T.TABNAME AND A.TABSCHEMA = T.TABSCHEMA) FOR FETCH ONLY;\n" +
           "/*Aliases*/\nWITH T (TABNAME, TABSCHEMA) AS (SELECT BASE_TABNAME, BASE_TABSCHEMA FROM SYSCAT.TABLES "
           "WHERE TYPE = 'A' AND TABNAME = " +
           N + " AND TABSCHEMA = " + S +
           " UNION ALL SELECT TABNAME, TABSCHEMA FROM SYSCAT.TABLES WHERE TYPE = 'A' AND BASE_TABNAME = " + N +
           " AND BASE_TABSCHEMA = " + S +
           ") SELECT DISTINCT A.TABSCHEMA, A.TABNAME, A.BASE_TABSCHEMA, A.BASE_TABNAME, A.REMARKS, '' FROM "
           "SYSCAT.TABLES A, T WHERE (A.TYPE = 'A' AND A.TABNAME = T.TABNAME AND A.TABSCHEMA = T.TABSCHEMA) FOR "
           "FETCH ONLY";
  }
  // The related tables: referenced, referencing and depending. The table-space block repeats
  // this query under its own header.
  const std::string relatedTables =
      " UNION ALL SELECT TABNAME, TABSCHEMA FROM SYSCAT.REFERENCES WHERE REFTABNAME = " + N +
      " AND REFTABSCHEMA = " + S + " UNION ALL SELECT TABNAME, TABSCHEMA FROM SYSCAT.TABDEP WHERE BNAME = " + N +
      " AND BSCHEMA = " + S + ") SELECT DISTINCT " + tableColumns +
      " FROM SYSCAT.TABLES A, T WHERE (A.TYPE IN ('T','S') AND A.TABNAME = T.TABNAME AND A.TABSCHEMA = T.TABSCHEMA) "
      "FOR FETCH ONLY;\n";
  // Neither this piece nor relatedTables stands alone: this one opens the parenthesis of T, and
  // relatedTables continues with UNION ALL and closes it. If items refers to orders and orders to
  // customers, the script for orders lists both items and customers.
  const std::string relatedStart = "WITH T (TABNAME, TABSCHEMA) AS (SELECT REFTABNAME, REFTABSCHEMA FROM "
                                   "SYSCAT.REFERENCES WHERE TABNAME = " +
                                   N + " AND TABSCHEMA = " + S;
  // Types 'T' and 'S' are taken together so that materialized query tables count as well as
  // ordinary ones. In the UDTs query the SYSIBM condition leaves out the built-in types, which
  // nearly any column would otherwise bring in.
  return "/*Indexes*/\nSELECT DISTINCT A.TABSCHEMA, A.TABNAME, A.INDNAME, A.INDSCHEMA, A.INDEXTYPE, A.COLNAMES, "
         "A.IENAME, A.REMARKS FROM SYSCAT.INDEXES A, SYSCAT.TABLES B WHERE (A.TABNAME = B.TABNAME AND A.TABSCHEMA = "
         "B.TABSCHEMA AND B.TYPE IN ('T','S') AND B.TABNAME = " +
         N + " AND B.TABSCHEMA = " + S + ") FOR FETCH ONLY;\n" +
         "/*Views*/\nSELECT DISTINCT A.TABSCHEMA, A.TABNAME, A.TYPE, A.REMARKS FROM SYSCAT.TABLES A, SYSCAT.VIEWDEP "
         "B WHERE ((B.BTYPE = 'T' OR B.BTYPE = 'S') AND B.BNAME = " +
         N + " AND B.BSCHEMA = " + S +
         " AND A.TYPE = 'V' AND A.TABNAME = B.VIEWNAME AND A.TABSCHEMA = B.VIEWSCHEMA) FOR FETCH ONLY;\n" +
         "/*Tables*/\n" + relatedStart + relatedTables +
         "/*Triggers*/\nSELECT DISTINCT A.TABSCHEMA, A.TABNAME, A.TRIGSCHEMA, A.TRIGNAME, A.REMARKS FROM "
         "SYSCAT.TRIGGERS A, SYSCAT.TRIGDEP B WHERE (B.BNAME = " +
         N + " AND B.BSCHEMA = " + S +
         " AND B.BTYPE = 'T' AND A.TRIGNAME = B.TRIGNAME AND A.TRIGSCHEMA = B.TRIGSCHEMA) FOR FETCH ONLY;\n" +
         "/*UDTs*/\nSELECT DISTINCT A.TYPESCHEMA, A.TYPENAME, A.METATYPE, A.SOURCESCHEMA, A.SOURCENAME, A.LENGTH, "
         "A.REMARKS FROM SYSCAT.DATATYPES A, SYSCAT.COLUMNS B WHERE (B.TABNAME = " +
         N + " AND B.TABSCHEMA = " + S +
         " AND B.TYPESCHEMA != 'SYSIBM' AND A.TYPENAME = B.TYPENAME AND A.TYPESCHEMA = B.TYPESCHEMA AND A.METATYPE = "
         "'T') FOR FETCH ONLY;\n" +
         udfs + "/*Table Spaces*/\n" + relatedStart + relatedTables + viewAliases;
}

IndexNameSet LoadIndexNames(CKVDatabase& db, const ExplorerConnectionInfo& info, const CSchemaObjectItem& object) {
  // Declared outside the try block so that names already read survive an exception.
  IndexNameSet names;
  try {
    CStatistics rs(&db);
    // A failed open returns the same empty set as a table without indexes, so callers can't tell
    // the two apart.
    if (!rs.Open(object.m_strCatalog, object.m_strSchema, object.m_strName)) return names;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      const std::string name = Trim(rs.m_strIndexName);
      // SQLStatistics gives a row per index column and may add a row for the table itself, which
      // has no index name. The set folds the repeats: an index over two columns gives two rows but
      // one name.
      if (!name.empty()) names.insert(name);
    }
  } catch (...) {
    // The script then holds the table's statement alone.
  }
  return names;
}
