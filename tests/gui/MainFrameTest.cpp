/*
 * Starts the program inside the test process and checks its main window: menus and their enabling,
 * caption and status panes, closing, the hand-over from a second start, the About box, message
 * boxes, the client-area logo and the open command. The fixture names the profile, runs
 * InitInstance and takes the frame; the tests then send events straight to windows and call Settle
 * before reading what changed after opening, closing or resizing. The application object, the
 * profile and the static test hooks outlive a single test, so a value planted in them can reach
 * the next one unless it is put back.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <fstream>
#include <future>

#include "app/SingleInstance.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MDIClientWnd.h"
#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "platform/registry/Profile.h"
#include "resources/CommandIds.h"
#include "support/TestEnv.h"

namespace {

// Handlers may post further events and windows are deleted in idle time, so one pass is not
// enough: each of the five rounds can deal with what the round before it left queued.
void Settle() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
  }
}

// The program started as the user starts it, closed again at the end of the test.
class MainFrameTest : public ::testing::Test {
 protected:
  // The profile is named before the first write and before InitInstance, which starts the program
  // with that setting in place. A failed assertion here skips the test body, but TearDown still
  // runs, possibly with a null frame.
  void SetUp() override {
    // No start-up item: the main window alone.
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    kv::WriteProfileInt("Customize\\Application Startup", "Startup Item", 3);
    ASSERT_TRUE(KorvaneApp()->InitInstance(wxArrayString()));
    frame = KorvaneApp()->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    Settle();
  }
  void TearDown() override {
    for (auto* w : extraWindows) w->Destroy();
    // Close(true) cannot be vetoed, so a tab that refuses does not keep the window alive. The
    // frame is null when start-up failed or when the test closed it itself. Settle then lets the
    // pending deletion happen before ExitInstance.
    if (frame) frame->Close(true);
    Settle();
    KorvaneApp()->ExitInstance();
    SetMessageBoxAnswerer(nullptr);
  }
  bool IsEnabled(int id) {
    // The event goes directly to the frame's handlers, so the answer comes back at once and no
    // menu has to be opened.
    wxUpdateUIEvent event(id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
    // Enabled only when a handler says so: a command nothing offers stands greyed.
    return event.GetSetEnabled() && event.GetEnabled();
  }
  void NewDisconnectedQueryWindow() {
    wxCommandEvent command(wxEVT_MENU, kvid::kNewQueryDisconnected);
    frame->ProcessWindowEvent(command);
    Settle();
  }
  CMainFrame* frame = nullptr;
  std::vector<wxWindow*> extraWindows;
};

// A query window stand-in: a tab of the main frame that may refuse to close.
class TabThatMayRefuse : public wxAuiMDIChildFrame {
 public:
  TabThatMayRefuse(wxAuiMDIParentFrame* parent, const wxString& title) : wxAuiMDIChildFrame(parent, wxID_ANY, title) {
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      // The refusal counts only while the event can be vetoed; a forced close, as in TearDown,
      // still destroys the tab.
      if (refuse && e.CanVeto()) e.Veto();
      else Destroy();
    });
  }
  bool refuse = false;
};

}  // namespace

TEST_F(MainFrameTest, MenusWithoutAQueryWindowAndTheirCommands) {
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), 3u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetMenuLabel(1), "&Tools");
  EXPECT_EQ(bar->GetMenuLabel(2), "&Help");

  struct Item {
    int id;
    const char* label;
  } items[] = {
      {kvid::kNewQueryDataSources, "&Data Sources...\tCtrl+T"},
      {kvid::kNewQueryConnectionString, "Connection &String...\tCtrl+Alt+G"},
      {kvid::kNewQueryDisconnected, "Query &Disconnected\tCtrl+Shift+D"},
      {kvid::kFilesWithConnection, "Files &with Connection...\tCtrl+Shift+O"},
      {kvid::kToolOdbcAdministrator, "&ODBC Data Source Administrator"},
      {kvid::kToolCommandPrompt, "&KVODBC 6.1 Command Prompt"},
      {kvid::kSettingsExport, "&Export..."},
      {kvid::kCustomizeApplicationStartup, "&Application Startup..."},
      {kvid::kOptionsRecentlyUsedLists, "Recently &Used Lists..."},
      {kvid::kHelpReadme, "&Readme\tF1"},
      {kvid::kAppAbout, "&About Korvane (using ODBC) 6.1"},
  };
  // GetItemLabel keeps the ampersand and the key after the tab, so a changed mnemonic or shortcut
  // fails here as well as a changed text.
  for (const auto& item : items) {
    wxMenuItem* found = bar->FindItem(item.id);
    ASSERT_NE(found, nullptr) << item.label;
    EXPECT_EQ(found->GetItemLabel(), item.label);
  }

  // Window commands wait for query windows; new windows come from nothing.
  EXPECT_FALSE(IsEnabled(kvid::kWindowClose));
  EXPECT_FALSE(IsEnabled(kvid::kFileOpen));
  EXPECT_FALSE(IsEnabled(kvid::kWindowNext));
  EXPECT_TRUE(IsEnabled(kvid::kNewQueryDisconnected));
  EXPECT_TRUE(IsEnabled(kvid::kNewQueryDataSources));

  NewDisconnectedQueryWindow();
  EXPECT_TRUE(IsEnabled(kvid::kWindowClose));
  EXPECT_TRUE(IsEnabled(kvid::kFileOpen));
  // Moving to the next window needs two of them: it is still off with one open and comes on with
  // the second.
  EXPECT_FALSE(IsEnabled(kvid::kWindowNext));
  NewDisconnectedQueryWindow();
  EXPECT_TRUE(IsEnabled(kvid::kWindowNext));
}

TEST_F(MainFrameTest, CaptionAndConnectionPane) {
  EXPECT_EQ(frame->GetTitle(), "Korvane (using ODBC) 6.1");
  NewDisconnectedQueryWindow();
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  // Valid only until the window is closed further down; after that the test reads just the frame
  // and its status bar.
  IQueryWindow* window = frame->m_childFrames[0];
  EXPECT_EQ(frame->GetTitle(), window->GetDocumentTitle() + " - Korvane (using ODBC) 6.1");
  EXPECT_NE(window->GetDocumentTitle().Find("Untitled_1"), wxNOT_FOUND);
  wxStatusBar* bar = frame->GetStatusBar();
  EXPECT_EQ(bar->GetStatusText(1), "Connections: 0; Windows: 1");

  // A longer text widens the pane; a shorter one never narrows it again.
  int width = bar->GetStatusWidth(1);
  // The nine-digit count makes the text wide. Setting the field alone changes nothing on screen,
  // so ShowConnectionCount is called after each change.
  KorvaneApp()->m_nConnections = 888888888;
  frame->ShowConnectionCount();
  int wider = bar->GetStatusWidth(1);
  EXPECT_GT(wider, width);
  KorvaneApp()->m_nConnections = 0;
  frame->ShowConnectionCount();
  EXPECT_EQ(bar->GetStatusWidth(1), wider);
  EXPECT_EQ(bar->GetStatusText(1), "Connections: 0; Windows: 1");

  frame->SetMainStatusText("Please wait...");
  EXPECT_EQ(bar->GetStatusText(0), "Please wait...");
  EXPECT_EQ(frame->m_strMainStatusText, "Please wait...");

  window->GetFrameWindow()->Close();
  Settle();
  EXPECT_EQ(frame->GetTitle(), "Korvane (using ODBC) 6.1");
  EXPECT_EQ(bar->GetStatusText(1), "Connections: 0; Windows: 0");
}

TEST_F(MainFrameTest, CloseRefusedByAQueryWindowKeepsTheProgramAndDropsTheRestart) {
  kv::DeleteProfileEntry("Settings", "WindowPos");  // an earlier test may have stored one
  auto* tab = new TabThatMayRefuse(frame, "Busy");
  tab->refuse = true;
  Settle();
  // Stands for an import that asked for a restart. The refused close must clear it, or a later
  // ordinary close could start the program again.
  KorvaneApp()->m_bRestartAfterImport = true;
  // Without the force argument the close can be vetoed, and Close returns false when it was. The
  // empty WindowPos below shows that a refused close stores no position.
  EXPECT_FALSE(frame->Close());
  Settle();
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->ChildWindowCount(), 1);
  EXPECT_FALSE(KorvaneApp()->m_bRestartAfterImport);
  EXPECT_TRUE(kv::GetProfileString("Settings", "WindowPos").empty());

  tab->refuse = false;
  frame->Close();
  Settle();
  // The frame has been deleted by now, so the pointer is cleared to keep TearDown from closing it
  // a second time.
  frame = nullptr;
  EXPECT_FALSE(kv::GetProfileString("Settings", "WindowPos").empty());
}

TEST_F(MainFrameTest, SecondStartHandsItsFileToTheRunningProgram) {
  std::string file = kvtest::MakeTempDir("handover") + "/query.sql";
  std::ofstream(file) << "select 1;\n";
  // A disconnected query window is active: the handed file opens in a new disconnected one.
  wxCommandEvent disconnected(wxEVT_MENU, kvid::kNewQueryDisconnected);
  frame->ProcessWindowEvent(disconnected);
  Settle();
  ASSERT_EQ(frame->m_childFrames.size(), 1u);
  // Hidden first, so that IsShown below proves the hand-over brought the window back.
  frame->Hide();
  Settle();

  // The later start, as the program's main runs it before any window exists.
  auto handOver = [&] {
    std::string program = "KVODBC61";
    char* argv[] = {program.data(), const_cast<char*>(file.c_str()), nullptr};
    // The call waits for an answer from the program running on this thread, so it gets a thread of
    // its own while this one keeps handling events.
    return std::async(std::launch::async, [argv]() mutable { return kv::HandOverToRunningInstance(2, argv); });
  };
  auto taken = handOver();
  // The answer and the new window may arrive in either order, so the loop waits for both. It gives
  // up after 4,000 rounds of 5 ms, at least 20 seconds.
  for (int i = 0; i < 4000 && !(taken.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready &&
                                frame->m_childFrames.size() == 2);
       ++i) {
    wxMilliSleep(5);
    Settle();
  }
  ASSERT_TRUE(taken.get());
  EXPECT_TRUE(frame->IsShown());
  ASSERT_EQ(frame->m_childFrames.size(), 2u);
  EXPECT_EQ(frame->m_childFrames.back()->GetDocumentPath(), wxString::FromUTF8(file));
  EXPECT_TRUE(frame->m_childFrames.back()->IsDisconnected());

  // While a modal dialog is open the command is answered but not carried out.
  frame->Hide();
  // A disabled main window is the state a modal dialog leaves it in, so no real dialog is needed.
  frame->Disable();
  auto ignored = handOver();
  while (ignored.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) Settle();
  EXPECT_TRUE(ignored.get());
  Settle();
  EXPECT_FALSE(frame->IsShown());
  EXPECT_EQ(frame->m_childFrames.size(), 2u);
  frame->Enable();

  // A start that names no existing file is never handed over.
  std::string missing = file + ".missing";
  char* argv[] = {const_cast<char*>("KVODBC61"), missing.data(), nullptr};
  EXPECT_FALSE(kv::HandOverToRunningInstance(2, argv));
}

TEST_F(MainFrameTest, AboutBoxShowsVersionsAndRefreshesUsageEverySecond) {
  int calls = 0;
  // The first reading gives -1, shown as "<Unknown>". The second gives 41 + 2 = 43 and the third
  // 41 + 3 = 44, so the texts below also prove one reading per tick.
  CAboutDlg::SetPageFileUsageSource([&] { return ++calls == 1 ? -1 : 41 + calls; });
  {
    CAboutDlg dlg(frame);
    EXPECT_EQ(dlg.GetTitle(), "About Korvane (using ODBC) 6.1");
    EXPECT_EQ(dlg.GetVersionText(), "Korvane (using ODBC) 6.1.9.76");
    EXPECT_EQ(dlg.GetOdbcVersionText(), "");  // no connection yet in this process
    EXPECT_EQ(dlg.GetPageFileUsageText(), "<Unknown>");
    EXPECT_TRUE(dlg.IsRefreshing());
    EXPECT_EQ(dlg.GetRefreshInterval(), 1000);
    // Each tick of the refresh timer reads the usage again.
    wxTimerEvent tick;
    // The tick is made by hand instead of waiting a second; its id and type are what event
    // handlers are matched by.
    tick.SetId(1);
    tick.SetEventType(wxEVT_TIMER);
    dlg.ProcessWindowEvent(tick);
    EXPECT_EQ(dlg.GetPageFileUsageText(), "43%");
    dlg.ProcessWindowEvent(tick);
    EXPECT_EQ(dlg.GetPageFileUsageText(), "44%");
  }

  // Help > About opens it modally over the main window, with the known driver-manager version.
  KorvaneApp()->m_strOdbcVersion = "03.52.0000";
  wxString seenOdbc;
  CAboutDlg::SetPageFileUsageSource([] { return 7; });
  // Queued before the command is sent, because the modal dialog holds up ProcessWindowEvent until
  // it ends. Its own event loop runs this function, which reads the version and closes it.
  wxTheApp->CallAfter([&] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* about = dynamic_cast<CAboutDlg*>(w)) {
        seenOdbc = about->GetOdbcVersionText();
        about->EndModal(wxID_OK);
      }
  });
  wxCommandEvent about(wxEVT_MENU, kvid::kAppAbout);
  frame->ProcessWindowEvent(about);
  EXPECT_EQ(seenOdbc, "03.52.0000");
  CAboutDlg::SetPageFileUsageSource(nullptr);
}

TEST_F(MainFrameTest, MessageBoxesCarryTheCaptionAndTheDefaultIcons) {
  std::vector<MessageBoxRequest> seen;
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    seen.push_back(r);
    // The answer is wxYES whatever buttons were asked for, so the first call shows that
    // DoMessageBox passes the answerer's result back unchanged.
    return wxYES;
  });
  EXPECT_EQ(KorvaneApp()->DoMessageBox("one", wxOK), wxYES);
  KorvaneApp()->DoMessageBox("two", wxYES_NO | wxCANCEL);
  KorvaneApp()->DoMessageBox("three", wxOK | wxICON_INFORMATION);
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& r : seen) EXPECT_EQ(r.caption, "Korvane (using ODBC) 6.1");
  // The icons are bits of the style. With none given, an OK box gets the exclamation mark and a
  // yes/no box the question mark; a caller's own icon stays and no default is added to it.
  EXPECT_TRUE(seen[0].style & wxICON_EXCLAMATION);
  EXPECT_TRUE(seen[1].style & wxICON_QUESTION);
  EXPECT_TRUE(seen[2].style & wxICON_INFORMATION);
  EXPECT_FALSE(seen[2].style & wxICON_EXCLAMATION);
}

TEST_F(MainFrameTest, ClientAreaShowsTheLogoInItsCornerOnlyWithoutQueryWindows) {
  CMDIClientWnd* client = frame->m_wndMDIClient;
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->IsShown());
  // The logo's bottom-right corner lies 14 pixels inside the area's, also after a resize.
  for (wxSize size : {wxSize(900, 700), wxSize(640, 480)}) {
    frame->SetSize(size);
    Settle();
    wxSize area = client->GetClientSize();
    EXPECT_EQ(area, frame->GetClientWindow()->GetClientSize());
    wxPoint logo = client->GetLogoPosition();
    int margin = client->IsHighDpi() ? 16 : 14;
    // In an area 640 pixels wide with a margin of 14, the logo's right edge lies at 626. On a
    // high-DPI display the margin is 16.
    EXPECT_EQ(logo.x + client->GetLogo().GetWidth(), area.x - margin);
    EXPECT_EQ(logo.y + client->GetLogo().GetHeight(), area.y - margin);
  }
  NewDisconnectedQueryWindow();
  EXPECT_FALSE(client->IsShown());
  frame->m_childFrames[0]->GetFrameWindow()->Close();
  Settle();
  EXPECT_TRUE(client->IsShown());
}

TEST_F(MainFrameTest, ClientContextMenuOffersOnlyNewConnectionsWithoutAQueryWindow) {
  // The menu is attached to no window, so the test owns it; the submenus belong to it and live as
  // long as it does.
  std::unique_ptr<wxMenu> menu(CMDIClientWnd::BuildContextMenu(false));
  wxMenu* fileNew = menu->FindItemByPosition(0)->GetSubMenu();
  ASSERT_NE(fileNew, nullptr);
  ASSERT_EQ(fileNew->GetMenuItemCount(), 2u);
  EXPECT_EQ(fileNew->FindItemByPosition(0)->GetItemLabel(), "Query with New &Connection");
  EXPECT_EQ(fileNew->FindItemByPosition(1)->GetItemLabel(), "Query &Disconnected\tCtrl+Shift+D");
  wxMenu* fileOpen = menu->FindItemByPosition(1)->GetSubMenu();
  // Counts and positions in a wxMenu include separators.
  ASSERT_EQ(fileOpen->GetMenuItemCount(), 4u);
  EXPECT_EQ(fileOpen->FindItemByPosition(0)->GetItemLabel(), "Files &with Connection...\tCtrl+Shift+O");
  EXPECT_EQ(fileOpen->FindItemByPosition(2)->GetItemLabel(), "File with &New Connection");
  EXPECT_EQ(fileOpen->FindItemByPosition(3)->GetItemLabel(), "File &Disconnected...");

  std::unique_ptr<wxMenu> withWindow(CMDIClientWnd::BuildContextMenu(true));
  // With a query window the first submenu grows from two entries to five, and opening with the
  // current connection is offered too.
  EXPECT_EQ(withWindow->FindItemByPosition(0)->GetSubMenu()->GetMenuItemCount(), 5u);
  EXPECT_NE(withWindow->FindItem(kvid::kFileOpenWithCurrentConnection), nullptr);
}

TEST_F(MainFrameTest, OpenCommandOfAnotherFormShowsTheUsage) {
  std::vector<std::string> shown;
  // The answerer records the text and clicks OK, so the dialog ends without a user.
  CKVTaskDialog::SetTestAnswerer([&](CKVTaskDialog& dialog) {
    shown.push_back(dialog.BuildConfig().content);
    dialog.ClickButton(TDID_OK);
  });
  EXPECT_FALSE(KorvaneApp()->OnDDECommand("[print(\"/tmp/x.sql\")]"));
  ASSERT_EQ(shown.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text and leaves the rest of the usage open.
  EXPECT_EQ(shown[0].rfind("An unsupported DDE command received.\n\nUsage: KVODBC61", 0), 0u) << shown[0];
  // The open form without its closing quote is refused without a word.
  EXPECT_FALSE(KorvaneApp()->OnDDECommand("[open(\"/tmp/x.sql"));
  // Still one entry, so the second refusal showed no dialog.
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(frame->m_childFrames.empty());
  // The answerer holds a reference to the local list, so it is removed before the list goes out of
  // scope.
  CKVTaskDialog::SetTestAnswerer(nullptr);
}
