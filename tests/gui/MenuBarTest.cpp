// The main frame's menu bars, the key table behind the keys they show, and the rule that an
// item stands greyed unless a handler enables it.
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/QueryWindowIds.h"
#include "support/QueryWindowFixture.h"

#include <wx/menu.h>
#include "querywin/ui/ChildToolBar.h"

#include <functional>

#include "querywin/ui/CommandRouting.h"
#include "querywin/ui/QueryWindowIds.h"

namespace kvtest {
namespace {

std::vector<wxString> Titles(wxMenuBar* bar) {
  std::vector<wxString> titles;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) titles.push_back(bar->GetMenuLabel(i));
  return titles;
}

void ForEachItem(wxMenu* menu, const std::function<void(wxMenuItem*)>& fn) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (wxMenu* sub = item->GetSubMenu()) ForEachItem(sub, fn);
    else fn(item);
  }
}

void ForEachItem(wxMenuBar* bar, const std::function<void(wxMenuItem*)>& fn) {
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) ForEachItem(bar->GetMenu(i), fn);
}

// The update of every menu as the frame runs it when a menu opens.
void UpdateBar(CMainFrame* frame) {
  wxMenuBar* bar = frame->GetMenuBar();
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI();
}

bool ItemEnabled(CMainFrame* frame, int id) {
  UpdateBar(frame);
  wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
  return item && item->IsEnabled();
}

class MenuBarTest : public QueryWindowFixture {};

TEST_P(MenuBarTest, TheBarFollowsTheQueryWindowsAndGreysWhatNothingOffers) {
  EXPECT_EQ(Titles(frame->GetMenuBar()), (std::vector<wxString>{"&File", "&Tools", "&Help"}));
  CChildFrame* f = NewConnectedWindow();
  ASSERT_TRUE(f);
  EXPECT_EQ(Titles(frame->GetMenuBar()),
            (std::vector<wxString>{"&File", "&Edit", "&View", "&Query", "&Tools", "&Window", "&Help"}));

  f->m_pQryView->SetText("select 1");
  f->ActivateEditorPane();
  Pump();
  // Built commands are enabled by their handlers; a command nothing handles stands greyed, and
  // so does one whose handler does not offer it now (no search runs to stop).
  EXPECT_TRUE(ItemEnabled(frame, qwid::kExecute));
  EXPECT_TRUE(ItemEnabled(frame, qwid::kParse));
  EXPECT_TRUE(ItemEnabled(frame, qwid::kEditSelectAll));
  EXPECT_TRUE(ItemEnabled(frame, kvid::kNewQueryDataSources));
  EXPECT_TRUE(ItemEnabled(frame, kvid::kWindowClose));
  EXPECT_TRUE(ItemEnabled(frame, qwid::kFindInFiles));
  EXPECT_FALSE(ItemEnabled(frame, qwid::kStopFindInFiles));
  EXPECT_TRUE(ItemEnabled(frame, qwid::kCurrentConnectionOptions));
  // The toolbar follows the same rule.
  f->m_wndToolBar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(f->m_wndToolBar->GetToolEnabled(qwid::kExecute));
  EXPECT_FALSE(f->m_wndToolBar->GetToolEnabled(qwid::kStopFindInFiles));
  // The submenus stay open to the user.
  wxMenuItem* connection = nullptr;
  for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(3)->GetMenuItems())
    if (item->GetItemLabelText() == "Connection") connection = item;
  ASSERT_TRUE(connection);
  EXPECT_TRUE(connection->IsEnabled());

  // Closing the last window brings the short bar back.
  f->m_bDisconnected = true;
  f->m_pDocument->View()->SetSavePoint();
  f->Close();
  Pump();
  EXPECT_EQ(Titles(frame->GetMenuBar()), (std::vector<wxString>{"&File", "&Tools", "&Help"}));
}

TEST_P(MenuBarTest, KeysShownInTheMenusAreTheKeysTheTableCarriesOut) {
  ASSERT_TRUE(NewConnectedWindow());
  // Keys a menu shows only: the editor's own Tab keys and Esc of the window's keyboard rules.
  const std::vector<wxString> shownOnly = {"Tab", "Shift+Tab", "Esc"};
  int checked = 0;
  for (wxMenuBar* bar : {frame->NoWindowMenuBar(), frame->QueryWindowMenuBar()}) {
    ForEachItem(bar, [&](wxMenuItem* item) {
      const wxString label = item->GetItemLabel();
      if (!label.Contains("\t")) return;
      const wxString keys = label.AfterFirst('\t');
      if (std::find(shownOnly.begin(), shownOnly.end(), keys) != shownOnly.end()) return;
      wxAcceleratorEntry entry;
      ASSERT_TRUE(entry.FromString(label)) << label;
      wxKeyEvent key(wxEVT_CHAR_HOOK);
      key.m_keyCode = entry.GetKeyCode() == '*' ? WXK_NUMPAD_MULTIPLY : entry.GetKeyCode();
      key.SetControlDown(entry.GetFlags() & wxACCEL_CTRL);
      key.SetAltDown(entry.GetFlags() & wxACCEL_ALT);
      key.SetShiftDown(entry.GetFlags() & wxACCEL_SHIFT);
      // Ctrl+F5 is the key of Execute and Save As, whose default is the Export Files item.
      const int expected = item->GetId() == qwid::kExportFiles ? qwid::kExecuteAndSaveAs : item->GetId();
      EXPECT_EQ(kvcmd::FindKeyCommand(key), expected) << label;
      ++checked;
    });
  }
  EXPECT_GT(checked, 50);
}

INSTANTIATE_TEST_SUITE_P(SQLite, MenuBarTest, ::testing::Values("SQLite"));

}  // namespace
}  // namespace kvtest
