// The object explorer over a database of 5,000 tables of two columns each (and over PostgreSQL
// with 3,000 tables of twenty), in a real query window driven through the X server: Esc stops a
// Find that looks at columns as the Stop button does, Expand All shows its progress and keeps
// the window painting until Esc or Stop ends it (or a fill is refused on the way), the first
// click after a whole Expand All from the root's menu selects what it hits, and End in the fully
// expanded tree (15,000 nodes) shows the last node on the screen.
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ResourceGuard.h"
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
#include "support/FakeMemory.h"
#include "support/OtherSession.h"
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
  // The database of the test: its connection string and its number of tables.
  virtual void MakeDatabase() {
    const std::string path = kvtest::MakeTempDir("large") + "/tables.db";
    connect = kvtest::SqliteConnectString(path);
    tableCount = kTables;
    CKVDatabase db;
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    db.ExecuteSQL("begin");
    for (int i = 0; i < kTables; ++i) db.ExecuteSQL(("create table t" + std::to_string(10000 + i) + " (id integer, label text)").c_str());
    db.ExecuteSQL("commit");
    SafeCloseDatabase(db);
  }

  void SetUp() override {
    MakeDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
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
  std::vector<unsigned long> OnScreen() { return OnScreen(v); }
  // What the screen shows of the tree's client area once the tree has drawn all it was asked
  // to (a big tree takes its time, the more so under a sanitizer).
  std::vector<unsigned long> OnScreenWhenDrawn() {
    EXPECT_TRUE(WaitFor([this] { return kvtest::DrawnOnScreen(v); }, 60000)) << "the tree never finished drawing";
    return OnScreen();
  }
  static std::vector<unsigned long> OnScreen(wxWindow* w) {
    return kvtest::ScreenPixels(wxRect(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize()));
  }

  // The progress window of a running Expand All, when one is up.
  static CSearchProgressDlg* ExpandAllProgress() {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<CSearchProgressDlg*>(w);
          d != nullptr && d->IsShown() && d->GetTitle() == "Expanding Object Explorer...")
        return d;
    return nullptr;
  }

  // Expand All reads the columns of one table after another. While it goes on, a progress
  // window says how far it is, and the window paints: the opened tables show in the tree on the
  // screen and the progress window's screen follows the walk. Esc in the progress window ends
  // it; a second Expand All goes on from there until the Stop button ends it. Each time the
  // tables opened so far stay open, the rest stay closed and unread, no catalog call follows
  // the end, and nothing is reported.
  void EscOrStopEndsExpandAll() {
    PumpFor(300);
    const std::vector<unsigned long> closed = OnScreen();
    ASSERT_FALSE(closed.empty()) << "the screen could not be read";
    // The walk runs inside the command that started it: a watch started before it looks at the
    // screen twice while the walk is well on its way, then ends it, and notes when it has ended.
    // The watch may still be looking when the test ends: it holds nothing of the test's own then.
    struct Watch {
      CSchemaView* view;
      std::function<int()> filled;
      bool byEsc = true;
      int filledAtStart = 0, filledAtFirstLook = 0, filledAtEnd = 0, callsAtEnd = 0;
      std::vector<unsigned long> tree, progressFirst, progressLater;
      std::string progressText;
      bool ending = false, ended = false;
      int triesLeft = 2400;
    };
    for (const bool byEsc : {true, false}) {
      SCOPED_TRACE(byEsc ? "Esc" : "Stop");
      auto state = std::make_shared<Watch>();
      state->view = v;
      state->filled = [this] { return FilledTables(); };
      state->byEsc = byEsc;
      state->filledAtStart = FilledTables();
      auto look = std::make_shared<std::function<void()>>();
      *look = [state, again = std::weak_ptr<std::function<void()>>(look)] {
        const auto next = again.lock();
        if (!next || --state->triesLeft < 0) return;
        CSchemaView* view = state->view;
        CSearchProgressDlg* progress = ExpandAllProgress();
        if (!state->ending && view->m_bExpandingAll && progress != nullptr) {
          const int filled = state->filled();
          if (state->progressFirst.empty() && filled > state->filledAtStart + 50) {
            state->filledAtFirstLook = filled;
            state->tree = OnScreen(view);
            state->progressFirst = OnScreen(progress);
          } else if (!state->progressFirst.empty() && filled > state->filledAtFirstLook + 300) {
            state->progressLater = OnScreen(progress);
            state->progressText = progress->m_staticProgress->GetLabel().utf8_string();
            state->ending = true;
            wxUIActionSimulator sim;
            if (state->byEsc) {
              sim.Char(WXK_ESCAPE);
            } else {
              const wxSize size = progress->m_btnStop->GetSize();
              sim.MouseMove(progress->m_btnStop->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
              sim.MouseClick();
            }
          }
        } else if (state->ending && !view->m_bExpandingAll) {
          state->filledAtEnd = state->filled();
          state->callsAtEnd = view->CatalogCalls();
          state->ended = true;
          return;
        }
        kvtest::Later(50, *next);
      };
      kvtest::Later(50, *look);
      const int callsBefore = v->CatalogCalls();
      ASSERT_TRUE(kvtest::ChooseFromContextMenu(v, TreeItemPoint(v, v->GetRootItem()), "e"));
      // Out here the walk has not begun or is over.
      ASSERT_TRUE(WaitFor([&] { return state->ended || (!state->ending && v->CatalogCalls() > callsBefore); }, 120000));
      ASSERT_TRUE(state->ended) << "Expand All ran to its end unseen: no progress window, no events handled";
      PumpFor(300);

      // While it went on: the tree showed the opened tables, the progress window the walk.
      EXPECT_NE(state->tree, closed) << "the tree was not painted while Expand All went on";
      EXPECT_NE(state->progressLater, state->progressFirst) << "the progress window was not painted";
      EXPECT_EQ(state->progressText.rfind("Tables: ", 0), 0u) << state->progressText;
      EXPECT_NE(state->progressText.find(" of " + std::to_string(tableCount)), std::string::npos) << state->progressText;

      // It ended where it was: what was opened stays open, the rest is not read.
      const int filled = FilledTables();
      EXPECT_GT(filled, state->filledAtFirstLook);
      EXPECT_LT(filled, tableCount);
      EXPECT_EQ(filled, state->filledAtEnd);
      EXPECT_EQ(v->CatalogCalls(), state->callsAtEnd) << "catalog calls after the end";
      int open = 0;
      std::string openButUnread, readButClosed;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = v->GetFirstChild(tables, cookie); c.IsOk(); c = v->GetNextChild(tables, cookie)) {
        SchemaNode* n = v->NodeOf(c);
        ASSERT_NE(n, nullptr);
        const bool expanded = v->IsExpanded(c);
        open += expanded ? 1 : 0;
        if (expanded && !n->bFilled && openButUnread.empty()) openButUnread = v->GetItemText(c).utf8_string();
        if (!expanded && n->bFilled && readButClosed.empty()) readButClosed = v->GetItemText(c).utf8_string();
      }
      EXPECT_EQ(open, filled);
      EXPECT_EQ(openButUnread, "");
      EXPECT_EQ(readButClosed, "");
      EXPECT_EQ(ExpandAllProgress(), nullptr);
      EXPECT_TRUE(frame->IsEnabled());
      EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    }
  }

  std::string connect;
  int tableCount = 0;
  std::vector<std::string> boxes;
  CMainFrame* frame = nullptr;
  CChildFrame* f = nullptr;
  CSchemaView* v = nullptr;
  wxTreeItemId tables;
};

// The case as users met it: PostgreSQL, 3,000 tables of twenty columns each, in a database of
// the test's own.
class ExplorerLargeTreePostgreSql : public ExplorerLargeTree {
 protected:
  void MakeDatabase() override {
    server = kvtest::PgConnectString();
    KV_REQUIRE_SERVER(server, "PostgreSQL");
    const std::string in = ";Database=postgres;";
    const size_t at = server.find(in);
    ASSERT_NE(at, std::string::npos) << server;
    database = "kv_large_" + std::to_string(getpid());
    kvtest::Exec(server, "drop database if exists " + database);
    kvtest::Exec(server, "create database " + database);
    connect = server.substr(0, at) + ";Database=" + database + ";" + server.substr(at + in.size());
    tableCount = 3000;
    kvtest::Exec(connect,
                 "do $$ begin for i in 1.." + std::to_string(tableCount) +
                     " loop execute format('create table t%s (%s)', 10000 + i, (select string_agg(format('c%s "
                     "integer', j), ', ') from generate_series(1, 20) j)); end loop; end $$");
  }
  void TearDown() override {
    ExplorerLargeTree::TearDown();
    if (!database.empty()) kvtest::Exec(server, "drop database if exists " + database + " with (force)");
  }

  std::string server, database;
};

TEST_F(ExplorerLargeTreePostgreSql, EscOrStopEndsExpandAllWithWhatIsOpenSoFar) { EscOrStopEndsExpandAll(); }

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

// Expand All over 5,000 tables (two columns each) shows its progress and keeps the window
// painting until Esc or Stop ends it.
TEST_F(ExplorerLargeTree, EscOrStopEndsExpandAllWithWhatIsOpenSoFar) { EscOrStopEndsExpandAll(); }

// A fill refused on the way (the page file is full) ends Expand All: the refusal's box stands
// alone, with the progress window gone and the tree drawing again, the table it was refused for
// stays closed and unread, and the window takes input again.
TEST_F(ExplorerLargeTree, AFillRefusedOnTheWayEndsExpandAllAndItsBoxStandsAlone) {
  struct Watch {
    CSchemaView* view;
    std::function<int()> filled;
    std::unique_ptr<kvtest::FakeMemory> fullMemory;
    int triesLeft = 2400;
  };
  auto state = std::make_shared<Watch>(Watch{v, [this] { return FilledTables(); }, nullptr});
  // The machine's own figures come back however the test ends.
  struct Restore {
    std::shared_ptr<Watch> watch;
    ~Restore() {
      watch->fullMemory.reset();
      watch->triesLeft = 0;
    }
  } restore{state};
  auto look = std::make_shared<std::function<void()>>();
  *look = [state, again = std::weak_ptr<std::function<void()>>(look)] {
    const auto next = again.lock();
    if (!next || --state->triesLeft < 0) return;
    if (state->view->m_bExpandingAll && ExpandAllProgress() != nullptr && state->filled() > 50) {
      state->fullMemory = std::make_unique<kvtest::FakeMemory>(99);
      return;
    }
    kvtest::Later(50, *next);
  };
  kvtest::Later(50, *look);
  bool progressAtBox = true, frozenAtBox = true, expandingAtBox = false;
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    boxes.push_back(r.text.utf8_string());
    progressAtBox = ExpandAllProgress() != nullptr;
    frozenAtBox = v->IsFrozen();
    expandingAtBox = v->m_bExpandingAll;
    return wxOK;
  });
  const int callsBefore = v->CatalogCalls();
  ASSERT_TRUE(kvtest::ChooseFromContextMenu(v, TreeItemPoint(v, v->GetRootItem()), "e"));
  ASSERT_TRUE(WaitFor([&] { return !v->m_bExpandingAll && v->CatalogCalls() > callsBefore; }, 120000));
  PumpFor(200);
  ASSERT_EQ(boxes, std::vector<std::string>{kPageFileUsageWarning});
  EXPECT_TRUE(expandingAtBox);
  EXPECT_FALSE(progressAtBox) << "the progress window stood beside the box";
  EXPECT_FALSE(frozenAtBox) << "the tree was held from drawing under the box";
  state->fullMemory.reset();

  const int filled = FilledTables();
  EXPECT_GT(filled, 50);
  EXPECT_LT(filled, kTables);
  // The walk stopped at the first table left unread: the tables before it are open, it and
  // the rest are closed.
  int at = 0;
  std::string misplaced;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = v->GetFirstChild(tables, cookie); c.IsOk(); c = v->GetNextChild(tables, cookie), ++at)
    if (v->IsExpanded(c) != (at < filled) && misplaced.empty()) misplaced = v->GetItemText(c).utf8_string();
  EXPECT_EQ(misplaced, "") << "the first table open or closed out of turn";
  EXPECT_EQ(ExpandAllProgress(), nullptr);
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_FALSE(v->IsFrozen());
  // The tree takes a click again.
  ClickPoint(v, TreeItemPoint(v, tables));
  EXPECT_EQ(v->GetCaret(), tables);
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

  const std::vector<unsigned long> top = OnScreenWhenDrawn();
  ASSERT_FALSE(top.empty()) << "the screen could not be read";
  Press(WXK_END);
  wxTreeItemId last = v->GetRootItem();
  while (v->IsExpanded(last) && v->GetLastChild(last).IsOk()) last = v->GetLastChild(last);
  ASSERT_TRUE(WaitFor([&] { return v->GetCaret() == last; }, 5000)) << v->GetItemText(v->GetCaret()).utf8_string();
  EXPECT_TRUE(v->IsSelected(last));
  EXPECT_EQ(v->GetSelectedCount(), 1);
  // The screen changed with the scroll, and shows what a full repaint of the tree draws.
  const std::vector<unsigned long> shown = OnScreenWhenDrawn();
  ASSERT_TRUE(v->GetBoundingRect(last, rect, true));
  EXPECT_TRUE(wxRect(v->GetClientSize()).Contains(rect)) << "the last node is at " << rect.y;
  v->Refresh();
  v->Update();
  EXPECT_TRUE(shown != top) << "End left the screen as it was";
  EXPECT_TRUE(shown == OnScreenWhenDrawn()) << "the screen did not show the tree after End";
}

}  // namespace
