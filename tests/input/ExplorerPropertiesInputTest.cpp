// The user's way to the explorer's definitions and the schema property sheet, with real input
// on a private display: a click on a table and Alt+Enter, the tree's context menu and its
// items' mnemonics, Edit > Properties from the keyboard, Ctrl+PageDown through the pages,
// Ctrl+C in a page's list and Esc to close; Definition of a PostgreSQL view from its context
// menu running in text.
#include "support/ExplorerWindowFixture.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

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
  // Waits (pumping) until done() holds; false after 30 s.
  template <class F>
  bool Until(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      wxTheApp->Yield(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Pump();
    return true;
  }
  // The centre of a node's text on the screen.
  wxPoint NodePoint(const wxTreeItemId& item) {
    view->EnsureVisible(item);
    Pump();
    wxRect rect;
    EXPECT_TRUE(view->GetBoundingRect(item, rect, true));
    return view->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
  }
  // Clicks the node once the display puts the tree under the pointer there (the window's
  // layout reaches the display after the toolkit's sizes).
  void Click(const wxTreeItemId& item, int button = wxMOUSE_BTN_LEFT) {
    const wxPoint point = NodePoint(item);
    EXPECT_TRUE(Until([&] {
      sim.MouseMove(point);
      wxPoint at;
      return wxFindWindowAtPointer(at) == view;
    }));
    sim.MouseClick(button);
  }
  // Clicks a node that is not yet selected (a click on the selected one would start editing its
  // label) and waits until the tree has the keyboard.
  void FocusNode(const wxTreeItemId& item) {
    if (view->GetCaret() == item) {
      const wxTreeItemId other = view->GetItemParent(item);
      Click(other);
      EXPECT_TRUE(Until([&] { return view->GetCaret() == other; }));
    }
    Click(item);
    EXPECT_TRUE(Until([&] { return wxWindow::FindFocus() == view && view->GetCaret() == item; }))
        << "focus " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName().utf8_string() : "none") << " caret "
        << (view->GetCaret() == item) << " active " << frame->IsActive() << " label " << view->GetItemText(view->GetCaret()).utf8_string();
  }
  // Does `open` (which opens a menu) and, once the menu shows, types `keys`.
  void InMenu(const std::function<void()>& open, const std::function<void()>& keys) {
    bool shown = false, typed = false;
    auto onOpen = [&shown](wxMenuEvent& e) {
      shown = true;
      e.Skip();
    };
    view->Bind(wxEVT_MENU_OPEN, onOpen);
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (!shown || typed) return;
      typed = true;
      keys();
    });
    timer.Start(50);
    open();
    EXPECT_TRUE(Until([&] { return typed; }));
    timer.Stop();
    view->Unbind(wxEVT_MENU_OPEN, onOpen);
    frame->Unbind(wxEVT_MENU_OPEN, onOpen);
    Pump();
  }
  // The node's context menu, and the item of the mnemonic in it.
  void ContextMenuItem(const wxTreeItemId& item, int mnemonic) {
    InMenu([&] { Click(item, wxMOUSE_BTN_RIGHT); }, [&] { sim.Char(mnemonic); });
  }
  // A new window, once its explorer column has its width on the screen.
  bool NewLaidOutWindow() {
    if (NewWindow() == nullptr) return false;
    return Until([&] { return view->IsShownOnScreen() && view->GetClientSize().x > 150; });
  }
  bool SheetShown() const { return Sheet() != nullptr && Sheet()->IsShown(); }

  wxUIActionSimulator sim;
};

TEST_F(ExplorerPropertiesInput, KeysAndMenusOpenTheSheetOnItsPages) {
  ASSERT_TRUE(Open(kDrivers[0]));
  const std::string parent = prefix + "_parent", child = prefix + "_child";
  Exec(db, "create table " + parent + " (id integer primary key, name text)");
  Exec(db, "create table " + child + " (id integer primary key, pid integer references " + parent + " (id))");
  Exec(db, "create index " + prefix + "_pid on " + child + " (pid)");
  cleanup = {"drop table " + child, "drop table " + parent};
  ASSERT_TRUE(NewLaidOutWindow()) << ::testing::PrintToString(boxes);
  const wxTreeItemId table = Select({"Tables", child});
  ASSERT_TRUE(table.IsOk());
  view->HandleClickSelection(view->GetRootItem(), 0);

  // A click on the table and Alt+Enter: the General page of the table.
  FocusNode(table);
  sim.Char(WXK_RETURN, wxMOD_ALT);
  ASSERT_TRUE(Until([&] { return SheetShown(); }));
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::General);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General", "Relationships", "Indexes", "Permissions"}));
  EXPECT_EQ(Sheet()->m_pageGeneral->m_values[0]->GetValue().utf8_string(), "\"" + child + "\"");
  EXPECT_FALSE(frame->IsEnabled());

  // Ctrl+PageDown walks to the Relationships page, which reads its foreign key as it shows.
  Sheet()->m_pageGeneral->m_values[0]->SetFocus();
  Pump();
  sim.Char(WXK_PAGEDOWN, wxMOD_CONTROL);
  ASSERT_TRUE(Until([&] { return Sheet()->CurrentPage() == SchemaPage::Relationships; }));
  CRelationshipsPage* rel = Sheet()->m_pageRelationships;
  ASSERT_EQ(rel->m_list->GetItemCount(), 6);
  EXPECT_EQ(Row(rel->m_list, 1), (std::vector<std::string>{"PK column name ", "\"" + parent + "\".\"id\""}));

  // Ctrl+C in the list copies the selected row, its columns joined by a tab.
  rel->m_list->SetFocus();
  Pump();
  sim.Char('c', wxMOD_CONTROL);
  Pump();
  std::string copied;
  if (wxTheClipboard->Open()) {
    wxTextDataObject text;
    if (wxTheClipboard->GetData(text)) copied = text.GetText().utf8_string();
    wxTheClipboard->Close();
  }
  EXPECT_EQ(copied, "FK column name \t\"" + child + "\".\"pid\"");

  // Esc closes the sheet; the main frame takes input again.
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(Until([&] { return !SheetShown(); }));
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General"}));

  // The context menu's "&Indexes" opens the sheet on that page.
  ContextMenuItem(table, 'i');
  ASSERT_TRUE(Until([&] { return SheetShown(); }));
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::Indexes);
  EXPECT_EQ(Sheet()->m_pageIndexes->m_comboName->GetValue().utf8_string(), prefix + "_pid");
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(Until([&] { return !SheetShown(); }));

  // Edit > Properties from the keyboard: Alt+E opens the menu, P (Paste is greyed) picks it.
  FocusNode(table);
  InMenu([&] { sim.Char('e', wxMOD_ALT); }, [&] { sim.Char('p'); });

  ASSERT_TRUE(Until([&] { return SheetShown(); }));
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::General);
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(Until([&] { return !SheetShown(); }));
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
  ContextMenuItem(item, 'd');
  ASSERT_TRUE(Until([&] { return f->m_pQryView->GetLength() > 0; }));
  ASSERT_TRUE(WaitForRun());
  EXPECT_NE(f->m_pQryView->GetText().utf8_string().find("FROM pg_catalog.pg_views"), std::string::npos);
  EXPECT_NE(f->Panes()->Text()->GetText().utf8_string().find("kv input view"), std::string::npos);
}

}  // namespace
}  // namespace kvtest
