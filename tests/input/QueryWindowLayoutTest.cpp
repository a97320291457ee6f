// The layout of query windows as a user meets it: windows opened through File > New > Query with
// New Connection > Connection String... with the string typed into the dialog, on PostgreSQL
// and MariaDB, must show their bars and panes inside the window, take the typed SQL in the
// editor, and show the result grid below it after F5.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/TileLayout.h"
#include "app/ui/MainFrame.h"
#include "app/ui/TabbedClient.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildToolBar.h"
#include "querywin/ui/HideableSplitterWnd.h"
#include "querywin/Profile.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/Prompts.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/ConnectTestHost.h"
#include "support/ConnectionStringWindow.h"
#include "support/MainFrameTest.h"
#include "support/OtherSession.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::Settle;

// Where the toolkit really placed a window: its allocation, which is what the screen shows.
// A size that the window's layout set but the toolkit never applied leaves the pane blank.
wxSize Allocated(wxWindow* w) {
  struct Rect {
    int x, y, width, height;
  };
  using Fn = void (*)(void*, Rect*);
  static auto allocation = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
  if (allocation == nullptr || w->GetHandle() == nullptr) return wxDefaultSize;
  Rect r{};
  allocation(w->GetHandle(), &r);
  return wxSize(r.width, r.height);
}

// What is wrong with the place of `w` inside `outer` (empty when nothing is).
std::string Misplaced(const char* name, wxWindow* w, const wxRect& outer) {
  std::ostringstream out;
  if (w == nullptr) return std::string(name) + " missing; ";
  const wxRect r = w->GetScreenRect();
  if (!w->IsShownOnScreen()) out << name << " not shown; ";
  if (r.width <= 0 || r.height <= 0) out << name << " has no size; ";
  if (!outer.Contains(r))
    out << name << " (" << r.x << "," << r.y << " " << r.width << "x" << r.height << ") outside ("
        << outer.x << "," << outer.y << " " << outer.width << "x" << outer.height << "); ";
  const wxSize a = Allocated(w);
  if (a != wxDefaultSize && (a.x != r.width || a.y != r.height))
    out << name << " laid out at " << r.width << "x" << r.height << " but shown at " << a.x << "x" << a.y << "; ";
  return out.str();
}

class QueryWindowLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    kvtest::NoteAndDeclineBoxes(boxes);
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(0, 0, 1400, 1000);
    frame->Show();
    Settle(20);
  }
  void TearDown() override {
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    kvtest::DestroyQuietly(frame);
    Settle(10);
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
      return (request.style & wxYES_NO) ? wxYES : wxOK;
    });
  }

  CChildFrame* OpenThroughConnectionString(const std::string& connect) {
    return kvtest::OpenThroughConnectionString(frame, connect);
  }

  // Everything wrong with the window's layout: its bars and panes must lie inside the tab, the
  // explorer left of the editor, and (with a result) the grid below them.
  std::string LayoutFaults(CChildFrame* f, bool withResult) {
    std::string faults;
    wxWindow* book = frame->GetClientWindow();
    faults += Misplaced("window", f, book->GetScreenRect());
    const wxRect inside = f->GetScreenRect();
    faults += Misplaced("toolbar", f->m_wndToolBar, inside);
    // A disconnected window shows neither the catalog bar nor the explorer.
    if (f->m_wndReBar->IsShown()) faults += Misplaced("catalog bar", f->m_wndReBar, inside);
    faults += Misplaced("panes", f->m_wndSplitterOuter, inside);
    faults += Misplaced("status bar", f->m_pStatusBar, inside);
    faults += Misplaced("editor", f->m_pQryView, inside);
    const wxRect editor = f->m_pQryView->GetScreenRect();
    if (f->m_bObjectExplorerVisible) {
      faults += Misplaced("explorer", f->m_pSchemaView, inside);
      if (f->m_pSchemaView->GetScreenRect().GetRight() >= editor.x) faults += "the editor overlaps the explorer; ";
    }
    if (f->m_wndToolBar->GetScreenRect().GetBottom() > f->m_wndSplitterOuter->GetScreenRect().y)
      faults += "the toolbar overlaps the panes; ";
    if (withResult) {
      CMSHFlexGrid* grid = f->Panes() ? f->Panes()->ActiveGrid() : nullptr;
      faults += Misplaced("result grid", grid, inside);
      if (grid && grid->GetScreenRect().y <= editor.GetBottom()) faults += "the grid is not below the editor; ";
      if (grid && grid->GetScreenRect().GetBottom() >= f->m_pStatusBar->GetScreenRect().y)
        faults += "the grid runs under the status bar; ";
    }
    return faults;
  }

  // Waits until the program has nothing more to do on its own (no queued work for a while), at
  // most `ms`: an arrangement that keeps laying windows out never gets there.
  static bool WaitUntilQuiet(int ms = 60000) {
    int quiet = 0;
    return kvtest::WaitFor([&] {
      quiet = wxTheApp->HasPendingEvents() ? 0 : quiet + 1;
      return quiet >= 50;
    }, ms);
  }

  // What is wrong with the tab sets of a tiled arrangement: every window is a tab of a set, the
  // sets lie side by side inside the notebook, each shows its front window (laid out with a few
  // lines of its editor when the tiles are `usable`), and the active window is in front of its
  // set.
  std::string TilingFaults(bool usable = true) {
    std::ostringstream out;
    auto* book = dynamic_cast<CTabbedClient*>(frame->GetClientWindow());
    if (book == nullptr) return "no notebook";
    if (book->GetPageCount() != frame->m_childFrames.size()) out << "windows missing from the tabs; ";
    std::vector<wxRect> shown;
    for (IQueryWindow* w : frame->m_childFrames) {
      CChildFrame* f = w->GetChildFrame();
      if (!f->IsShownOnScreen()) continue;
      const std::string title = f->GetDocumentTitle().utf8_string();
      if (usable) {
        const std::string faults = LayoutFaults(f, false);
        if (!faults.empty()) out << title << ": " << faults;
        const int lines = f->m_pQryView->TextHeight(0);
        if (f->m_pQryView->GetClientSize().y < 3 * lines) out << title << ": editor shows less than three lines; ";
      } else if (!book->GetScreenRect().Contains(f->GetScreenRect())) {
        out << title << " lies outside the notebook; ";
      }
      for (const wxRect& r : shown)
        if (r.Intersects(f->GetScreenRect())) out << title << " overlaps another window; ";
      shown.push_back(f->GetScreenRect());
    }
    if (static_cast<int>(shown.size()) != book->TabSetCount())
      out << shown.size() << " windows shown for " << book->TabSetCount() << " tab sets; ";
    IQueryWindow* active = frame->GetActiveQueryWindow();
    if (active == nullptr || !active->GetFrameWindow()->IsShownOnScreen()) out << "the active window is hidden; ";
    return out.str();
  }

  // Window menu (Alt+W) and one of its items by its key.
  void WindowMenu(char key) {
    IQueryWindow* active = frame->GetActiveQueryWindow();
    kvtest::FocusForInput(active ? static_cast<wxWindow*>(active->GetChildFrame()->m_pQryView) : frame);
    ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'w'));
    kvtest::Press(key);
  }

  bool WaitForRun(CChildFrame* f) {
    return kvtest::WaitFor([f] { return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting(); },
                           120000);
  }

  // The focus is in the editor, typed SQL lands there, and F5 shows its result in a grid laid
  // out below the editor.
  void TypeAndRun(CChildFrame* f, const std::string& what) {
    SCOPED_TRACE(what);
    const std::string sql = "select 1 as a, 2 as b union all select 3, 4";
    kvtest::Type(sql.c_str());
    EXPECT_EQ(f->m_pQryView->GetText().utf8_string(), sql);
    kvtest::Press(WXK_F5);
    ASSERT_TRUE(kvtest::WaitFor([f] { return f->GridCount() == 1; }, 60000)) << f->RunData()->MessagesCopy();
    ASSERT_TRUE(WaitForRun(f));
    EXPECT_EQ(f->Panes()->Caption(), "Results grid #1 of 1; 2 row(s); 2 col(s)");
    EXPECT_TRUE(kvtest::WaitFor([&] { return LayoutFaults(f, true).empty(); }, 10000)) << LayoutFaults(f, true);
    f->m_pDocument->View()->SetSavePoint();
  }

  CMainFrame* frame = nullptr;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
};

}  // namespace

// The first window of a run, a second one on another server, and one after Close All: each is
// laid out, has the focus in its editor, and shows its result below the editor.
TEST_F(QueryWindowLayout, WindowsOpenedWithATypedConnectionStringAreLaidOutAndTakeTyping) {
  const std::string pg = kvtest::PgConnectString();
  const std::string maria = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(pg, "PostgreSQL");
  KV_REQUIRE_SERVER(maria, "MariaDB");

  CChildFrame* first = OpenThroughConnectionString(pg);
  ASSERT_NE(first, nullptr) << ::testing::PrintToString(boxes);
  ASSERT_TRUE(first->IsConnected());
  EXPECT_TRUE(kvtest::WaitFor([&] { return LayoutFaults(first, false).empty(); })) << LayoutFaults(first, false);
  TypeAndRun(first, "the first window, PostgreSQL");

  CChildFrame* second = OpenThroughConnectionString(maria);
  ASSERT_NE(second, nullptr) << ::testing::PrintToString(boxes);
  ASSERT_TRUE(second->IsConnected());
  EXPECT_TRUE(kvtest::WaitFor([&] { return LayoutFaults(second, false).empty(); })) << LayoutFaults(second, false);
  TypeAndRun(second, "the second window, MariaDB");

  // Close All (Shift+Ctrl+F4), then a window again.
  kvtest::PressKey(second->m_pQryView, WXK_F4, wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.empty(); }, 20000)) << ::testing::PrintToString(boxes);
  Settle(10);
  CChildFrame* third = OpenThroughConnectionString(pg);
  ASSERT_NE(third, nullptr) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(kvtest::WaitFor([&] { return LayoutFaults(third, false).empty(); })) << LayoutFaults(third, false);
  TypeAndRun(third, "a window after Close All, PostgreSQL");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}



// Twelve windows opened through the connection-string dialog, tiled on a 1400x1000 frame and on
// a smaller one: tiling ends, every window shows in a tab set of its own, and where the tiles
// leave room for a usable window each has its bars and a few lines of editor.
TEST_F(QueryWindowLayout, TwelveWindowsTileIntoTabSetsOfTheirOwn) {
  const std::string folder = kvtest::MakeTempDir("tile");
  for (int i = 0; i < 12; ++i) {
    CChildFrame* f = OpenThroughConnectionString(kvtest::SqliteConnectString(folder + "/w" + std::to_string(i) + ".db"));
    ASSERT_NE(f, nullptr) << i << ": " << ::testing::PrintToString(boxes);
  }
  auto* book = dynamic_cast<CTabbedClient*>(frame->GetClientWindow());
  ASSERT_NE(book, nullptr);
  kvtest::Watchdog dog("tiling twelve windows", std::chrono::seconds(240));

  struct Step {
    wxSize frameSize;
    char key;  // Window menu: Tile Horizontally (h) or Tile Vertically (t)
  };
  for (const Step& step : {Step{{1400, 1000}, 'h'}, Step{{1400, 1000}, 't'}, Step{{1000, 700}, 'h'}, Step{{1000, 700}, 't'}}) {
    SCOPED_TRACE(std::to_string(step.frameSize.x) + "x" + std::to_string(step.frameSize.y) + " " + step.key);
    frame->SetSize(step.frameSize);
    ASSERT_TRUE(WaitUntilQuiet());
    WindowMenu(step.key);
    ASSERT_TRUE(WaitUntilQuiet()) << "tiling does not end";
    EXPECT_EQ(book->TabSetCount(), 12);
    // Whether the tiles of this notebook leave room for a usable window.
    CChildFrame* any = frame->m_childFrames.front()->GetChildFrame();
    const wxSize area = book->GetClientSize();
    const std::vector<int> plan = kv::PlanTiles(12, step.key == 'h', area.x, area.y, [&](int w, int h) {
      return any->IsUsableAt(wxSize(w, h - book->GetTabCtrlHeight()));
    });
    const int most = *std::max_element(plan.begin(), plan.end());
    const bool usable = any->IsUsableAt(wxSize(area.x / static_cast<int>(plan.size()), area.y / most - book->GetTabCtrlHeight()));
    EXPECT_TRUE(kvtest::WaitFor([&] { return TilingFaults(usable).empty(); }, 10000)) << TilingFaults(usable);
  }
  // Cascade (C) gathers them again.
  WindowMenu('c');
  ASSERT_TRUE(WaitUntilQuiet());
  EXPECT_EQ(book->TabSetCount(), 1);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// Tile Vertically on an 800x560 main window scrolls the editors sideways to their carets at the
// end of a long line; with the main window its size again, Ctrl+Q gathers them. An editor whose
// lines now fit shows them from column 1; one whose line still does not fit keeps its caret in
// view.
TEST_F(QueryWindowLayout, EditorsShowTheirTextFromColumnOneOnceItFitsAfterTiling) {
  const std::string folder = kvtest::MakeTempDir("scroll");
  const std::string fits = "select col_one, col_two, col_three from some_table";
  const std::string tooLong = "select " + std::string(300, 'x') + " from some_table";
  std::vector<CChildFrame*> windows;
  for (const std::string& text : {fits, tooLong}) {
    CChildFrame* f = OpenThroughConnectionString(kvtest::SqliteConnectString(folder + "/w" + std::to_string(windows.size()) + ".db"));
    ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
    // Typed in, a second line below it, the caret back at the end of the first line.
    kvtest::Type(text.c_str());
    kvtest::Press(WXK_RETURN);
    kvtest::Type("where col_one = 1");
    kvtest::Press(WXK_HOME, wxMOD_CONTROL);
    kvtest::Press(WXK_END);
    ASSERT_EQ(f->m_pQryView->GetCurrentPos(), static_cast<int>(text.size()));
    f->m_pDocument->View()->SetSavePoint();
    windows.push_back(f);
  }
  auto caretShown = [](CQryView* v) {
    const int x = v->PointFromPosition(v->GetCurrentPos()).x;
    return x >= 0 && x < v->GetClientSize().x;
  };

  const wxSize full = frame->GetSize();
  frame->SetSize(800, 560);
  ASSERT_TRUE(WaitUntilQuiet());
  WindowMenu('t');
  ASSERT_TRUE(WaitUntilQuiet());
  // Each window in turn (Window menu, its number): its editor scrolls to show the caret.
  for (size_t i = 0; i < windows.size(); ++i) {
    WindowMenu(static_cast<char>('1' + i));
    ASSERT_TRUE(WaitUntilQuiet());
    CQryView* v = windows[i]->m_pQryView;
    ASSERT_GT(v->GetXOffset(), 0) << "window " << i + 1 << " is not scrolled sideways at " << v->GetClientSize().x;
  }

  frame->SetSize(full);
  ASSERT_TRUE(WaitUntilQuiet());
  kvtest::PressKey(windows.back()->m_pQryView, 'q', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntilQuiet());
  auto* book = dynamic_cast<CTabbedClient*>(frame->GetClientWindow());
  EXPECT_EQ(book->TabSetCount(), 1);
  for (size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE("window " + std::to_string(i + 1));
    WindowMenu(static_cast<char>('1' + i));
    ASSERT_TRUE(WaitUntilQuiet());
    CQryView* v = windows[i]->m_pQryView;
    EXPECT_TRUE(caretShown(v));
    if (i == 0)
      EXPECT_EQ(v->GetXOffset(), 0);
    else
      EXPECT_GT(v->GetXOffset(), 0);
  }
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// Window > Arrange > Disconnected with the connected window active: the two disconnected
// windows are tiled and each is the one in front of its tab set. Close All with pending
// transactions brings the windows that hold one forward the same way before it asks.
TEST_F(QueryWindowLayout, ArrangedWindowsAreInFrontOfTheirTabSets) {
  const std::string pg = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(pg, "PostgreSQL");
  CChildFrame* connected = OpenThroughConnectionString(pg);
  ASSERT_NE(connected, nullptr) << ::testing::PrintToString(boxes);
  std::vector<CChildFrame*> disconnected;
  for (int i = 0; i < 2; ++i) {
    // File > New > Query Disconnected (Ctrl+Shift+D).
    kvtest::PressKey(frame->GetActiveQueryWindow()->GetChildFrame()->m_pQryView, 'd', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.size() == 2u + i; }));
    disconnected.push_back(frame->m_childFrames.back()->GetChildFrame());
    ASSERT_TRUE(disconnected.back()->m_bDisconnected);
  }
  // Back to the connected window (Window menu, its number), then Arrange > Disconnected.
  WindowMenu('1');
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->GetActiveQueryWindow() == connected; }));
  WindowMenu('a');
  kvtest::Press('d');
  ASSERT_TRUE(WaitUntilQuiet());
  auto* book = dynamic_cast<CTabbedClient*>(frame->GetClientWindow());
  EXPECT_EQ(book->TabSetCount(), 2);
  for (CChildFrame* f : disconnected) EXPECT_TRUE(f->IsShownOnScreen()) << f->GetDocumentTitle().utf8_string();
  EXPECT_FALSE(connected->IsShownOnScreen());
  EXPECT_EQ(frame->GetActiveQueryWindow(), frame->m_childFrames.back());
  EXPECT_EQ(TilingFaults(), "");

  // Two windows in manual commit with a transaction open, the active one in autocommit.
  const std::string table = "kv_front_" + std::to_string(getpid());
  kvtest::Exec(pg, "create table " + table + " (i integer)");
  WindowMenu('c');
  ASSERT_TRUE(WaitUntilQuiet());
  std::vector<CChildFrame*> pending;
  kv::AppProfile().WriteInt("Options\\New Connections\\Transactions", "Auto Commit", 0);
  for (int i = 0; i < 2; ++i) {
    CChildFrame* f = OpenThroughConnectionString(pg);
    ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
    kvtest::Type(("insert into " + table + " values (" + std::to_string(i) + ")").c_str());
    kvtest::Press(WXK_F5);
    ASSERT_TRUE(kvtest::WaitFor([f] { return f->m_bTransactionOpen; }, 60000)) << f->RunData()->MessagesCopy();
    ASSERT_TRUE(WaitForRun(f));
    f->m_pDocument->View()->SetSavePoint();
    pending.push_back(f);
  }
  kv::AppProfile().WriteInt("Options\\New Connections\\Transactions", "Auto Commit", 1);
  WindowMenu('1');
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->GetActiveQueryWindow() == connected; }));

  // Close All (Shift+Ctrl+F4): at its question the windows with transactions are in front.
  std::string atQuestion = "not asked";
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    atQuestion.clear();
    for (CChildFrame* f : pending)
      if (!f->IsShownOnScreen()) atQuestion += f->GetDocumentTitle().utf8_string() + " hidden; ";
    if (connected->IsShownOnScreen()) atQuestion += "the autocommit window shown; ";
    boxes.push_back(r.text.utf8_string());
    return wxCANCEL;
  });
  kvtest::PressKey(connected->m_pQryView, WXK_F4, wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return atQuestion != "not asked"; }, 20000));
  EXPECT_EQ(atQuestion, "");
  EXPECT_EQ(frame->m_childFrames.size(), 5u);
  // Close All once more, rolling back (No): every window closes, the table can go.
  SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxNO : wxOK; });
  kvtest::PressKey(connected->m_pQryView, WXK_F4, wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.empty(); }, 20000));
  EXPECT_EQ(kvtest::OtherValue(pg, "select count(*) from " + table), "0");
  kvtest::Exec(pg, "drop table " + table);
}
