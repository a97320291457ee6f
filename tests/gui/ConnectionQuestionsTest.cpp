// The questions before a transaction ends or a connection is given up, answered as a user
// would, and the catalog combo shown from its model.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/TaskDialogModel.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/ConnectionQuestions.h"

namespace {

void Pump() {
  for (int i = 0; i < 3; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
  }
}

class ConnectionQuestions : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    Pump();
  }
  void TearDown() override {
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
    frame->Destroy();
    Pump();
  }
  // The task dialog answered with a button, the verification box ticked or not.
  void AnswerTaskDialog(int button, bool tick) {
    CKVTaskDialog::SetTestAnswerer([this, button, tick](CKVTaskDialog& d) {
      ++dialogs;
      if (tick) d.ClickVerification(true);
      d.ClickButton(button);
    });
  }

  CMainFrame* frame = nullptr;
  std::vector<MessageBoxRequest> boxes;
  int answer = wxCANCEL;
  int dialogs = 0;
};

TEST_F(ConnectionQuestions, CommitQuestionAnswers) {
  const std::pair<int, CommitAnswer> cases[] = {
      {wxYES, CommitAnswer::Yes}, {wxNO, CommitAnswer::No}, {wxCANCEL, CommitAnswer::Cancel}};
  for (const auto& [box, expected] : cases) {
    answer = box;
    EXPECT_EQ(kvui::AskCommitPending(frame), expected);
  }
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, kCommitPendingQuestion);
  EXPECT_TRUE(boxes[0].style & wxCANCEL);
  EXPECT_TRUE(boxes[0].style & wxYES_NO);
  EXPECT_TRUE(boxes[0].style & wxICON_QUESTION);
}

TEST_F(ConnectionQuestions, DisconnectQuestionAndItsDoNotShowAgainBox) {
  ASSERT_TRUE(frame->DisplayDisconnectPrompt());
  // No without the box: the connection stays, the setting too.
  AnswerTaskDialog(TDID_NO, false);
  EXPECT_FALSE(kvui::ConfirmDisconnectForChange(frame, frame));
  EXPECT_TRUE(frame->DisplayDisconnectPrompt());
  EXPECT_EQ(kv::GetProfileInt("Options\\Environment\\Connections", "Display Disconnect Prompt", 1), 1);
  // Cancel with the box ticked changes nothing either.
  AnswerTaskDialog(TDID_CANCEL, true);
  EXPECT_FALSE(kvui::ConfirmDisconnectForChange(frame, frame));
  EXPECT_TRUE(frame->DisplayDisconnectPrompt());
  // No with the box ticked keeps the connection and stores the choice.
  AnswerTaskDialog(TDID_NO, true);
  EXPECT_FALSE(kvui::ConfirmDisconnectForChange(frame, frame));
  EXPECT_FALSE(frame->DisplayDisconnectPrompt());
  EXPECT_EQ(kv::GetProfileInt("Options\\Environment\\Connections", "Display Disconnect Prompt", 1), 0);
  // From now on nobody is asked.
  EXPECT_TRUE(kvui::ConfirmDisconnectForChange(frame, frame));
  EXPECT_TRUE(kvui::ConfirmDisconnectForSwitch(frame, frame));
  EXPECT_EQ(dialogs, 3);
  EXPECT_TRUE(boxes.empty());

  // Yes with the box ticked goes on and stores the choice as well.
  frame->SetDisplayDisconnectPrompt(true);
  AnswerTaskDialog(TDID_YES, true);
  EXPECT_TRUE(kvui::ConfirmDisconnectForChange(frame, frame));
  EXPECT_FALSE(frame->DisplayDisconnectPrompt());

  // The switch by reconnect asks with a Yes/No box while the setting is on.
  frame->SetDisplayDisconnectPrompt(true);
  answer = wxNO;
  EXPECT_FALSE(kvui::ConfirmDisconnectForSwitch(frame, frame));
  answer = wxYES;
  EXPECT_TRUE(kvui::ConfirmDisconnectForSwitch(frame, frame));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kDisconnectQuestion);
}

TEST_F(ConnectionQuestions, CatalogComboShowsItsModel) {
  wxFrame* host = new wxFrame(nullptr, wxID_ANY, "combo");
  auto* combo = new CCatalogComboBox(host, wxID_ANY);
  CatalogComboModel model;
  model.items = {"kvtest", "other db", kRefreshCatalogItem};
  model.selected = 1;
  model.enabled = true;
  kvui::ShowCatalogModel(*combo, model);
  ASSERT_EQ(combo->GetCount(), 3u);
  EXPECT_EQ(combo->GetString(2), kRefreshCatalogItem);
  EXPECT_EQ(combo->GetSelection(), 1);
  EXPECT_TRUE(combo->IsEnabled());

  // No selection (a database the list cannot show) and a combo out of use.
  model.selected = -1;
  model.enabled = false;
  kvui::ShowCatalogModel(*combo, model);
  EXPECT_EQ(combo->GetCount(), 3u);
  EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
  EXPECT_FALSE(combo->IsEnabled());

  model = CatalogComboModel();
  kvui::ShowCatalogModel(*combo, model);
  EXPECT_EQ(combo->GetCount(), 0u);
  host->Destroy();
  Pump();
}

}  // namespace
