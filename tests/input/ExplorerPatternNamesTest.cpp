// Objects whose names hold the characters of catalog search patterns ("_", "%" and the backslash
// that the live drivers take as their escape), each beside the objects those characters would
// match as well, and a backslash before a letter beyond ASCII, in the real explorer on the three
// live drivers: a table, a table of a schema and a procedure or function opened with the keys
// lists exactly its own columns or parameters, and Find reaches the columns of the tables with a
// backslash.
#include "input/ExplorerWindowFixture.h"

#include "explorer/ui/ExplorerFindDlg.h"

namespace kvexplorer {
namespace {

struct PatternObject {
  std::string schema;  // empty: the connection's default
  std::string name;
  std::string child;  // its one column, or its one parameter
};

class ExplorerPatternNames : public ExplorerWindowBase, public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override {
    Open(GetParam(), true);
    if (HasFatalFailure() || IsSkipped()) return;
    pg = f->m_bDbmsPostgreSql;
    maria = f->m_bDbmsMySql;
    const std::string p = prefix;
    // One backslash, none, and two: a driver that reads the escape wrongly finds another. A
    // backslash before a letter beyond ASCII, at the end and inside, beside the names without it.
    tableObjects = {{"", p + "a_b", p + "_ab"},       {"", p + "axb", p + "_xb"},        {"", p + "p%q", p + "_pq"},
              {"", p + "pzq", p + "_zq"},       {"", p + "bk\\sl", p + "_bkcol"}, {"", p + "bksl", p + "_ks"},
              {"", p + "bk\\\\sl", p + "_bk2"}, {"", p + "u\\é", p + "_ubs"},    {"", p + "ué", p + "_uno"},
              {"", p + "v\\éw", p + "_vbs"},  {"", p + "véw", p + "_vno"}};
    if (pg) {
      schemas = {p + "s_1", p + "sx1"};
      for (const std::string& s : schemas) Exec(db, "create schema " + risky->Q(s));
      tableObjects.push_back({p + "s_1", "t", p + "_s1"});
      tableObjects.push_back({p + "sx1", "t", p + "_sx"});
    }
    for (const PatternObject& t : tableObjects)
      Exec(db, "create table " + Full(t) + " (" + risky->Q(t.child) + " int)" + GetParam().tableOptions);
    if (pg || maria) {
      procedures = {{"", p + "f_1", p + "_f1"}, {"", p + "fx1", p + "_fx"}, {"", p + "g\\h", p + "_gh"},
                    {"", p + "gh", p + "_g0"},  {"", p + "r%s", p + "_rs"}, {"", p + "rzs", p + "_zs"},
                    {"", p + "h\\é", p + "_hbs"}, {"", p + "hé", p + "_hno"}};
      if (pg) {
        procedures.push_back({p + "s_1", "f", p + "_s1p"});
        procedures.push_back({p + "sx1", "f", p + "_sxp"});
      }
      for (const PatternObject& o : procedures) {
        const std::string param = risky->Q(o.child);
        Exec(db, pg ? "create function " + Full(o) + "(" + param + " int) returns int language sql as 'select 1'"
                    : "create procedure " + Full(o) + "(in " + param + " int) select " + param);
      }
    }
  }
  void TearDown() override {
    if (db.IsOpen()) {
      for (const PatternObject& o : procedures) Try((pg ? "drop function " : "drop procedure ") + Full(o));
      for (const PatternObject& t : tableObjects) Try("drop table " + Full(t));
      for (const std::string& s : schemas) Try("drop schema " + risky->Q(s));
    }
    Close();
  }

  void Try(const std::string& sql) {
    try {
      Exec(db, sql);
    } catch (...) {
    }
  }
  std::string Full(const PatternObject& o) const {
    const std::string schema = o.schema.empty() && pg ? "public" : o.schema;
    return (schema.empty() ? "" : risky->Q(schema) + ".") + risky->Q(o.name);
  }
  std::string Label(const PatternObject& o) const {
    const std::string schema = o.schema.empty() && pg ? "public" : o.schema;
    return o.name + (schema.empty() ? "" : " (" + schema + ")");
  }

  // The node under an opened folder, clicked and opened with the Right key; the names of the
  // children it then shows (a label up to its type in brackets).
  std::vector<std::string> OpenWithKeys(const wxTreeItemId& folder, const PatternObject& o) {
    const wxTreeItemId item = v->FindItemByLabel(folder, Label(o));
    if (!item.IsOk()) {
      ADD_FAILURE() << "no node " << Label(o);
      return {};
    }
    ClickPoint(v, TreeItemPoint(v, item));
    EXPECT_EQ(v->GetCaret(), item);
    Press(WXK_RIGHT);
    EXPECT_TRUE(WaitFor([&] { return v->NodeOf(item)->bFilled && !v->HasPendingInserts() && v->IsExpanded(item); }))
        << Label(o);
    std::vector<std::string> names;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = v->GetFirstChild(item, cookie); c.IsOk(); c = v->GetNextChild(item, cookie)) {
      const std::string label = v->GetItemText(c).utf8_string();
      names.push_back(label.substr(0, label.find(" [")));
    }
    return names;
  }

  wxTreeItemId OpenFolder(const std::string& label) {
    const wxTreeItemId folder = v->FindItemByLabel(v->GetRootItem(), label);
    if (!folder.IsOk()) return folder;
    ClickPoint(v, TreeItemPoint(v, folder));
    Press(WXK_RIGHT);
    WaitFor([&] { return v->NodeOf(folder)->bFilled && !v->HasPendingInserts(); });
    return folder;
  }

  bool pg = false, maria = false;
  std::vector<PatternObject> tableObjects, procedures;
  std::vector<std::string> schemas;
};

TEST_P(ExplorerPatternNames, EachObjectListsExactlyItsOwnChildrenAndFindSeesTheColumn) {
  const wxTreeItemId tablesFolder = OpenFolder("Tables");
  ASSERT_TRUE(tablesFolder.IsOk());
  for (const PatternObject& t : tableObjects) {
    SCOPED_TRACE(Label(t));
    EXPECT_EQ(OpenWithKeys(tablesFolder, t), std::vector<std::string>{t.child});
  }
  if (!procedures.empty()) {
    const wxTreeItemId procs = OpenFolder("Packages/Procedures/Functions");
    ASSERT_TRUE(procs.IsOk());
    for (const PatternObject& o : procedures) {
      SCOPED_TRACE(Label(o));
      // A PostgreSQL function lists its result first, without a name.
      std::vector<std::string> expected{o.child};
      if (pg) expected.insert(expected.begin(), "<Unknown>");
      EXPECT_EQ(OpenWithKeys(procs, o), expected);
    }
  }

  // Find with columns, from the root, reaches the column of each table with a backslash.
  for (const size_t i : {size_t(4), size_t(7)}) {
    const PatternObject& backslash = tableObjects[i];
    SCOPED_TRACE(Label(backslash));
    ClickPoint(v, TreeItemPoint(v, v->GetRootItem()));
    kvtest::WhenModal([&](wxDialog* d) {
      auto* dialog = dynamic_cast<CEditDatabaseObjFindDlg*>(d);
      ASSERT_NE(dialog, nullptr);
      dialog->m_comboFind->SetValue(wxString());
      kvtest::Type(backslash.child.c_str());
      if (!dialog->m_chkColumns->GetValue()) kvtest::ClickWindow(dialog->m_chkColumns);
      kvtest::ClickWindow(dialog->m_btnFindNext);
    });
    boxes.clear();
    Press('F', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor(
        [&] { return !v->m_bSearchRunning && (v->GetCaret() != v->GetRootItem() || !boxes.empty()); }, 120000));
    const wxTreeItemId found = v->GetCaret();
    EXPECT_EQ(v->GetItemText(found).utf8_string().rfind(backslash.child + " [", 0), 0u)
        << v->GetItemText(found).utf8_string();
    EXPECT_EQ(v->GetItemText(v->GetItemParent(found)).utf8_string(), Label(backslash));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExplorerPatternNames, ::testing::ValuesIn(kDrivers), CaseName);

}  // namespace
}  // namespace kvexplorer
