// The Windows dialog's rules on real query windows: the state marks of its rows, which buttons a
// selection offers, sorting, and closing several windows where one of them is kept by its
// user. And the "Open Connections" list the context menus append while its option is on.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/ui/WindowsDlg.h"
#include "common/ui/MessageBox.h"
#include "common/ui/OpenConnectionsMenu.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "resources/CommandIds.h"
#include "support/MainFrameTest.h"
#include "support/UiActions.h"

namespace {

using kvtest::Settle;

class WindowsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return kvtest::NextAnswer(answers, (r.style & wxYES_NO) ? wxNO : wxOK);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    for (int i = 0; i < 3; ++i) {
      IQueryWindow* w = frame->NewQueryWindow({}, {}, {}, true);
      ASSERT_NE(w, nullptr);
      windows.push_back(w->GetChildFrame());
    }
    Settle(5);
  }
  void TearDown() override {
    for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
      w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
      w->GetChildFrame()->m_bExecuting = false;
      w->GetChildFrame()->m_bCancelPending = false;
    }
    frame->Destroy();
    Settle(5);
    SetMessageBoxAnswerer(nullptr);
  }

  static std::vector<std::string> Column(wxListCtrl* list, int column) {
    std::vector<std::string> texts;
    for (long i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(i, column).utf8_string());
    return texts;
  }
  static void Select(wxListCtrl* list, std::vector<long> rows) {
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }

  CMainFrame* frame = nullptr;
  std::vector<CChildFrame*> windows;
  std::vector<std::string> boxes;
  std::vector<int> answers;
};

}  // namespace

TEST_F(WindowsDialogTest, RowsMarkTheirStateAndTheSelectionDecidesTheButtons) {
  // The second window is cancelling its batch (and still executing), the third executing.
  windows[1]->m_bExecuting = true;
  windows[1]->m_bCancelPending = true;
  windows[2]->m_bExecuting = true;
  CWindowsDlg dlg(frame);
  wxListCtrl* list = dlg.List();
  const std::vector<std::string> sources = Column(list, 0);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0], "[Disconnected]");
  EXPECT_EQ(sources[1], "[Canceling...] [Disconnected]");
  EXPECT_EQ(sources[2], "[Executing...] [Disconnected]");
  EXPECT_EQ(Column(list, 1)[0], "Untitled_1 - (New Query)");
  // The active window's row is selected: one row offers Activate, not the arrangements.
  EXPECT_EQ(list->GetItemState(2, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
  auto enabled = [&](int id) { return dlg.FindWindow(id)->IsEnabled(); };
  EXPECT_TRUE(enabled(CWindowsDlg::kActivate));
  EXPECT_FALSE(enabled(CWindowsDlg::kTileVertically));

  Select(list, {0, 1});
  dlg.UpdateButtons();
  EXPECT_FALSE(enabled(CWindowsDlg::kActivate));
  for (int id : {CWindowsDlg::kSave, CWindowsDlg::kCloseWindows, CWindowsDlg::kCascade, CWindowsDlg::kTileHorizontally,
                 CWindowsDlg::kTileVertically})
    EXPECT_TRUE(enabled(id)) << id;
  // Tabs are never minimised.
  EXPECT_FALSE(enabled(CWindowsDlg::kMinimize));

  // The first click on a column sorts it descending, the next ascending; rows keep their windows.
  dlg.SortByColumn(1);
  EXPECT_EQ(Column(list, 1),
            (std::vector<std::string>{"Untitled_3 - (New Query)", "Untitled_2 - (New Query)", "Untitled_1 - (New Query)"}));
  EXPECT_EQ(reinterpret_cast<IQueryWindow*>(list->GetItemData(0)), windows[2]);
  dlg.SortByColumn(1);
  EXPECT_EQ(reinterpret_cast<IQueryWindow*>(list->GetItemData(0)), windows[0]);

  // Tile Vertically of the two chosen windows: both show, the third waits behind the first.
  Select(list, {0, 2});
  dlg.OnArrange(2);
  Settle(5);
  EXPECT_TRUE(windows[0]->IsShownOnScreen());
  EXPECT_TRUE(windows[2]->IsShownOnScreen());
  EXPECT_FALSE(windows[1]->IsShownOnScreen());
}

// Closing runs from the last chosen row up; a window whose save question is cancelled stays,
// and so do the rows before it. Closing the last window ends the dialog.
TEST_F(WindowsDialogTest, CloseWindowsStopsAtTheWindowTheUserKeeps) {
  windows[1]->m_pQryView->SetText("select 2");
  bool ended = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = static_cast<CWindowsDlg*>(d);
    Select(dlg->List(), {0, 1, 2});
    answers = {wxCANCEL};
    dlg->OnCloseWindows();
    EXPECT_EQ(frame->m_childFrames.size(), 2u);
    EXPECT_EQ(dlg->List()->GetItemCount(), 2);
    EXPECT_EQ(boxes.size(), 1u);
    // Now the user lets it go without saving.
    Select(dlg->List(), {0, 1});
    answers = {wxNO};
    dlg->OnCloseWindows();
    ended = !dlg->IsModal();
  });
  frame->OnWindowList();
  EXPECT_TRUE(frame->m_childFrames.empty());
  EXPECT_TRUE(ended) << "the dialog ends with the last window";
}

// The list the context menus append: only while the option is on, connected windows only, the
// active one checked, each with the command of its position.
TEST_F(WindowsDialogTest, OpenConnectionsFollowTheOption) {
  EXPECT_FALSE(kvcmd::CurrentOpenConnections().shown);
  wxMenu menu;
  kvcmd::AppendOpenConnectionsMenu(menu);
  EXPECT_EQ(menu.GetMenuItemCount(), 0u);

  frame->m_bDisplayOpenConnections = 1;
  windows[0]->m_bDisconnected = false;  // as a connected window reads
  kvcmd::AppendOpenConnectionsMenu(menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 2u);
  wxMenu* sub = menu.FindItemByPosition(1)->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->GetMenuItemCount(), 1u);
  EXPECT_EQ(sub->FindItemByPosition(0)->GetId(), kvid::kWindowItemFirst);
  windows[0]->m_bDisconnected = true;

  // The command activates the window of its position.
  EXPECT_TRUE(frame->OnOpenConnectionsItem(kvid::kWindowItemFirst));
  EXPECT_EQ(frame->GetActiveQueryWindow(), windows[0]);
  EXPECT_FALSE(frame->OnOpenConnectionsItem(kvid::kWindowItemFirst + 3));
}

// Close All while a cancel is already under way and nothing else runs: no question about running
// batches; the idle windows close; the cancelling one stays, active, with the notice.
TEST_F(WindowsDialogTest, CloseAllLeavesAWindowThatIsStillCancelling) {
  windows[1]->m_bExecuting = true;
  windows[1]->m_bCancelPending = true;
  EXPECT_FALSE(frame->OnCloseAll());
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  EXPECT_EQ(frame->m_childFrames[0], windows[1]);
  EXPECT_EQ(frame->GetActiveQueryWindow(), windows[1]);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The requested operation cannot be completed while an attempt to cancel a query batch is in progress.");
}
