// The object explorer of a PostgreSQL window whose server process stops answering (SIGSTOP,
// always resumed by the test and by a watchdog). Opening a node reads the catalog off the
// window's thread: the program keeps painting and answering, and after a second the wait window
// says what it waits for. Its Cancel (Esc, Return, a click) leads out: a cancel the server does
// not answer drops the window's connection after the grace time (the window stays, disconnected,
// with its SQL, and says so; its property sheet closes), and the call left running closes that
// connection once the server answers; a cancel the server answers in time ends the fill, and
// with it Refresh, Find, Expand All or the property page that asked for it, with the window
// still connected. A server that answers shows no wait window.
#include <sql.h>
#include <sqlext.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ui/ExplorerFindDlg.h"
#include "explorer/ui/SchemaProperties.h"
#include "explorer/ui/SchemaView.h"
#include "live/OdbcLiveCases.h"
#include "platform/uithread/ServerWait.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/QryView.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "platform/grid/GridStore.h"
#include "support/MainFrameTest.h"
#include "support/ServerWaitActions.h"
#include "support/StoppedProcess.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"
#include "support/UserConnect.h"

using testing::HasSubstr;

namespace {

using namespace std::chrono_literals;
using kvtest::CancelBy;
using kvtest::ClickPoint;
using kvtest::Press;
using kvtest::PumpFor;
using kvtest::StoppedProcess;
using kvtest::TreeItemPoint;
using kvtest::WaitFor;

class FrozenExplorer : public ::testing::Test {
 protected:
  void SetUp() override {
    connect = kvtest::PgConnectString();
    KV_REQUIRE_SERVER(connect, "PostgreSQL");
    if (::geteuid() != 0) GTEST_SKIP() << "stopping the server's process takes root: it runs as its own user";
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    table = kvlive::UniqueName("fe");
    kvlive::Exec(db, "create table " + table + " (id integer primary key, name text)");
    label = table + " (public)";
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    kvtest::NoteAndDeclineBoxes(boxes);
    InstallQueryWindowConnector();
    frame = screen.Show(0, 0);
    ASSERT_NE(frame, nullptr);
  }

  void TearDown() override {
    // The servers run again before anything waits for them.
    stopped.clear();
    if (screen.Alive() && frame->m_pSchemaPropertiesSheet != nullptr && frame->m_pSchemaPropertiesSheet->IsShown())
      frame->m_pSchemaPropertiesSheet->OnClose();
    screen.End();
    if (db.IsOpen()) {
      try {
        kvlive::Exec(db, "drop table if exists " + table);
      } catch (...) {
      }
      SafeCloseDatabase(db);
    }
  }

  // A window opened as a user opens one, with its explorer on the screen, and its server process.
  bool OpenWindow(pid_t& pid) {
    f = kvtest::OpenWindowByConnectionString(frame, connect);
    if (f == nullptr) return false;
    // Without a window manager the toolkit places the panes anew only on a real resize.
    frame->SetSize(0, 0, 1400, 1001);
    PumpFor(50);
    frame->SetSize(0, 0, 1400, 1000);
    PumpFor(50);
    v = GetObjectExplorer(*f);
    if (v == nullptr || !WaitFor([&] { return v->IsShownOnScreen() && v->GetClientSize().x > 150; })) return false;
    tables = Folder("Tables");
    if (!Run("select pg_backend_pid() as pid")) return false;
    CMSHFlexGrid* grid = f->Panes()->Grid(1);
    pid = static_cast<pid_t>(std::atol(grid != nullptr ? grid->Store()->CellText(1, 1).c_str() : ""));
    return pid > 0 && tables.IsOk();
  }

  bool Run(const std::string& sql) {
    f->m_pQryView->SetText(wxString::FromUTF8(sql));
    f->m_pQryView->SetSelection(0, 0);
    kvtest::FocusForInput(f->m_pQryView);
    Press(WXK_F5);
    return WaitFor(
        [&] {
          return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting() && f->Execution()->RunCompleted();
        },
        60000);
  }

  std::shared_ptr<StoppedProcess> Stop(pid_t pid) {
    stopped.push_back(std::make_shared<StoppedProcess>(pid));
    return stopped.back();
  }

  wxTreeItemId Folder(const std::string& text) { return v->FindItemByLabel(v->GetRootItem(), text); }
  wxTreeItemId TableItem() { return v->FindItemByLabel(tables, label); }
  bool Filled(const wxTreeItemId& item) { return v->NodeOf(item) != nullptr && v->NodeOf(item)->bFilled; }

  // A click on a node, once the tree has the keyboard and the node is the caret.
  void Select(const wxTreeItemId& item) {
    ClickPoint(v, TreeItemPoint(v, item));
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == v && v->GetCaret() == item; }));
  }
  // The middle of a node's expand button.
  wxPoint ButtonPoint(const wxTreeItemId& item) {
    const wxPoint at = TreeItemPoint(v, item);
    int left = -1, right = -1;
    for (int x = at.x; x >= 0; --x) {
      int flags = 0;
      const bool onButton = v->HitTest(wxPoint(x, at.y), flags) == item && (flags & wxTREE_HITTEST_ONITEMBUTTON);
      if (onButton && right < 0) right = x;
      if (onButton) left = x;
      if (!onButton && right >= 0) break;
    }
    return wxPoint((left + right) / 2, at.y);
  }

  std::string Status() const { return f->m_pStatusBar->GetStatusText(0).utf8_string(); }
  std::string Editor() const { return f->m_pQryView->GetText().utf8_string(); }
  std::string Messages() const { return f->RunData()->MessagesCopy(); }
  CSchemaPropertiesSheet* Sheet() const { return frame->m_pSchemaPropertiesSheet; }
  bool SheetShown() const { return Sheet() != nullptr && Sheet()->IsShown(); }

  // Whether the server still has a process by that number.
  std::string ServerHas(pid_t pid) {
    std::string count;
    try {
      CRecordsetEx rs(&db);
      rs.OpenQuery("select count(*) from pg_stat_activity where pid = " + std::to_string(pid), 0);
      rs.GetFieldValue(0, count);
    } catch (...) {
      count = "no answer";
    }
    return count;
  }

  std::string connect, table, label;
  CKVDatabase db;
  kvtest::FrameOnStoppedServers screen;
  CMainFrame* frame = nullptr;
  CChildFrame* f = nullptr;
  CSchemaView* v = nullptr;
  wxTreeItemId tables;
  std::vector<std::shared_ptr<StoppedProcess>> stopped;
  std::vector<std::string> boxes;
};

// The progress window of Find and Expand All, while one is up.
CSearchProgressDlg* ProgressWindow() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<CSearchProgressDlg*>(w); d != nullptr && !d->IsBeingDeleted()) return d;
  return nullptr;
}

// What the test saw of a wait, from the wait's own event loop.
struct SeenWait {
  bool up = false;
  std::chrono::milliseconds after{0};
  std::string text;
  int ticks = 0, paints = 0, ticksLater = 0, paintsLater = 0;
};

}  // namespace

// A table opened with the Right arrow, '+' or a click on its button while the server is stopped,
// or its Relationships page shown: the wait window comes within seconds and says what is read,
// while the program keeps answering (a timer fires, the editor repaints). Esc, a click on Cancel
// or Return leads out: the server does not answer the cancel, so after the grace time the window
// drops its connection, shows itself disconnected with its SQL and says why; the node stays
// unopened, and the property sheet of the window's connection closes. Once the server runs
// again, the call left behind ends and closes that connection.
TEST_F(FrozenExplorer, AWaitOnAStoppedServerShowsTheWaitWindowAndCancelDropsTheConnection) {
  kv::wait::SetCancelGraceTime(1s);
  enum class Act { RightArrow, Plus, Button, RelationshipsPage };
  struct Case {
    const char* what;
    Act act;
    CancelBy cancel;
    const char* waited;  // before the table's label
  } cases[] = {
      {"Right arrow", Act::RightArrow, CancelBy::Esc, "Reading the columns of "},
      {"plus", Act::Plus, CancelBy::Click, "Reading the columns of "},
      {"button", Act::Button, CancelBy::Return, "Reading the columns of "},
      {"Relationships page", Act::RelationshipsPage, CancelBy::Click, "Reading the relationships of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", then " + kvtest::CancelByName(c.cancel));
    boxes.clear();
    pid_t pid = 0;
    ASSERT_TRUE(OpenWindow(pid)) << ::testing::PrintToString(boxes);
    kvtest::WaitWindowWatch watch;
    // A server that answers: the folder opens without a wait window.
    Select(tables);
    Press(WXK_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return v->IsExpanded(tables) && !v->HasPendingInserts(); }));
    const wxTreeItemId item = TableItem();
    ASSERT_TRUE(item.IsOk());
    Select(item);
    const wxPoint button = ButtonPoint(item);
    ASSERT_GE(button.x, 0);
    if (c.act == Act::RelationshipsPage) {
      // Alt+Enter shows the General page, which reads nothing.
      Press(WXK_RETURN, wxMOD_ALT);
      ASSERT_TRUE(WaitFor([&] { return SheetShown(); }));
      kvtest::FocusForInput(Sheet()->m_pageGeneral->m_values[0]);
    }
    EXPECT_TRUE(watch.shown.empty()) << ::testing::PrintToString(watch.shown);
    const std::string sql = Editor();

    std::shared_ptr<StoppedProcess> server = Stop(pid);
    ASSERT_TRUE(server->Stopped());
    auto live = std::make_shared<kvtest::Liveliness>(f->m_pQryView);
    auto seen = std::make_shared<SeenWait>();
    const auto pressed = std::chrono::steady_clock::now();
    kvtest::WhenServerWait([seen, live, pressed, how = c.cancel](wxDialog* d) {
      seen->up = true;
      seen->after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
      seen->text = kvtest::ServerWaitText(d);
      seen->ticks = live->ticks;
      seen->paints = live->paints;
      // A while later the program still answers; then the user cancels.
      kvtest::Later(600, [seen, live, how] {
        seen->ticksLater = live->ticks;
        seen->paintsLater = live->paints;
        if (wxDialog* shown = kvtest::ServerWaitWindow()) kvtest::CancelWait(shown, how);
      });
    });
    {
      kvtest::Watchdog watchdog(std::string(c.what) + " on a stopped server", 90s);
      switch (c.act) {
        case Act::RightArrow: Press(WXK_RIGHT); break;
        case Act::Plus: Press('+', wxMOD_SHIFT); break;
        case Act::Button: ClickPoint(v, button); break;
        case Act::RelationshipsPage: Press(WXK_PAGEDOWN, wxMOD_CONTROL); break;
      }
      ASSERT_TRUE(WaitFor([&] { return seen->ticksLater > 0 && kvtest::ServerWaitWindow() == nullptr; }, 30000));
    }
    // The node was not opened and can be opened again.
    EXPECT_FALSE(v->IsExpanded(item));
    EXPECT_FALSE(Filled(item));
    EXPECT_TRUE(v->ItemHasChildren(item));

    ASSERT_TRUE(seen->up) << "no wait window";
    EXPECT_LT(seen->after, 5s);
    EXPECT_EQ(seen->text, c.waited + label + "...");
    EXPECT_EQ(watch.shown, std::vector<std::string>{seen->text});
    // The program went on while the call waited: before the wait window came and after. (How
    // often the test's timer got its turn is up to the machine's load; that it came again and
    // again is not.)
    EXPECT_GE(seen->ticks, 2);
    EXPECT_GT(seen->paints, 0);
    EXPECT_GT(seen->ticksLater, seen->ticks);
    EXPECT_GT(seen->paintsLater, seen->paints);

    // The window goes on disconnected, with its SQL, and says why; the sheet went with the
    // connection it showed.
    ASSERT_TRUE(WaitFor([&] { return f->m_bDisconnected; }));
    EXPECT_EQ(Status(), "Disconnected");
    EXPECT_EQ(Editor(), sql);
    EXPECT_THAT(Messages(), HasSubstr("\"" + seen->text.substr(0, seen->text.size() - 3) +
                                      "\": the connection was dropped without waiting"));
    EXPECT_TRUE(WaitFor([&] { return !SheetShown() && frame->IsEnabled(); }));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

    // The server answers again: the call left behind ends and closes the connection.
    server->Resume();
    EXPECT_TRUE(WaitFor([&] { return ServerHas(pid) == "0"; }, 60000)) << ServerHas(pid);
  }
}

// A cancel that the server answers in time (it runs again right after Esc) ends the fill and
// what asked for it, and nothing more: Find and Expand All end without opening another node,
// Refresh leaves the folder unopened, and a property page stays unread in a sheet that goes on
// working. The window stays connected, nothing is reported, and what was left unopened opens
// at the next try without a wait window.
TEST_F(FrozenExplorer, ACancelAnsweredInTimeEndsFindExpandAllRefreshAndThePropertyPage) {
  kv::wait::SetCancelGraceTime(20s);
  pid_t pid = 0;
  ASSERT_TRUE(OpenWindow(pid)) << ::testing::PrintToString(boxes);
  const wxTreeItemId root = v->GetRootItem();
  struct Case {
    const char* what;
    std::function<void()> prepare;  // while the server answers
    std::function<void()> act;      // while it is stopped
    std::function<std::string()> waited;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"Find",
       [] {},
       [&] {
         Select(root);
         kvtest::WhenModal([&](wxDialog* d) {
           auto* dialog = dynamic_cast<CEditDatabaseObjFindDlg*>(d);
           ASSERT_NE(dialog, nullptr);
           dialog->m_comboFind->SetValue(wxString::FromUTF8(table));
           kvtest::ClickWindow(dialog->m_btnFindNext);
         });
         Press('F', wxMOD_CONTROL);
         EXPECT_TRUE(WaitFor([&] { return !v->m_bSearchRunning; }, 30000));
       },
       [&] { return "Reading the folder Tables..."; },
       [&] {
         // The search ended at the canceled fill: nothing found, nothing selected, nothing said.
         EXPECT_EQ(v->GetCaret(), root);
         EXPECT_FALSE(Filled(tables));
       }},
      {"Expand All",
       [] {},
       [&] {
         ASSERT_TRUE(kvtest::ChooseFromContextMenu(v, TreeItemPoint(v, root), "e"));
         EXPECT_TRUE(WaitFor([&] { return !v->m_bExpandingAll; }, 30000));
       },
       [&] { return "Reading the folder Tables..."; },
       [&] {
         // The walk ended there: no folder after it was opened.
         EXPECT_FALSE(Filled(tables));
         EXPECT_FALSE(Filled(Folder("Views")));
         EXPECT_FALSE(v->IsExpanded(tables));
       }},
      {"Refresh",
       [&] {
         Select(tables);
         Press(WXK_RIGHT);
         ASSERT_TRUE(WaitFor([&] { return Filled(tables) && v->IsExpanded(tables); }));
       },
       [&] {
         Press(WXK_F8);
         EXPECT_TRUE(WaitFor([&] { return !v->m_bRefreshing; }, 30000));
       },
       [&] { return "Reading the folder Tables..."; },
       [&] {
         // The folder lost its old children and was not filled again: it stays closed and
         // opens again at the next try.
         EXPECT_FALSE(Filled(tables));
         EXPECT_FALSE(v->IsExpanded(tables));
         EXPECT_EQ(v->GetChildrenCount(tables, false), 0u);
         Select(tables);
         Press(WXK_RIGHT);
         EXPECT_TRUE(WaitFor([&] { return v->IsExpanded(tables) && TableItem().IsOk(); }));
       }},
      {"Relationships page",
       [&] {
         const wxTreeItemId item = TableItem();
         ASSERT_TRUE(item.IsOk());
         Select(item);
         Press(WXK_RETURN, wxMOD_ALT);
         ASSERT_TRUE(WaitFor([&] { return SheetShown(); }));
         ASSERT_EQ(Sheet()->CurrentPage(), SchemaPage::General);
       },
       [&] {
         kvtest::FocusForInput(Sheet()->m_pageGeneral->m_values[0]);
         Press(WXK_PAGEDOWN, wxMOD_CONTROL);
         EXPECT_TRUE(WaitFor([&] { return Sheet()->CurrentPage() == SchemaPage::Relationships; }));
       },
       [&] { return "Reading the relationships of " + label + "..."; },
       [&] {
         // The sheet stays and goes on working: the page is empty and reads when shown again.
         ASSERT_TRUE(SheetShown());
         CRelationshipsPage* page = Sheet()->m_pageRelationships;
         EXPECT_FALSE(page->IsLoaded());
         EXPECT_EQ(page->m_comboName->GetCount(), 0u);
         kvtest::FocusForInput(page->m_list);
         Press(WXK_PAGEDOWN, wxMOD_CONTROL);
         ASSERT_TRUE(WaitFor([&] { return Sheet()->CurrentPage() == SchemaPage::Indexes; }));
         EXPECT_EQ(Sheet()->m_pageIndexes->m_comboName->GetValue().utf8_string(), table + "_pkey");
         kvtest::FocusForInput(Sheet()->m_pageIndexes->m_editIsPrimaryKey);
         Press(WXK_PAGEUP, wxMOD_CONTROL);
         ASSERT_TRUE(WaitFor([&] { return Sheet()->CurrentPage() == SchemaPage::Relationships; }));
         EXPECT_TRUE(page->IsLoaded());
         EXPECT_EQ(page->m_comboName->GetValue().utf8_string(), "<No data>");
         kvtest::FocusForInput(page->m_list);
         Press(WXK_ESCAPE);
         EXPECT_TRUE(WaitFor([&] { return !SheetShown(); }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    kvtest::WaitWindowWatch watch;
    c.prepare();
    ASSERT_TRUE(watch.shown.empty()) << ::testing::PrintToString(watch.shown);
    std::shared_ptr<StoppedProcess> server = Stop(pid);
    ASSERT_TRUE(server->Stopped());
    auto seen = std::make_shared<SeenWait>();
    kvtest::WhenServerWait([seen, server](wxDialog* d) {
      seen->up = true;
      seen->text = kvtest::ServerWaitText(d);
      kvtest::CancelWait(d, CancelBy::Esc);
      // The server runs again well within the grace time: it answers the cancel.
      server->Resume();
    });
    {
      kvtest::Watchdog watchdog(std::string(c.what) + " on a stopped server", 90s);
      c.act();
    }
    server->Resume();
    ASSERT_TRUE(seen->up) << "no wait window";
    EXPECT_EQ(watch.shown, std::vector<std::string>{c.waited()});
    EXPECT_FALSE(kvtest::ServerWaitWindow());
    EXPECT_FALSE(f->m_bDisconnected);
    EXPECT_TRUE(f->IsConnected());
    c.check();
    EXPECT_EQ(watch.shown.size(), 1u) << ::testing::PrintToString(watch.shown);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    EXPECT_EQ(ProgressWindow(), nullptr);
  }
  EXPECT_TRUE(frame->IsEnabled());
}

// Find and Expand All on a stopped server: the wait window that comes while the search waits for
// a folder stands beside the search's progress window, not over it, so its Stop stays in sight
// and takes a click, which cancels the wait as the wait window's Cancel does; the search ends
// once the server answers.
TEST_F(FrozenExplorer, TheProgressWindowsStopStaysInSightAndReachBesideTheWaitWindow) {
  kv::wait::SetCancelGraceTime(20s);
  pid_t pid = 0;
  ASSERT_TRUE(OpenWindow(pid)) << ::testing::PrintToString(boxes);
  const wxTreeItemId root = v->GetRootItem();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<bool()> running;
  };
  const Case cases[] = {
      {"Find",
       [&] {
         Select(root);
         kvtest::WhenModal([&](wxDialog* d) {
           auto* dialog = dynamic_cast<CEditDatabaseObjFindDlg*>(d);
           ASSERT_NE(dialog, nullptr);
           dialog->m_comboFind->SetValue(wxString::FromUTF8(table));
           kvtest::ClickWindow(dialog->m_btnFindNext);
         });
         Press('F', wxMOD_CONTROL);
       },
       [&] { return v->m_bSearchRunning; }},
      {"Expand All", [&] { ASSERT_TRUE(kvtest::ChooseFromContextMenu(v, TreeItemPoint(v, root), "e")); },
       [&] { return v->m_bExpandingAll; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    std::shared_ptr<StoppedProcess> server = Stop(pid);
    ASSERT_TRUE(server->Stopped());
    struct Seen {
      bool up = false, progressShown = false, apart = false, stopped = false;
      std::string waitText;
    };
    auto seen = std::make_shared<Seen>();
    kvtest::WhenServerWait([seen, server](wxDialog* d) {
      seen->up = true;
      CSearchProgressDlg* progress = ProgressWindow();
      if (progress != nullptr) {
        seen->progressShown = progress->IsShownOnScreen() && progress->m_btnStop->IsShownOnScreen();
        seen->apart = !progress->GetScreenRect().Intersects(d->GetScreenRect());
        // The user clicks Stop where it shows.
        kvtest::ClickWindow(progress->m_btnStop);
        seen->stopped = progress->m_bStop;
        if (wxDialog* shown = kvtest::ServerWaitWindow()) seen->waitText = kvtest::ServerWaitText(shown);
      }
      // The server answers the cancel.
      server->Resume();
    });
    {
      kvtest::Watchdog watchdog(std::string(c.what) + " on a stopped server", 90s);
      c.act();
      EXPECT_TRUE(WaitFor([&] { return seen->up && !c.running(); }, 60000));
    }
    server->Resume();
    ASSERT_TRUE(seen->up) << "no wait window";
    EXPECT_TRUE(seen->progressShown);
    EXPECT_TRUE(seen->apart) << "the wait window stands over the progress window";
    EXPECT_TRUE(seen->stopped) << "the click did not reach Stop";
    EXPECT_THAT(seen->waitText, HasSubstr("Canceling..."));
    EXPECT_FALSE(kvtest::ServerWaitWindow());
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(f->IsConnected());
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  }
}
