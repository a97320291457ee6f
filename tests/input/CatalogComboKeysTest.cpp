// The keys of a query window's Catalog box on PostgreSQL, pressed for real after the box was
// opened with a click and its database picked: a typed letter selects the next database that
// begins with it (wrapping round, letter case ignored) and switches to it with the question a
// pick asks, the box keeping the focus for the next letter; F4 opens the list; a letter no
// database begins with changes nothing and leaves stderr quiet.
#include <gtest/gtest.h>

#include <wx/app.h>

#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/DatabaseContext.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "support/ConnectTestHost.h"
#include "support/ConnectionStringWindow.h"
#include "support/MainFrameTest.h"
#include "support/OtherSession.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::Settle;

class CatalogComboKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    // The question before a switch closes the connection: noted, and answered Yes.
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return (r.style & wxYES_NO) ? wxYES : wxOK;
    });
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      boxes.push_back("task");
      d.ClickButton(TDID_CANCEL);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(0, 0, 1200, 900);
    frame->Show();
    Settle(20);
  }
  void TearDown() override {
    // The window goes with its connection before the databases do.
    if (frame) kvtest::DestroyQuietly(frame);
    Settle(20);
    for (const std::string& name : created) kvtest::Exec(pg, "drop database if exists \"" + name + "\" with (force)");
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  CMainFrame* frame = nullptr;
  std::string pg = kvtest::PgConnectString();
  std::vector<std::string> created;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(CatalogComboKeys, TypedLettersSwitchToTheNextDatabaseAndF4OpensTheList) {
  KV_REQUIRE_SERVER(pg, "PostgreSQL");
  // Three databases beginning with m, one of them in capitals.
  const std::string pid = std::to_string(getpid());
  created = {"master_" + pid, "Model_" + pid, "msdb_" + pid};
  for (const std::string& name : created) kvtest::Exec(pg, "create database \"" + name + "\"");

  CChildFrame* f = kvtest::OpenThroughConnectionString(frame, pg);
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(boxes);
  ASSERT_TRUE(f->m_bCatalogBarInUse);
  CCatalogComboBox* combo = f->m_wndCatalogCombo;
  ASSERT_EQ(combo->GetStringSelection(), "postgres");
  int drops = 0, closes = 0;
  combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [&](wxCommandEvent& e) { ++drops; e.Skip(); });
  combo->Bind(wxEVT_COMBOBOX_CLOSEUP, [&](wxCommandEvent& e) { ++closes; e.Skip(); });

  // The databases the letter m reaches from postgres, in the list's order and round again.
  std::vector<std::string> expected;
  const int count = static_cast<int>(combo->GetCount());
  for (int k = 1; k <= 2 * count && expected.size() < 4; ++k) {
    const std::string item = combo->GetString((combo->GetSelection() + k) % count).utf8_string();
    if (std::tolower(static_cast<unsigned char>(item[0])) == 'm') expected.push_back(item);
  }
  ASSERT_EQ(expected.size(), 4u) << "databases other than the test's begin with m";
  EXPECT_EQ(expected[3], expected[0]);

  // The box opened with a click (the focus in the editor until then), postgres picked again
  // with Enter: the box has the focus.
  const wxSize size = combo->GetClientSize();
  kvtest::ClickPoint(combo, wxPoint(size.x / 2, size.y / 2));
  ASSERT_TRUE(kvtest::WaitFor([&] { return drops == 1; }));
  kvtest::Press(WXK_RETURN);
  ASSERT_TRUE(kvtest::WaitFor([&] { return closes == 1; }));
  Settle(10);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("m pressed " + std::to_string(i + 1) + " times");
    kvtest::Press('m');
    EXPECT_TRUE(kvtest::WaitFor([&] { return f->m_strDatabase == expected[i]; }, 20000))
        << "the window is on " << f->m_strDatabase;
    Settle(10);
    EXPECT_EQ(combo->GetStringSelection().utf8_string(), expected[i]);
    EXPECT_EQ(boxes.size(), i + 1);
    EXPECT_TRUE(f->IsConnected());
    EXPECT_NE(f->GetDocumentTitle().utf8_string().find(expected[i]), std::string::npos)
        << f->GetDocumentTitle().utf8_string();
  }
  for (const std::string& box : boxes) EXPECT_EQ(box, kDisconnectQuestion);

  // A letter no database begins with: nothing changes, no question, and the toolkit has
  // nothing to complain about on stderr.
  ::testing::internal::CaptureStderr();
  kvtest::Press('z');
  Settle(10);
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(complaints.find("CRITICAL"), std::string::npos) << complaints;
  EXPECT_EQ(f->m_strDatabase, expected[3]);
  EXPECT_EQ(boxes.size(), 4u);

  // F4 opens the list; Esc closes it on the same database.
  kvtest::Press(WXK_F4);
  EXPECT_TRUE(kvtest::WaitFor([&] { return drops == 2; })) << "F4 did not open the list";
  kvtest::Press(WXK_ESCAPE);
  EXPECT_TRUE(kvtest::WaitFor([&] { return closes == 2; }));
  Settle(10);
  EXPECT_EQ(combo->GetStringSelection().utf8_string(), expected[3]);
  EXPECT_EQ(f->m_strDatabase, expected[3]);
  EXPECT_EQ(boxes.size(), 4u);
}
