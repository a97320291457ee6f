// The explorer's tree filled from the catalog of the three live drivers: labels and kinds of a
// fixture schema, no catalog call when a filled node opens again, a name holding "_" that
// matches only itself, and the generated row SELECTs run against the server.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "OdbcLiveCases.h"
#include "RiskyNames.h"
#include "common/StringHelpers.h"
#include "connection/CatalogRecordsets.h"
#include "explorer/RowSql.h"
#include "explorer/SchemaCatalog.h"

using namespace kvlive;

namespace {

// Reads one text property from the driver through the raw connection handle. A failed call gives
// an empty string, so a property the driver does not answer leaves its field blank instead of
// ending the test. SQL_SUCCEEDED also accepts a truncated answer, so a text over 255 characters
// comes back cut.
std::string InfoText(CKVDatabase& db, SQLUSMALLINT what) {
  char buf[256] = {};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(db.m_hdbc, what, buf, sizeof buf, &len))) return {};
  return buf;
}

// What the connect code gives the explorer for these drivers.
ExplorerConnectionInfo InfoFor(CKVDatabase& db, const std::string& driver) {
  ExplorerConnectionInfo info;
  // SQLite sets neither flag, so code that depends on them takes its general path there.
  info.m_bDbmsPostgreSql = driver == "PostgreSQL";
  info.m_bDbmsMySql = driver == "MariaDB";
  // ODBC reports a single blank when a driver has no identifier quoting. Trim turns that into an
  // empty prefix and suffix.
  info.m_strQuotePrefix = info.m_strQuoteSuffix = Trim(InfoText(db, SQL_IDENTIFIER_QUOTE_CHAR));
  info.m_strIdentifierQuoteChar = info.m_strQuotePrefix;
  info.m_strCurrentCatalog = db.GetCurrentCatalog();
  info.m_strDbmsName = InfoText(db, SQL_DBMS_NAME);
  info.m_strDbmsNameUpper = ToLowerAscii(info.m_strDbmsName);
  info.m_strDbmsVersion = InfoText(db, SQL_DBMS_VER);
  info.m_strDriverName = InfoText(db, SQL_DRIVER_NAME);
  info.m_strDriverVersion = InfoText(db, SQL_DRIVER_VER);
  return info;
}

// Gives each test an open connection and five objects under a prefix of its own. The tests tell
// their objects from others by that prefix alone, so whatever a test adds must start with it too.
class ExplorerCatalogLive : public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override {
    const DriverCase& d = GetParam();
    KV_CONNECT_CASE(db, d);
    prefix = UniqueName("ex");
    parent = prefix + "_parent";
    child = prefix + "_child";
    view = prefix + "_view";
    // In a catalog search pattern "_" stands for any one character, so the first of these names,
    // taken as a pattern, would also match the second. Their columns differ (a and z), which shows
    // whose columns were read.
    underscored = prefix + "_u_b";
    lookalike = prefix + "_uxb";
    const std::string opts = d.tableOptions;
    // The parent comes first because the child's foreign key and the view both refer to it.
    Exec(db, "create table " + parent + " (id int primary key, name varchar(20))" + opts);
    Exec(db, "create table " + child + " (id int primary key, parent_id int references " + parent +
                 " (id), amount decimal(10,2) not null)" + opts);
    Exec(db, "create view " + view + " as select id, name from " + parent);
    Exec(db, "create table " + underscored + " (a int)" + opts);
    Exec(db, "create table " + lookalike + " (z int)" + opts);
    info = InfoFor(db, d.name);
  }
  void TearDown() override {
    // Without a connection there is nothing to drop. The view and the child go before the parent,
    // since PostgreSQL refuses to drop a table that others depend on.
    if (db.IsOpen()) {
      for (const std::string& sql : {"drop view " + view, "drop table " + child, "drop table " + parent,
                                     "drop table " + underscored, "drop table " + lookalike}) {
        // Each drop has its own try, so one object that was never created does not keep the rest
        // from being dropped or the connection from being closed.
        try {
          Exec(db, sql);
        } catch (...) {
        }
      }
      for (const std::string& t : dropLater) {
        try {
          Exec(db, "drop table " + t);
        } catch (...) {
        }
      }
    }
    SafeCloseDatabase(db);
  }

  // Only this test's objects pass, so parallel tests' tables stay out of the golden text.
  SchemaFolderFilter OwnObjects() const {
    // The lambda captures a copy of the prefix and not the fixture. rfind from position 0 can
    // match only at the start, so it works as a "starts with" test.
    std::string p = prefix;
    return [p](int, const std::string& name, const std::string&) { return name.rfind(p, 0) == 0; };
  }

  // Finds a folder directly under the root, or null when there is none. The folders appear only
  // once the root has been expanded, so expand it first. The tree keeps ownership of the node.
  SchemaNode* Folder(SchemaTreeModel& model, int kind) {
    for (auto& f : model.Root()->children)
      if (f->kind == kind) return f.get();
    return nullptr;
  }

  // Compares only the start of the label, because PostgreSQL appends the schema: "P_child" finds
  // "P_child (public)". The first match wins, so the text passed must not also begin an earlier
  // sibling's label.
  SchemaNode* Child(SchemaNode* node, const std::string& labelStart) {
    for (auto& c : node->children)
      if (c->label.rfind(labelStart, 0) == 0) return c.get();
    return nullptr;
  }

  // Swaps the changing prefix for "P", so a dump can be compared with fixed text on every run.
  std::string Replaced(std::string text) const { return ReplaceAll(text, prefix, "P"); }

  CKVDatabase db;
  ExplorerConnectionInfo info;
  std::string prefix, parent, child, view, underscored, lookalike;
  std::vector<std::string> dropLater;
};

TEST_P(ExplorerCatalogLive, FixtureTreeLabelsAndKinds) {
  const std::string driver = GetParam().name;
  SchemaTypeInfo types;
  // Loaded before any column is read, because the "[type NULL]" part of the labels comes from it;
  // without it the labels are bare names.
  LoadTypeInfo(db, info, types);
  ASSERT_TRUE(types.bLoaded);

  SchemaTreeModel model;
  SchemaNode* root = model.BuildRoot("caption");
  SchemaCatalogReader reader(db, info, types, OwnObjects());
  std::string error;
  ASSERT_TRUE(ExpandSchemaNode(model, root, reader, &error));
  SchemaNode* tables = Folder(model, kKindTablesFolder);
  SchemaNode* views = Folder(model, kKindViewsFolder);
  ASSERT_TRUE(ExpandSchemaNode(model, tables, reader, &error)) << error;
  ASSERT_TRUE(ExpandSchemaNode(model, views, reader, &error)) << error;
  // The fixture makes no temporary tables, so this folder shows the "<No Data>" entry. Folders
  // that are not expanded appear in the dump without any child.
  ASSERT_TRUE(ExpandSchemaNode(model, Folder(model, kKindTempTablesFolder), reader, &error)) << error;
  const std::string schema = driver == "PostgreSQL" ? " (public)" : "";
  SchemaNode* childNode = Child(tables, child);
  SchemaNode* viewNode = Child(views, view);
  ASSERT_NE(childNode, nullptr);
  ASSERT_NE(viewNode, nullptr);
  // Only these two objects are opened, which is why the parent and the two underscore tables have
  // no columns in the expected text.
  ASSERT_TRUE(ExpandSchemaNode(model, childNode, reader, &error)) << error;
  ASSERT_TRUE(ExpandSchemaNode(model, viewNode, reader, &error)) << error;

  std::string expected;
  if (driver == "SQLite") {
    // The number before a label is the node's kind: the key column id has 16, the referencing
    // parent_id 17, and other columns 4. SQLite lets a primary key hold NULL unless it is declared
    // INTEGER or NOT NULL, hence "id [INT NULL]".
    expected =
        "1 caption\n"
        "  2 Tables\n"
        "    3 P_child\n"
        "      16 id [INT NULL]\n"
        "      17 parent_id [INT NULL]\n"
        "      4 amount [decimal(10,2) NOT NULL]\n"
        "    3 P_parent\n"
        "    3 P_u_b\n"
        "    3 P_uxb\n"
        "  5 Views\n"
        "    6 P_view\n"
        "      4 id [INT NULL]\n"
        "      4 name [varchar(20) NULL]\n"
        "  9 System Tables\n"
        "  11 Aliases/Synonyms\n"
        "  13 Temporary Tables\n"
        "    0 <No Data>\n"
        "  7 Packages/Procedures/Functions\n";
  } else if (driver == "PostgreSQL") {
    // The server's own type names appear here: int is int4 and decimal is numeric. The view's id
    // is nullable although the table's is not, because the NOT NULL does not carry over to a view
    // column.
    expected =
        "1 caption\n"
        "  2 Tables\n"
        "    3 P_child (public)\n"
        "      16 id [int4 NOT NULL]\n"
        "      17 parent_id [int4 NULL]\n"
        "      4 amount [numeric(10,2) NOT NULL]\n"
        "    3 P_parent (public)\n"
        "    3 P_u_b (public)\n"
        "    3 P_uxb (public)\n"
        "  5 Views\n"
        "    6 P_view (public)\n"
        "      4 id [int4 NULL]\n"
        "      4 name [varchar(20) NULL]\n"
        "  9 System Tables\n"
        "  11 Aliases/Synonyms\n"
        "  13 Temporary Tables\n"
        "    0 <No Data>\n"
        "  7 Packages/Procedures/Functions\n";
  } else {
    // Unlike on PostgreSQL, the view's id keeps the NOT NULL of the table's key.
    expected =
        "1 caption\n"
        "  2 Tables\n"
        "    3 P_child\n"
        "      16 id [INT NOT NULL]\n"
        "      17 parent_id [INT NULL]\n"
        "      4 amount [DECIMAL(10,2) NOT NULL]\n"
        "    3 P_parent\n"
        "    3 P_u_b\n"
        "    3 P_uxb\n"
        "  5 Views\n"
        "    6 P_view\n"
        "      4 id [INT NOT NULL]\n"
        "      4 name [VARCHAR(20) NULL]\n"
        "  9 System Tables\n"
        "  11 Aliases/Synonyms\n"
        "  13 Temporary Tables\n"
        "    0 <No Data>\n"
        "  7 Packages/Procedures/Functions\n";
  }
  // The whole text is compared, so order counts as well: the child stands before the parent
  // although it was created after it.
  EXPECT_EQ(Replaced(DumpSchemaTree(root)), expected);

  // A filled node opens again without a catalog call.
  const int calls = reader.CatalogCalls();
  EXPECT_TRUE(ExpandSchemaNode(model, tables, reader, &error));
  EXPECT_TRUE(ExpandSchemaNode(model, childNode, reader, &error));
  EXPECT_EQ(reader.CatalogCalls(), calls);
  // Still three columns; a second fill that appended to the node would have made six.
  EXPECT_EQ(childNode->children.size(), 3u);

  // The item data behind the nodes.
  ASSERT_NE(childNode->pObject, nullptr);
  // The item holds the bare name, without the schema that the label may add.
  EXPECT_EQ(childNode->pObject->m_strName, child);
  EXPECT_EQ(childNode->pObject->m_nKind, kKindTable);
  // Columns keep the order of the create statement, so index 2 is amount, after id and parent_id.
  const CSchemaColumnItem* amount = childNode->children[2]->pColumn;
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->m_strName, "amount");
  if (driver != "SQLite") {  // the SQLite driver reports the declared type as it stands
    EXPECT_EQ(amount->m_strPrecision, "10");
    EXPECT_EQ(amount->m_strScale, "2");
  }
  EXPECT_EQ(amount->m_strNullable, "No");
}

// If the name went to the catalog as an unescaped pattern, the lookalike's column z would turn up
// beside a. The type information is left unloaded on purpose, to keep the labels bare.
TEST_P(ExplorerCatalogLive, UnderscoreNameMatchesOnlyItself) {
  SchemaTypeInfo types;
  SchemaTreeModel model;
  SchemaNode* root = model.BuildRoot("c");
  SchemaCatalogReader reader(db, info, types, OwnObjects());
  std::string error;
  ASSERT_TRUE(ExpandSchemaNode(model, root, reader, &error));
  SchemaNode* tables = Folder(model, kKindTablesFolder);
  ASSERT_TRUE(ExpandSchemaNode(model, tables, reader, &error)) << error;
  SchemaNode* node = Child(tables, underscored);
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(ExpandSchemaNode(model, node, reader, &error)) << error;
  // Without type information the labels are the bare names.
  EXPECT_EQ(DumpSchemaTree(node, 0).substr(DumpSchemaTree(node, 0).find('\n') + 1), "  4 a\n");
}

// The rows of a statement, "first|second" each, ordered by the first column as a number.
std::vector<std::string> FetchRows(CKVDatabase& db, const std::string& sql, int maxRows, int* columns = nullptr) {
  CRecordsetEx rs(&db);
  EXPECT_TRUE(rs.OpenQuery(sql, maxRows)) << sql;
  // Taken before the loop, so the count is also set for a result without rows, which the limit 0
  // check needs.
  if (columns != nullptr) *columns = rs.GetODBCFieldCount();
  std::vector<std::pair<long, std::string>> rows;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    std::string row, v;
    for (int c = 0; c < rs.GetODBCFieldCount(); ++c) {
      rs.GetFieldValue(c, v);
      row += (c ? "|" : "") + v;
    }
    // atol stops at the first "|", so "10|x" sorts as 10 and comes after "2|y"; sorting the text
    // alone would put it first. Equal numbers fall back to the text, which keeps the order stable
    // between runs.
    rows.emplace_back(std::atol(row.c_str()), row);
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (auto& r : rows) out.push_back(r.second);
  return out;
}

TEST_P(ExplorerCatalogLive, SelectsOfAwkwardNamesTakenFromTheTreeRunOnTheServer) {
  // A longer prefix than the fixture's, so its own tables fail the filter and the count of nodes
  // can be compared with the risky tables alone.
  const std::string p = prefix + "_rn";
  RiskyNames risky(db, GetParam(), p);
  // The schema is tested too, so a table passes when only its schema carries the prefix.
  SchemaFolderFilter own = [p](int, const std::string& name, const std::string& schema) {
    return name.rfind(p, 0) == 0 || schema.rfind(p, 0) == 0;
  };
  // With the window's quotes, and with quoting off (only names that need them get the driver's).
  for (bool quoting : {true, false}) {
    SCOPED_TRACE(quoting ? "quoted identifiers on" : "quoted identifiers off");
    ExplorerConnectionInfo qi = info;
    // Only the copy is changed. Its m_strIdentifierQuoteChar still holds the driver's character
    // for the names that cannot go unquoted.
    if (!quoting) qi.m_strQuotePrefix = qi.m_strQuoteSuffix = "";
    SchemaTypeInfo types;
    SchemaTreeModel model;
    SchemaNode* root = model.BuildRoot("c");
    SchemaCatalogReader reader(db, qi, types, own);
    std::string error;
    ASSERT_TRUE(ExpandSchemaNode(model, root, reader, &error));
    SchemaNode* tables = Folder(model, kKindTablesFolder);
    ASSERT_TRUE(ExpandSchemaNode(model, tables, reader, &error)) << error;
    ASSERT_EQ(tables->children.size(), risky.tables.size()) << DumpSchemaTree(tables);
    for (const RiskyTable& t : risky.tables) {
      SCOPED_TRACE(t.name);
      SchemaNode* node = nullptr;
      // Compares the whole label instead of using Child, since one awkward name may be the
      // beginning of another.
      for (auto& c : tables->children)
        if (c->label == risky.Label(t)) node = c.get();
      ASSERT_NE(node, nullptr) << DumpSchemaTree(tables);
      // Its columns come from the catalog under the whole name (a dot included).
      ASSERT_TRUE(ExpandSchemaNode(model, node, reader, &error)) << error;
      ASSERT_EQ(node->children.size(), 2u) << DumpSchemaTree(node);
      EXPECT_EQ(node->children[1]->pColumn->m_strName, t.column);

      RowSelectSource source;
      source.pObject = node->pObject;
      source.objectColumns = ReadColumnNames(db, qi, *node->pObject);
      const std::vector<std::string> held = risky.ServerRows(t);
      EXPECT_EQ(FetchRows(db, BuildSelectStatement(qi, source, -1), 0), held);
      // Where the SQL carries no limit the run's row limit does, as the window sets it (the
      // MariaDB driver would write it as a LIMIT clause of its own, which would clash).
      const std::string top2 = BuildSelectStatement(qi, source, 2);
      // Needs at least two held rows, or begin() + 2 would run past the end. FetchRows sorts only
      // what came back, so the two rows fetched must themselves be the first two held.
      EXPECT_EQ(FetchRows(db, top2, qi.m_bDbmsMySql ? 0 : 2), std::vector<std::string>(held.begin(), held.begin() + 2));
      int columns = 0;
      // With limit 0 the statement must still run and describe its two columns while returning no
      // rows.
      EXPECT_TRUE(FetchRows(db, BuildSelectStatement(qi, source, 0), 0, &columns).empty());
      EXPECT_EQ(columns, 2);
      // The selected columns of the object.
      RowSelectSource picked;
      // objectColumns stays empty here, so the select list has to come from selectedColumns. Those
      // are both columns in table order, so the rows equal those of the full select.
      picked.pObject = node->pObject;
      picked.bFromColumns = true;
      picked.selectedColumns = {"id", t.column};
      EXPECT_EQ(FetchRows(db, BuildSelectStatement(qi, picked, -1), 0), held);
    }
  }
}

TEST_P(ExplorerCatalogLive, ProceduresAndTheirParameters) {
  const DriverCase& d = GetParam();
  if (d.createProcSql == nullptr) GTEST_SKIP() << "no procedures on " << d.name;
  const std::string proc = prefix + "_proc";
  char sql[512];
  std::snprintf(sql, sizeof sql, d.createProcSql, proc.c_str());
  Exec(db, sql);
  // Drops the procedure on every way out, including the early return of a failed ASSERT, and
  // before TearDown closes the connection it refers to. The destructor must swallow exceptions,
  // because one leaving it would end the program.
  struct DropProc {
    CKVDatabase& db;
    const char* dropSql;
    std::string name;
    ~DropProc() {
      char text[512];
      std::snprintf(text, sizeof text, dropSql, name.c_str());
      try {
        Exec(db, text);
      } catch (...) {
      }
    }
  } drop{db, d.dropProcSql, proc};

  SchemaTypeInfo types;
  LoadTypeInfo(db, info, types);
  SchemaTreeModel model;
  SchemaNode* root = model.BuildRoot("c");
  SchemaCatalogReader reader(db, info, types, OwnObjects());
  std::string error;
  ASSERT_TRUE(ExpandSchemaNode(model, root, reader, &error));
  SchemaNode* procs = Folder(model, kKindProceduresFolder);
  ASSERT_TRUE(ExpandSchemaNode(model, procs, reader, &error)) << error;
  // The fixture creates no procedure, so the filter lets through just the one made above.
  ASSERT_EQ(procs->children.size(), 1u) << DumpSchemaTree(procs);
  SchemaNode* node = procs->children[0].get();
  ASSERT_NE(node->pObject, nullptr);
  EXPECT_EQ(node->kind, kKindProcedure);
  ASSERT_TRUE(ExpandSchemaNode(model, node, reader, &error)) << error;
  const std::string dump = Replaced(DumpSchemaTree(node));
  if (std::string(d.name) == "PostgreSQL") {
    EXPECT_EQ(node->pObject->m_strType, "Function");
    EXPECT_EQ(dump,
              "8 P_proc (public)\n"
              "  15 <Unknown> [int4 RETURN_VALUE]\n"
              "  15 a [int4 INPUT]\n");
  } else {
    EXPECT_EQ(node->pObject->m_strType, "Procedure");
    EXPECT_EQ(dump,
              "8 P_proc\n"
              "  15 a [int INPUT]\n");
  }
  // The last child is the parameter on both servers; on PostgreSQL the return value comes before
  // it.
  const CSchemaColumnItem* a = node->children.back()->pColumn;
  ASSERT_NE(a, nullptr);
  // The item's name carries the direction, while the label shows only "a".
  EXPECT_EQ(a->m_strName, "a (SQL_PARAM_INPUT)");
  EXPECT_EQ(a->m_nKind, kKindParameter);

  // Without SQLProcedureColumns a procedure shows that the driver cannot list them.
  info.m_bHasSQLProcedureColumns = false;
  // Read is called directly because the node is already filled and expanding it again would ask
  // for nothing. The reader was built before the flag changed, so this also relies on it seeing
  // the fixture's current info. The missing ability is no error: bOk stays true and one
  // placeholder entry comes back.
  SchemaFillResult none = reader.Read(kKindProcedure, node->pObject);
  ASSERT_TRUE(none.bOk);
  ASSERT_EQ(none.entries.size(), 1u);
  EXPECT_EQ(none.entries[0].label, "<Driver not capable>");
  EXPECT_EQ(none.entries[0].kind, kKindNotCapable);
}


TEST_P(ExplorerCatalogLive, TypeInformationIsReadOncePerDriver) {
  ExplorerConnectionInfo keyed = info;
  keyed.m_strDriverVersion += "_" + prefix;  // a key of this test alone
  SchemaTypeInfo first;
  LoadTypeInfo(db, keyed, first);
  ASSERT_TRUE(first.bLoaded);
  // Without this check, two empty maps would compare equal below and prove nothing about the
  // cache.
  EXPECT_FALSE(first.createParams.empty());
  // A second window of the same driver is served from the cache, even without a connection.
  CKVDatabase closed;
  SchemaTypeInfo second;
  // This connection was never opened, so whatever arrives in second can only have come from the
  // first load.
  LoadTypeInfo(closed, keyed, second);
  EXPECT_TRUE(second.bLoaded);
  EXPECT_EQ(second.createParams, first.createParams);
  // Another driver key on a closed connection reads nothing and stays unloaded.
  keyed.m_strDriverVersion += "_other";
  SchemaTypeInfo none;
  LoadTypeInfo(closed, keyed, none);
  // LoadTypeInfo reports nothing to its caller here, so bLoaded is the way to tell that no
  // information was found.
  EXPECT_FALSE(none.bLoaded);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExplorerCatalogLive, ::testing::ValuesIn(kDrivers), CaseName);

}  // namespace
