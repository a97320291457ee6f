// Help > "ODBC Driver Information..." of a connected query window, reached as a user reaches
// it: the Help menu opened by its mnemonic and the item chosen by its own. The component
// shows its sheet for the window's connection; a failure of the component is shown as its
// result code, source and description.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/CommandState.h"
#include "common/ui/MessageBox.h"
#include "connection/DriverInfoCommand.h"
#include "platform/paths/UserFolders.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "support/MainFrameTest.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::Settle;

// The titles of the modal dialogs a command shows, each answered once it is up.
struct Dialogs {
  void Expect(std::function<void(wxDialog*)> answer) {
    kvtest::WhenModal([this, answer](wxDialog* d) {
      titles.push_back(d->GetTitle().utf8_string());
      answer(d);
    });
  }
  std::vector<std::string> titles;
};

class DriverInfoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return wxOK;
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Settle(10);
  }
  void TearDown() override {
    kvtest::DestroyQuietly(frame);
    Settle(10);
    SetMessageBoxAnswerer(nullptr);
  }

  CChildFrame* ConnectedWindow(const std::string& connect) {
    IQueryWindow* w = frame->NewQueryWindow();
    Settle(5);
    if (w == nullptr) return nullptr;
    CChildFrame* f = w->GetChildFrame();
    if (!f->Connect(connect.c_str(), nullptr, false, false, false)) return nullptr;
    Settle(5);
    return f;
  }

  // Help (Alt+H), then "&ODBC Driver Information..." (O), with the focus in the editor; the
  // open menu has the keyboard.
  void ChooseDriverInformation(CChildFrame* f) {
    kvtest::PressKey(f->m_pQryView, 'h', wxMOD_ALT);
    kvtest::Press('o');
  }

  CMainFrame* frame = nullptr;
  std::vector<MessageBoxRequest> boxes;
};

}  // namespace

TEST_F(DriverInfoCommand, HelpMenuShowsTheSheetForTheWindowsConnection) {
  CChildFrame* f = ConnectedWindow(kvtest::SqliteConnectString(kvtest::MakeTempDir("drvinfo") + "/t.db"));
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->m_bHasConnectionHandle);

  Dialogs dialogs;
  bool closed = false;
  size_t pages = 0;
  dialogs.Expect([&](wxDialog* sheet) {
    if (auto* book = dynamic_cast<wxPropertySheetDialog*>(sheet)) pages = book->GetBookCtrl()->GetPageCount();
    kvtest::PressKey(sheet, WXK_ESCAPE);
    closed = !sheet->IsModal();
  });
  ChooseDriverInformation(f);
  ASSERT_TRUE(kvtest::WaitFor([&] { return !dialogs.titles.empty(); }, 60000));
  Settle();
  EXPECT_EQ(dialogs.titles, std::vector<std::string>{"ODBC Driver Information"});
  EXPECT_EQ(pages, 8u);
  EXPECT_TRUE(closed) << "Escape closes the sheet";
  EXPECT_TRUE(boxes.empty()) << boxes.front().text.utf8_string();
  // The window and its connection are as they were.
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_TRUE(f->m_bHasConnectionHandle);
  EXPECT_FALSE(f->m_bDisconnected);
}

TEST_F(DriverInfoCommand, AFailureOfTheComponentShowsItsCodeSourceAndDescription) {
  // The window's database file goes away with its folder while the window holds it open: the
  // component's own connection cannot open it.
  const std::string dir = kvtest::MakeTempDir("drvinfo");
  CChildFrame* f = ConnectedWindow(kvtest::SqliteConnectString(dir + "/t.db"));
  ASSERT_NE(f, nullptr);
  std::filesystem::remove_all(dir);

  ChooseDriverInformation(f);
  ASSERT_TRUE(kvtest::WaitFor([&] { return !boxes.empty() || kvtest::ModalDialog() != nullptr; }, 60000));
  EXPECT_EQ(kvtest::ModalDialog(), nullptr) << "no sheet";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.utf8_string(),
            "HRESULT: 0x80020009; Error: Exception occurred.\n"
            "Source: Drvinfo.ODBCDriverInfo61.1; Description: connect failed\n"
            "State: HY000; Native: 14; Origin: [SQLite]");
  EXPECT_TRUE(boxes[0].style & wxICON_STOP);
  EXPECT_TRUE(f->m_bHasConnectionHandle);
}

TEST_F(DriverInfoCommand, StandsGreyedWithoutAConnection) {
  IQueryWindow* w = frame->NewQueryWindow();
  Settle(5);
  ASSERT_NE(w, nullptr);
  CChildFrame* f = w->GetChildFrame();
  EXPECT_FALSE(f->m_bHasConnectionHandle);
  EXPECT_FALSE(kvcmd::QueryCommand(f, qwid::kOdbcDriverInformation).enabled);

  CChildFrame* connected = ConnectedWindow(kvtest::SqliteConnectString(kvtest::MakeTempDir("drvinfo") + "/t.db"));
  ASSERT_NE(connected, nullptr);
  EXPECT_TRUE(kvcmd::QueryCommand(connected, qwid::kOdbcDriverInformation).enabled);
  wxCommandEvent disconnect(wxEVT_MENU, qwid::kDisconnect);
  connected->ProcessWindowEvent(disconnect);
  Settle(5);
  EXPECT_FALSE(kvcmd::QueryCommand(connected, qwid::kOdbcDriverInformation).enabled);
}

// The data folder, where the component is registered, is full (since the program started): the
// command says the component could not be registered and why, besides the creation's own error.
// Once there is room again the same command registers it and shows the sheet.
TEST_F(DriverInfoCommand, AFullDataFolderSaysTheRegistrationFailedAndWhy) {
  CChildFrame* f = ConnectedWindow(kvtest::SqliteConnectString(kvtest::MakeTempDir("drvinfo") + "/t.db"));
  ASSERT_NE(f, nullptr);
  {
    kvtest::SmallDisk full(256 * 1024, kvtest::MountOver{kv::paths::DataHome()});
    KV_REQUIRE_SMALL_DISK(full);
    ASSERT_TRUE(full.FillLeaving(0));
    ChooseDriverInformation(f);
    ASSERT_TRUE(kvtest::WaitFor([&] { return !boxes.empty() || kvtest::ModalDialog() != nullptr; }, 60000));
  }
  EXPECT_EQ(kvtest::ModalDialog(), nullptr) << "no sheet";
  ASSERT_EQ(boxes.size(), 1u);
  const std::string text = boxes[0].text.utf8_string();
  EXPECT_EQ(text.rfind(std::string(kDriverInfoNotRegisteredText) + "\n", 0), 0u) << text;
  EXPECT_NE(text.find(kv::paths::DataHome() + "/Marlowen/classes.reg"), std::string::npos) << text;
  EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
  EXPECT_NE(text.find("\n\nHRESULT: 0x80040154; Error: Class not registered"), std::string::npos) << text;
  EXPECT_TRUE(boxes[0].style & wxICON_STOP);
  EXPECT_TRUE(f->m_bHasConnectionHandle);

  boxes.clear();
  Dialogs dialogs;
  dialogs.Expect([](wxDialog* sheet) { kvtest::PressKey(sheet, WXK_ESCAPE); });
  ChooseDriverInformation(f);
  ASSERT_TRUE(kvtest::WaitFor([&] { return !dialogs.titles.empty() || !boxes.empty(); }, 60000));
  Settle();
  EXPECT_EQ(dialogs.titles, std::vector<std::string>{"ODBC Driver Information"});
  EXPECT_TRUE(boxes.empty()) << boxes.front().text.utf8_string();
}
