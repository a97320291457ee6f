// Every item of the menu bar, of the toolbar and of every context menu of a connected query
// window, walked with the focus in each pane: an item that stands enabled must have a command
// handler on the route its command takes. A handler bound for every id (one that passes on what
// it does not know) does not count.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MDIClientWnd.h"
#include "app/ui/MainFrame.h"
#include "common/ui/CommandState.h"
#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ui/SchemaView.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/ChildToolBar.h"
#include "querywin/ui/CommandMenu.h"
#include "querywin/ui/CommandRouting.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"
#include "querywin/ui/CFStatusBar.h"
#include "support/MainFrameTest.h"
#include "support/QueryWindowFixture.h"
#include "support/TestEnv.h"

namespace {

using kvtest::Pump;
using kvtest::PumpUntil;

// A handler bound for the command's id (or a range holding it) on one of the windows the
// command passes, from `start` up to the top-level window.
bool HandledOnRoute(wxWindow* start, int command) {
  for (wxWindow* w = start; w; w = w->GetParent()) {
    for (wxEvtHandler* h = w->GetEventHandler(); h; h = h->GetNextHandler()) {
      size_t cookie = 0;
      for (wxDynamicEventTableEntry* e = h->GetFirstDynamicEntry(cookie); e; e = h->GetNextDynamicEntry(cookie)) {
        if (e->m_eventType != wxEVT_MENU || e->m_id == wxID_ANY) continue;
        const int last = e->m_lastId == wxID_ANY ? e->m_id : e->m_lastId;
        if (command >= e->m_id && command <= last) return true;
      }
    }
    if (w->IsTopLevel()) break;
  }
  return false;
}

class CommandWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxNO : wxOK; });
    path = kvtest::MakeTempDir("walk") + "/w.db";
    connect = kvtest::SqliteConnectString(path);
    {
      CKVDatabase db;
      ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
      db.ExecuteSQL("create table t (id integer primary key, label text)");
      db.ExecuteSQL("insert into t values (1, 'one')");
      db.ExecuteSQL("create view v as select * from t");
      SafeCloseDatabase(db);
    }
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
    IQueryWindow* w = frame->NewQueryWindow();
    ASSERT_NE(w, nullptr);
    f = w->GetChildFrame();
    ASSERT_TRUE(f->Connect(connect.c_str(), nullptr, false, false, false));
    Pump();
    // Whatever a context menu shows is checked in place of the user, who chooses nothing.
    kvcmd::SetPopupMenuAnswerer([this](wxWindow* owner, wxMenu& menu) {
      CommandMenu* shown = CommandMenu::Showing();
      Check("popup of " + wxString(owner->GetClassInfo()->GetClassName()).utf8_string(), owner, menu,
            [shown](int id) { return shown ? shown->CommandOf(id) : id; });
      ++popups;
      return wxID_NONE;
    });
  }
  void TearDown() override {
    kvcmd::SetPopupMenuAnswerer(nullptr);
    kvtest::DestroyQuietly(frame);
    Pump();
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  void Check(const std::string& where, wxWindow* start, wxMenu& menu, const std::function<int(int)>& commandOf) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
      if (item->IsSeparator()) continue;
      if (wxMenu* sub = item->GetSubMenu()) {
        Check(where, start, *sub, commandOf);
        continue;
      }
      ++items;
      if (!item->IsEnabled()) continue;
      ++enabled;
      const int command = commandOf(item->GetId());
      EXPECT_TRUE(HandledOnRoute(start, command))
          << where << ": \"" << item->GetItemLabel().utf8_string() << "\" (" << command << ") is enabled and nothing handles it";
    }
  }

  // The menu bar as it stands when its menus open, and the toolbar as the idle update leaves it.
  void WalkBarAndToolbar(const std::string& where) {
    Pump();
    wxMenuBar* bar = frame->GetMenuBar();
    wxWindow* target = kvcmd::CommandTarget(*f);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
      bar->GetMenu(i)->UpdateUI();
      Check(where + " menu " + bar->GetMenuLabelText(i).utf8_string(), target, *bar->GetMenu(i),
            [](int id) { return id; });
    }
    f->m_wndToolBar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    for (wxToolBar* group : f->m_wndToolBar->Groups()) {
      for (size_t i = 0; i < group->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = group->GetToolByPos(static_cast<int>(i));
        if (tool->IsSeparator() || !tool->IsEnabled() || tool->GetId() == qwid::kQuickWindows) continue;
        EXPECT_TRUE(HandledOnRoute(target, tool->GetId()))
            << where << ": toolbar button \"" << tool->GetLabel().utf8_string() << "\" is enabled and nothing handles it";
      }
    }
  }

  void ContextMenu(wxWindow* w) {
    wxContextMenuEvent e(wxEVT_CONTEXT_MENU, w->GetId(), wxDefaultPosition);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
    Pump();
  }

  std::string path, connect;
  CMainFrame* frame = nullptr;
  CChildFrame* f = nullptr;
  int popups = 0, items = 0, enabled = 0;
};

}  // namespace

TEST_F(CommandWalk, NoEnabledItemOfAConnectedWindowIsDead) {
  // Some SQL with results and an error, so that the run's commands have something to act on.
  f->m_pQryView->SetText("select * from t;\nselect * from nosuch;");
  kvcmd::RunCommand(f, qwid::kExecute);
  ASSERT_TRUE(PumpUntil([&] { return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting(); }));
  f->m_pQryView->SetSelection(0, 6);
  ResultPanes* panes = f->Panes();
  ASSERT_NE(panes, nullptr);

  // The editor.
  f->ActivateEditorPane();
  WalkBarAndToolbar("editor");
  ContextMenu(f->m_pQryView);

  // The result pane: its grid, then its messages text.
  if (!panes->CaptionIsGrid()) kvcmd::RunCommand(f, qwid::kMessagesOrGrid);
  f->ActivateResultPane();
  WalkBarAndToolbar("grid");
  kvcmd::RunCommand(f, qwid::kMessagesOrGrid);
  ASSERT_TRUE(panes->CaptionIsMessages());
  panes->Text()->SetFocus();
  f->ActivateResultPane();
  WalkBarAndToolbar("messages");
  ContextMenu(panes->Text());

  // The object explorer, on each kind of node the database shows.
  CSchemaView* v = GetObjectExplorer(*f);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->GetRootItem().IsOk());
  f->ActivateObjectExplorerPane();
  wxTreeItemId tables = v->FindItemByLabel(v->GetRootItem(), "Tables");
  ASSERT_TRUE(tables.IsOk());
  v->Expand(tables);
  Pump();
  wxTreeItemId table = v->FindItemByLabel(tables, "t");
  ASSERT_TRUE(table.IsOk());
  v->Expand(table);
  Pump();
  wxTreeItemIdValue cookie;
  wxTreeItemId column = v->GetFirstChild(table, cookie);
  for (wxTreeItemId node : {v->GetRootItem(), tables, table, column}) {
    if (!node.IsOk()) continue;
    v->HandleClickSelection(node, 0);
    WalkBarAndToolbar("explorer node " + v->GetItemText(node).utf8_string());
    ContextMenu(v);
  }

  // The toolbar's drop-down menus and the client area's menu.
  for (int tool : {qwid::kQueryWithCurrentConnection, qwid::kFileOpen, qwid::kFileSave, qwid::kReconnect,
                   qwid::kExecuteAndSaveAs, qwid::kQuickWindows}) {
    wxToolBar* group = f->m_wndToolBar->GroupOf(tool);
    ASSERT_NE(group, nullptr);
    wxCommandEvent e(wxEVT_TOOL_DROPDOWN, tool);
    e.SetEventObject(group);
    group->GetEventHandler()->ProcessEvent(e);
    Pump();
  }
  frame->m_wndMDIClient->ShowContextMenu(wxPoint(10, 10));

  // Everything was reached, and much of it is at work.
  EXPECT_EQ(popups, 2 + 4 + 6 + 1);
  EXPECT_GT(items, 400);
  EXPECT_GT(enabled, 100);
}
