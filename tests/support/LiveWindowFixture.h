#pragma once
// A main frame with query windows connected the way the program connects them (the test's
// parameter names the driver: "SQLite", "PostgreSQL" or "MariaDB"; a server that is not running
// skips the test, or fails it under CI), every message box and task dialog answered and
// recorded, and the user's hands on the window: SQL put into the editor and run by the real F5
// key, the run waited for, and the run's end read where the window shows it.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/app.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainFrame.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/grid/GridStore.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowShell.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace kvtest {

class LiveWindowFixture : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "SQLite") {
      connect = SqliteConnectString(MakeTempDir("live") + "/t.db");
    } else if (GetParam() == "PostgreSQL") {
      connect = PgConnectString();
      KV_REQUIRE_SERVER(connect, "PostgreSQL");
    } else {
      connect = MariaDbConnectString();
      KV_REQUIRE_SERVER(connect, "MariaDB");
    }
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return (r.style & wxYES_NO) ? wxNO : wxOK;
    });
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      boxes.push_back("task: " + d.BuildConfig().content);
      d.ClickButton(TDID_OK);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(20, 20, 1400, 1000);
    frame->Show();
    PumpFor(50);
  }

  void TearDown() override {
    if (frame) {
      for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
        w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
        if (w->GetChildFrame()->RunData()) runs.push_back(w->GetChildFrame()->RunData());
      }
      frame->Destroy();
      PumpFor(50);
    }
    // A worker a closed window left behind ends before the test's tables go.
    for (auto& data : runs) EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
    if (!tables.empty()) {
      CKVDatabase db;
      if (db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) {
        for (const std::string& t : tables) {
          try {
            db.ExecuteSQL(("drop table " + t).c_str());
          } catch (...) {
          }
        }
        SafeCloseDatabase(db);
      }
    }
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) { return (r.style & wxYES_NO) ? wxYES : wxOK; });
  }

  // A new query window connected with the test's connection string (plus `extra`), its batch
  // separator "GO".
  CChildFrame* Connect(const std::string& extra = {}) {
    IQueryWindow* w = frame->NewQueryWindow();
    PumpFor(20);
    if (!w) return nullptr;
    CChildFrame* f = w->GetChildFrame();
    if (!f->Connect((connect + extra).c_str(), nullptr, false, false, false)) return nullptr;
    PumpFor(20);
    f->m_strBatchSeparator = "GO";
    return f;
  }

  // A new query window opened as a user opens one: Ctrl+Alt+G, the test's connection string
  // (plus `extra`) typed into the dialog, OK clicked. Its batch separator "GO".
  CChildFrame* ConnectThroughDialog(const std::string& extra = {}) {
    const std::string typed = connect + extra;
    const std::size_t before = frame->m_childFrames.size();
    InstallQueryWindowConnector();
    bool answered = false;
    WhenModal([&](wxDialog* d) {
      auto* dialog = dynamic_cast<CConnectConnectionStringDlg*>(d);
      ASSERT_NE(dialog, nullptr) << d->GetTitle().utf8_string();
      FocusForInput(dialog->m_edit);
      Type(typed.c_str());
      EXPECT_EQ(dialog->m_edit->GetValue().utf8_string(), typed);
      answered = true;
      ClickWindow(dialog->FindWindow(wxID_OK));
    });
    FocusForInput(frame);
    Press('G', wxMOD_CONTROL | wxMOD_ALT);
    const bool opened = WaitFor([&] { return answered && frame->m_childFrames.size() == before + 1; }, 60000);
    SetQueryWindowConnector(nullptr);
    if (!opened) return nullptr;
    PumpFor(20);
    CChildFrame* f = frame->m_childFrames.back()->GetChildFrame();
    if (!f->IsConnected()) return nullptr;
    f->m_strBatchSeparator = "GO";
    return f;
  }

  bool IsPg() const { return GetParam() == "PostgreSQL"; }
  bool IsMaria() const { return GetParam() == "MariaDB"; }
  bool IsSqlite() const { return GetParam() == "SQLite"; }

  // A table name of this test process, dropped after the test (the servers are shared by the
  // test processes that run side by side).
  std::string Table(const std::string& stem) {
    std::string name = stem + "_" + std::to_string(::getpid());
    tables.push_back(name);
    return name;
  }

  // A SELECT of `rows` rows of (n, 'row' || n) on the test's driver.
  std::string Series(long rows) const {
    const std::string n = std::to_string(rows);
    if (IsPg()) return "select n, 'row' || n as t from generate_series(1, " + n + ") as g(n)";
    if (IsMaria()) return "select seq as n, concat('row', seq) as t from seq_1_to_" + n;
    return "with recursive s(n) as (select 1 union all select n + 1 from s where n < " + n +
           ") select n, 'row' || n as t from s";
  }

  // Presses a key with the keyboard's focus in the editor.
  void PressInEditor(CChildFrame* f, int key, int modifiers = wxMOD_NONE) {
    FocusForInput(f->m_pQryView);
    Press(key, modifiers);
  }

  // Puts the SQL into the editor and presses the key that runs it (F5 unless told), without
  // waiting. Status pane 0 is emptied first, so that the run's own status shows it started.
  void Start(CChildFrame* f, const std::string& sql, int key = WXK_F5, int modifiers = wxMOD_NONE) {
    f->m_pQryView->SetText(wxString::FromUTF8(sql));
    f->m_pQryView->SetSelection(0, 0);
    f->SetStatusText(wxString());
    PressInEditor(f, key, modifiers);
  }

  // The run started by Start has ended (the window's status says how).
  bool WaitForRun(CChildFrame* f) {
    const bool ended = PumpUntil([&] {
      return !f->RunData()->m_bExecuting.load() && !f->Execution()->IsSplitting() && f->Execution()->RunCompleted() &&
             !Status(f).empty();
    });
    PumpFor(30);
    return ended;
  }

  // Puts the SQL into the editor, presses F5 and waits for the run's end.
  bool Run(CChildFrame* f, const std::string& sql) {
    Start(f, sql);
    return WaitForRun(f);
  }

  // Waits, pumping events, for `done` (at most two minutes).
  template <class F>
  static bool PumpUntil(F done) {
    return WaitFor(done, 120000);
  }

  std::string Status(CChildFrame* f) const { return f->m_pStatusBar->GetStatusText(0).utf8_string(); }
  std::string Messages(CChildFrame* f) const { return f->RunData()->MessagesCopy(); }
  // The run's grid `n` (from 1) as the window keeps it.
  const GridStore* Grid(CChildFrame* f, int n) const {
    CMSHFlexGrid* grid = f->Panes()->Grid(n);
    return grid ? grid->Store().get() : nullptr;
  }
  // Rows the worker has counted into the grid it fills (the header row included).
  static int FillRows(CChildFrame* f) {
    std::shared_ptr<QueryRunData> data = f->RunData();
    QueryRunData::Guard guard(data->m_lock);
    return data->m_queryContext.nGridRows;
  }

  std::string connect;
  CMainFrame* frame = nullptr;
  std::vector<std::shared_ptr<QueryRunData>> runs;
  std::vector<std::string> boxes;
  std::vector<std::string> tables;
};

}  // namespace kvtest
