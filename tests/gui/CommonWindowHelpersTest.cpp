/*
 * Runs the window helpers and the folder picker against real wxWidgets frames, with an event loop
 * the tests turn by hand. Posted closes, activations and deferred deletions take effect only when
 * events are pumped, so the tests yield before checking results or returning. The picker test
 * instead replaces the dialog with a callback that returns a prepared answer. The quit request and
 * that callback outlive a single call, so the tests that set them also clear them.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/frame.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/ui/FolderPicker.h"
#include "common/ui/MessagePump.h"
#include "common/ui/WindowHelpers.h"
#include "support/TestEnv.h"

TEST(MessagePump, DispatchesWaitingEventsAndStopsOnQuit) {
  ResetProgramQuit();
  int ran = 0, idles = 0;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "pump");
  frame->Bind(wxEVT_IDLE, [&idles](wxIdleEvent& e) {
    ++idles;
    // Skipping lets wxWidgets go on with its own idle handling after the count.
    e.Skip();
  });
  frame->Show();
  wxTheApp->CallAfter([&ran] { ++ran; });
  wxTheApp->CallAfter([&ran] { ++ran; });
  EXPECT_TRUE(PumpWaitingMessages());
  EXPECT_EQ(ran, 2);
  EXPECT_GT(idles, 0);

  // A quit among the waiting events: the pump says so.
  wxTheApp->CallAfter([] { RequestProgramQuit(); });
  EXPECT_FALSE(PumpWaitingMessages());
  // The quit request sticks: with nothing new queued the pump still reports it, until
  // ResetProgramQuit clears it.
  EXPECT_FALSE(PumpWaitingMessages());
  ResetProgramQuit();
  frame->Destroy();
  wxTheApp->Yield();
}

TEST(WindowHelpers, CloseIsPostedOnce) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "close");
  int closes = 0;
  frame->Bind(wxEVT_CLOSE_WINDOW, [&closes](wxCloseEvent& e) {
    ++closes;
    e.Veto();  // stays open, so a second request would arrive too
  });
  frame->Show();
  bool posted = false;
  // The first call sets posted; the second finds it true and sends nothing, so closes ends at 1.
  PostCloseOnce(frame, posted);
  PostCloseOnce(frame, posted);
  EXPECT_TRUE(posted);
  for (int i = 0; i < 5; ++i) wxTheApp->Yield();
  EXPECT_EQ(closes, 1);
  PostCloseOnce(nullptr, posted);
  // Destroy sends no close event, so the veto above cannot hold the frame.
  frame->Destroy();
  wxTheApp->Yield();
}

TEST(WindowHelpers, AliveEnabledAndBroughtToTop) {
  EXPECT_FALSE(IsAliveAndEnabled(nullptr));
  auto* frame = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "mdi");
  frame->Show();
  EXPECT_TRUE(IsAliveAndEnabled(frame));
  frame->Disable();
  EXPECT_FALSE(IsAliveAndEnabled(frame));
  frame->Enable();

  auto* first = new wxAuiMDIChildFrame(frame, wxID_ANY, "first");
  auto* second = new wxAuiMDIChildFrame(frame, wxID_ANY, "second");
  first->Show();
  second->Show();
  second->Activate();
  wxTheApp->Yield();
  // The second child must be active first, or bringing up the first would prove nothing.
  ASSERT_EQ(frame->GetActiveChild(), second);
  BringChildToTop(frame, first);
  wxTheApp->Yield();
  EXPECT_EQ(frame->GetActiveChild(), first);
  ShowChildOnTop(second, false);
  wxTheApp->Yield();
  EXPECT_EQ(frame->GetActiveChild(), second);
  // The notebook's pages go first: the frame's destructor does not survive them.
  first->Destroy();
  second->Destroy();
  wxTheApp->Yield();
  frame->Destroy();
  wxTheApp->Yield();
}

TEST(FolderPicker, ChoosesAnExistingFolderInsideTheRoot) {
  const std::string root = kvtest::MakeTempDir("root");
  std::filesystem::create_directories(root + "/inner");
  const std::string outside = kvtest::MakeTempDir("outside");
  std::optional<std::string> answer;
  int asked = 0;
  FolderPickerRequest seen;
  // Captures by reference, so each assignment to answer below sets what the next Browse receives.
  SetFolderPickerAnswerer([&](const FolderPickerRequest& r) {
    ++asked;
    seen = r;
    return answer;
  });

  CFolderPicker picker(nullptr);
  picker.m_strRoot = root;
  picker.m_strInitialFolder = root + "/inner";
  answer = root + "/inner";
  ASSERT_TRUE(picker.Browse());
  EXPECT_EQ(picker.m_strPath, root + "/inner");
  EXPECT_EQ(seen.title, "Open");
  EXPECT_EQ(seen.initialFolder, root + "/inner");

  answer = outside;  // not below the root
  EXPECT_FALSE(picker.Browse());
  // Climbs from inner to root, then to root's parent: the text starts with the root, but the
  // resolved folder lies outside it.
  answer = root + "/inner/../../" + std::filesystem::path(outside).filename().string();
  EXPECT_FALSE(picker.Browse());
  answer = std::nullopt;  // Cancel
  EXPECT_FALSE(picker.Browse());

  // A root that does not exist fails without asking.
  const int before = asked;
  picker.m_strRoot = root + "/missing";
  EXPECT_FALSE(picker.Browse());
  EXPECT_EQ(asked, before);
  // The callback refers to locals of this test, so it must be removed before they go out of scope.
  SetFolderPickerAnswerer(nullptr);
}
