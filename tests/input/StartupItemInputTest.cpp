// Tools > Customize > Application Startup chosen with real keys and clicks, and the next start
// of the program doing what was chosen; after a start that opened no window, the main frame's
// keys work at once.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StartupDlg.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "connection/ui/ConnectDialogs.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "resources/CommandIds.h"
#include "support/ConnectTestHost.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::PumpFor;
using kvtest::Settle;

constexpr const char* kSection = "Customize\\Application Startup";

// Cancels every dialog that opens, noting its title.
class DialogCanceller : public wxEventFilter {
 public:
  DialogCanceller() { wxEvtHandler::AddFilter(this); }
  ~DialogCanceller() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_INIT_DIALOG)
      if (auto* d = dynamic_cast<wxDialog*>(event.GetEventObject())) {
        titles.push_back(d->GetTitle().utf8_string());
        wxTheApp->CallAfter([d] {
          if (d->IsModal()) d->EndModal(wxID_CANCEL);
        });
      }
    return Event_Skip;
  }
  std::vector<std::string> titles;
};

// Notes the commands that reach the main frame.
class CommandWatch : public wxEventFilter {
 public:
  CommandWatch() { wxEvtHandler::AddFilter(this); }
  ~CommandWatch() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_MENU) return Event_Skip;
    ids.push_back(event.GetId());
    return Event_Skip;
  }
  bool Saw(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  std::vector<int> ids;
};

class StartupItem : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxOK;
    });
    CKVTaskDialog::SetTestAnswerer([](CKVTaskDialog& d) { d.ClickButton(TDID_CANCEL); });
  }
  void TearDown() override {
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVDatabase::SetConnectScopeFactory(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer(nullptr);
  }

  CMainFrame* Start() {
    EXPECT_TRUE(KorvaneApp()->InitInstance(wxArrayString()));
    Settle();
    return KorvaneApp()->GetMainFrame();
  }
  void Stop(CMainFrame* frame) {
    if (frame) {
      frame->Close();
      Settle();
    }
    KorvaneApp()->ExitInstance();
  }

  // Tools > Customize > Application Startup..., the item of that text clicked, then OK.
  void Choose(CMainFrame* frame, const wxString& text) {
    bool done = false;
    kvtest::WhenModal([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CCustomizeApplicationStartup*>(d);
      if (dlg) {
        const wxTreeItemId item = dlg->FindItemByText(text);
        EXPECT_TRUE(item.IsOk()) << text;
        if (item.IsOk()) kvtest::ClickPoint(dlg->Tree(), kvtest::TreeItemPoint(dlg->Tree(), item));
        kvtest::WaitOutDoubleClick();
        kvtest::ClickWindow(dlg->OkButton());
      }
      if (d->IsModal()) d->EndModal(wxID_CANCEL);
      done = true;
    });
    kvtest::PressKey(frame, 't', wxMOD_ALT);
    PumpFor(150);
    kvtest::Press('c');
    PumpFor(120);
    kvtest::Press('a');
    ASSERT_TRUE(kvtest::WaitFor([&] { return done; }, 15000));
    Settle();
  }

  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(StartupItem, EachChoiceIsStoredAndHonouredAtTheNextStart) {
  kv::WriteProfileInt(kSection, "Startup Item", 3);
  const struct {
    const char* item;
    int stored;
  } choices[] = {{"Data Sources", 0}, {"SQLite3", 1}, {"Connection String Dialog", 2},
                 {"Files with Connection Dialog", 4}, {"<None>", 3}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.item);
    kv::WriteProfileInt(kSection, "Startup Item", 3);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    Choose(frame, c.item);
    EXPECT_EQ(kv::GetProfileInt(kSection, "Startup Item", -9), c.stored);
    if (c.stored == 1) EXPECT_EQ(kv::GetProfileString(kSection, "Startup \"DSN-less\" String"), "SQLite3");
    Stop(frame);

    // The next start: what it shows is answered by "cancel" each time.
    prompts->shown.clear();
    prompts->edited.clear();
    CommandWatch commands;
    DialogCanceller dialogs;
    frame = Start();
    ASSERT_NE(frame, nullptr);
    switch (c.stored) {
      case 0: EXPECT_EQ(prompts->shown, std::vector<std::string>{"sources"}); break;
      case 1: EXPECT_EQ(prompts->edited, std::vector<std::string>{"DRIVER={SQLite3}"}); break;
      case 2: EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Connection String - Connect"}); break;
      case 4: EXPECT_TRUE(commands.Saw(kvid::kFilesWithConnection)); break;
      default:
        EXPECT_TRUE(prompts->shown.empty());
        EXPECT_FALSE(commands.Saw(kvid::kNewQueryConnectionString) || commands.Saw(kvid::kFilesWithConnection));
        break;
    }
    EXPECT_TRUE(frame->m_childFrames.empty());
    EXPECT_TRUE(frame->m_strRequestedConnect.empty());
    Stop(frame);
  }
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(StartupItem, ADriverNoLongerInstalledLeavesTheFolderSelectedAndOkGreyed) {
  kv::WriteProfileInt(kSection, "Startup Item", 1);
  kv::WriteProfileString(kSection, "Startup \"DSN-less\" String", "Removed Driver 9");
  auto* frame = new CMainFrame();
  ASSERT_TRUE(frame->Create());
  {
    CCustomizeApplicationStartup dlg(frame);
    const wxTreeItemId selected = dlg.SelectedItem();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(dlg.Tree()->GetItemText(selected), "\"DSN-less\" Logins");
    EXPECT_TRUE(dlg.Tree()->IsExpanded(selected));
    EXPECT_FALSE(dlg.OkButton()->IsEnabled());
    // A value outside 0 to 4 selects nothing; OK then asks for an item.
    kv::WriteProfileInt(kSection, "Startup Item", 7);
    CCustomizeApplicationStartup other(frame);
    EXPECT_FALSE(other.SelectedItem().IsOk());
    EXPECT_TRUE(other.OkButton()->IsEnabled());
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    other.OkButton()->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(boxes, std::vector<std::string>{"Please select a login item."});
    EXPECT_EQ(kv::GetProfileInt(kSection, "Startup Item", -9), 7);
  }
  frame->Destroy();
  Settle();
}

// With no query window open (the start-up dialog closed with Esc, or the last window closed),
// the main frame's keys work at once, with no click into the frame first: on a display without
// a window manager nothing but the program itself gives the frame the keyboard.
TEST_F(StartupItem, WithoutQueryWindowsTheMainFramesKeysWorkAtOnce) {
  // The real dialogs, closed with the real Esc key.
  InstallConnectDialogs();
  auto escapeFrom = [](std::vector<std::string>& titles) {
    kvtest::WhenModal([&titles](wxDialog* d) {
      titles.push_back(d->GetTitle().utf8_string());
      kvtest::Press(WXK_ESCAPE);
    });
  };
  auto windowCount = [](CMainFrame* frame, size_t n) {
    return kvtest::WaitFor([frame, n] { return frame->m_childFrames.size() == n; }, 5000);
  };
  const struct {
    int item;
    const char* title;
  } starts[] = {{0, "Select Data Source"}, {2, "Connection String - Connect"}, {3, nullptr}};
  // The titles of the dialogs shown, noted by watches that may outlast a step that failed.
  std::vector<std::string> titles;
  for (const auto& start : starts) {
    SCOPED_TRACE(start.title ? start.title : "nothing at start");
    kv::WriteProfileInt(kSection, "Startup Item", start.item);
    titles.clear();
    if (start.title) escapeFrom(titles);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(titles, start.title ? std::vector<std::string>{start.title} : std::vector<std::string>{});
    ASSERT_TRUE(kvtest::WaitFor([] { return kvtest::ModalDialog() == nullptr; }));
    ASSERT_TRUE(frame->m_childFrames.empty());

    // Ctrl+Shift+D: a query window, disconnected.
    kvtest::Press('d', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(windowCount(frame, 1)) << "Ctrl+Shift+D did nothing";

    // The window closed with Ctrl+F4; then Ctrl+T asks for a data source, Ctrl+Alt+G for a
    // connection string (both closed with Esc), and Ctrl+Shift+D opens a window again.
    kvtest::Press(WXK_F4, wxMOD_CONTROL);
    ASSERT_TRUE(windowCount(frame, 0));
    titles.clear();
    escapeFrom(titles);
    kvtest::Press('t', wxMOD_CONTROL);
    EXPECT_TRUE(kvtest::WaitFor([&] { return titles.size() == 1 && kvtest::ModalDialog() == nullptr; }, 5000))
        << "Ctrl+T did nothing";
    escapeFrom(titles);
    kvtest::Press('g', wxMOD_CONTROL | wxMOD_ALT);
    EXPECT_TRUE(kvtest::WaitFor([&] { return titles.size() == 2 && kvtest::ModalDialog() == nullptr; }, 5000))
        << "Ctrl+Alt+G did nothing";
    EXPECT_EQ(titles, (std::vector<std::string>{"Select Data Source", "Connection String - Connect"}));
    kvtest::Press('d', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(windowCount(frame, 1)) << "Ctrl+Shift+D did nothing";
    Stop(frame);
  }
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}
