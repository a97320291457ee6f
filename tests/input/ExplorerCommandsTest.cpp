// The object explorer's own commands in real query windows, reached with the keys, the menu
// bar and the context menus through the X server: a folder filter set in its dialog, stored in
// the state file and back after a restart; Copy of columns; Refresh after a DROP keeping open
// nodes and the sort; F3 cycling through the tree; sorting and restoring columns; Expand All and
// Collapse All; the explorer font for every explorer; the texts' find dialog closed and the
// explorer's find hint cleared as the user moves between the panes.
#include "input/ExplorerWindowFixture.h"

#include <wx/choice.h>
#include <wx/combobox.h>

#include "app/ui/KorvaneApp.h"
#include "common/ui/FontDialog.h"
#include "explorer/ConnectionCaption.h"
#include "explorer/ObjectFilters.h"
#include "explorer/ui/ExplorerFont.h"
#include "explorer/ui/ExplorerFindDlg.h"
#include "explorer/ui/ObjectFilterDlg.h"
#include "querywin/ui/KVFindReplaceDialog.h"
#include "querywin/ui/TextFinder.h"

namespace kvexplorer {
namespace {

using kvtest::PumpFor;
using kvtest::ReadClipboard;
using kvtest::WhenModal;

class ExplorerCommands : public ExplorerWindowBase, public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override { Open(GetParam(), true); }
  void TearDown() override {
    if (CKorvaneApp* app = KorvaneApp()) {
      app->m_stateValues.clear();
      app->m_bStateFileLoaded = 0;
    }
    Close();
  }

  // The labels of a node's children, in tree order, that belong to this test.
  std::vector<std::string> OwnChildren(const wxTreeItemId& item) {
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = v->GetFirstChild(item, cookie); c.IsOk(); c = v->GetNextChild(item, cookie)) {
      const std::string label = v->GetItemText(c).utf8_string();
      if (label.find(prefix) != std::string::npos) out.push_back(label);
    }
    return out;
  }
  std::vector<std::string> Children(const wxTreeItemId& item) {
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = v->GetFirstChild(item, cookie); c.IsOk(); c = v->GetNextChild(item, cookie))
      out.push_back(v->GetItemText(c).utf8_string());
    return out;
  }
  const RiskyTable& Named(const std::string& suffix) {
    for (const RiskyTable& t : risky->tables)
      if (t.name == prefix + suffix) return t;
    return risky->tables.front();
  }
};

TEST_P(ExplorerCommands, FolderFilterIsStoredAndBackAfterARestart) {
  CKorvaneApp* app = KorvaneApp();
  app->SetStateFilePaths();
  wxString error;
  app->m_stateValues.clear();
  app->LoadStateFile(error);
  app->m_bStateFileLoaded = 1;

  // Filter > Settings... of the Tables folder: names that contain one of two strings.
  const std::string strings = prefix + "_dot.ted;" + prefix + "_mixedcase";
  ClickPoint(v, TreeItemPoint(v, tables));
  WhenModal([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CObjectFilterSettingsDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Tables - Object Explorer Filter Settings");
    dialog->m_cboNameStrings->SetValue(wxString::FromUTF8(strings));
    kvtest::ClickWindow(dialog->FindWindow(wxID_OK));
  });
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, tables), "ii"));
  ASSERT_TRUE(WaitFor([&] { return v->GetItemText(tables) == "Tables (filtered)"; }));
  EXPECT_TRUE(v->IsExpanded(tables));
  EXPECT_EQ(Children(tables), (std::vector<std::string>{risky->Label(Named("_dot.ted")), risky->Label(Named("_MixedCase"))}));

  // The stored line, in its exact form, under the connection's key.
  std::string nameKey, schemaKey;
  BuildFolderFilterKeys(kKindTablesFolder, f->FormatCaption(true, false), nameKey, schemaKey);
  ASSERT_EQ(app->m_stateValues.count(nameKey), 1u);
  EXPECT_EQ(app->m_stateValues[nameKey], std::string("1_0_0") + kFilterValueMarker + strings);
  EXPECT_EQ(app->m_stateValues[schemaKey], std::string("1_0_0") + kFilterValueMarker);
  ASSERT_TRUE(app->SaveStateFile(error)) << error.utf8_string();
  const std::string file = ReadAll(app->m_strStateFile.utf8_string());
  EXPECT_NE(file.find(nameKey + "|1_0_0" + kFilterValueMarker + strings + "\r\n"), std::string::npos) << file;

  // The program ends and starts again, and the window connects as before.
  CloseWindow();
  app->m_stateValues.clear();
  ASSERT_TRUE(app->LoadStateFile(error));
  OpenWindow(true);
  EXPECT_EQ(v->GetItemText(tables), "Tables (filtered)");
  ClickPoint(v, TreeItemPoint(v, tables));
  Press(WXK_RETURN);  // opens the folder
  ASSERT_TRUE(v->IsExpanded(tables));
  EXPECT_EQ(Children(tables), (std::vector<std::string>{risky->Label(Named("_dot.ted")), risky->Label(Named("_MixedCase"))}));

  // Filter > Remove: every object again, the mark gone, the operator kept.
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, tables), "ir"));
  ASSERT_TRUE(WaitFor([&] { return v->GetItemText(tables) == "Tables"; }));
  EXPECT_EQ(OwnChildren(tables).size(), risky->tables.size());
  EXPECT_EQ(app->m_stateValues[nameKey], std::string("1_0_0") + kFilterValueMarker);
}

// Filter > Settings...: a filter string typed into the name field is applied with Enter, as with
// OK; Enter in the schema field closes the dialog with OK too (here applying the emptied name).
TEST_P(ExplorerCommands, EnterInAFilterFieldAppliesTheFilter) {
  const std::string strings = prefix + "_dot.ted";
  ClickPoint(v, TreeItemPoint(v, tables));
  WhenModal([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CObjectFilterSettingsDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    kvtest::ClickWindow(dialog->m_cboNameStrings);
    Press('a', wxMOD_CONTROL);
    kvtest::Type(strings.c_str());
    Press(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !d->IsModal(); }, 5000)) << "Enter left the dialog open";
  });
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, tables), "ii"));
  ASSERT_TRUE(WaitFor([&] { return v->GetItemText(tables) == "Tables (filtered)"; }));
  EXPECT_EQ(kvtest::ModalDialog(), nullptr);
  EXPECT_EQ(Children(tables), std::vector<std::string>{risky->Label(Named("_dot.ted"))});

  WhenModal([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CObjectFilterSettingsDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_cboNameStrings->GetValue().utf8_string(), strings);
    kvtest::ClickWindow(dialog->m_cboNameStrings);
    Press('a', wxMOD_CONTROL);
    Press(WXK_DELETE);
    kvtest::ClickWindow(dialog->m_cboSchemaStrings);
    Press(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !d->IsModal(); }, 5000)) << "Enter left the dialog open";
  });
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, tables), "ii"));
  ASSERT_TRUE(WaitFor([&] { return v->GetItemText(tables) == "Tables"; }));
  EXPECT_EQ(kvtest::ModalDialog(), nullptr);
  EXPECT_EQ(OwnChildren(tables).size(), risky->tables.size());
}

TEST_P(ExplorerCommands, CopyGivesTheQuotedNames) {
  const RiskyTable& t = Named("_MixedCase");
  const wxTreeItemId item = TableItem(t);
  ASSERT_TRUE(item.IsOk());
  // The context menu's Copy of the table.
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, item), "c"));
  EXPECT_EQ(ReadClipboard("UTF8_STRING"), risky->Full(t));

  // Two columns, clicked with Ctrl held, copied with Ctrl+C: each after the table's name.
  v->Expand(item);
  wxTreeItemIdValue cookie;
  const wxTreeItemId id = v->GetFirstChild(item, cookie);
  const wxTreeItemId text = v->GetNextChild(item, cookie);
  ClickPoint(v, TreeItemPoint(v, id));
  ASSERT_EQ(v->GetCaret(), id);
  ClickPoint(v, TreeItemPoint(v, text), wxMOUSE_BTN_LEFT, wxMOD_CONTROL);
  ASSERT_EQ(v->GetSelectedCount(), 2);
  Press('C', wxMOD_CONTROL);
  EXPECT_EQ(ReadClipboard("UTF8_STRING"),
            risky->Full(t) + "." + risky->Q("id") + ", " + risky->Full(t) + "." + risky->Q(t.column));
  // Edit > Copy of the menu bar gives the same.
  kvtest::PutTextOnClipboard("none");
  ASSERT_TRUE(kvtest::OpenMenuByKey(wxGetTopLevelParent(v), 'e'));
  Press('c');
  WaitFor([] { return ReadClipboard("UTF8_STRING") != "none"; }, 5000);
  EXPECT_EQ(ReadClipboard("UTF8_STRING"),
            risky->Full(t) + "." + risky->Q("id") + ", " + risky->Full(t) + "." + risky->Q(t.column));
}

TEST_P(ExplorerCommands, RefreshAfterADropKeepsOpenNodesAndTheSort) {
  const RiskyTable& kept = Named("_MixedCase");
  const RiskyTable& also = Named(" sp ace");
  const RiskyTable& dropped = Named("_dot.ted");
  ASSERT_TRUE(TableItem(kept).IsOk());
  // Sort Descending from the folder's context menu; two tables opened.
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, tables), "e"));
  ASSERT_EQ(v->KindOf(tables), kKindTablesFolderDesc);
  std::vector<std::string> order = OwnChildren(tables);
  ASSERT_TRUE(std::is_sorted(order.rbegin(), order.rend(), [](const std::string& a, const std::string& b) {
    return ToLowerAscii(a) < ToLowerAscii(b);
  })) << ::testing::PrintToString(order);
  v->Expand(TableItem(kept));
  v->Expand(TableItem(also));
  v->Collapse(TableItem(also));

  Exec(db, "drop table " + risky->Full(dropped));
  // F8 on the root.
  ClickPoint(v, TreeItemPoint(v, v->GetRootItem()));
  Press(WXK_F8);
  ASSERT_TRUE(WaitFor([&] { return !v->m_bRefreshing; }));
  std::vector<std::string> after = OwnChildren(tables);
  order.erase(std::find(order.begin(), order.end(), risky->Label(dropped)));
  EXPECT_EQ(after, order);
  EXPECT_TRUE(v->IsExpanded(tables));
  EXPECT_EQ(v->KindOf(tables), kKindTablesFolderDesc);
  const wxTreeItemId keptItem = v->FindItemByLabel(tables, risky->Label(kept));
  ASSERT_TRUE(keptItem.IsOk());
  EXPECT_TRUE(v->IsExpanded(keptItem));
  EXPECT_EQ(v->GetChildrenCount(keptItem, false), 2u);
  // The table that was filled but closed is filled again and stays closed.
  const wxTreeItemId alsoItem = v->FindItemByLabel(tables, risky->Label(also));
  EXPECT_FALSE(v->IsExpanded(alsoItem));
  EXPECT_TRUE(v->NodeOf(alsoItem)->bFilled);
}

TEST_P(ExplorerCommands, FindWithCtrlFThenF3CyclesThroughTheTree) {
  // Two tables hold the text; the search opens the Tables folder itself.
  const std::string text = prefix + "_d";
  ClickPoint(v, TreeItemPoint(v, v->GetRootItem()));
  WhenModal([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CEditDatabaseObjFindDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->m_comboFind->SetValue(wxString::FromUTF8(text));
    kvtest::ClickWindow(dialog->m_btnFindNext);
  });
  Press('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return !v->m_bSearchRunning && v->GetCaret() != v->GetRootItem(); }));
  const std::string first = v->GetItemText(v->GetCaret()).utf8_string();
  EXPECT_EQ(first, risky->Label(Named("_dot.ted")));
  Press(WXK_F3);
  EXPECT_EQ(v->GetItemText(v->GetCaret()).utf8_string(), risky->Label(Named("_dq\"uote")));
  boxes.clear();
  Press(WXK_F3);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Finished searching for: \n'" + text + "'");
  Press(WXK_F3);
  EXPECT_EQ(v->GetItemText(v->GetCaret()).utf8_string(), first);
}

TEST_P(ExplorerCommands, SortColumnsAndRestoreTheirOrder) {
  const RiskyTable& t = Named("_MixedCase");
  const wxTreeItemId item = TableItem(t);
  v->Expand(item);
  const std::vector<std::string> catalog = Children(item);
  ASSERT_EQ(catalog.size(), 2u);
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, item), "e"));  // Sort Columns D&escending
  EXPECT_EQ(Children(item), (std::vector<std::string>{catalog[1], catalog[0]}));
  EXPECT_EQ(v->KindOf(item), kKindTableSortedDesc);
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, item), "g"));  // Restore Ori&ginal Order
  EXPECT_EQ(Children(item), catalog);
  EXPECT_EQ(v->KindOf(item), kKindTable);
}

TEST_P(ExplorerCommands, ExpandAllAndCollapseAllFromTheRootsMenu) {
  if (f->m_bDbmsPostgreSql) GTEST_SKIP() << "thousands of catalog functions to open";
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, v->GetRootItem()), "e"));
  ASSERT_TRUE(v->IsExpanded(tables));
  const wxTreeItemId item = v->FindItemByLabel(tables, risky->Label(Named("_MixedCase")));
  ASSERT_TRUE(item.IsOk());
  EXPECT_TRUE(v->IsExpanded(item));
  ASSERT_TRUE(ChooseFromContextMenu(v, TreeItemPoint(v, v->GetRootItem()), "o"));
  tables = FolderItem(kKindTablesFolder);
  ASSERT_TRUE(tables.IsOk());
  EXPECT_FALSE(v->NodeOf(tables)->bFilled);
}

TEST_P(ExplorerCommands, FontOfTheEditMenuReachesEveryExplorer) {
  // A second window, to see the font reach it too.
  frame->m_bNextConnectNoPrompt = true;
  IQueryWindow* second = frame->NewQueryWindow(wxString::FromUTF8(connect));
  ASSERT_NE(second, nullptr);
  CSchemaView* other = GetObjectExplorer(*second->GetChildFrame());
  IQueryWindow* first = frame->m_childFrames.front();
  frame->ActivateChildFrame(first);
  PumpFor(100);
  wxFont chosen(wxFontInfo(15).Bold());
  SetFontDialogAnswerer([&](const FontDialogRequest& request) -> std::optional<wxFont> {
    EXPECT_EQ(request.title, "Object Explorer Font");
    return chosen;
  });
  ClickPoint(v, TreeItemPoint(v, v->GetRootItem()));
  Press('e', wxMOD_ALT);
  PumpFor(200);
  Press('f');  // "&Find..."
  Press('f');  // "&Font..."
  Press(WXK_RETURN);
  PumpFor(200);
  SetFontDialogAnswerer(nullptr);
  EXPECT_EQ(v->GetFont().GetPointSize(), 15);
  EXPECT_EQ(other->GetFont().GetPointSize(), 15);
  EXPECT_NE(kv::GetProfileInt("Options\\Object Explorer\\Font", "Height", 0), 0);
  kv::WriteProfileInt("Options\\Object Explorer\\Font", "Height", 0);
  SetSharedExplorerFont(wxFont());
}

TEST_P(ExplorerCommands, ExplorerTakenClosesTheTextFindDialogAndLeftClearsItsHint) {
  auto status = [this] { return frame->GetStatusBar()->GetStatusText(0).utf8_string(); };
  // Ctrl+F in the editor opens the texts' find dialog; a click in the explorer closes it.
  f->m_pQryView->SetText("select 1");
  ClickPoint(f->m_pQryView, wxPoint(40, 20));
  ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == f->m_pQryView; }));
  Press('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog != nullptr && kvfind::SharedState().dialog->IsShown(); }));
  ClickPoint(v, TreeItemPoint(v, v->GetRootItem()));
  EXPECT_TRUE(WaitFor([] { return kvfind::SharedState().dialog == nullptr; }));

  // A find in the explorer leaves its F3 hint; a click in the editor takes it away.
  WhenModal([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CEditDatabaseObjFindDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->m_comboFind->SetValue(wxString::FromUTF8(prefix + "_d"));
    kvtest::ClickWindow(dialog->m_btnFindNext);
  });
  Press('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return !v->m_bSearchRunning && v->GetCaret() != v->GetRootItem(); }));
  ASSERT_TRUE(WaitFor([&] { return status() == "Press F3 to find the subsequent occurrence(s)"; })) << status();
  ClickPoint(f->m_pQryView, wxPoint(40, 20));
  EXPECT_TRUE(WaitFor([&] { return status().empty(); })) << status();
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExplorerCommands, ::testing::ValuesIn(kDrivers), CaseName);

}  // namespace
}  // namespace kvexplorer
