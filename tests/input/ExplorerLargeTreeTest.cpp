// The object explorer over a database of 5,000 tables of two columns each, in a real query
// window driven through the X server: Esc stops a Find that looks at columns as the Stop button
// does, the first click after Expand All from the root's menu selects what it hits, and End in
// the fully expanded tree (15,000 nodes) shows the last node on the screen.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "connection/ui/ConnectDialogs.h"
#include "explorer/SchemaItems.h"
#include "explorer/ui/ExplorerFindDlg.h"
#include "explorer/ui/SchemaView.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "support/ConnectTestHost.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::ClickPoint;
using kvtest::Press;
using kvtest::PumpFor;
using kvtest::TreeItemPoint;
using kvtest::WaitFor;

constexpr int kTables = 5000;

class ExplorerLargeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = kvtest::MakeTempDir("large") + "/tables.db";
    connect = kvtest::SqliteConnectString(path);
    {
      CKVDatabase db;
      ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
      db.ExecuteSQL("begin");
      for (int i = 0; i < kTables; ++i) db.ExecuteSQL(("create table t" + std::to_string(10000 + i) + " (id integer, label text)").c_str());
      db.ExecuteSQL("commit");
      SafeCloseDatabase(db);
    }
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    InstallQueryWindowConnector();
    SetConnectPrompts(std::make_shared<kvtest::ScriptedPrompts>());
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxOK;
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(wxRect(0, 0, 1400, 1000));
    frame->Show();
    PumpFor(50);
    frame->m_bNextConnectNoPrompt = true;
    IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(connect));
    PumpFor(50);
    ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
    f = w->GetChildFrame();
    ASSERT_TRUE(f->IsConnected());
    // Without a window manager the toolkit places the panes anew only on a real resize.
    frame->SetSize(wxRect(0, 0, 1400, 1001));
    PumpFor(50);
    frame->SetSize(wxRect(0, 0, 1400, 1000));
    PumpFor(50);
    v = GetObjectExplorer(*f);
    ASSERT_NE(v, nullptr);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = v->GetFirstChild(v->GetRootItem(), cookie); c.IsOk(); c = v->GetNextChild(v->GetRootItem(), cookie))
      if (UnsortedFolderKind(v->KindOf(c)) == kKindTablesFolder) tables = c;
    ASSERT_TRUE(tables.IsOk());
  }
  void TearDown() override {
    if (frame != nullptr) {
      for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
        w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
        w->GetChildFrame()->RequestClose();
      }
      PumpFor(20);
      frame->Destroy();
      PumpFor(20);
    }
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  // Tables whose columns were read.
  int FilledTables() {
    int filled = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = v->GetFirstChild(tables, cookie); c.IsOk(); c = v->GetNextChild(tables, cookie))
      if (SchemaNode* n = v->NodeOf(c); n != nullptr && n->bFilled) ++filled;
    return filled;
  }

  // Expand All from the root's context menu, waited for.
  void ExpandAllFromTheRootsMenu() {
    ASSERT_TRUE(kvtest::ChooseFromContextMenu(v, TreeItemPoint(v, v->GetRootItem()), "e"));
    ASSERT_TRUE(WaitFor([&] { return !v->m_bExpandingAll && FilledTables() == kTables; }, 120000));
    ASSERT_TRUE(v->IsExpanded(v->GetLastChild(tables)));
  }

  // What the screen shows of the tree's client area now.
  std::vector<unsigned long> OnScreen() {
    return kvtest::ScreenPixels(wxRect(v->ClientToScreen(wxPoint(0, 0)), v->GetClientSize()));
  }

  std::string connect;
  std::vector<std::string> boxes;
  CMainFrame* frame = nullptr;
  CChildFrame* f = nullptr;
  CSchemaView* v = nullptr;
  wxTreeItemId tables;
};

// Find with "Look at columns and parameters" reads the columns of every table on its way; Esc
// in the progress window ends it within a second or two, as Stop does, and nothing is reported.
TEST_F(ExplorerLargeTree, EscStopsAFindThatReadsEveryTablesColumns) {
  ClickPoint(v, TreeItemPoint(v, v->GetRootItem()));
  ASSERT_EQ(v->GetCaret(), v->GetRootItem());
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CEditDatabaseObjFindDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    kvtest::Type("no_such_name");
    if (!dialog->m_chkColumns->GetValue()) kvtest::ClickWindow(dialog->m_chkColumns);
    kvtest::ClickWindow(dialog->m_btnFindNext);
  });
  // The search runs inside the key press that started it, handling waiting events once a
  // second: a watch started now presses Esc once it is well on its way and notes when it ends.
  // The watch may still be looking when the test ends: it holds nothing of the test's own then.
  struct Watch {
    CSchemaView* view;
    std::function<int()> filled;
    std::chrono::steady_clock::time_point pressed, ended;
    int filledAtEsc = 0;
    int triesLeft = 2400;
  };
  auto state = std::make_shared<Watch>(Watch{v, [this] { return FilledTables(); }, {}, {}});
  auto look = std::make_shared<std::function<void()>>();
  *look = [state, again = std::weak_ptr<std::function<void()>>(look)] {
    const auto next = again.lock();
    if (!next || --state->triesLeft < 0) return;
    CSchemaView* view = state->view;
    const bool pressed = state->pressed != std::chrono::steady_clock::time_point();
    if (!pressed && view->m_bSearchRunning && state->filled() > 50) {
      state->filledAtEsc = state->filled();
      state->pressed = std::chrono::steady_clock::now();
      wxUIActionSimulator().Char(WXK_ESCAPE);
    } else if (pressed && !view->m_bSearchRunning) {
      state->ended = std::chrono::steady_clock::now();
      return;
    }
    kvtest::Later(50, *next);
  };
  kvtest::Later(50, *look);
  Press('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return !v->m_bSearchRunning && state->ended != std::chrono::steady_clock::time_point(); },
                      120000));
  ASSERT_GT(state->filledAtEsc, 0) << "the search ended before Esc was pressed";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(state->ended - state->pressed).count();
  EXPECT_LT(took, 3000) << "the search went on " << took << " ms after Esc";
  EXPECT_LT(FilledTables(), kTables);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(frame->IsEnabled());
}

// Expand All from the root's context menu opens every table (15,000 nodes); the very next left
// click selects the node under the pointer, and End goes to the last node, scrolled into view
// and shown on the screen.
TEST_F(ExplorerLargeTree, ExpandAllThenAClickSelectsAndEndShowsTheLastNode) {
  ExpandAllFromTheRootsMenu();
  // A column of the third table, on the screen below the root.
  wxTreeItemIdValue cookie;
  wxTreeItemId table = v->GetFirstChild(tables, cookie);
  for (int i = 0; i < 2; ++i) table = v->GetNextChild(tables, cookie);
  const wxTreeItemId column = v->GetFirstChild(table, cookie);
  ASSERT_TRUE(column.IsOk());
  wxRect rect;
  ASSERT_TRUE(v->GetBoundingRect(column, rect, true));
  ClickPoint(v, rect.GetPosition() + wxPoint(std::min(8, rect.width / 2), rect.height / 2));
  EXPECT_EQ(v->GetCaret(), column) << v->GetItemText(v->GetCaret()).utf8_string();
  EXPECT_TRUE(v->IsSelected(column));
  EXPECT_EQ(v->GetSelectedCount(), 1);

  PumpFor(300);
  const std::vector<unsigned long> top = OnScreen();
  ASSERT_FALSE(top.empty()) << "the screen could not be read";
  Press(WXK_END);
  wxTreeItemId last = v->GetRootItem();
  while (v->IsExpanded(last) && v->GetLastChild(last).IsOk()) last = v->GetLastChild(last);
  ASSERT_TRUE(WaitFor([&] { return v->GetCaret() == last; }, 5000)) << v->GetItemText(v->GetCaret()).utf8_string();
  EXPECT_TRUE(v->IsSelected(last));
  EXPECT_EQ(v->GetSelectedCount(), 1);
  PumpFor(300);
  ASSERT_TRUE(v->GetBoundingRect(last, rect, true));
  EXPECT_TRUE(wxRect(v->GetClientSize()).Contains(rect)) << "the last node is at " << rect.y;
  // The screen changed with the scroll, and shows what a full repaint of the tree draws.
  const std::vector<unsigned long> shown = OnScreen();
  v->Refresh();
  v->Update();
  PumpFor(300);
  EXPECT_TRUE(shown != top) << "End left the screen as it was";
  EXPECT_TRUE(shown == OnScreen()) << "the screen did not show the tree after End";
}

}  // namespace
