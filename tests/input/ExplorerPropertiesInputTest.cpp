// The user's way to the explorer's definitions and the schema property sheet, with real input
// on a private display: a click on a table and Alt+Enter, the tree's context menu and its
// items' mnemonics, Edit > Properties from the keyboard, Ctrl+PageDown through the pages,
// Ctrl+C and a header click in a page's list, and Esc to close; Definition of a PostgreSQL
// view from its context menu running in text.
#include "support/ExplorerWindowFixture.h"

#include "support/UiActions.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/eventfilter.h>

namespace kvtest {
namespace {

class ExplorerPropertiesInput : public ExplorerWindowFixture {
 protected:
  void SetUp() override {
    ExplorerWindowFixture::SetUp();
    // Room for the panes: the frame starts small where no window manager sizes it.
    if (frame != nullptr) frame->SetSize(wxRect(0, 0, 1400, 1000));
    Pump();
  }
  // A new window, once its explorer column has its width on the screen.
  bool NewLaidOutWindow() {
    if (NewWindow() == nullptr) return false;
    // The menu bar changed with the first query window; without a window manager the toolkit
    // places the panes anew only on a real resize.
    frame->SetSize(wxRect(0, 0, 1400, 1001));
    PumpFor(50);
    frame->SetSize(wxRect(0, 0, 1400, 1000));
    PumpFor(50);
    return WaitFor([&] { return view->IsShownOnScreen() && view->GetClientSize().x > 150; });
  }
  // The point of a node, once the display puts the tree under the pointer there (the window's
  // layout reaches the display after the toolkit's sizes).
  wxPoint ReadyPoint(const wxTreeItemId& item) {
    const wxPoint point = TreeItemPoint(view, item);
    wxUIActionSimulator sim;
    EXPECT_TRUE(WaitFor([&] {
      sim.MouseMove(view->ClientToScreen(point));
      wxPoint at;
      return wxFindWindowAtPointer(at) == view;
    }));
    return point;
  }
  // Clicks a node that is not selected yet (a click on the selected one would start editing its
  // label) and waits until the tree has the keyboard.
  void FocusNode(const wxTreeItemId& item) {
    if (view->GetCaret() == item) {
      const wxTreeItemId other = view->GetItemParent(item);
      ClickPoint(view, ReadyPoint(other));
      EXPECT_TRUE(WaitFor([&] { return view->GetCaret() == other; }));
    }
    ClickPoint(view, ReadyPoint(item));
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == view && view->GetCaret() == item; }));
  }
  // Opens a menu of the menu bar with Alt and its mnemonic, then types the item's mnemonic.
  void MenuBarItem(int menu, int item) {
    struct Opened : wxEventFilter {
      Opened() { wxEvtHandler::AddFilter(this); }
      ~Opened() override { wxEvtHandler::RemoveFilter(this); }
      int FilterEvent(wxEvent& e) override {
        if (e.GetEventType() == wxEVT_MENU_OPEN) open = true;
        return Event_Skip;
      }
      bool open = false;
    } opened;
    Press(menu, wxMOD_ALT);
    ASSERT_TRUE(WaitFor([&] { return opened.open; }));
    Press(item);
  }
  bool SheetShown() const { return Sheet() != nullptr && Sheet()->IsShown(); }
};

TEST_F(ExplorerPropertiesInput, KeysAndMenusOpenTheSheetOnItsPages) {
  ASSERT_TRUE(Open(kDrivers[0]));
  const std::string parent = prefix + "_parent", child = prefix + "_child";
  Exec(db, "create table " + parent + " (id integer primary key, name text)");
  Exec(db, "create table " + child + " (id integer primary key, pid integer references " + parent + " (id))");
  Exec(db, "create index " + prefix + "_pid on " + child + " (pid)");
  Exec(db, "create index " + prefix + "_zid on " + child + " (id, pid)");
  cleanup = {"drop table " + child, "drop table " + parent};
  ASSERT_TRUE(NewLaidOutWindow()) << ::testing::PrintToString(boxes);
  const wxTreeItemId table = Select({"Tables", child});
  ASSERT_TRUE(table.IsOk());
  view->HandleClickSelection(view->GetRootItem(), 0);

  // A click on the table and Alt+Enter: the General page of the table.
  FocusNode(table);
  Press(WXK_RETURN, wxMOD_ALT);
  ASSERT_TRUE(WaitFor([&] { return SheetShown(); }));
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::General);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General", "Relationships", "Indexes", "Permissions"}));
  EXPECT_EQ(Sheet()->m_pageGeneral->m_values[0]->GetValue().utf8_string(), "\"" + child + "\"");
  EXPECT_FALSE(frame->IsEnabled());

  // Ctrl+PageDown walks to the Relationships page, which reads its foreign key as it shows.
  Sheet()->m_pageGeneral->m_values[0]->SetFocus();
  Pump();
  Press(WXK_PAGEDOWN, wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return Sheet()->CurrentPage() == SchemaPage::Relationships; }));
  CRelationshipsPage* rel = Sheet()->m_pageRelationships;
  ASSERT_EQ(rel->m_list->GetItemCount(), 6);
  EXPECT_EQ(Row(rel->m_list, 1), (std::vector<std::string>{"PK column name ", "\"" + parent + "\".\"id\""}));

  // Ctrl+C in the list copies the selected row, its columns joined by a tab.
  rel->m_list->SetFocus();
  Pump();
  Press('c', wxMOD_CONTROL);
  std::string copied;
  if (wxTheClipboard->Open()) {
    wxTextDataObject text;
    if (wxTheClipboard->GetData(text)) copied = text.GetText().utf8_string();
    wxTheClipboard->Close();
  }
  EXPECT_EQ(copied, "FK column name \t\"" + child + "\".\"pid\"");

  // A click on the "Property" header sorts the rows; the first click after a load descends.
  ClickPoint(rel->m_list, wxPoint(20, 6));
  ASSERT_TRUE(WaitFor([&] { return rel->m_list->GetItemText(0).utf8_string() == "Update rule "; }))
      << rel->m_list->GetItemText(0).utf8_string();
  EXPECT_EQ(rel->m_list->GetItemText(5).utf8_string(), "Delete rule ");

  // Esc closes the sheet; the main frame takes input again.
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !SheetShown(); }));
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General"}));

  // The context menu's "&Indexes" opens the sheet on that page.
  ASSERT_TRUE(ChooseFromContextMenu(view, ReadyPoint(table), "i"));
  ASSERT_TRUE(WaitFor([&] { return SheetShown(); }));
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::Indexes);
  CIndexesKeysPage* idx = Sheet()->m_pageIndexes;
  EXPECT_EQ(idx->m_comboName->GetValue().utf8_string(), prefix + "_pid");
  // Typing in the name box picks the next index whose name starts so.
  idx->m_comboName->SetFocus();
  Pump();
  kvtest::Type((prefix + "_z").c_str());
  ASSERT_TRUE(WaitFor([&] { return idx->m_comboName->GetSelection() == 1; }));
  EXPECT_EQ(Row(idx->m_list, 1), (std::vector<std::string>{"pid", "Asc"}));
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !SheetShown(); }));

  // Edit > Properties from the keyboard: Alt+E opens the menu, P (Paste is greyed) picks it.
  FocusNode(table);
  MenuBarItem('e', 'p');
  ASSERT_TRUE(WaitFor([&] { return SheetShown(); }));
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::General);
  Press(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !SheetShown(); }));
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(ExplorerPropertiesInput, ContextMenuDefinitionOfAViewRunsItsSource) {
  if (!Open(kDrivers[1])) KV_REQUIRE_SERVER(std::string(), "PostgreSQL");
  const std::string v = prefix + "_v";
  Exec(db, "create view " + v + " as select 'kv input view' as marker");
  cleanup.push_back("drop view " + v);
  ASSERT_TRUE(NewLaidOutWindow()) << ::testing::PrintToString(boxes);
  const wxTreeItemId item = Select({"Views", v});
  ASSERT_TRUE(item.IsOk());
  ASSERT_TRUE(ChooseFromContextMenu(view, ReadyPoint(item), "d"));
  ASSERT_TRUE(WaitFor([&] { return f->m_pQryView->GetLength() > 0; }));
  ASSERT_TRUE(WaitForRun());
  EXPECT_NE(f->m_pQryView->GetText().utf8_string().find("FROM pg_catalog.pg_views"), std::string::npos);
  EXPECT_NE(f->Panes()->Text()->GetText().utf8_string().find("kv input view"), std::string::npos);
}

}  // namespace
}  // namespace kvtest
