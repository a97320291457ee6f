#pragma once
// A main frame with one query window connected to the test's database (the parameter: "SQLite"
// or "PostgreSQL"), every message box answered and recorded. Shared by the GUI tests that run
// SQL in real query windows.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "support/MainFrameTest.h"
#include "support/TestEnv.h"
#ifdef KV_PRIVATE_DISPLAY
#include <wx/uiaction.h>

#include "support/UiActions.h"
#endif

namespace kvtest {

class QueryWindowFixture : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    connect = GetParam() == "SQLite"
                  ? kvtest::SqliteConnectString(kvtest::MakeTempDir("qw") + "/t.db")
                  : kvtest::PgConnectString();
    if (GetParam() != "SQLite") KV_REQUIRE_SERVER(connect, GetParam());
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([this](const MessageBoxRequest& request) {
      messages.push_back(request.text);
      return kvtest::NextAnswer(answers, (request.style & wxYES_NO) ? wxNO : wxOK);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
    db = std::make_unique<CKVDatabase>();
    ASSERT_TRUE(db->OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
  }
  void TearDown() override {
    if (frame) {
      kvtest::DestroyQuietly(frame);
      Pump();
    }
    // Whatever a closed window left running ends before its connection goes.
    for (auto& data : runs) EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
    for (auto& data : runs) data->SetCurrentStatement(nullptr);
    if (db && db->IsOpen()) SafeCloseDatabase(*db);
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
      return (request.style & wxYES_NO) ? wxYES : wxOK;
    });
  }

  CChildFrame* NewConnectedWindow() {
    IQueryWindow* w = frame->NewQueryWindow({}, {});
    Pump();
    CChildFrame* f = w ? w->GetChildFrame() : nullptr;
    if (f) {
      f->SetRunDatabase(db.get());
      runs.push_back(f->RunData());
    }
    return f;
  }

  void Command(CChildFrame* f, int id) {
    wxCommandEvent cmd(wxEVT_MENU, id);
    f->ProcessWindowEvent(cmd);
  }
  bool Enabled(CChildFrame* f, int id) {
    wxUpdateUIEvent e(id);
    e.SetEventObject(f);
    f->ProcessWindowEvent(e);
    return e.GetEnabled();
  }
  void Key(CChildFrame* f, int code, bool ctrl, bool alt = false) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.SetControlDown(ctrl);
    key.SetAltDown(alt);
    f->ProcessWindowEvent(key);
  }
  // Puts the SQL into the editor and starts its run. The input tests (a display of their own)
  // press the real F5 key in the editor and return once the run's status shows it began; the
  // GUI tests, which share a display, send the command.
  void F5(CChildFrame* f, const std::string& sql) {
    f->m_pQryView->SetText(wxString::FromUTF8(sql));
#ifdef KV_PRIVATE_DISPLAY
    f->SetStatusText(wxString());
    FocusForInput(f->m_pQryView);
    wxUIActionSimulator().Char(WXK_F5);
    EXPECT_TRUE(WaitFor([&] { return !f->m_pStatusBar->GetStatusText(0).empty(); }, 30000))
        << "F5 started no run";
#else
    Command(f, qwid::kExecute);
#endif
  }
  bool WaitForRun(CChildFrame* f) {
    return PumpUntil([&] { return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting(); });
  }
  std::string Pane(CChildFrame* f, int pane) {
    Pump();
    return f->m_pStatusBar->GetStatusText(pane).utf8_string();
  }

  std::string connect;
  CMainFrame* frame = nullptr;
  std::unique_ptr<CKVDatabase> db;
  std::vector<std::shared_ptr<QueryRunData>> runs;
  std::vector<wxString> messages;
  std::vector<int> answers;
};

}  // namespace kvtest
