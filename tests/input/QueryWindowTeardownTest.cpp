// A query window closed by the user: once its teardown has begun, nothing of its panes reaches
// it any more. The panes go while the window still stands, and what they do on their way (the
// explorer's tree deleting its items with a find under way, a result grid, the editor that has
// the keyboard) says nothing to the window or through it.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"
#include "explorer/ui/ExplorerFindDlg.h"
#include "explorer/ui/SchemaView.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/QryView.h"
#include "results/ui/ResultPanes.h"
#include "support/ConnectTestHost.h"
#include "support/MainFrameTest.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::ClickPoint;
using kvtest::Press;
using kvtest::WaitFor;

// The main frame, noting every text its status bar is given.
class NotingFrame : public CMainFrame {
 public:
  void SetMainStatusText(const wxString& text) override {
    texts.push_back(text.utf8_string());
    CMainFrame::SetMainStatusText(text);
  }
  std::vector<std::string> texts;
};

class QueryWindowTeardown : public ::testing::Test {
 protected:
  void SetUp() override {
    connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("teardown") + "/t.db");
    CKVDatabase db;
    ASSERT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    db.ExecuteSQL("create table kv_teardown_one (n int)");
    db.ExecuteSQL("insert into kv_teardown_one values (1)");
    SafeCloseDatabase(db);
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    kvtest::NoteAndDeclineBoxes(boxes);
    frame = new NotingFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(wxRect(0, 0, 1400, 1000));
    frame->Show();
    kvtest::PumpFor(50);
  }
  void TearDown() override {
    if (frame != nullptr) {
      for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
        w->GetChildFrame()->m_pQryView->SetSavePoint();
        w->GetChildFrame()->RequestClose();
      }
      kvtest::PumpFor(20);
      frame->Destroy();
      kvtest::PumpFor(20);
    }
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  std::string connect;
  NotingFrame* frame = nullptr;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(QueryWindowTeardown, NothingOfItsPanesReachesAWindowBeingClosed) {
  frame->m_bNextConnectNoPrompt = true;
  IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(connect));
  kvtest::PumpFor(50);
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  CChildFrame* f = w->GetChildFrame();
  ASSERT_TRUE(f->IsConnected());
  // Without a window manager the toolkit places the panes anew only on a real resize.
  frame->SetSize(wxRect(0, 0, 1400, 1001));
  kvtest::PumpFor(50);
  frame->SetSize(wxRect(0, 0, 1400, 1000));
  kvtest::PumpFor(50);
  CSchemaView* tree = GetObjectExplorer(*f);
  ASSERT_NE(tree, nullptr);

  // A result grid in the lower pane.
  f->m_pQryView->SetText("select n from kv_teardown_one");
  ClickPoint(f->m_pQryView, wxPoint(40, 20));
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == f->m_pQryView; }));
  Press(WXK_F5);
  ASSERT_TRUE(WaitFor([&] { return !f->RunData()->m_bExecuting.load() && f->Panes()->GridCount() == 1; }, 60000));

  // A find in the explorer, whose cycle stays open: the editor takes the keyboard by a click.
  ClickPoint(tree, kvtest::TreeItemPoint(tree, tree->GetRootItem()));
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CEditDatabaseObjFindDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->m_comboFind->SetValue("kv_teardown");
    kvtest::ClickWindow(dialog->m_btnFindNext);
  });
  Press('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return !tree->m_bSearchRunning && tree->GetCaret() != tree->GetRootItem(); }));
  ClickPoint(f->m_pQryView, wxPoint(40, 20));
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == f->m_pQryView; }));
  kvtest::PumpFor(50);

  // Ctrl+F4: the window's own teardown says "Please wait..." and clears it; its panes, going
  // after that, say nothing. Those who watch the window's end still learn of it once: its
  // channel to the workers is detached, so nothing queued for it runs after it is gone.
  std::shared_ptr<kv::uithread::Channel> channel =
      dynamic_cast<ExecWindowHost&>(f->RunData()->Host()).Channel();
  int ends = 0;
  f->Bind(wxEVT_DESTROY, [&ends, f](wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetEventObject() == f) ++ends;
  });
  wxWeakRef<wxWindow> alive(f);
  frame->texts.clear();
  f->m_pQryView->SetSavePoint();
  Press(WXK_F4, wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return !alive; }));
  kvtest::PumpFor(50);
  EXPECT_EQ(frame->texts, (std::vector<std::string>{"Please wait...", ""}));
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(channel->IsDetached());
  EXPECT_TRUE(frame->m_childFrames.empty());
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}
