// The readme and links reached by real keys and clicks (F1, Help > Readme, a link of Help >
// Resources, the link of the About box) with a desktop opener of the test's own first on PATH:
// one that takes 6 s to fail leaves the window answering meanwhile and its failure is shown when
// it comes; one that opens at once opens each page and says nothing.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/ResourceLinks.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/StaticLink.h"
#include "platform/registry/Profile.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::Press;
using kvtest::Settle;

class DesktopOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    kv::DeleteProfileEntry("General", "SQLURLs");
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxOK;
    });
    bin = kvtest::MakeTempDir("opener");
    log = bin + "/calls.txt";
    path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Settle();
  }
  void TearDown() override {
    if (frame) frame->Destroy();
    Settle();
    setenv("PATH", path.c_str(), 1);
    SetMessageBoxAnswerer(nullptr);
  }

  // The desktop's opener: notes what it was given, then runs `rest`.
  void Opener(const std::string& rest) {
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"start $1\" >> '" << log << "'\n" << rest << "\n";
    ASSERT_EQ(0, std::system(("chmod +x '" + bin + "/xdg-open'").c_str()));
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // F1, Help > Readme, Help > Resources > its first link, and Help > About with a click on its
  // link, each as a user reaches it.
  void OpenEveryPage() {
    kvtest::PressKey(frame, WXK_F1);
    ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'h'));
    Press('r');
    ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'h'));
    bool submenu = false;
    auto onOpen = [&submenu](wxMenuEvent& e) {
      submenu = true;
      e.Skip();
    };
    frame->Bind(wxEVT_MENU_OPEN, onOpen);
    Press('u');
    const bool resources = kvtest::WaitFor([&] { return submenu; });
    frame->Unbind(wxEVT_MENU_OPEN, onOpen);
    ASSERT_TRUE(resources);
    Press(WXK_DOWN);
    Press(WXK_DOWN);
    Press(WXK_RETURN);
    kvtest::WhenModal([this](wxDialog* d) {
      auto* about = dynamic_cast<CAboutDlg*>(d);
      if (!about) return;
      CStaticLink* link = about->GetLink();
      kvtest::ClickWindow(link);
      // Once its opener started (and, where it opens at once, said it opened the page).
      kvtest::WaitFor([&] { return Calls().size() == 4 && (!opensAtOnce || link->m_bVisited); }, 30000);
      visited = link->m_bVisited;
      about->EndModal(wxID_OK);
    });
    ASSERT_TRUE(kvtest::OpenMenuByKey(frame, 'h'));
    Press('a');
  }

  std::string Readme() { return kv::ReadmeUrl(KorvaneApp()->GetModuleFolder().utf8_string()); }

  CMainFrame* frame = nullptr;
  std::vector<std::string> boxes;
  std::string bin, log, path;
  bool opensAtOnce = false;
  bool visited = false;
};

}  // namespace

TEST_F(DesktopOpener, AnOpenerThatFailsSlowlyLeavesTheWindowAnsweringAndItsFailureIsShown) {
  Opener("sleep 6\nexit 3");
  // How long the window keeps the user waiting: the longest time between two ticks of a timer
  // that asks for one every 50 ms, until every failure is shown.
  auto last = std::chrono::steady_clock::now();
  double longest = 0;
  wxTimer ticks;
  ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const auto now = std::chrono::steady_clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
  });
  ticks.Start(50);
  OpenEveryPage();
  // Each page was asked for while the openers before it still ran, and each failure is shown.
  ASSERT_TRUE(kvtest::WaitFor([&] { return boxes.size() == 4; }, 60000)) << ::testing::PrintToString(boxes);
  ticks.Stop();
  std::fprintf(stderr, "longest wait for the window: %.2f s\n", longest);
  EXPECT_LT(longest, 3.0);
  const std::vector<std::string> calls = Calls();
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("start " + Readme(), calls[0]);
  EXPECT_EQ("start " + Readme(), calls[1]);
  EXPECT_EQ("start https://learn.microsoft.com/sql/connect/odbc/microsoft-odbc-driver-for-sql-server", calls[2]);
  EXPECT_EQ("start " + Readme(), calls[3]);
  for (const std::string& box : boxes) {
    EXPECT_NE(std::string::npos, box.find("xdg-open ended with status 3")) << box;
  }
  EXPECT_FALSE(visited);
}

TEST_F(DesktopOpener, AnOpenerThatOpensAtOnceOpensEveryPageSilently) {
  Opener("exit 0");
  opensAtOnce = true;
  OpenEveryPage();
  ASSERT_TRUE(kvtest::WaitFor([&] { return Calls().size() == 4 && !kvtest::ModalDialog(); }, 60000));
  // The About link turned visited once the opener said it opened the page.
  EXPECT_TRUE(visited);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ("start " + Readme(), Calls()[3]);
}
