// The windows of the main frame reached as a user reaches them: the Window menu's numbered items
// with twelve windows, tiling (seven windows each in a pane of its own) and cascading tab sets,
// the Windows dialog, and Close All asking about a running batch and pending transactions on
// PostgreSQL before it closes what it may.
#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/TileLayout.h"
#include "app/ui/MainFrame.h"
#include "app/ui/TabbedClient.h"
#include "app/ui/WindowsDlg.h"
#include "common/ui/MessageBox.h"
#include "connection/ConnectSession.h"
#include "connection/RecordsetEx.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "resources/CommandIds.h"
#include "support/MainFrameTest.h"
#include "support/OtherSession.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::Settle;

class WindowMenusInput : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = std::make_shared<kv::MemoryProfile>();
    kv::SetAppProfile(profile);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return kvtest::NextAnswer(answers, (r.style & wxYES_NO) ? wxNO : wxOK);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(1200, 900);
    frame->Show();
    Settle(10);
  }
  void TearDown() override {
    kvtest::DestroyQuietly(frame);
    Settle(10);
    SetMessageBoxAnswerer(nullptr);
  }

  CChildFrame* Disconnected() {
    IQueryWindow* w = frame->NewQueryWindow({}, {}, {}, true);
    Settle(3);
    return w ? w->GetChildFrame() : nullptr;
  }

  CChildFrame* Connected(const std::string& connect, bool autoCommit) {
    profile->WriteInt("Options\\New Connections\\Transactions", "Auto Commit", autoCommit ? 1 : 0);
    IQueryWindow* w = frame->NewQueryWindow({}, {}, {}, true);
    Settle(3);
    if (w == nullptr) return nullptr;
    CChildFrame* f = w->GetChildFrame();
    if (!f->Connect(connect.c_str(), nullptr, false, false, false)) return nullptr;
    f->m_bDisconnected = false;
    Settle(3);
    return f;
  }

  // F5 in the window's editor with the text.
  void Run(CChildFrame* f, const std::string& sql) {
    f->m_pQryView->SetText(sql);
    // Nothing to save: the closes below ask only about runs and transactions.
    f->m_pDocument->View()->SetSavePoint();
    kvtest::PressKey(f->m_pQryView, WXK_F5);
  }
  bool WaitForRun(CChildFrame* f) {
    return kvtest::WaitFor([f] { return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting(); },
                           120000);
  }

  // The labels of the numbered items of the Window menu.
  std::vector<std::string> WindowItems(std::vector<int>* ids = nullptr) {
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenu* menu = bar->GetMenu(bar->FindMenu("Window"));
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->GetId() < kvid::kWindowItemFirst || item->GetId() > kvid::kWindowItemLast) continue;
      labels.push_back(item->GetItemLabel().utf8_string());
      if (ids) ids->push_back(item->GetId());
    }
    return labels;
  }

  std::shared_ptr<kv::MemoryProfile> profile;
  CMainFrame* frame = nullptr;
  std::vector<std::string> boxes;
  std::vector<int> answers;
};

using kvtest::Exec;
using kvtest::OtherValue;

}  // namespace

// Twelve windows: the Window menu numbers nine; the ninth stands for the window the user is in
// (or left last) beyond the ninth, and choosing it with its key goes back to that window.
TEST_F(WindowMenusInput, TwelveWindowsGiveNineItemsAndTheNinthFollowsTheActiveWindow) {
  std::vector<CChildFrame*> windows;
  for (int i = 0; i < 12; ++i) windows.push_back(Disconnected());
  ASSERT_EQ(frame->m_childFrames.size(), 12u);
  Settle(5);

  std::vector<int> ids;
  std::vector<std::string> labels = WindowItems(&ids);
  ASSERT_EQ(labels.size(), 9u);
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(labels[n - 1].rfind("&" + std::to_string(n) + " ", 0), 0u) << labels[n - 1];
    EXPECT_EQ(ids[n - 1], kvid::kWindowItemFirst + n - 1);
  }
  // The twelfth is active: the ninth item names it, with its own command.
  EXPECT_EQ(ids[8], kvid::kWindowItemFirst + 11);
  EXPECT_NE(labels[8].find(windows[11]->GetDocumentTitle().utf8_string()), std::string::npos) << labels[8];
  EXPECT_EQ(labels[8].rfind("&9 ", 0), 0u);

  // The eleventh, activated in the Windows dialog (Ctrl+W, its row, Enter).
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CWindowsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    wxListCtrl* list = dlg->List();
    ASSERT_EQ(list->GetItemCount(), 12);
    for (long i = 0; i < list->GetItemCount(); ++i)
      list->SetItemState(i, i == 10 ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    kvtest::PumpFor(50);
    kvtest::PressKey(list, WXK_RETURN);
  });
  kvtest::PressKey(windows[11]->m_pQryView, 'w', wxMOD_CONTROL);
  ASSERT_TRUE(kvtest::WaitFor([&] { return kvtest::ModalDialog() == nullptr && frame->GetActiveQueryWindow() == windows[10]; }, 10000));

  // Window menu (Alt+W), then 1: the first window. The eleventh was left while beyond the
  // ninth, so the ninth item now stands for it.
  kvtest::PressKey(windows[10]->m_pQryView, 'w', wxMOD_ALT);
  kvtest::Press('1');
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->GetActiveQueryWindow() == windows[0]; }, 5000));
  Settle(5);
  ids.clear();
  labels = WindowItems(&ids);
  ASSERT_EQ(labels.size(), 9u);
  EXPECT_EQ(ids[8], kvid::kWindowItemFirst + 10);
  EXPECT_NE(labels[8].find(windows[10]->GetDocumentTitle().utf8_string()), std::string::npos) << labels[8];

  // Window menu (Alt+W), then 9: the eleventh window again.
  kvtest::PressKey(windows[0]->m_pQryView, 'w', wxMOD_ALT);
  kvtest::Press('9');
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->GetActiveQueryWindow() == windows[10]; }, 5000));
  EXPECT_TRUE(boxes.empty());
}

// Tile Vertically shows three windows side by side, Tile Horizontally one above the other,
// Cascade gathers them into one tab set again.
TEST_F(WindowMenusInput, TilingShowsEveryWindowAndCascadeGathersThem) {
  std::vector<CChildFrame*> windows;
  for (int i = 0; i < 3; ++i) windows.push_back(Disconnected());
  auto* client = dynamic_cast<CTabbedClient*>(frame->GetClientWindow());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->TabSetCount(), 1);

  // Window menu (Alt+W), Tile Vertically (T).
  kvtest::PressKey(windows[2]->m_pQryView, 'w', wxMOD_ALT);
  kvtest::Press('t');
  Settle(10);
  EXPECT_EQ(client->TabSetCount(), 3);
  std::vector<wxRect> rects;
  for (CChildFrame* f : windows) {
    EXPECT_TRUE(f->IsShownOnScreen());
    rects.push_back(f->GetScreenRect());
  }
  const int width = client->GetClientSize().x;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rects[i].y, rects[0].y) << i;
    EXPECT_GT(rects[i].width, width / 4) << "an equal share";
    if (i > 0) {
      EXPECT_GE(rects[i].x, rects[i - 1].GetRight()) << "in window order, side by side";
    }
  }
  EXPECT_EQ(frame->GetActiveQueryWindow(), windows[2]);

  // Tile Horizontally (H): one above the other.
  kvtest::PressKey(windows[2]->m_pQryView, 'w', wxMOD_ALT);
  kvtest::Press('h');
  Settle(10);
  EXPECT_EQ(client->TabSetCount(), 3);
  for (int i = 1; i < 3; ++i) {
    EXPECT_TRUE(windows[i]->IsShownOnScreen());
    EXPECT_GE(windows[i]->GetScreenRect().y, windows[i - 1]->GetScreenRect().GetBottom()) << i;
  }

  // Cascade (C): one tab set, the active window in front.
  kvtest::PressKey(windows[2]->m_pQryView, 'w', wxMOD_ALT);
  kvtest::Press('c');
  Settle(10);
  EXPECT_EQ(client->TabSetCount(), 1);
  EXPECT_EQ(frame->GetActiveQueryWindow(), windows[2]);
  EXPECT_TRUE(windows[2]->IsShownOnScreen());
  EXPECT_FALSE(windows[0]->IsShownOnScreen());

  // Tiled again, then Ctrl+Q (Arrange All): one tab set again, the active window in front.
  kvtest::PressKey(windows[1]->m_pQryView, 'w', wxMOD_ALT);
  kvtest::Press('t');
  Settle(10);
  ASSERT_EQ(client->TabSetCount(), 3);
  kvtest::PressKey(windows[1]->m_pQryView, 'q', wxMOD_CONTROL);
  Settle(10);
  EXPECT_EQ(client->TabSetCount(), 1);
  EXPECT_EQ(frame->GetActiveQueryWindow(), windows[1]);
  EXPECT_TRUE(windows[1]->IsShownOnScreen());

  // The Quick Windows button does the same.
  kvtest::PressKey(windows[1]->m_pQryView, 'w', wxMOD_ALT);
  kvtest::Press('t');
  Settle(10);
  ASSERT_EQ(client->TabSetCount(), 3);
  ASSERT_TRUE(kvtest::ClickTool(windows[1]->m_wndToolBar, qwid::kQuickWindows));
  Settle(10);
  EXPECT_EQ(client->TabSetCount(), 1);
}

// Seven windows: Tile Vertically and Tile Horizontally give each its own tab set, laid out as
// the tiling rule says for the notebook's size (a grid where seven usable tiles do not fit in
// one line), every window on the screen beside the others. Ctrl+Q (Arrange All) gathers them
// into one tab set whose strip shows the active window's tab, also when it is the last of many.
TEST_F(WindowMenusInput, SevenWindowsTileEachInAPaneOfItsOwn) {
  std::vector<CChildFrame*> windows;
  for (int i = 0; i < 7; ++i) windows.push_back(Disconnected());
  auto* client = dynamic_cast<CTabbedClient*>(frame->GetClientWindow());
  ASSERT_NE(client, nullptr);
  for (const char key : {'t', 'h'}) {
    const bool horizontal = key == 'h';
    SCOPED_TRACE(horizontal ? "Tile Horizontally" : "Tile Vertically");
    kvtest::PressKey(windows[6]->m_pQryView, 'w', wxMOD_ALT);
    kvtest::Press(key);
    Settle(10);
    EXPECT_EQ(client->TabSetCount(), 7);
    const wxRect area = client->GetScreenRect();
    std::vector<wxRect> rects;
    for (CChildFrame* f : windows) {
      EXPECT_TRUE(f->IsShownOnScreen()) << f->GetDocumentTitle().utf8_string();
      const wxRect r = f->GetScreenRect();
      EXPECT_TRUE(area.Contains(r));
      for (const wxRect& other : rects) EXPECT_FALSE(other.Intersects(r));
      rects.push_back(r);
    }
    // The columns the rule gives for this notebook, windows of one kind being usable alike.
    const int strip = client->GetTabCtrlHeight();
    const std::vector<int> expected = kv::PlanTiles(7, horizontal, client->GetClientSize().x, client->GetClientSize().y,
                                                    [&](int w, int h) { return windows[0]->IsUsableAt(wxSize(w, h - strip)); });
    std::map<int, int> columns;  // left edge -> windows in that column
    for (const wxRect& r : rects) ++columns[r.x];
    std::vector<int> shown;
    for (const auto& [x, n] : columns) shown.push_back(n);
    EXPECT_EQ(shown, expected);
    EXPECT_GT(expected.size(), 1u) << "seven windows make a grid at this size";
    EXPECT_LT(expected.size(), 7u);
  }

  // Ctrl+Q in the last window: one tab set, the last window's tab within the strip.
  kvtest::PressKey(windows[6]->m_pQryView, 'q', wxMOD_CONTROL);
  Settle(10);
  EXPECT_EQ(client->TabSetCount(), 1);
  EXPECT_EQ(frame->GetActiveQueryWindow(), windows[6]);
  EXPECT_TRUE(windows[6]->IsShownOnScreen());
  wxAuiTabCtrl* strip = nullptr;
  int index = -1;
  ASSERT_TRUE(client->FindTab(windows[6], &strip, &index));
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(kvtest::WaitFor([&] { return kvtest::DrawnOnScreen(strip); }, 10000));
  // The tabs under the points of the strip, as it is drawn: the first ones no longer fit.
  std::set<wxWindow*> tabsShown;
  const wxSize size = strip->GetClientSize();
  for (int x = 0; x < size.x; x += 4) {
    wxWindow* hit = nullptr;
    if (strip->TabHitTest(x, size.y / 2, &hit) && hit) tabsShown.insert(hit);
  }
  EXPECT_TRUE(tabsShown.count(windows[6])) << tabsShown.size() << " tabs shown";
  EXPECT_LT(tabsShown.size(), 7u) << "the strip holds all seven tabs: widen the titles";
  EXPECT_TRUE(boxes.empty());
}

// The Windows dialog (Ctrl+W) names its two tiling buttons as the Window menu does, and their
// keys tile the windows chosen in its list: Alt+T side by side, Alt+H one above the other.
TEST_F(WindowMenusInput, TheWindowsDialogTilesByTheKeysItsButtonsName) {
  std::vector<CChildFrame*> windows;
  for (int i = 0; i < 3; ++i) windows.push_back(Disconnected());
  auto* client = dynamic_cast<CTabbedClient*>(frame->GetClientWindow());
  ASSERT_NE(client, nullptr);
  std::string vertical, horizontal;
  int afterVertical = 0;
  bool sideBySide = false, aboveEachOther = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CWindowsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    vertical = dlg->FindWindow(CWindowsDlg::kTileVertically)->GetLabel().utf8_string();
    horizontal = dlg->FindWindow(CWindowsDlg::kTileHorizontally)->GetLabel().utf8_string();
    // Ctrl+A in the list chooses every window.
    kvtest::PressKey(dlg->List(), 'a', wxMOD_CONTROL);
    kvtest::Press('t', wxMOD_ALT);
    kvtest::WaitFor([&] { return client->TabSetCount() == 3; }, 5000);
    afterVertical = client->TabSetCount();
    sideBySide = windows[1]->GetScreenRect().x >= windows[0]->GetScreenRect().GetRight() &&
                 windows[1]->GetScreenRect().y == windows[0]->GetScreenRect().y;
    kvtest::Press('h', wxMOD_ALT);
    kvtest::WaitFor([&] { return windows[1]->GetScreenRect().y >= windows[0]->GetScreenRect().GetBottom(); }, 5000);
    aboveEachOther = windows[1]->GetScreenRect().y >= windows[0]->GetScreenRect().GetBottom();
    kvtest::Press(WXK_ESCAPE);
  });
  kvtest::PressKey(windows[2]->m_pQryView, 'w', wxMOD_CONTROL);
  ASSERT_TRUE(kvtest::WaitFor([] { return kvtest::ModalDialog() == nullptr; }, 20000));
  EXPECT_EQ(vertical, "&Tile Vertically");
  EXPECT_EQ(horizontal, "Tile &Horizontally");
  EXPECT_EQ(afterVertical, 3);
  EXPECT_TRUE(sideBySide);
  EXPECT_TRUE(aboveEachOther);
  EXPECT_TRUE(boxes.empty());
}

// Close All with a batch running in one window and a pending transaction in another: first the
// question about the running batch, then the one about the transactions. Cancel keeps every
// window; No keeps the running window and closes the rest after committing; Yes cancels the
// batch and closes its window too.
TEST_F(WindowMenusInput, CloseAllAsksAboutRunningBatchesThenTransactions) {
  const std::string connect = kvtest::PgConnectString();
  KV_REQUIRE_SERVER(connect, "PostgreSQL");
  const std::string table = "kv_close_all_" + std::to_string(getpid());
  Exec(connect, "create table " + table + " (i integer)");

  CChildFrame* busy = Connected(connect, true);
  CChildFrame* pending = Connected(connect, false);
  CChildFrame* idle = Disconnected();
  ASSERT_NE(busy, nullptr);
  ASSERT_NE(pending, nullptr);
  ASSERT_NE(idle, nullptr);
  Run(pending, "insert into " + table + " values (7)");
  ASSERT_TRUE(WaitForRun(pending));
  ASSERT_TRUE(pending->m_bTransactionOpen);
  Run(busy, "select pg_sleep(60)");
  ASSERT_TRUE(kvtest::WaitFor([&] { return busy->m_bExecuting.load(); }, 10000));

  // Window > Arrange > Running Queries (Alt+W, A, R) from the idle window: the running one.
  kvtest::PressKey(idle->m_pQryView, 'w', wxMOD_ALT);
  kvtest::Press('a');
  kvtest::Press('r');
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->GetActiveQueryWindow() == busy; }, 5000));
  frame->ActivateChildFrame(idle);
  Settle(5);

  const std::string askRunning = "The requested operation cannot be completed while a query batch is running";
  const std::string askCommit = "Do you want to commit all pending transactions";

  // Ctrl+Shift+F4, Cancel at the first question: nothing closes, nothing else is asked.
  answers = {wxCANCEL};
  kvtest::PressKey(idle->m_pQryView, WXK_F4, wxMOD_CONTROL | wxMOD_SHIFT);
  Settle(5);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(askRunning, 0), 0u) << boxes[0];
  EXPECT_EQ(frame->m_childFrames.size(), 3u);
  // The running window was shown before the question.
  EXPECT_EQ(frame->GetActiveQueryWindow(), busy);

  // No, then Yes: the transaction is committed, the idle windows close, the running one stays.
  boxes.clear();
  answers = {wxNO, wxYES};
  kvtest::PressKey(busy->m_pQryView, WXK_F4, wxMOD_CONTROL | wxMOD_SHIFT);
  Settle(5);
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind(askRunning, 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind(askCommit, 0), 0u) << boxes[1];
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  EXPECT_EQ(frame->m_childFrames[0], busy);
  EXPECT_TRUE(busy->m_bExecuting.load());
  EXPECT_EQ(OtherValue(connect, "select count(*) from " + table), "1");

  // Yes: the batch is cancelled and its window closes as well.
  boxes.clear();
  answers = {wxYES};
  kvtest::PressKey(busy->m_pQryView, WXK_F4, wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.empty(); }, 20000)) << ::testing::PrintToString(boxes);
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind(askRunning, 0), 0u);
  Exec(connect, "drop table " + table);
}

// Close All (Ctrl+Shift+F4) while a MariaDB window runs a statement that would take ten minutes,
// answered Yes: the cancel reaches the server, which ends the statement (it leaves the server's
// process list), the window's worker returns from the driver, and the window goes.
TEST_F(WindowMenusInput, CloseAllEndsAStatementRunningOnMariaDb) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  const std::string sleep = "select sleep(600) as kv_close_all_" + std::to_string(getpid());
  const std::string running = "select count(*) from information_schema.processlist where info = '" + sleep + "'";
  // However the test ends, the statement does not outlive it on the server.
  struct Killed {
    std::string connect, sleep;
    ~Killed() {
      const std::string id =
          OtherValue(connect, "select min(id) from information_schema.processlist where info = '" + sleep + "'");
      if (!id.empty()) Exec(connect, "kill query " + id);
    }
  } killed{connect, sleep};

  CChildFrame* busy = Connected(connect, true);
  ASSERT_NE(busy, nullptr);
  std::shared_ptr<QueryRunData> data = busy->RunData();
  Run(busy, sleep);
  ASSERT_TRUE(kvtest::WaitFor([&] { return OtherValue(connect, running) == "1"; }, 30000));
  ASSERT_TRUE(busy->m_bExecuting.load());

  answers = {wxYES};
  kvtest::PressKey(busy->m_pQryView, WXK_F4, wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.empty(); }, 60000)) << ::testing::PrintToString(boxes);
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].rfind("The requested operation cannot be completed while a query batch is running", 0), 0u);
  // The server ended the statement (left alone it would run for minutes), and the worker is back.
  EXPECT_TRUE(kvtest::WaitFor([&] { return OtherValue(connect, running) == "0"; }, 60000));
  EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
}
