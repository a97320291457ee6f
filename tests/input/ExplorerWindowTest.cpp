// The object explorer in query windows that the program's own connection code connected, on the
// three live drivers, driven with the mouse and the keyboard through the X server: tables whose
// names hold a blank, quotes, a backquote, "]", a dot or mixed case are clicked and run with
// Enter, a double click and the context menu, and the rows in the window's grid are compared
// with what the server holds, with quoted identifiers on and off. Save As from the context menu
// writes its file; a binary value from the grid stands as a literal in a WHERE clause again;
// the statement Enter inserts below a script longer than the editor shows is scrolled into view.
#include "input/ExplorerWindowFixture.h"

namespace kvexplorer {
namespace {

class ExplorerQuoting : public ExplorerWindowBase, public ::testing::TestWithParam<std::tuple<DriverCase, bool>> {
 protected:
  void SetUp() override { Open(std::get<0>(GetParam()), std::get<1>(GetParam())); }
  void TearDown() override { Close(); }
};

std::string QuotingCaseName(const ::testing::TestParamInfo<std::tuple<DriverCase, bool>>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Quoted" : "_Unquoted");
}

// Every awkward table: a click on it and Enter write its SELECT, run it in the window, and the
// grid holds exactly the server's rows.
TEST_P(ExplorerQuoting, EnterOnEveryAwkwardTableShowsTheServersRows) {
  for (const RiskyTable& t : risky->tables) {
    SCOPED_TRACE(t.name);
    const wxTreeItemId item = TableItem(t);
    ASSERT_TRUE(item.IsOk()) << risky->Label(t);
    ClickPoint(v, TreeItemPoint(v, item));
    ASSERT_EQ(v->GetCaret(), item);
    const std::string before = Editor();
    Press(WXK_RETURN);
    ASSERT_TRUE(WaitForRun());
    ASSERT_NE(Editor(), before);
    EXPECT_EQ(GridRows(), risky->ServerRows(t)) << Editor() << "\n" << Messages();
    EXPECT_EQ(f->Panes()->Caption().rfind("Results grid #1 of 1", 0), 0u) << Messages();
  }

  // The columns of one table, chosen with clicks, through the context menu's Select > Return
  // All Rows.
  const RiskyTable& t = risky->tables.back();
  const wxTreeItemId item = TableItem(t);
  v->Expand(item);
  wxTreeItemIdValue cookie;
  const wxTreeItemId id = v->GetFirstChild(item, cookie);
  const wxTreeItemId text = v->GetNextChild(item, cookie);
  ClickPoint(v, TreeItemPoint(v, id));
  ASSERT_EQ(v->GetCaret(), id);
  ClickPoint(v, TreeItemPoint(v, text), wxMOUSE_BTN_LEFT, wxMOD_CONTROL);
  ASSERT_EQ(v->GetSelectedCount(), 2);
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, text), "sa"));
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(GridRows(), risky->ServerRows(t)) << Editor() << "\n" << Messages();
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExplorerQuoting,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::Bool()), QuotingCaseName);

class ExplorerWindow : public ExplorerWindowBase, public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override { Open(GetParam(), true); }
  void TearDown() override { Close(); }
};

// A double click runs all rows; the context menu's Open > Return Top asks for the number, typed
// into the real box; Save As > Export Files from the context menu saves the rows to the chosen
// file.
TEST_P(ExplorerWindow, DoubleClickReturnTopAndSaveAsFromTheContextMenu) {
  const RiskyTable& t = risky->tables.front();
  const wxTreeItemId item = TableItem(t);
  ASSERT_TRUE(item.IsOk());
  const std::vector<std::string> held = risky->ServerRows(t);

  kvtest::DoubleClickPoint(v, TreeItemPoint(v, item));
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(GridRows(), held);

  // The real "Number of Rows" box: the number typed as soon as it is up replaces the window's
  // limit shown in it, and Enter runs with it.
  std::string shown;
  kvtest::WhenModal([&](wxDialog* d) {
    ASSERT_NE(dynamic_cast<CNumberOfRowsDlg*>(d), nullptr) << d->GetTitle().utf8_string();
    auto* edit = dynamic_cast<wxTextCtrl*>(d->FindWindow(1027));
    ASSERT_NE(edit, nullptr);
    shown = edit->GetValue().utf8_string();
    kvtest::Type("2");
    Press(WXK_RETURN);
  });
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, item), "ot"));
  ASSERT_TRUE(WaitFor([] { return kvtest::ModalDialog() == nullptr; }));
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(shown, "100");
  EXPECT_EQ(GridRows(), std::vector<std::string>(held.begin(), held.begin() + 2)) << Editor();

  const std::string file = kvtest::MakeTempDir("ew") + "/rows.csv";
  AnswerExportDialog answer(file);
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, item), "ae"));
  ASSERT_TRUE(WaitFor([&] { return !answer.title.empty(); }));
  ASSERT_TRUE(WaitForRun());
  WaitFor([&] { return std::filesystem::exists(file); });
  EXPECT_EQ(answer.title, "Save " + std::string(f->m_bDbmsPostgreSql ? "public_" : "") +
                              SanitizeFileName(t.name) + " As");
  const std::string written = ReadAll(file);
  for (const std::string& row : held) {
    const std::string value = row.substr(row.find('|') + 1);
    EXPECT_NE(written.find(value), std::string::npos) << written;
  }

  // Ctrl+S in the explorer saves the selected object's rows the same way.
  const std::string second = kvtest::MakeTempDir("ew") + "/again.csv";
  {
    AnswerExportDialog again(second);
    ClickPoint(v, TreeItemPoint(v, item));
    Press('S', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return !again.title.empty(); })) << "Ctrl+S opened no export dialog";
    ASSERT_TRUE(WaitForRun());
  }
  WaitFor([&] { return std::filesystem::exists(second); });
  EXPECT_NE(ReadAll(second).find(held.back().substr(held.back().find('|') + 1)), std::string::npos);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// Save As (Ctrl+S) of a table whose name holds characters of two and three bytes: the dialog's
// title and the file name it offers carry one "_" for each character.
TEST_P(ExplorerWindow, SaveAsOffersOneUnderscorePerCharacterOfTheName) {
  const DriverCase& d = GetParam();
  RiskyTable named{"", prefix + "_K\xc3\xb6ln \xe2\x82\xac", "v", 1};
  Exec(db, "create table " + risky->Full(named) + " (id int, v varchar(20))" + d.tableOptions);
  risky->tables.push_back(named);  // dropped with the others
  const wxTreeItemId item = TableItem(named);
  ASSERT_TRUE(item.IsOk());
  const std::string file = kvtest::MakeTempDir("ewu") + "/rows.csv";
  AnswerExportDialog answer(file);
  ClickPoint(v, TreeItemPoint(v, item));
  Press('S', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return !answer.title.empty(); })) << "Ctrl+S opened no export dialog";
  ASSERT_TRUE(WaitForRun());
  const std::string stem = std::string(f->m_bDbmsPostgreSql ? "public_" : "") + prefix + "_K_ln__";
  EXPECT_EQ(answer.title, "Save " + stem + " As");
  EXPECT_EQ(answer.proposed.substr(answer.proposed.rfind('/') + 1), stem);
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(file); }));
}

// A binary value as the grid shows it is a literal of the DBMS: put into a WHERE clause it
// finds its row again.
TEST_P(ExplorerWindow, BinaryValueFromTheGridFindsItsRowAgain) {
  const DriverCase& d = GetParam();
  RiskyTable bin{"", prefix + "_bin", "b", 2};
  Exec(db, "create table " + risky->Full(bin) + " (id int, b " + d.blobType + ")" + d.tableOptions);
  risky->tables.push_back(bin);  // dropped with the others
  Exec(db, "insert into " + risky->Full(bin) + " values (1, " + d.binaryLiteral + ")");
  Exec(db, "insert into " + risky->Full(bin) + " values (2, null)");
  const wxTreeItemId item = TableItem(bin);
  ASSERT_TRUE(item.IsOk());
  ClickPoint(v, TreeItemPoint(v, item));
  Press(WXK_RETURN);
  ASSERT_TRUE(WaitForRun());
  const std::vector<std::string> rows = GridRows();
  ASSERT_EQ(rows.size(), 2u) << Messages();
  const std::string value = rows[0].substr(2);
  EXPECT_EQ(value, f->m_bDbmsPostgreSql ? "'\\x0102FF'::bytea" : "X'0102FF'");
  f->m_pQryView->SetText(wxString::FromUTF8("select id, b from " + risky->Full(bin) + " where b = " + value));
  wxCommandEvent run(wxEVT_MENU, qwid::kExecute);
  f->ProcessWindowEvent(run);
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(GridRows(), std::vector<std::string>{rows[0]}) << Messages();
}

// Keys in the tree: Shift+Page Down from a column never carries the selection beyond the
// columns of its object; Alt+Enter runs nothing; Enter on a procedure opens it (or shows its
// definition where that is offered); the tree is scrolled back to its left edge after a fill.
TEST_P(ExplorerWindow, KeysAndSelectionInTheTree) {
  const RiskyTable& t = risky->tables.back();
  const wxTreeItemId item = TableItem(t);
  v->Expand(item);
  wxTreeItemIdValue cookie;
  const wxTreeItemId id = v->GetFirstChild(item, cookie);
  ClickPoint(v, TreeItemPoint(v, id));
  Press(WXK_PAGEDOWN, wxMOD_SHIFT);
  int selected = 0;
  bool outside = false;
  for (wxTreeItemId it = v->FirstVisibleItem(); it.IsOk(); it = v->NextVisibleItem(it))
    if (v->IsSelected(it)) {
      ++selected;
      outside |= v->GetItemParent(it) != item;
    }
  EXPECT_TRUE(selected == 1 || !outside) << selected;
  EXPECT_TRUE(v->IsSelected(v->GetCaret()));

  // Alt+Enter belongs to Properties: it never returns the rows.
  ClickPoint(v, TreeItemPoint(v, item));
  const std::string before = Editor();
  Press(WXK_RETURN, wxMOD_ALT);
  WaitForRun();
  EXPECT_EQ(Editor(), before);
  // It shows the table's property sheet; Esc closes it again.
  ASSERT_TRUE(WaitFor([&] { return frame->m_pSchemaPropertiesSheet && frame->m_pSchemaPropertiesSheet->IsShown(); }));
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !frame->m_pSchemaPropertiesSheet->IsShown(); }));

  // Scrolled sideways, a fill brings the tree back to its left edge.
  wxTreeItemId views = v->FindItemByLabel(v->GetRootItem(), "Views");
  v->SetSize(wxSize(120, v->GetSize().y));
  v->Scroll(3, -1);
  int x = 0, y = 0;
  v->GetViewStart(&x, &y);
  ASSERT_GT(x, 0);
  ClickPoint(v, TreeItemPoint(v, views));
  Press(WXK_RETURN);
  EXPECT_TRUE(v->IsExpanded(views));
  v->GetViewStart(&x, &y);
  EXPECT_EQ(x, 0);

  if (GetParam().createProcSql == nullptr) return;
  char sql[512];
  const std::string proc = prefix + "_proc";
  std::snprintf(sql, sizeof sql, GetParam().createProcSql, proc.c_str());
  Exec(db, sql);
  struct Drop {
    CKVDatabase& db;
    std::string sql;
    ~Drop() {
      try {
        Exec(db, sql);
      } catch (...) {
      }
    }
  } drop{db, [&] {
           std::snprintf(sql, sizeof sql, GetParam().dropProcSql, proc.c_str());
           return std::string(sql);
         }()};
  const wxTreeItemId procs = v->FindItemByLabel(v->GetRootItem(), "Packages/Procedures/Functions");
  v->Expand(procs);
  WaitFor([this] { return !v->HasPendingInserts(); });
  const wxTreeItemId node = v->FindItemByLabel(procs, proc + (f->m_bDbmsPostgreSql ? " (public)" : ""));
  ASSERT_TRUE(node.IsOk());
  ClickPoint(v, TreeItemPoint(v, node));
  Press(WXK_RETURN);
  WaitForRun();
  if (v->IsCommandOffered(explorercmd::kObjectDefinition))
    EXPECT_NE(Editor(), before);
  else
    EXPECT_TRUE(v->IsExpanded(node));
}

// Generated SQL takes the editor's line ends; with the result pane hidden the old results go
// before the pane shows again.
TEST_P(ExplorerWindow, InsertedSqlKeepsTheEditorsLineEndsAndHiddenResultsAreCleared) {
  const RiskyTable& t = risky->tables.front();
  const wxTreeItemId item = TableItem(t);
  for (int eol : {wxSTC_EOL_CRLF, wxSTC_EOL_LF}) {
    f->m_pQryView->SetEOLMode(eol);
    f->m_pQryView->SetText(eol == wxSTC_EOL_CRLF ? "select 1\r\n" : "select 1\n");
    ClickPoint(v, TreeItemPoint(v, item));
    Press(WXK_RETURN);
    ASSERT_TRUE(WaitForRun());
    const std::string text = Editor();
    for (size_t i = 0; i < text.size(); ++i) {
      if (eol == wxSTC_EOL_LF) ASSERT_NE(text[i], '\r') << text;
      if (eol == wxSTC_EOL_CRLF && text[i] == '\n') ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << text;
    }
  }
  ASSERT_NE(f->Panes()->ActiveGrid(), nullptr);
  f->OnOutput();
  ASSERT_FALSE(f->m_bOutputVisible);
  std::string sql = "select 2";
  v->InsertSqlIntoEditor(sql);
  EXPECT_TRUE(f->m_bOutputVisible);
  CMSHFlexGrid* grid = f->Panes()->ActiveGrid();
  EXPECT_TRUE(grid == nullptr || !grid->IsShown());
}

// Generated SQL below more text than the editor shows: Enter on a table scrolls the editor so
// that the statement it inserted and ran is in sight.
class ExplorerLongScript : public ExplorerWindowBase, public ::testing::Test {
 protected:
  void SetUp() override { Open(kDrivers[0], true); }
  void TearDown() override { Close(); }
};

TEST_F(ExplorerLongScript, EnterOnATableShowsTheStatementItRuns) {
  std::string script;
  for (int i = 1; i <= 300; ++i) script += "-- line " + std::to_string(i) + "\n";
  wxStyledTextCtrl* editor = f->m_pQryView;
  editor->SetText(script);
  editor->GotoPos(0);
  ASSERT_EQ(editor->GetFirstVisibleLine(), 0);
  ASSERT_LT(editor->LinesOnScreen(), 300);

  const wxTreeItemId item = TableItem(risky->tables.front());
  ASSERT_TRUE(item.IsOk());
  ClickPoint(v, TreeItemPoint(v, item));
  Press(WXK_RETURN);
  ASSERT_TRUE(WaitForRun());
  ASSERT_EQ(GridRows(), risky->ServerRows(risky->tables.front())) << Messages();
  kvtest::PumpFor(100);
  const std::string text = Editor();
  const std::size_t select = text.rfind("SELECT ");
  ASSERT_NE(select, std::string::npos) << text;
  const int first = editor->LineFromPosition(static_cast<int>(select));
  const int last = editor->LineFromPosition(editor->GetLength());
  const int top = editor->GetFirstVisibleLine();
  EXPECT_LE(top, first);
  EXPECT_LT(last, top + editor->LinesOnScreen()) << "first visible line " << top << ", statement on " << first;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExplorerWindow, ::testing::ValuesIn(kDrivers), CaseName);

}  // namespace
}  // namespace kvexplorer

