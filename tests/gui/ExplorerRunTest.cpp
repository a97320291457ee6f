// The explorer over the program's own run machinery: Enter and Return Top on a table write the
// SELECT into the editor, select it, and the run fills a result grid with all rows, at most
// ten rows, or the columns alone.
//
// The window is a small frame of the test's own (explorer, editor, result pane) given an open
// connection directly; connecting a real query window is the connection code's business.
#include <sql.h>
#include <sqlext.h>

#include "live/OdbcLiveCases.h"

#include "common/StringHelpers.h"
#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ui/NumberOfRowsDlg.h"
#include "explorer/ui/SchemaView.h"
#include "platform/uithread/ui/UiThread.h"
#include "results/ui/ResultPanes.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace kvlive;

namespace {

// An info value the driver cannot supply comes back as an empty string, so a failed call never
// stops the test here.
std::string InfoText(CKVDatabase& db, SQLUSMALLINT what) {
  char buf[256] = {};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(db.m_hdbc, what, buf, sizeof buf, &len))) return {};
  return buf;
}

// One object stands in for the whole query window. The explorer calls it as ISchemaViewHost to
// place SQL in the editor and start a run, and the run calls it as IRunWindow to read that SQL
// back. Both sides meet in the shared QueryRunData, which is how one-run settings made by the
// explorer reach the execution.
class ExplorerWindow : public IRunWindow, public IResultPaneOwner, public ISchemaViewHost {
 public:
  // The order matters. The run data must exist before the explorer's initial update or any event
  // handling, because IsExecuting and its neighbours dereference it without a check. The panes
  // come before the execution object, which is built on a reference to them.
  ExplorerWindow(CKVDatabase& database, const std::string& driver) : db(database) {
    frame = new wxFrame(nullptr, wxID_ANY, "query", wxDefaultPosition, wxSize(900, 600));
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    explorer = new CSchemaView(panel, this);
    editor = new wxStyledTextCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 150));
    view = new wxPanel(panel, wxID_ANY);
    text = new wxStyledTextCtrl(view, wxID_ANY);
    right->Add(editor, 0, wxEXPAND);
    right->Add(view, 1, wxEXPAND);
    sizer->Add(explorer, 1, wxEXPAND);
    sizer->Add(right, 2, wxEXPAND);
    panel->SetSizer(sizer);
    frame->Show();

    // Any other driver name leaves both flags false, and the test then expects SQL with no closing
    // semicolon.
    info.m_bDbmsPostgreSql = driver == "PostgreSQL";
    info.m_bDbmsMySql = driver == "MariaDB";
    // ODBC reports a single blank when a data source has no identifier quoting. Trim turns that
    // into an empty string, so names are then written bare.
    info.m_strQuotePrefix = info.m_strQuoteSuffix = Trim(InfoText(db, SQL_IDENTIFIER_QUOTE_CHAR));
    info.m_strCurrentCatalog = db.GetCurrentCatalog();
    info.m_strServerName = driver;

    host = std::make_shared<ExecWindowHost>(kv::uithread::ui::CreateWindowChannel(frame));
    data = std::make_shared<QueryRunData>(host);
    data->ResetExecParams();
    data->m_bDbmsMySql = info.m_bDbmsMySql;
    // The database is borrowed from the fixture, which must keep it alive until this window is
    // gone.
    data->m_pDatabase = &db;
    data->SetCurrentStatement(std::make_shared<CRecordsetEx>(&db, data.get()));
    panes = std::make_unique<ResultPanes>(view, text, data, *this);
    panes->SetHost(host);
    exec = std::make_unique<QueryExecution>(data, host, *this, *panes);
    explorer->OnInitialUpdate();
    wxTheApp->Yield();
  }

  // Teardown runs against the order of construction: the execution object goes before the panes it
  // refers to, and both go before the frame that holds their controls. The statement is released
  // last, after the wait for worker threads, since a run may still be using it.
  ~ExplorerWindow() {
    exec->Shutdown(std::chrono::milliseconds(1000));
    exec.reset();
    panes.reset();
    frame->Destroy();
    wxTheApp->Yield();
    data->WaitForThreads(std::chrono::seconds(60));
    data->SetCurrentStatement(nullptr);
  }

  // Handles UI events while waiting, so work that the run hands to the UI thread can be done; a
  // plain blocking wait would hold it up. Both conditions must clear, because splitting the text
  // into batches is tracked apart from execution. Returns false after 120 seconds instead of
  // hanging the suite.
  bool WaitForRun() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (data->m_bExecuting.load() || exec->IsSplitting()) {
      if (std::chrono::steady_clock::now() > end) return false;
      wxTheApp->Yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // --- ISchemaViewHost
  CKVDatabase* GetExplorerDatabase() override { return &db; }
  const ExplorerConnectionInfo& GetExplorerConnectionInfo() const override { return info; }
  bool IsExecuting() const override { return data->m_bExecuting.load(); }
  bool IsFindInFilesRunning() const override { return false; }
  bool IsCancelPending() const override { return data->m_bCancelPending.load(); }
  void CancelQueryBatch() override { exec->CancelQueryBatch(); }
  wxStyledTextCtrl* GetSqlEditor() override { return editor; }
  std::string GetBatchSeparator() const override { return data->m_strBatchSeparator; }
  void SetOneRunBatchSeparator(const std::string& s) override { data->m_strBatchSeparator = s; }
  int GetRowLimit() const override { return data->m_nRowLimit.load(); }
  // The number is stored before the flag, so code that sees the limit switched on finds the new
  // number. Nothing here switches it off again; the test checks that the flag has dropped once the
  // run ends.
  void SetOneRunRowLimit(int rows) override {
    data->m_nRowLimit = rows;
    data->m_bRowLimit = true;
  }
  bool IsResultsInText() const override { return data->m_bResultsInText.load(); }
  void SetResultsInTextForOneRun(bool on) override { data->m_bResultsInText = on; }
  void ShowOutputPane() override {}
  // The constructor was handed an open connection, so there is nothing to connect.
  bool EnsureConnectedForExec(bool) override { return true; }
  void ExecuteQueryBatch() override { exec->ExecuteQueryBatch(false, false); }
  void RunExecuteAndSaveAsDialog(const std::string&, const std::string&, int, const std::string&) override {}
  void SetMainStatusText(const std::string&) override {}

  // --- IRunWindow
  std::string EditorText() override { return editor->GetText().utf8_string(); }
  // Scintilla positions count bytes of UTF-8, so they index directly into the string EditorText
  // returns. An "é" before the selection moves its start by two, not one.
  void EditorSelection(int& start, int& end) override {
    long s = 0, e = 0;
    editor->GetSelection(&s, &e);
    start = static_cast<int>(s);
    end = static_cast<int>(e);
  }
  std::string EditorSelectedText() override { return editor->GetSelectedText().utf8_string(); }
  // The search is case-sensitive and runs from the given position to the end of the text. The
  // result is a byte position, or -1 when nothing matches.
  int FindInEditor(const std::string& sought, int from) override {
    return editor->FindText(from, editor->GetLastPosition(), wxString::FromUTF8(sought), wxSTC_FIND_MATCHCASE);
  }
  void SetStatusText(const std::string&) override {}
  void SetExecTimeText(const std::string&) override {}
  void SetResultInfoText(const std::string&) override {}
  void SetMainStatus(const std::string&) override {}
  // Kept so that the test can assert that no stop message appeared.
  void ShowStopMessage(const std::string& t) override { stopMessage = t; }
  bool IsOutputVisible() const override { return true; }
  void ShowOutputRow() override {}
  void ActivateResultPane() override {}
  void BringToFront() override {}

  CKVDatabase& db;
  ExplorerConnectionInfo info;
  // The frame owns the controls below through wx parentage, so they are never deleted one by one;
  // destroying the frame removes them.
  wxFrame* frame = nullptr;
  CSchemaView* explorer = nullptr;
  wxStyledTextCtrl* editor = nullptr;
  wxPanel* view = nullptr;
  wxStyledTextCtrl* text = nullptr;
  std::shared_ptr<ExecWindowHost> host;
  std::shared_ptr<QueryRunData> data;
  std::unique_ptr<ResultPanes> panes;
  std::unique_ptr<QueryExecution> exec;
  std::string stopMessage;
};

class ExplorerRun : public ::testing::TestWithParam<DriverCase> {
 protected:
  // The window is created before the table because the quote string needed for the CREATE TABLE
  // comes from its connection info.
  void SetUp() override {
    const DriverCase& d = GetParam();
    KV_CONNECT_CASE(db, d);
    // A name with a quote character and "_" in it.
    table = UniqueName("er") + "_it'ems";
    w = std::make_unique<ExplorerWindow>(db, d.name);
    q = w->info.m_strQuotePrefix;
    Exec(db, "create table " + q + table + q + " (id int, label varchar(20))" + std::string(d.tableOptions));
    // Fifteen rows are more than the ten asked for later, so a limit that had no effect would show
    // up in the caption.
    for (int i = 1; i <= 15; ++i)
      Exec(db, "insert into " + q + table + q + " values (" + std::to_string(i) + ", 'x')");
  }
  // The answerer is global and would leak into later tests. The window goes before the table and
  // the connection, since its run may still hold a statement on them. A failing drop is swallowed
  // so that the connection is still closed.
  void TearDown() override {
    SetNumberOfRowsAnswerer(nullptr);
    w.reset();
    if (db.IsOpen()) {
      try {
        Exec(db, "drop table " + q + table + q);
      } catch (...) {
      }
    }
    SafeCloseDatabase(db);
  }

  CKVDatabase db;
  std::unique_ptr<ExplorerWindow> w;
  std::string table, q;
};

TEST_P(ExplorerRun, EnterAndReturnTopFillTheResultGrid) {
  CSchemaView* v = w->explorer;
  wxTreeItemId tables = v->FindItemByLabel(v->GetRootItem(), "Tables");
  v->Expand(tables);
  // The PostgreSQL tree label carries the schema after the table name, so the lookup must include
  // it.
  const std::string schema = w->info.m_bDbmsPostgreSql ? " (public)" : "";
  wxTreeItemId item = v->FindItemByLabel(tables, table + schema);
  ASSERT_TRUE(item.IsOk());
  // Neither Enter nor Return Top is given a table below; both work on the item selected here.
  v->HandleClickSelection(item, 0);

  // With a double quote as q, PostgreSQL gives SELECT "id", "label" FROM "public"."er…_it'ems";
  // the other drivers get no schema prefix.
  const std::string from = (w->info.m_bDbmsPostgreSql ? q + "public" + q + "." : "") + q + table + q;
  const std::string select = "SELECT " + q + "id" + q + ", " + q + "label" + q + " FROM " + from;
  const std::string end = w->info.m_bDbmsPostgreSql || w->info.m_bDbmsMySql ? ";" : "";

  // Enter: every row.
  wxKeyEvent enter(wxEVT_KEY_DOWN);
  enter.m_keyCode = WXK_RETURN;
  v->GetEventHandler()->ProcessEvent(enter);
  ASSERT_TRUE(w->WaitForRun());
  const std::string first = select + end + "\nGO";
  EXPECT_EQ(w->EditorText(), first);
  EXPECT_EQ(w->EditorSelectedText(), first);
  EXPECT_EQ(w->stopMessage, "");
  EXPECT_EQ(w->panes->Caption(), "Results grid #1 of 1; 15 row(s); 2 col(s)");

  // Return Top 10.
  SetNumberOfRowsAnswerer([](const std::string&) -> std::optional<std::string> { return std::string("10"); });
  v->OnReturnTop();
  ASSERT_TRUE(w->WaitForRun());
  // Only MySQL carries the limit in its SQL. For the other drivers the statement is unchanged, so
  // the cut to ten rows has to come from the run's row limit.
  const std::string top10 = select + (w->info.m_bDbmsMySql ? " LIMIT 10" : "") + end + "\nGO";
  // The second statement is appended after a blank line and selected alone, so the first one stays
  // in the editor but is not run again.
  EXPECT_EQ(w->EditorText(), first + "\n\n" + top10);
  EXPECT_EQ(w->EditorSelectedText(), top10);
  EXPECT_EQ(w->panes->Caption(), "Results grid #1 of 1; 10 row(s); 2 col(s)");
  EXPECT_FALSE(w->data->m_bRowLimit.load());  // for that run only

  // Return Top 0: the columns alone.
  SetNumberOfRowsAnswerer([](const std::string& prefilled) -> std::optional<std::string> {
    EXPECT_EQ(prefilled, "10");
    return std::string("0");
  });
  v->OnReturnTop();
  ASSERT_TRUE(w->WaitForRun());
  // LIMIT 0 or a condition that is never true still returns a result set, which gives the grid its
  // column names with no rows.
  const std::string top0 = select + (w->info.m_bDbmsMySql ? " LIMIT 0" : " WHERE 1 = 2") + end + "\nGO";
  EXPECT_EQ(w->EditorSelectedText(), top0);
  EXPECT_EQ(w->panes->Caption(), "Results grid #1 of 1; 0 row(s); 2 col(s)");
  ASSERT_NE(w->panes->Grid(1), nullptr);
  // Row 0 is the header and column 0 holds row numbers, so column 2 is the second field.
  EXPECT_EQ(w->panes->Grid(1)->GetCellText(0, 2), "label");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExplorerRun, ::testing::ValuesIn(kDrivers), CaseName);

}  // namespace
