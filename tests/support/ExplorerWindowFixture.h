/*
 * Drives a real main frame from a test, with settings held in memory and dialogs answered by
 * callbacks, so that nothing waits for a user. A test calls Open first, which fills the connection
 * string, then NewWindow, which uses that string and sets the window and explorer pointers the
 * selection, command and run helpers work on. Those pointers follow the newest window. TearDown
 * closes the windows before it runs the test's cleanup SQL on the separate test connection.
 */
#pragma once
// A main frame with a query window connected through the program's own connection code to one
// of the live databases, every message box and task dialog answered and recorded, and helpers
// to reach the window's object explorer and the schema property sheet. Shared by the tests of
// the explorer's definition scripts and property sheet.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/ui/SchemaProperties.h"
#include "explorer/ui/SchemaView.h"
#include "live/OdbcLiveCases.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QryView.h"
#include "resources/CommandIds.h"
#include "results/ui/ResultPanes.h"
#include "support/ConnectTestHost.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/QueryWindowIds.h"
#include "support/QueryWindowFixture.h"

namespace kvtest {

using namespace kvlive;

class ExplorerWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxOK;
    });
    // Task dialogs are canceled and logged only as "task", so a test can count them in boxes but
    // not read their text.
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      boxes.push_back("task");
      d.ClickButton(TDID_CANCEL);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
    prefix = UniqueName("sp");
  }
  void TearDown() override {
    if (frame != nullptr) {
      if (frame->m_pSchemaPropertiesSheet != nullptr) frame->m_pSchemaPropertiesSheet->OnClose();
      // Walks a copy, because closing a window can change the frame's own list. The save point
      // marks the text as unmodified, and the workers get up to 60 seconds to end before their
      // window is closed.
      for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
        w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
        if (std::shared_ptr<QueryRunData> data = w->GetChildFrame()->RunData())
          EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
        w->GetChildFrame()->RequestClose();
      }
      Pump();
      frame->Destroy();
      Pump();
    }
    if (db.IsOpen()) {
      // Runs in the order the test added the statements, after the frame is destroyed. A failing
      // statement, such as a drop of a table that was never created, is swallowed so that the
      // later ones still run.
      for (const std::string& sql : cleanup) {
        try {
          Exec(db, sql);
        } catch (...) {
        }
      }
      SafeCloseDatabase(db);
    }
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    // The answerers set in SetUp capture this fixture, so they must be replaced before it is
    // destroyed.
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) { return (request.style & wxYES_NO) ? wxYES : wxOK; });
  }

  // Connects the test's own database and a query window through the program's connect code.
  bool Open(const DriverCase& d) {
    // Opens only the test's own connection; the window is connected later by NewWindow from the
    // string kept here. An empty string gives false without an attempt to connect.
    connect = d.connect();
    if (connect.empty()) return false;
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return false;
    return true;
  }
  CChildFrame* NewWindow() {
    IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(connect));
    Pump();
    if (w == nullptr) return nullptr;
    // Both pointers are set even when the window failed to connect and null is returned.
    f = w->GetChildFrame();
    view = GetObjectExplorer(*f);
    return f->IsConnected() ? f : nullptr;
  }

  // Selects a node below the root by the labels of its path (each matched at its start).
  wxTreeItemId Select(std::initializer_list<std::string> path) {
    wxTreeItemId item = view->GetRootItem();
    for (const std::string& label : path) {
      // Expanding and pumping come before the search, so that children added on expansion can be
      // found.
      if (!view->IsExpanded(item)) view->Expand(item);
      Pump();
      wxTreeItemId found;
      wxTreeItemIdValue cookie;
      // The loop does not stop at a match, so the last one wins: with children "item" and "item2",
      // the label "item" selects "item2".
      for (wxTreeItemId c = view->GetFirstChild(item, cookie); c.IsOk(); c = view->GetNextChild(item, cookie))
        if (view->GetItemText(c).utf8_string().rfind(label, 0) == 0) found = c;
      // A missing label returns an invalid id and leaves the selection as it was, though parents
      // may stay expanded.
      if (!found.IsOk()) return found;
      item = found;
    }
    view->HandleClickSelection(item, 0);
    view->SetFocus();
    return item;
  }
  void Command(int command) {
    wxCommandEvent e(wxEVT_MENU, kvid::WindowId(command));
    view->GetEventHandler()->ProcessEvent(e);
    Pump();
  }
  bool WaitForRun() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Splitting can outlast the execution of the batches, so both must be over. Yielding lets the
    // window handle the workers' reports.
    while (f->RunData()->m_bExecuting.load() || f->Execution()->IsSplitting()) {
      if (std::chrono::steady_clock::now() > end) return false;
      wxTheApp->Yield(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Pump();
    return true;
  }
  CSchemaPropertiesSheet* Sheet() const { return frame->m_pSchemaPropertiesSheet; }
  std::vector<std::string> PageTitles() const {
    std::vector<std::string> titles;
    wxBookCtrlBase* book = Sheet()->GetBookCtrl();
    for (size_t i = 0; i < book->GetPageCount(); ++i) titles.push_back(book->GetPageText(i).utf8_string());
    return titles;
  }
  void ShowPage(SchemaPage page) {
    const int index = Sheet()->PageIndex(page);
    // A failed assertion leaves only this function, so the calling test goes on.
    ASSERT_GE(index, 0);
    Sheet()->GetBookCtrl()->SetSelection(static_cast<size_t>(index));
    Pump();
  }
  static std::vector<std::string> Row(wxListCtrl* list, long row) {
    std::vector<std::string> cells;
    for (int c = 0; c < list->GetColumnCount(); ++c) cells.push_back(list->GetItemText(row, c).utf8_string());
    return cells;
  }

  CMainFrame* frame = nullptr;
  CChildFrame* f = nullptr;
  CSchemaView* view = nullptr;
  CKVDatabase db;
  std::string connect, prefix;
  std::vector<std::string> cleanup;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
};

}  // namespace kvtest
