// The connection-string dialog: the required text, the Change button, Build through the
// data-source dialog with the password held aside, and OK's connect in either mode.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/ui/MessageBox.h"
#include "connection/ConnectAttributes.h"
#include "connection/ConnectionInfo.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "resources/CommandIds.h"
#include "support/ConnectTestHost.h"
#include "support/RealInput.h"
#include "support/TestEnv.h"

namespace {

// Each test drives the real dialog with its surroundings replaced: this class records what the
// dialog asks of its host and answers with `succeed`, scripted prompts take the place of the
// data-source and driver dialogs, and the fixture answers message boxes and keeps their text.
// Steps that need a running modal loop go through ModalRun while ShowModal is active; the others
// call the handlers directly. The recordings are then compared with what the user would have seen
// or got.
class RecordingHost : public IConnectionStringDlgHost {
 public:
  void SetConnectNoPrompt(bool on) override { noPrompt.push_back(on); }
  bool NewQueryWindow(const std::string& connect, const std::string& file) override {
    windows.push_back(connect + "|" + file);
    return succeed;
  }
  bool ConnectTarget(const std::string& connect) override {
    targets.push_back(connect);
    return succeed;
  }
  bool succeed = true;
  std::vector<bool> noPrompt;
  std::vector<std::string> windows, targets;
};

// Runs `act` from inside the dialog's own modal loop.
class ModalRun : public wxEventFilter {
 public:
  // Must be constructed before ShowModal: the init event comes as the dialog is shown, and a
  // filter added later would miss it.
  explicit ModalRun(std::function<void(CConnectConnectionStringDlg&)> act) : m_act(std::move(act)) {
    wxEvtHandler::AddFilter(this);
  }
  // wxWidgets keeps a plain pointer to the filter, so it has to be taken off the list before this
  // object goes.
  ~ModalRun() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    // The action is queued rather than run here, because the dialog is still initialising and an
    // EndModal needs the modal loop to be running. The queued call holds plain pointers to this
    // object and the dialog, so both must outlive it.
    if (event.GetEventType() == wxEVT_INIT_DIALOG)
      if (auto* d = dynamic_cast<CConnectConnectionStringDlg*>(event.GetEventObject()))
        wxTheApp->CallAfter([this, d] { m_act(*d); });
    // Skip lets the event go on to its usual handlers, so the dialog still initialises normally.
    return Event_Skip;
  }

 private:
  std::function<void(CConnectConnectionStringDlg&)> m_act;
};

class ConnectionStringDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxOK;
    });
  }
  void TearDown() override {
    SetConnectPrompts(nullptr);
    // Replaces the answerer that captured this fixture, which would otherwise write to `boxes`
    // after the fixture is gone. Yes/no questions now get yes, others OK.
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
      return (request.style & wxYES_NO) ? wxYES : wxOK;
    });
  }
  RecordingHost host;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(ConnectionStringDlgTest, BlankStringIsRequiredAndChangeFollowsTheText) {
  CConnectConnectionStringDlg dlg(nullptr, host, "", false);
  EXPECT_EQ(dlg.GetTitle(), "Connection String - Connect");
  EXPECT_FALSE(dlg.m_change->IsEnabled());
  // Spaces and a line break alone count as blank, so Change stays disabled.
  dlg.m_edit->SetValue("  \n ");
  EXPECT_FALSE(dlg.m_change->IsEnabled());
  // Works without ShowModal because blank text stops OK before the host is touched; the empty
  // `noPrompt` below shows that not even the prompt switch was reached.
  dlg.OnClickedOk();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Connection string is a required field.");
  EXPECT_TRUE(host.windows.empty());
  EXPECT_TRUE(host.noPrompt.empty());
  dlg.m_edit->SetValue("DSN=x");
  EXPECT_TRUE(dlg.m_change->IsEnabled());
  // Text passed to the constructor must enable Change too, without any edit by the user.
  CConnectConnectionStringDlg change(nullptr, host, "", true, "DSN=y");
  EXPECT_EQ(change.GetTitle(), "Change Connection - Connection String");
  EXPECT_TRUE(change.m_change->IsEnabled());
}

TEST_F(ConnectionStringDlgTest, BuildShowsTheStringWithoutItsPasswordAndOkConnectsWithIt) {
  std::string db = kvtest::MakeTempDir("cs") + "/built.db";
  prompts->source = "DRIVER={SQLite3}";
  // The SQLite driver takes braces literally, so this password has none.
  prompts->edit = [&](const std::string& shown) -> std::optional<std::string> {
    // Plays the user filling in the driver's dialog: the string it was shown comes back with a
    // database and a password added.
    return SetConnectStringValue(SetConnectStringValue(shown, "Database", db), "PWD", "s3cret-x");
  };
  std::string shownAfterBuild;
  CConnectConnectionStringDlg dlg(nullptr, host, "/tmp/q.sql", false);
  ModalRun run([&](CConnectConnectionStringDlg& d) {
    d.OnBuild();
    shownAfterBuild = d.m_edit->GetValue().utf8_string();
    d.OnClickedOk();
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(prompts->shown, (std::vector<std::string>{"sources", "attributes"}));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(shownAfterBuild.rfind("ODBC;", 0), 0u) << shownAfterBuild;
  EXPECT_NE(shownAfterBuild.find(db), std::string::npos);
  EXPECT_EQ(shownAfterBuild.find("s3cret"), std::string::npos) << shownAfterBuild;
  ASSERT_EQ(host.windows.size(), 1u);
  // The host recorded "connect|file", so the first bar splits the two. The password missing from
  // the edit box must be back in the connect half.
  EXPECT_EQ(GetPasswordValue(host.windows[0].substr(0, host.windows[0].find('|'))).value_or(""), "s3cret-x");
  EXPECT_EQ(host.windows[0].substr(host.windows[0].find('|') + 1), "/tmp/q.sql");
  // Prompting is switched off once and back on once for the single OK; a missing `false` would
  // mean the setting was left on.
  EXPECT_EQ(host.noPrompt, (std::vector<bool>{true, false}));
  EXPECT_FALSE(GetOdbcVersionText().empty());
}

TEST_F(ConnectionStringDlgTest, ChangeOpensTheDriversDialogAndAFailedConnectKeepsTheDialogOpen) {
  host.succeed = false;
  std::string db = kvtest::MakeTempDir("cs") + "/changed.db";
  prompts->edit = [&](const std::string& shown) -> std::optional<std::string> {
    return SetConnectStringValue(shown, "Database", db);
  };
  CConnectConnectionStringDlg dlg(nullptr, host, "", true, "DRIVER={SQLite3};Database=/nowhere/x.db");
  ModalRun run([&](CConnectConnectionStringDlg& d) {
    d.OnChange();
    d.OnClickedOk();  // the target does not connect: the dialog stays
    EXPECT_TRUE(d.IsModal());
    // The host's answer changes between the two OK clicks, so the second one ends the loop and
    // ShowModal can return.
    host.succeed = true;
    d.OnClickedOk();
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  ASSERT_EQ(prompts->edited.size(), 1u);
  EXPECT_EQ(prompts->edited[0], "DRIVER={SQLite3};Database=/nowhere/x.db");
  // One entry for each OK click; index 1 is the attempt that succeeded.
  ASSERT_EQ(host.targets.size(), 2u);
  EXPECT_NE(host.targets[1].find(db), std::string::npos);
  EXPECT_TRUE(host.windows.empty());
  // A cancelled dialog of the driver changes nothing.
  prompts->edit = nullptr;
  CConnectConnectionStringDlg again(nullptr, host, "", true, "DRIVER={SQLite3};Database=/x.db");
  again.OnChange();
  EXPECT_EQ(again.m_edit->GetValue(), "DRIVER={SQLite3};Database=/x.db");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ConnectionStringDlgTest, ADriverOfTheDropDownOpensItsDialog) {
  std::vector<std::string> drivers = ListDrivers();
  auto it = std::find(drivers.begin(), drivers.end(), "SQLite3");
  ASSERT_NE(it, drivers.end());
  std::string db = kvtest::MakeTempDir("cs") + "/driver.db";
  prompts->edit = [&](const std::string& shown) -> std::optional<std::string> {
    return SetConnectStringValue(shown, "Database", db);
  };
  CConnectConnectionStringDlg dlg(nullptr, host, "", false, "DSN=old");
  // The argument is the driver's position in ListDrivers, so with drivers "A" and "SQLite3" it
  // would be 1.
  dlg.OnDriverConnectString(size_t(it - drivers.begin()));
  ASSERT_EQ(prompts->edited.size(), 1u);
  // The driver's dialog starts from the driver alone; nothing of the earlier "DSN=old" is carried
  // over.
  EXPECT_EQ(prompts->edited[0], "DRIVER={SQLite3}");
  std::string shown = dlg.m_edit->GetValue().utf8_string();
  EXPECT_EQ(shown.rfind("ODBC;", 0), 0u) << shown;
  EXPECT_NE(shown.find(db), std::string::npos);
  EXPECT_TRUE(IsDsnLessConnectString(shown));
}

namespace {

struct MenuSeen {
  std::vector<std::string> items;  // label, "-" for a separator, "(off)" after a greyed item
};

// Flattens the menu depth first, with a submenu's items right after their parent and two spaces
// deeper. A "&Tools" item holding a disabled "X" gives "&Tools", "  X (off)".
MenuSeen Describe(wxMenu* menu) {
  MenuSeen seen;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) {
      seen.items.push_back("-");
      continue;
    }
    std::string label = item->GetItemLabel().utf8_string();
    if (!item->IsEnabled()) label += " (off)";
    seen.items.push_back(label);
    if (wxMenu* sub = item->GetSubMenu())
      for (const std::string& inner : Describe(sub).items) seen.items.push_back("  " + inner);
  }
  return seen;
}

}  // namespace

// The drop-down beside Build, opened by a click on it: the data sources, the drivers, a
// separator and the main frame's tools, each usable only where the main frame offers it. The
// keyboard walks to a tool and the main frame runs it.
TEST_F(ConnectionStringDlgTest, DropDownOfBuildOffersTheMainFramesTools) {
  auto* parent = new wxFrame(nullptr, wxID_ANY, "main");
  parent->Show();
  // The main frame here offers the data-source administrator, not the services.
  parent->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kvid::kToolOdbcAdministrator);
  int administrator = 0;
  parent->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++administrator; }, kvid::kToolOdbcAdministrator);

  MenuSeen seen;
  int opened = 0;
  wxTimer keys;
  std::vector<std::pair<int, int>> script;  // keys pressed once the menus are up
  // Sends one key per tick and rearms itself while any remain, so the menu has 150 ms to react,
  // such as opening a submenu, before the next key.
  keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (script.empty()) return;
    wxUIActionSimulator sim;
    sim.Char(script.front().first, script.front().second);
    script.erase(script.begin());
    if (!script.empty()) keys.StartOnce(150);
  });
  ModalRun run([&](CConnectConnectionStringDlg& d) {
    d.Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
      e.Skip();
      // Opening a submenu raises this event again; only the first menu is described and starts the
      // keys, or the script would be reset midway.
      if (e.GetMenu() == nullptr || opened++ > 0) return;
      seen = Describe(e.GetMenu());
      // Up to the last item (Tools), Right into it, Enter on its first item.
      script = {{WXK_UP, wxMOD_NONE}, {WXK_RIGHT, wxMOD_NONE}, {WXK_RETURN, wxMOD_NONE}};
      keys.StartOnce(300);
    });
    // The keys come from a timer because an open popup menu runs its own event handling, so steps
    // written after this click could come too late to drive it.
    kvtest::ClickWindow(d.m_buildMenu);
    kvtest::Settle();
    d.EndModal(wxID_CANCEL);
  });
  {
    CConnectConnectionStringDlg dlg(parent, host, "", false);
    dlg.ShowModal();
  }
  // Destroying a frame only schedules its deletion, so events have to run once more. The inner
  // block has already ended the dialog's life by then, before its parent's.
  parent->Destroy();
  kvtest::Settle();

  // Two leading entries and the four of `tail` make six; stopping here also keeps `end() - 4`
  // within the list.
  ASSERT_GE(seen.items.size(), 6u) << testing::PrintToString(seen.items);
  EXPECT_EQ(seen.items[0], "&Data Sources...");
  EXPECT_EQ(seen.items[1], "\"DSN-less\" Lo&gins");
  const std::vector<std::string> tail(seen.items.end() - 4, seen.items.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"-", "&Tools", "  &ODBC Data Source Administrator",
                                             "  S&ervices (off)"}));
  // The two leading spaces show that the driver sits inside a submenu, not at the top level.
  EXPECT_NE(std::find(seen.items.begin(), seen.items.end(), "  SQLite3"), seen.items.end());
  EXPECT_EQ(administrator, 1);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}
