/*
 * Builds a real frame, connection and run objects in its constructor, then lets a test start a
 * batch with Run and pump events with WaitForRun until it has ended. The execution object reports
 * back through the IRunWindow overrides, which write to the status bar or a field the test can
 * read. Close takes the run objects and the frame down; the run data and the connection stay until
 * the destructor has waited for the workers.
 */
#pragma once
// A bare window that plays the query window's part in a run: an editor, a result area, a
// status bar and a run over a real connection. Shared by the GUI tests of running SQL.
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/sysinfo/SystemResources.h"
#include "platform/uithread/ui/UiThread.h"
#include "results/ui/ResultPanes.h"

namespace kvtest {

class RunWindow : public IRunWindow, public IResultPaneOwner {
 public:
  // When the connection fails, everything is still built, but the run data gets no database and no
  // statement, so check `connected` before a run.
  explicit RunWindow(const std::string& connect) {
    frame = new wxFrame(nullptr, wxID_ANY, "query", wxDefaultPosition, wxSize(800, 600));
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    editor = new wxStyledTextCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 150));
    view = new wxPanel(panel, wxID_ANY);
    text = new wxStyledTextCtrl(view, wxID_ANY);
    sizer->Add(editor, 0, wxEXPAND);
    sizer->Add(view, 1, wxEXPAND);
    panel->SetSizer(sizer);
    status = frame->CreateStatusBar(4);
    frame->Show();

    db = std::make_shared<CKVDatabase>();
    connected = db->OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    // The channel is made for the frame, so the frame has to exist by now.
    host = std::make_shared<ExecWindowHost>(kv::uithread::ui::CreateWindowChannel(frame));
    data = std::make_shared<QueryRunData>(host);
    data->ResetExecParams();
    if (connected) {
      // A plain pointer: `db` keeps the ownership and must stay alive as long as the run data uses
      // it.
      data->m_pDatabase = db.get();
      data->SetCurrentStatement(std::make_shared<CRecordsetEx>(db.get(), data.get()));
      // Starts as SQL_FALSE so that a failed SQLGetFunctions counts as a driver without SQLCancel.
      SQLUSMALLINT has = SQL_FALSE;
      SQLGetFunctions(db->m_hdbc, SQL_API_SQLCANCEL, &has);
      data->m_bHasSQLCancel = has == SQL_TRUE;
    }
    // The panes come before the execution object, which is handed a reference to them; Close
    // releases the two in the opposite order.
    panes = std::make_unique<ResultPanes>(view, text, data, *this);
    panes->SetHost(host);
    exec = std::make_unique<QueryExecution>(data, host, *this, *panes);
    wxTheApp->Yield();
  }

  ~RunWindow() {
    Close();
    // A worker left running keeps the run data; the connection must outlive it.
    data->WaitForThreads(std::chrono::seconds(60));
    // The statement was made on the connection, so it is let go before that closes.
    data->SetCurrentStatement(nullptr);
    if (connected) SafeCloseDatabase(*db);
  }

  // The window closes: the run is stopped as closing does, then the frame goes.
  bool Close() {
    // A null frame marks a window already closed: a second call, such as the destructor's, does
    // nothing and returns true whatever the first returned.
    if (!frame) return true;
    const bool ended = exec->Shutdown(std::chrono::milliseconds(1000));
    exec.reset();
    panes.reset();
    // The child widgets go with the frame, yet only `frame` is set to null: `editor`, `view`,
    // `text` and `status` must not be used after Close.
    frame->Destroy();
    frame = nullptr;
    wxTheApp->Yield();
    return ended;
  }

  void Run(const std::string& sql) {
    editor->SetText(wxString::FromUTF8(sql));
    exec->ExecuteQueryBatch(false, false);
  }

  template <class F>
  bool PumpUntil(F done, std::chrono::seconds limit = std::chrono::seconds(120)) {
    // The condition is tested before the clock, so one that already holds gives true even with a
    // limit of zero. Yield lets queued window events run meanwhile, and the short sleep keeps the
    // loop from spinning.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      wxTheApp->Yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool WaitForRun() {
    // Both must be over: a batch still being split counts as running even while `m_bExecuting` is
    // false.
    return PumpUntil([&] { return !data->m_bExecuting.load() && !exec->IsSplitting(); });
  }

  // Panes by number: 0 status text, 1 main status, 2 execution time, 3 result information.
  std::string Status(int pane) const { return status->GetStatusText(pane).utf8_string(); }
  std::string ViewText() const { return text->GetText().utf8_string(); }

  // --- IRunWindow
  std::string EditorText() override { return editor->GetText().utf8_string(); }
  void EditorSelection(int& start, int& end) override {
    long s = 0, e = 0;
    editor->GetSelection(&s, &e);
    start = static_cast<int>(s);
    end = static_cast<int>(e);
  }
  std::string EditorSelectedText() override { return editor->GetSelectedText().utf8_string(); }
  int FindInEditor(const std::string& sought, int from) override {
    // Positions are byte offsets in the editor's UTF-8 text, not character counts; -1 means not
    // found.
    return editor->FindText(from, editor->GetLastPosition(), wxString::FromUTF8(sought),
                            wxSTC_FIND_MATCHCASE);
  }
  void SetStatusText(const std::string& t) override { status->SetStatusText(wxString::FromUTF8(t), 0); }
  void SetExecTimeText(const std::string& t) override { status->SetStatusText(wxString::FromUTF8(t), 2); }
  void SetResultInfoText(const std::string& t) override {
    status->SetStatusText(wxString::FromUTF8(t), 3);
  }
  void SetMainStatus(const std::string& t) override { status->SetStatusText(wxString::FromUTF8(t), 1); }
  // Kept instead of shown, so no box blocks the test; a later message replaces the earlier one.
  void ShowStopMessage(const std::string& t) override { stopMessage = t; }
  bool IsOutputVisible() const override { return true; }
  void ShowOutputRow() override {}
  void ActivateResultPane() override {}
  void BringToFront() override {}

  wxFrame* frame = nullptr;
  wxStyledTextCtrl* editor = nullptr;
  wxPanel* view = nullptr;
  wxStyledTextCtrl* text = nullptr;
  wxStatusBar* status = nullptr;
  // Members are destroyed from the last to the first, so `db` is released after everything
  // declared below it.
  std::shared_ptr<CKVDatabase> db;
  bool connected = false;
  std::shared_ptr<ExecWindowHost> host;
  std::shared_ptr<QueryRunData> data;
  std::unique_ptr<ResultPanes> panes;
  std::unique_ptr<QueryExecution> exec;
  std::string stopMessage;
};

}  // namespace kvtest
