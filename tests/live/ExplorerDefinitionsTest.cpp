// Definition scripts and the property sheet's catalog readings against the live servers, with
// objects taken from the explorer's own tree: PostgreSQL sources of a view and a function whose
// names hold a quote (and a same-named function of another schema that must not answer);
// MariaDB's SHOW CREATE texts and column privileges; keys, rules, indexes and PUBLIC grants of
// a PostgreSQL table; SQLite lacking column privileges.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "OdbcLiveCases.h"
#include "common/StringHelpers.h"
#include "connection/CatalogRecordsets.h"
#include "explorer/DefinitionSql.h"
#include "explorer/SchemaCatalog.h"
#include "explorer/SchemaPropertyData.h"

using namespace kvlive;

namespace {

// The buffer starts zeroed and a failed call gives an empty string. SQL_SUCCEEDED also accepts a
// "success with info" result, so a value longer than 255 characters comes back cut rather than
// empty.
std::string InfoText(CKVDatabase& db, SQLUSMALLINT what) {
  char buf[256] = {};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(db.m_hdbc, what, buf, sizeof buf, &len))) return {};
  return buf;
}

// The flags follow the driver name the caller passes; only the quote character, catalog and user
// name are asked of the connection, so db must be open. For "SQLite" all the flags end up false.
ExplorerConnectionInfo InfoFor(CKVDatabase& db, const std::string& driver) {
  ExplorerConnectionInfo info;
  info.m_bDbmsPostgreSql = driver == "PostgreSQL";
  info.m_bDbmsMySql = driver == "MariaDB";
  info.m_bCanShowObjectText = info.m_bDbmsPostgreSql || info.m_bDbmsMySql;
  info.m_bCanScriptTableDefinition = info.m_bDbmsMySql;
  // ODBC reports a single blank when identifiers cannot be quoted; trimming turns that into an
  // empty quote.
  info.m_strQuotePrefix = info.m_strQuoteSuffix = Trim(InfoText(db, SQL_IDENTIFIER_QUOTE_CHAR));
  info.m_strIdentifierQuoteChar = info.m_strQuotePrefix;
  info.m_strCurrentCatalog = db.GetCurrentCatalog();
  info.m_strUserName = InfoText(db, SQL_USER_NAME);
  return info;
}

// The explorer's tree of one driver, limited to this test's objects.
class LiveTree {
 public:
  LiveTree(CKVDatabase& db, const ExplorerConnectionInfo& info, const std::string& prefix)
      : m_reader(db, info, m_types, [prefix](int, const std::string& name, const std::string&) {
          // Searching backwards from position 0 can match only at the start, so this is a "starts
          // with" test: prefix "def1" accepts "def1_t" but not "my_def1". The lambda holds its own
          // copy of the prefix.
          return name.rfind(prefix, 0) == 0;
        }) {
    // The reader was handed m_types while it was still empty, so the types are loaded before the
    // first expansion uses the reader.
    LoadTypeInfo(db, info, m_types);
    std::string error;
    EXPECT_TRUE(ExpandSchemaNode(m_model, m_model.BuildRoot("c"), m_reader, &error)) << error;
  }
  // The object of a folder by its name (and schema, when given).
  const CSchemaObjectItem* Object(int folderKind, const std::string& name, const std::string& schema = {}) {
    for (auto& folder : m_model.Root()->children) {
      if (folder->kind != folderKind) continue;
      std::string error;
      // The constructor expanded only the root, so a folder has to be expanded before its children
      // can be searched.
      EXPECT_TRUE(ExpandSchemaNode(m_model, folder.get(), m_reader, &error)) << error;
      // Without a schema the first node of that name wins. A name that exists in two schemas
      // therefore needs the schema argument.
      for (auto& node : folder->children)
        if (node->pObject != nullptr && node->pObject->m_strName == name &&
            (schema.empty() || node->pObject->m_strSchema == schema))
          return node->pObject;
      ADD_FAILURE() << name << " is not in\n" << DumpSchemaTree(folder.get());
    }
    // A missing folder kind gets here without any failure being recorded, so callers must check
    // for null themselves.
    return nullptr;
  }

 private:
  // Members are initialised in the order of declaration: m_reader is built from m_types and has to
  // stay after it.
  SchemaTypeInfo m_types;
  SchemaTreeModel m_model;
  SchemaCatalogReader m_reader;
};

// Runs a statement and returns every value of its named column (of its first column when the
// name is empty).
std::vector<std::string> ColumnValues(CKVDatabase& db, const std::string& sql, const std::string& name = {}) {
  CRecordsetEx rs(&db);
  std::vector<std::string> out;
  rs.OpenQuery(sql, 0);
  // The first column is the fallback, also when a name is given but no column bears it. SHOW
  // CREATE TABLE, for example, has the table's name in column 0 and its text in column 1, so a
  // wrong name would return the table's name instead of the text.
  short column = 0;
  for (short c = 0; c < rs.GetODBCFieldCount(); ++c) {
    CODBCFieldInfo field;
    rs.GetODBCFieldInfo(c, field);
    if (!name.empty() && field.m_strName == name) column = c;
  }
  std::string v;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    rs.GetFieldValue(column, v);
    out.push_back(v);
  }
  return out;
}

// Swallows every exception, so that dropping an object the test never got to create does not keep
// the later drops from running.
void Try(CKVDatabase& db, const std::string& sql) {
  try {
    Exec(db, sql);
  } catch (...) {
  }
}

class PostgreSqlDefinitions : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_CONNECT_CASE(db, kDrivers[1]);
    prefix = UniqueName("def");
    // A single quote is an ordinary character inside a double-quoted identifier but ends a string
    // literal. The name thus shows whether the definition scripts escape names they place in
    // literals.
    schema = prefix + "_s'q";
    role = prefix + "_reader";
    info = InfoFor(db, "PostgreSQL");
  }
  void TearDown() override {
    // Without an open connection nothing was created, and there is nothing to drop through.
    if (!db.IsOpen()) return;
    // The cascade takes the view and the function inside the schema with it; the function in
    // public needs its own drop.
    Try(db, "drop schema \"" + schema + "\" cascade");
    Try(db, "drop function public.\"" + prefix + "_f'q\"()");
    // The child goes first: its foreign key would make the server refuse to drop the parent, and
    // Try would hide that.
    for (const char* t : {"_child", "_parent"}) Try(db, "drop table " + prefix + t);
    Try(db, "drop role " + role);
    SafeCloseDatabase(db);
  }
  CKVDatabase db;
  ExplorerConnectionInfo info;
  std::string prefix, schema, role;
};

TEST_F(PostgreSqlDefinitions, ViewAndFunctionSourcesOfNamesWithQuotes) {
  const std::string view = prefix + "_v'q", function = prefix + "_f'q";
  Exec(db, "create schema \"" + schema + "\"");
  Exec(db, "create view \"" + schema + "\".\"" + view + "\" as select 'kv view body' as marker");
  // Dollar quoting lets the body hold single quotes undoubled. PostgreSQL keeps the text between
  // the markers as written, which is why the body can be compared exactly further down.
  Exec(db, "create function \"" + schema + "\".\"" + function +
               "\"() returns text language sql as $$select 'kv function body'$$");
  // The same name in another schema: its source must not come back.
  Exec(db, "create function public.\"" + function + "\"() returns text language sql as $$select 'other schema'$$");

  LiveTree tree(db, info, prefix);
  const CSchemaObjectItem* v = tree.Object(kKindViewsFolder, view);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_strSchema, schema);
  DefinitionScript script = BuildObjectTextSql(info, *v, false, "GO");
  std::vector<std::string> text = ColumnValues(db, script.sql);
  ASSERT_EQ(text.size(), 1u) << script.sql;
  // Only a fragment is looked for, because PostgreSQL rebuilds a view's text from its parsed form
  // and does not return it as typed.
  EXPECT_NE(text[0].find("kv view body"), std::string::npos) << text[0];

  // Each schema's function answers with its own source.
  for (const auto& [inSchema, body] : {std::pair<std::string, std::string>{schema, "select 'kv function body'"},
                                       {"public", "select 'other schema'"}}) {
    const CSchemaObjectItem* f = tree.Object(kKindProceduresFolder, function, inSchema);
    ASSERT_NE(f, nullptr);
    script = BuildObjectTextSql(info, *f, true, "GO");
    text = ColumnValues(db, script.sql);
    // A script that matched by name alone would return two rows here, one for each schema.
    ASSERT_EQ(text.size(), 1u) << script.sql;
    EXPECT_EQ(text[0], body);
  }
}

TEST_F(PostgreSqlDefinitions, KeysRulesIndexesAndPublicGrantsOfATable) {
  const std::string parent = prefix + "_parent", child = prefix + "_child";
  // The names are unquoted here and PostgreSQL folds such names to lower case, so the comparisons
  // below rely on a lower-case prefix.
  Exec(db, "create table " + parent + " (id int primary key, name varchar(20))");
  Exec(db, "create table " + child + " (id int primary key, parent_id int references " + parent +
               " (id) on delete cascade on update no action, label varchar(10))");
  Exec(db, "create index " + prefix + "_two on " + child + " (parent_id, id desc)");
  Exec(db, "grant select on " + child + " to public");
  // The role gets no grant of its own; a permission row under its name can only stem from the
  // grant to PUBLIC.
  Exec(db, "create role " + role + " login");

  LiveTree tree(db, info, prefix);
  const CSchemaObjectItem* childItem = tree.Object(kKindTablesFolder, child);
  const CSchemaObjectItem* parentItem = tree.Object(kKindTablesFolder, parent);
  ASSERT_NE(childItem, nullptr);
  ASSERT_NE(parentItem, nullptr);

  // The child's own foreign key, and the same key seen from the parent.
  std::vector<RelationshipRecord> own, referring, none;
  // Direction 0 asks for the keys the table holds, 1 for the keys that refer to it. Nothing refers
  // to the child, so its list for 1 must be empty.
  ASSERT_TRUE(LoadRelationships(db, info, *childItem, 0, own));
  ASSERT_TRUE(LoadRelationships(db, info, *parentItem, 1, referring));
  ASSERT_TRUE(LoadRelationships(db, info, *childItem, 1, none));
  EXPECT_TRUE(none.empty());
  ASSERT_EQ(own.size(), 1u);
  ASSERT_EQ(referring.size(), 1u);
  const RelationshipRecord& fk = own[0];
  EXPECT_EQ(fk.direction, 0);
  EXPECT_EQ(referring[0].direction, 1);
  EXPECT_EQ(fk.fkColumn, "\"public\".\"" + child + "\".\"parent_id\"");
  EXPECT_EQ(fk.pkColumn, "\"public\".\"" + parent + "\".\"id\"");
  EXPECT_EQ(fk.pkName, parent + "_pkey");
  // The foreign key was created without a name, so the test only requires that both directions
  // report the same, non-empty one.
  EXPECT_EQ(fk.fkName, referring[0].fkName);
  EXPECT_FALSE(fk.fkName.empty());
  EXPECT_EQ(fk.updateRule, "SQL_NO_ACTION");
  EXPECT_EQ(fk.deleteRule, "SQL_CASCADE");
  const auto rows = RelationshipRows(fk);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Update rule", "SQL_NO_ACTION"}));
  EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"Delete rule", "SQL_CASCADE"}));

  // The primary key's index is marked; the two-column index lists its columns in order.
  std::vector<std::string> pkNames;
  std::map<std::string, IndexRecord> indexes;
  ASSERT_TRUE(LoadPrimaryKeyNames(db, info, *childItem, pkNames));
  // The key names loaded just before are what lets an index be marked as the primary key's.
  ASSERT_TRUE(LoadIndexes(db, info, *childItem, pkNames, indexes));
  // Presence is asserted first because operator[] on a map would insert an empty record for a
  // missing name.
  ASSERT_EQ(indexes.count(child + "_pkey"), 1u);
  ASSERT_EQ(indexes.count(prefix + "_two"), 1u);
  const IndexRecord& pk = indexes[child + "_pkey"];
  EXPECT_EQ(pk.isPrimaryKey, "Yes");
  EXPECT_EQ(pk.isUnique, "Yes");
  const IndexRecord& two = indexes[prefix + "_two"];
  EXPECT_EQ(two.isPrimaryKey, "No");
  EXPECT_EQ(two.isUnique, "No");
  ASSERT_EQ(two.columns.size(), 2u);
  EXPECT_EQ(two.columns[0].name, "parent_id");
  EXPECT_EQ(two.columns[0].order, "Asc");
  EXPECT_EQ(two.columns[1].name, "id");
  EXPECT_EQ(two.columns[1].order, "Desc");

  // PUBLIC may only read; the owner may do everything; "This user" keeps the owner alone. The
  // PostgreSQL driver lists a grant to PUBLIC under every role that can log in.
  std::vector<PermissionRow> all, mine;
  // A null column asks for the rights on the whole table. The flag after it chooses between all
  // grantees and the named user alone.
  ASSERT_TRUE(LoadPermissions(db, info, *childItem, nullptr, true, info.m_strUserName, all));
  ASSERT_TRUE(LoadPermissions(db, info, *childItem, nullptr, false, info.m_strUserName, mine));
  const PermissionRow* reader = nullptr;
  std::string listed;
  for (const PermissionRow& row : all) {
    listed += row.grantee + ";";
    if (row.grantee == role || row.IsPublic()) reader = &row;
  }
  ASSERT_NE(reader, nullptr) << listed;
  EXPECT_EQ(reader->cells, (std::array<std::string, kPermCount>{"YES", "NO", "NO", "NO", "NO"}));
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].grantee, info.m_strUserName);
  EXPECT_EQ(mine[0].cells, (std::array<std::string, kPermCount>{"YES", "YES", "YES", "YES", "YES"}));
}

class MariaDbDefinitions : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_CONNECT_CASE(db, kDrivers[2]);
    prefix = UniqueName("def");
    // The backtick must be doubled inside a MariaDB identifier, while the single quote matters
    // only in literals. With prefix "def1" the name def1_t`q' is written `def1_t``q'`.
    table = prefix + "_t`q'";
    info = InfoFor(db, "MariaDB");
  }
  void TearDown() override {
    if (!db.IsOpen()) return;
    Try(db, "drop view `" + prefix + "_v`");
    Try(db, "drop table `" + ReplaceAll(table, "`", "``") + "`");
    Try(db, "drop procedure `" + prefix + "_p`");
    Try(db, "drop function `" + prefix + "_f`");
    SafeCloseDatabase(db);
  }
  CKVDatabase db;
  ExplorerConnectionInfo info;
  std::string prefix, table;
};

TEST_F(MariaDbDefinitions, ShowCreateTextsOfTablesViewsProceduresAndFunctions) {
  const std::string quotedTable = "`" + ReplaceAll(table, "`", "``") + "`";
  Exec(db, "create table " + quotedTable + " (id int primary key, name varchar(20))");
  Exec(db, "create view `" + prefix + "_v` as select id from " + quotedTable);
  Exec(db, "create procedure `" + prefix + "_p`(in a int) select a");
  Exec(db, "create function `" + prefix + "_f`(a int) returns int return a + 1");

  LiveTree tree(db, info, prefix);
  struct Case {
    int folder;
    std::string name;
    std::string expected;
  };
  // The server puts clauses such as the definer between CREATE and the object's kind, so all
  // fragments but the table's start at the kind. Procedures and functions share one folder, and
  // the script has to tell them apart.
  const Case cases[] = {{kKindTablesFolder, table, "CREATE TABLE " + quotedTable},
                        {kKindViewsFolder, prefix + "_v", "VIEW `" + prefix + "_v` AS"},
                        {kKindProceduresFolder, prefix + "_p", "PROCEDURE `" + prefix + "_p`"},
                        {kKindProceduresFolder, prefix + "_f", "FUNCTION `" + prefix + "_f`"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CSchemaObjectItem* object = tree.Object(c.folder, c.name);
    ASSERT_NE(object, nullptr);
    const DefinitionScript script = c.folder == kKindTablesFolder
                                        ? BuildTableDefinitionSql(info, *object, {}, "GO")
                                        : BuildObjectTextSql(info, *object, c.folder == kKindProceduresFolder, "GO");
    // With an empty column name ColumnValues would read the first column, which is not the one
    // holding the text.
    ASSERT_FALSE(script.textOutputColumn.empty());
    const std::vector<std::string> text = ColumnValues(db, script.sql, script.textOutputColumn);
    ASSERT_EQ(text.size(), 1u) << script.sql;
    EXPECT_NE(text[0].find(c.expected), std::string::npos) << text[0];
  }
}

TEST_F(MariaDbDefinitions, ColumnPrivilegesOfOneColumn) {
  const char* socket = std::getenv("KV_TEST_MARIADB_SOCKET");
  if (socket == nullptr || *socket == '\0') GTEST_SKIP() << "no administrator socket to grant with";
  const std::string quotedTable = "`" + ReplaceAll(table, "`", "``") + "`";
  Exec(db, "create table " + quotedTable + " (id int primary key, name varchar(20))");
  // Only the administrator may grant; the grant goes to the test's own user.
  CKVDatabase admin;
  ASSERT_TRUE(admin.OpenEx(("Driver=MariaDB Unicode;Socket=" + std::string(socket) + ";User=root;Database=kvtest").c_str(),
                           CDatabase::noOdbcDialog));
  Exec(admin, "grant select (name), update (name) on kvtest." + quotedTable + " to 'kv'@'127.0.0.1'");
  SafeCloseDatabase(admin);

  LiveTree tree(db, info, prefix);
  const CSchemaObjectItem* object = tree.Object(kKindTablesFolder, table);
  ASSERT_NE(object, nullptr);
  // The columns are made by hand with only a name set. The grant covers "name" alone, so "id" must
  // come back with no rows.
  CSchemaColumnItem name, id;
  name.m_strName = "name";
  id.m_strName = "id";
  std::vector<PermissionRow> rows, none;
  ASSERT_TRUE(LoadPermissions(db, info, *object, &name, true, info.m_strUserName, rows));
  ASSERT_TRUE(LoadPermissions(db, info, *object, &id, true, info.m_strUserName, none));
  EXPECT_TRUE(none.empty());
  // The select and update grants are gathered into one row for the grantee: the first cell stands
  // for select, the third for update.
  ASSERT_EQ(rows.size(), 1u);
  // The grantee may be listed together with its host, so only the user part is looked for.
  EXPECT_NE(rows[0].grantee.find("kv"), std::string::npos) << rows[0].grantee;
  EXPECT_EQ(rows[0].cells, (std::array<std::string, kPermCount>{"YES", "NO", "YES", "NO", "NO"}));
}

TEST(SqliteDefinitions, ColumnPrivilegesAreBeyondTheDriver) {
  CKVDatabase db;
  KV_CONNECT_CASE(db, kDrivers[0]);
  const std::string table = UniqueName("defcol");
  Exec(db, "create table " + table + " (a int)");
  ExplorerConnectionInfo info = InfoFor(db, "SQLite");
  CSchemaObjectItem object(table, "TABLE", "", "", "", kKindTable);
  CSchemaColumnItem column;
  column.m_strName = "a";
  std::vector<PermissionRow> rows;
  // If no exception comes, this stays empty and the comparison below fails.
  std::string error;
  try {
    LoadPermissions(db, info, object, &column, true, "", rows);
  } catch (...) {
    error = CurrentCatalogErrorText();
  }
  // A non-fatal check, so the table is still dropped and the connection closed when it fails;
  // there is no fixture to do so.
  EXPECT_EQ(error, kDriverNotCapableText);
  Exec(db, "drop table " + table);
  SafeCloseDatabase(db);
}

}  // namespace
