// The object explorer window on the three live drivers: the tree opened lazily, Enter and
// Return Top writing the SELECT into the editor and running exactly that, the multi-selection
// among columns, no catalog read while a batch runs, and a folder of thousands of functions
// added in slices while the window keeps handling its events.
#include "live/OdbcLiveCases.h"

#include "common/LogFont.h"
#include "common/StringHelpers.h"
#include "common/ui/LogFontWx.h"
#include "platform/registry/Profile.h"
#include "connection/RecordsetEx.h"
#include "explorer/ui/NumberOfRowsDlg.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/ui/SchemaView.h"
#include "resources/CommandIds.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <memory>

#include "common/ui/MessageBox.h"

using namespace kvlive;

namespace {

// Reads one text attribute of an open connection and gives an empty string if the call fails. A
// value longer than 255 bytes comes back cut, because truncation still counts as success in ODBC.
std::string InfoText(CKVDatabase& db, SQLUSMALLINT what) {
  char buf[256] = {};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(db.m_hdbc, what, buf, sizeof buf, &len))) return {};
  return buf;
}

// Stands in for the query window: an editor, the run switches, and a run that executes the
// editor's selection the way the engine does (the row limit stops the fetch).
class TestWindow : public wxFrame, public ISchemaViewHost {
 public:
  // The database must already be open, since the constructor queries it for the connection info,
  // and it must outlive the window, which keeps only a reference. SQLite sets neither of the two
  // DBMS flags.
  explicit TestWindow(CKVDatabase& db, const std::string& driver) : wxFrame(nullptr, wxID_ANY, "explorer"), m_db(db) {
    m_info.m_bDbmsPostgreSql = driver == "PostgreSQL";
    m_info.m_bDbmsMySql = driver == "MariaDB";
    // ODBC reports a single blank when a driver has no identifier quoting; Trim turns that into an
    // empty string, so names are then written bare. The same character serves as prefix and
    // suffix.
    m_info.m_strQuotePrefix = m_info.m_strQuoteSuffix = Trim(InfoText(db, SQL_IDENTIFIER_QUOTE_CHAR));
    m_info.m_strCurrentCatalog = db.GetCurrentCatalog();
    m_info.m_strServerName = driver;
    m_info.m_strDbmsName = InfoText(db, SQL_DBMS_NAME);
    m_info.m_strDbmsNameUpper = m_info.m_strDbmsName;
    m_info.m_strDbmsVersion = InfoText(db, SQL_DBMS_VER);
    m_info.m_strDriverName = InfoText(db, SQL_DRIVER_NAME);
    m_info.m_strDriverVersion = InfoText(db, SQL_DRIVER_VER);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The window is passed twice, once as the wx parent that destroys the view and once as the
    // host the view calls back.
    view = new CSchemaView(this, this);
    editor = new wxStyledTextCtrl(this, wxID_ANY);
    sizer->Add(view, 1, wxEXPAND);
    sizer->Add(editor, 1, wxEXPAND);
    SetSizer(sizer);
    SetSize(700, 500);
    Show();
  }

  CKVDatabase* GetExplorerDatabase() override { return m_db.IsOpen() ? &m_db : nullptr; }
  const ExplorerConnectionInfo& GetExplorerConnectionInfo() const override { return m_info; }
  bool IsExecuting() const override { return executing; }
  bool IsFindInFilesRunning() const override { return false; }
  wxStyledTextCtrl* GetSqlEditor() override { return editor; }
  std::string GetBatchSeparator() const override { return separator; }
  void SetOneRunBatchSeparator(const std::string& s) override { separator = s; }
  int GetRowLimit() const override { return rowLimit; }
  // The number outlives the run and only the flag is cleared afterwards. That is why the row
  // prompt offers 100 the first time and 10 after a run limited to 10.
  void SetOneRunRowLimit(int rows) override {
    rowLimit = rows;
    rowLimitOn = true;
  }
  bool IsResultsInText() const override { return false; }
  void SetResultsInTextForOneRun(bool) override {}
  bool IsOutputVisible() const override { return true; }
  void ShowOutputPane() override {}
  bool EnsureConnectedForExec(bool) override { return true; }
  bool IsCancelPending() const override { return cancelPending; }
  // Only records the request. The pending flag is never cleared here, so a view that asks
  // IsCancelPending first will cancel once however often Esc is pressed.
  void CancelQueryBatch() override {
    cancelPending = true;
    ++cancels;
  }
  // Runs the selection and not the whole editor text, so the view must select what it has just
  // written. The text, row count and column count are kept for the tests to compare.
  void ExecuteQueryBatch() override {
    ranText = editor->GetSelectedText().utf8_string();
    std::string sql = ranText;
    // One closing semicolon is removed before the statement goes to the driver; ranText keeps it,
    // so tests still see exactly what was selected.
    if (!sql.empty() && sql.back() == ';') sql.pop_back();
    CRecordsetEx rs(&m_db);
    // MariaDB statements carry their own LIMIT clause, so no maximum is passed for them. It is
    // also 0 when no one-run limit is set.
    const int maxRows = rowLimitOn && !m_info.m_bDbmsMySql ? rowLimit : 0;
    rs.OpenQuery(sql, maxRows);
    ranRows = 0;
    ranColumns = rs.GetODBCFieldCount();
    // With 15 rows in the table and a limit of 10 the loop ends at 10; with the limit off it goes
    // on to the end, 15. A limit of 0 counts nothing.
    for (; !rs.IsEOF() && !(rowLimitOn && ranRows >= rowLimit); rs.MoveNext()) ++ranRows;
    rowLimitOn = false;  // the run's completion clears the one-run limit
    ++runs;
  }
  void SetMainStatusText(const std::string&) override {}
  // Keeps the arguments instead of opening a dialog, which would wait for a user.
  void RunExecuteAndSaveAsDialog(const std::string& fileName, const std::string& title, int format,
                                 const std::string& sql) override {
    saveName = fileName;
    saveTitle = title;
    saveFormat = format;
    saveSql = sql;
  }

  // Not owned: whoever creates the window closes the database, and only after the window is gone.
  CKVDatabase& m_db;
  ExplorerConnectionInfo m_info;
  CSchemaView* view = nullptr;
  wxStyledTextCtrl* editor = nullptr;
  // Set by the tests to make the view believe a batch is running; the run in this class finishes
  // before it returns and never sets it.
  bool executing = false;
  std::string separator;
  int rowLimit = 100;
  bool rowLimitOn = false;
  std::string ranText;
  // Starts at -1 so that a window that has run nothing differs from a run that returned 0 rows.
  int ranRows = -1;
  int ranColumns = -1;
  int runs = 0;
  bool cancelPending = false;
  int cancels = 0;
  std::string saveName, saveTitle, saveSql;
  int saveFormat = 0;
};

// Several rounds, because handling one event may queue another. The argument makes a nested call
// return quietly instead of raising an assertion.
void Pump() {
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}

class SchemaViewLive : public ::testing::TestWithParam<DriverCase> {
 protected:
  // The table exists before the window is built, so the first read of the Tables folder finds it.
  // Its 15 rows are more than the limit of 10 used later, which makes a working limit visible.
  void SetUp() override {
    const DriverCase& d = GetParam();
    KV_CONNECT_CASE(db, d);
    table = UniqueName("sv") + "_items";
    Exec(db, "create table " + table + " (id int primary key, label varchar(20))" + std::string(d.tableOptions));
    for (int i = 1; i <= 15; ++i) Exec(db, "insert into " + table + " values (" + std::to_string(i) + ", 'x')");
    window = new TestWindow(db, d.name);
    window->view->OnInitialUpdate();
    Pump();
  }
  // The answerer is global and would otherwise leak into the next test. Destroy on a top-level
  // window is deferred, so events are pumped before the connection it refers to is used for the
  // drop and closed. The window is null when setup ended early.
  void TearDown() override {
    SetNumberOfRowsAnswerer(nullptr);
    if (window != nullptr) window->Destroy();
    Pump();
    if (db.IsOpen()) {
      // A failed drop is swallowed so that the connection is closed in any case.
      try {
        Exec(db, "drop table " + table);
      } catch (...) {
      }
    }
    SafeCloseDatabase(db);
  }

  wxTreeItemId Folder(const char* label) { return window->view->FindItemByLabel(window->view->GetRootItem(), label); }

  // The Tables folder is empty until it is opened, so it is expanded before the search. PostgreSQL
  // labels carry the schema, as in "name (public)"; the other drivers show the bare name.
  wxTreeItemId TableItem() {
    CSchemaView* v = window->view;
    wxTreeItemId tables = Folder("Tables");
    v->Expand(tables);
    const std::string label = table + (window->m_info.m_bDbmsPostgreSql ? " (public)" : "");
    return v->FindItemByLabel(tables, label);
  }

  // Hands the key straight to the view, so the test needs no keyboard focus and the effect is
  // complete on return.
  void PressKey(int key, bool shift = false) {
    wxKeyEvent ev(wxEVT_KEY_DOWN);
    ev.m_keyCode = key;
    ev.m_shiftDown = shift;
    ev.SetEventObject(window->view);
    window->view->GetEventHandler()->ProcessEvent(ev);
  }

  std::string Quoted(const std::string& name) { return window->m_info.m_strQuotePrefix + name + window->m_info.m_strQuoteSuffix; }

  // The table as generated SQL names it: "public"."name" on PostgreSQL, the quoted name alone on
  // the other drivers.
  std::string From() {
    return window->m_info.m_bDbmsPostgreSql ? Quoted("public") + "." + Quoted(table) : Quoted(table);
  }

  CKVDatabase db;
  TestWindow* window = nullptr;
  std::string table;
};

// Runs the same table by Enter, by Return Top with 10 and 0, and by double click. The steps build
// on each other: the editor text, the remembered row limit and the run counter all carry over.
TEST_P(SchemaViewLive, EnterAndReturnTopWriteAndRunTheSelect) {
  CSchemaView* v = window->view;
  ASSERT_TRUE(v->GetRootItem().IsOk());
  // The caption: the server alone (no database here), then the DBMS in braces.
  EXPECT_EQ(v->GetItemText(v->GetRootItem()).utf8_string(),
            std::string(GetParam().name) + " {" + window->m_info.m_strDbmsName + " " + window->m_info.m_strDbmsVersion + "}");
  EXPECT_TRUE(v->IsBold(v->GetRootItem()));
  EXPECT_EQ(v->GetChildrenCount(v->GetRootItem(), false), 6u);
  wxTreeItemId item = TableItem();
  ASSERT_TRUE(item.IsOk());
  v->HandleClickSelection(item, 0);

  // Enter: all rows.
  PressKey(WXK_RETURN);
  const bool semicolon = window->m_info.m_bDbmsPostgreSql || window->m_info.m_bDbmsMySql;
  const std::string all = "SELECT " + Quoted("id") + ", " + Quoted("label") + " FROM " + From() + (semicolon ? ";" : "");
  EXPECT_EQ(window->editor->GetText().utf8_string(), all);
  EXPECT_EQ(window->ranText, all);
  EXPECT_EQ(window->ranRows, 15);

  // Return Top with 10, then with 0.
  SetNumberOfRowsAnswerer([](const std::string& prefilled) -> std::optional<std::string> {
    EXPECT_EQ(prefilled, "100");
    return std::string("10");
  });
  v->OnReturnTop();
  std::string top10 = "SELECT " + Quoted("id") + ", " + Quoted("label") + " FROM " + From();
  if (window->m_info.m_bDbmsMySql) top10 += " LIMIT 10";
  if (semicolon) top10 += ";";
  // A new statement is added below the old one after an empty line, while only the new one is run.
  EXPECT_EQ(window->editor->GetText().utf8_string(), all + "\n\n" + top10);
  EXPECT_EQ(window->ranText, top10);
  // MariaDB stops at 10 through LIMIT. On the other drivers the statement is unlimited, and the
  // one-run row limit ends the fetch.
  EXPECT_EQ(window->ranRows, 10);

  SetNumberOfRowsAnswerer([](const std::string& prefilled) -> std::optional<std::string> {
    EXPECT_EQ(prefilled, "10");
    return std::string("0");
  });
  v->OnReturnTop();
  // For zero rows the statement itself must return none, by LIMIT 0 on MariaDB and by a false
  // condition elsewhere. It still describes its result, hence 2 columns with 0 rows.
  std::string top0 = "SELECT " + Quoted("id") + ", " + Quoted("label") + " FROM " + From() +
                     (window->m_info.m_bDbmsMySql ? " LIMIT 0" : " WHERE 1 = 2") + (semicolon ? ";" : "");
  EXPECT_EQ(window->ranText, top0);
  EXPECT_EQ(window->ranRows, 0);
  EXPECT_EQ(window->ranColumns, 2);
  EXPECT_EQ(window->runs, 3);

  // A double click on the table runs its rows too.
  v->EnsureVisible(item);
  Pump();
  wxRect rect;
  ASSERT_TRUE(v->GetBoundingRect(item, rect, true));
  // The full event sequence of a double click. The counter goes from 3 to 4, so the single click
  // at its start must not run anything.
  for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) {
    wxMouseEvent ev(type);
    ev.SetPosition(rect.GetPosition() + wxPoint(2, rect.height / 2));
    ev.SetEventObject(v);
    v->GetEventHandler()->ProcessEvent(ev);
  }
  EXPECT_EQ(window->runs, 4);
  EXPECT_EQ(window->ranText, all);
  // Takes back the statement of the double click. The next undo removes the one for zero rows,
  // leaving the first two.
  window->editor->Undo();

  // The three statements are one undoable change each.
  window->editor->Undo();
  EXPECT_EQ(window->editor->GetText().utf8_string(), all + "\n\n" + top10);
}

// Follows one table through selection, reopening and a running batch. The count of catalog calls
// is the evidence for what was read and what was not.
TEST_P(SchemaViewLive, ColumnsMultiSelectAndRefills) {
  CSchemaView* v = window->view;
  wxTreeItemId item = TableItem();
  ASSERT_TRUE(item.IsOk());
  v->Expand(item);
  ASSERT_EQ(v->GetChildrenCount(item, false), 2u);
  wxTreeItemIdValue cookie;
  wxTreeItemId id = v->GetFirstChild(item, cookie);
  wxTreeItemId label = v->GetNextChild(item, cookie);
  EXPECT_EQ(v->KindOf(id), kKindPrimaryKeyColumn);
  EXPECT_EQ(v->KindOf(label), kKindColumn);

  // Clicks as the mouse gives them: the first column alone, then Ctrl+click the second.
  v->EnsureVisible(label);
  Pump();
  // The position is worked out anew for each click. An assertion in a lambda leaves only the
  // lambda, so a failed click does not end the test; the selection checks after it would fail as
  // well.
  auto click = [&](const wxTreeItemId& at, bool ctrl) {
    wxRect rect;
    ASSERT_TRUE(v->GetBoundingRect(at, rect, true));
    wxMouseEvent ev(wxEVT_LEFT_DOWN);
    ev.SetPosition(rect.GetPosition() + wxPoint(2, rect.height / 2));
    ev.SetControlDown(ctrl);
    ev.SetEventObject(v);
    v->GetEventHandler()->ProcessEvent(ev);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(ev.GetPosition());
    up.SetControlDown(ctrl);
    v->GetEventHandler()->ProcessEvent(up);
  };
  click(id, false);
  click(label, true);
  EXPECT_EQ(v->GetSelectedCount(), 2);
  EXPECT_TRUE(v->IsSelected(id));
  EXPECT_TRUE(v->IsSelected(label));
  std::string name;
  // With -1 the statement has no row limit, and it has no closing semicolon on any driver, unlike
  // the text that Enter writes. The suggested name has one underscore in the place of the column
  // list.
  const std::string sql = v->BuildSelectStatement(-1, &name);
  EXPECT_EQ(sql, "SELECT " + Quoted("id") + ", " + Quoted("label") + " FROM " + From());
  EXPECT_EQ(name, From() + "._");

  // A click on a node that is not a column of that object selects it alone.
  click(item, true);
  EXPECT_EQ(v->GetSelectedCount(), 1);
  EXPECT_TRUE(v->IsSelected(item));

  // Opening filled nodes again reads nothing.
  const int calls = v->CatalogCalls();
  v->Collapse(item);
  v->Collapse(Folder("Tables"));
  v->Expand(Folder("Tables"));
  v->Expand(item);
  EXPECT_EQ(v->CatalogCalls(), calls);
  EXPECT_EQ(v->GetChildrenCount(item, false), 2u);

  // While a batch runs an unfilled folder is not opened and no catalog is read.
  window->executing = true;
  // This folder has not been opened yet, so opening it would need a catalog read. Both ways in,
  // Expand and the default action, must refuse.
  wxTreeItemId views = Folder("Views");
  v->Expand(views);
  EXPECT_FALSE(v->IsExpanded(views));
  EXPECT_EQ(v->GetChildrenCount(views, false), 0u);
  v->DoDefaultAction(views, true);
  EXPECT_FALSE(v->IsExpanded(views));
  EXPECT_EQ(v->CatalogCalls(), calls);
  // A filled one still opens and closes.
  v->DoDefaultAction(item, true);
  EXPECT_FALSE(v->IsExpanded(item));
  // Esc cancels the batch once.
  PressKey(WXK_ESCAPE);
  PressKey(WXK_ESCAPE);
  EXPECT_EQ(window->cancels, 1);
  // Enter on a table runs nothing meanwhile.
  const int runs = window->runs;
  v->HandleClickSelection(item, 0);
  PressKey(WXK_RETURN);
  EXPECT_EQ(window->runs, runs);
  // The refused folder opens normally now, so the refusal did not mark it as filled.
  window->executing = false;
  v->Expand(views);
  EXPECT_TRUE(v->IsExpanded(views));
  EXPECT_GT(v->CatalogCalls(), calls);
}


TEST_P(SchemaViewLive, ContextMenuOfColumnsAndSaveAs) {
  CSchemaView* v = window->view;
  wxTreeItemId item = TableItem();
  ASSERT_TRUE(item.IsOk());
  v->Expand(item);
  wxTreeItemIdValue cookie;
  wxTreeItemId id = v->GetFirstChild(item, cookie);
  wxTreeItemId label = v->GetNextChild(item, cookie);
  v->HandleClickSelection(id, 0);
  // These calls go past the mouse handler, so the common parent of the selection is set by hand
  // before the second column is added.
  v->m_hSelectionParent = item;
  v->HandleClickSelection(label, CKVTreeView::kControl);
  ASSERT_EQ(v->GetSelectedCount(), 2);

  // A right click on a column of the selection keeps it.
  v->EnsureVisible(label);
  Pump();
  wxRect rect;
  ASSERT_TRUE(v->GetBoundingRect(label, rect, true));
  wxMouseEvent right(wxEVT_RIGHT_DOWN);
  right.SetPosition(rect.GetPosition() + wxPoint(2, rect.height / 2));
  v->GetEventHandler()->ProcessEvent(right);
  EXPECT_EQ(v->GetSelectedCount(), 2);

  // The caller owns the menu that BuildContextMenu returns.
  std::unique_ptr<wxMenu> menu(v->BuildContextMenu());
  ASSERT_TRUE(menu);
  // Captures the menu pointer by reference, so after a reset it asks the new menu. A missing
  // command is recorded as a failure and counts as disabled.
  auto enabled = [&](int command) {
    wxMenuItem* mi = menu->FindItem(kvid::WindowId(command));
    EXPECT_NE(mi, nullptr) << command;
    return mi != nullptr && mi->IsEnabled();
  };
  using namespace explorercmd;
  EXPECT_TRUE(enabled(kSelectReturnAll));
  EXPECT_TRUE(enabled(kSelectReturnTop));
  EXPECT_TRUE(enabled(kSaveAsExport));
  // These commands concern a single object, so they are gray while two columns are selected.
  EXPECT_FALSE(enabled(kDependencies));
  EXPECT_FALSE(enabled(kFind));
  EXPECT_FALSE(enabled(kColumnPermissions));
  EXPECT_FALSE(enabled(kProperties));

  // Save As of two columns: the table's name and two underscores.
  wxCommandEvent save(wxEVT_MENU, kvid::WindowId(kSaveAsHtml));
  v->GetEventHandler()->ProcessEvent(save);
  EXPECT_EQ(window->saveFormat, 2);
  EXPECT_EQ(window->saveName, (window->m_info.m_bDbmsPostgreSql ? "public_" : "") + table + "__");
  EXPECT_EQ(window->saveTitle, "Save " + window->saveName + " As");
  EXPECT_EQ(window->saveSql, "SELECT " + Quoted("id") + ", " + Quoted("label") + " FROM " + From());

  // "Return All Rows" from the menu runs the two columns.
  wxCommandEvent all(wxEVT_MENU, kvid::WindowId(kSelectReturnAll));
  v->GetEventHandler()->ProcessEvent(all);
  EXPECT_EQ(window->ranRows, 15);
  EXPECT_EQ(window->ranColumns, 2);

  // While a batch runs the table's popup grays what would run SQL.
  v->HandleClickSelection(item, 0);
  window->executing = true;
  // The menu is built again after the flag is set, so it reflects the running batch.
  menu.reset(v->BuildContextMenu());
  EXPECT_FALSE(enabled(kOpenReturnAll));
  EXPECT_FALSE(enabled(kOpenReturnTop));
  EXPECT_FALSE(enabled(kSaveAsExport));
  window->executing = false;
}

TEST_P(SchemaViewLive, DriverWithoutProcedureListing) {
  // Must be set before the folder is opened, because the capability matters when its children are
  // read. The driver's own capability plays no part.
  window->m_info.m_bHasSQLProcedures = false;
  CSchemaView* v = window->view;
  wxTreeItemId procs = v->FindItemByLabel(v->GetRootItem(), "Packages/Procedures/Functions");
  v->Expand(procs);
  ASSERT_EQ(v->GetChildrenCount(procs, false), 1u);
  wxTreeItemIdValue cookie;
  wxTreeItemId only = v->GetFirstChild(procs, cookie);
  EXPECT_EQ(v->GetItemText(only).utf8_string(), "<Driver not capable>");
  EXPECT_EQ(v->KindOf(only), kKindNotCapable);
}

// Runs each parameterized test of this suite once for every entry of kDrivers, with CaseName
// supplying the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, SchemaViewLive, ::testing::ValuesIn(kDrivers), CaseName);

// PostgreSQL lists thousands of functions of pg_catalog in the procedures folder.
TEST(SchemaViewLarge, ThousandsOfFunctionsAreAddedInSlices) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  CKVDatabase db;
  ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
  auto* window = new TestWindow(db, "PostgreSQL");
  CSchemaView* v = window->view;
  v->OnInitialUpdate();
  wxTreeItemId procs = v->FindItemByLabel(v->GetRootItem(), "Packages/Procedures/Functions");
  ASSERT_TRUE(procs.IsOk());
  v->Expand(procs);
  ASSERT_TRUE(v->IsExpanded(procs));
  // The model holds all children as soon as the folder is opened, whereas the tree control
  // receives them in slices. The total therefore comes from the model.
  const size_t total = v->NodeOf(procs)->children.size();
  ASSERT_GT(total, 2000u);
  // The expansion returned with only the first slice added; an event posted now is handled
  // before the rest is in.
  EXPECT_EQ(v->GetChildrenCount(procs, false), v->m_nSliceSize);
  EXPECT_TRUE(v->HasPendingInserts());
  size_t seenByEvent = 0;
  // Captures locals by reference, so it has to run before the test ends. A result strictly between
  // 0 and the total proves that the event was handled between two slices.
  wxTheApp->CallAfter([&] { seenByEvent = v->GetChildrenCount(procs, false); });
  // The bound turns an insertion that never finishes into a failed check instead of a hanging
  // test.
  for (int i = 0; i < 1000 && v->HasPendingInserts(); ++i) wxTheApp->Yield(true);
  EXPECT_FALSE(v->HasPendingInserts());
  EXPECT_GT(seenByEvent, 0u);
  EXPECT_LT(seenByEvent, total);
  EXPECT_EQ(v->GetChildrenCount(procs, false), total);
  // In the order of their texts, ignoring case, as the model holds them.
  wxTreeItemIdValue cookie;
  wxTreeItemId first = v->GetFirstChild(procs, cookie);
  EXPECT_EQ(v->GetItemText(first).utf8_string(), v->NodeOf(procs)->children.front()->label);
  EXPECT_EQ(v->GetItemText(v->GetLastChild(procs)).utf8_string(), v->NodeOf(procs)->children.back()->label);

  // Emptied while its children are still being added: nothing more arrives, and the next
  // opening fills it again.
  v->Collapse(procs);
  v->Expand(procs);
  v->Collapse(procs);
  // All children are in at this point, so this empties a complete folder. The deletion with slices
  // still outstanding follows after the next expansion.
  v->DeleteChildrenOf(procs);
  EXPECT_FALSE(v->HasPendingInserts());
  v->Expand(procs);
  EXPECT_TRUE(v->HasPendingInserts());
  v->DeleteChildrenOf(procs);
  EXPECT_FALSE(v->HasPendingInserts());
  EXPECT_EQ(v->GetChildrenCount(procs, false), 0u);
  EXPECT_FALSE(v->NodeOf(procs)->bFilled);
  // Gives a slice that was already queued the chance to arrive; the folder must stay empty all the
  // same.
  for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
  EXPECT_EQ(v->GetChildrenCount(procs, false), 0u);
  v->Expand(procs);
  for (int i = 0; i < 1000 && v->HasPendingInserts(); ++i) wxTheApp->Yield(true);
  EXPECT_EQ(v->GetChildrenCount(procs, false), total);
  window->Destroy();
  Pump();
  SafeCloseDatabase(db);
}


// A catalog call that fails shows its error once per try and leaves the folder closed and
// retryable.
TEST(SchemaViewErrors, FailedFillIsReportedAndRetryable) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  CKVDatabase db;
  ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
  auto* window = new TestWindow(db, "PostgreSQL");
  CSchemaView* v = window->view;
  v->OnInitialUpdate();
  // The server ends this connection's session.
  const std::vector<std::string> pid = Column0(db, "select pg_backend_pid()");
  ASSERT_EQ(pid.size(), 1u);
  {
    // The session is ended from a second connection. It logs in with the same connection string
    // and thus the same role, which PostgreSQL requires of ordinary users for this call.
    CKVDatabase killer;
    ASSERT_TRUE(killer.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    Exec(killer, "select pg_terminate_backend(" + pid[0] + ")");
    SafeCloseDatabase(killer);
  }
  std::vector<std::string> boxes;
  // Answers in place of the modal box, which would block the test, and collects the texts. It
  // holds a reference to a local, so it is replaced before the function returns.
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    boxes.push_back(r.text.utf8_string());
    EXPECT_NE(r.style & wxICON_STOP, 0);
    return wxOK;
  });
  wxTreeItemId tables = v->FindItemByLabel(v->GetRootItem(), "Tables");
  v->Expand(tables);
  EXPECT_FALSE(v->IsExpanded(tables));
  EXPECT_EQ(v->GetChildrenCount(tables, false), 0u);
  // The connection is still dead, so a second message shows that the folder was really tried again
  // and not remembered as empty.
  v->Expand(tables);
  EXPECT_FALSE(v->IsExpanded(tables));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(boxes[0].empty());
  EXPECT_NE(boxes[0].find("State: "), std::string::npos) << boxes[0];
  SetMessageBoxAnswerer([](const MessageBoxRequest&) { return wxOK; });
  window->Destroy();
  Pump();
  SafeCloseDatabase(db);
}

}  // namespace

namespace {

// The stored explorer font is the tree's font from its creation on.
TEST(ExplorerFont, StoredFontIsTheTreesFont) {
  const char* section = "Options\\Object Explorer\\Font";
  kv::LogFont lf;
  lf.height = -24;
  lf.weight = 700;
  lf.italic = 1;
  lf.faceName = "DejaVu Sans";
  // Stored before the view is created, because the view takes its font from the profile at
  // creation.
  kv::WriteLogFont(lf, section);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "explorer");
  // The view is built without a host and OnInitialUpdate is not called, so the font cannot depend
  // on either.
  auto* view = new CSchemaView(frame, nullptr);
  const wxFont font = view->GetFont();
  EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);
  // Compared with the converted size rather than a fixed number, so the check does not depend on
  // the screen resolution.
  EXPECT_EQ(font.GetFractionalPointSize(), kv::FontFromLogFont(lf).GetFractionalPointSize());
  // The profile can outlast this test, so the stored height is set to 0 before leaving.
  kv::WriteProfileInt(section, "Height", 0);
  frame->Destroy();
  Pump();
}

}  // namespace
