// The object explorer inside a real query window under the main frame: the tree with the
// window's caption, Enter on a table writing its SELECT into the window's editor and running
// it into the window's result grid, and no catalog read while the window runs a batch.
//
// The window is given an open connection directly (SetRunDatabase) and the DBMS facts the
// connection code would fill; connecting a window is the connection code's business.
#include <sql.h>
#include <sqlext.h>

#include "live/OdbcLiveCases.h"

#include "app/ui/MainFrame.h"
#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/RowSql.h"
#include "explorer/ui/SchemaView.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "results/ui/ResultPanes.h"
#include "support/MainFrameTest.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <thread>

using namespace kvlive;

namespace {

std::string InfoText(CKVDatabase& db, SQLUSMALLINT what) {
  char buf[256] = {};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(db.m_hdbc, what, buf, sizeof buf, &len))) return {};
  return buf;
}

using kvtest::Pump;

class QueryWindowExplorer : public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override {
    const DriverCase& d = GetParam();
    KV_CONNECT_CASE(db, d);
    table = UniqueName("qwe") + "_rows";
    Exec(db, "create table " + table + " (id int primary key, label varchar(20))" + std::string(d.tableOptions));
    for (int i = 1; i <= 12; ++i) Exec(db, "insert into " + table + " values (" + std::to_string(i) + ", 'x')");
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) { return (request.style & wxYES_NO) ? wxNO : wxOK; });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
    IQueryWindow* w = frame->NewQueryWindow({}, {});
    Pump();
    ASSERT_NE(w, nullptr);
    f = w->GetChildFrame();
    f->SetRunDatabase(&db);
    run = f->RunData();
    // What the connection code fills after a connect.
    f->m_bDbmsPostgreSql = std::string(d.name) == "PostgreSQL";
    f->m_bDbmsMySql = std::string(d.name) == "MariaDB";
    f->m_strQuotePrefix = f->m_strQuoteSuffix = Trim(InfoText(db, SQL_IDENTIFIER_QUOTE_CHAR));
    f->m_strDatabase = db.GetCurrentCatalog();
    f->m_strServerName = "srv";
    f->m_strDbmsName = InfoText(db, SQL_DBMS_NAME);
    f->m_strDbmsVersion = InfoText(db, SQL_DBMS_VER);
    f->m_strDriverName = InfoText(db, SQL_DRIVER_NAME);
    f->m_strDriverVersion = InfoText(db, SQL_DRIVER_VER);
    f->m_strBatchSeparator = "GO";
    UpdateObjectExplorer(*f);
    Pump();
  }
  void TearDown() override {
    if (frame != nullptr) {
      kvtest::DestroyQuietly(frame);
      Pump();
    }
    if (run) {
      EXPECT_TRUE(run->WaitForThreads(std::chrono::seconds(60)));
      run->SetCurrentStatement(nullptr);
    }
    if (db.IsOpen()) {
      try {
        Exec(db, "drop table " + table);
      } catch (...) {
      }
    }
    SafeCloseDatabase(db);
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) { return (request.style & wxYES_NO) ? wxYES : wxOK; });
  }

  bool WaitForRun() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (run->m_bExecuting.load() || f->Execution()->IsSplitting()) {
      if (std::chrono::steady_clock::now() > end) return false;
      wxTheApp->Yield(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  CKVDatabase db;
  CMainFrame* frame = nullptr;
  CChildFrame* f = nullptr;
  std::shared_ptr<QueryRunData> run;
  std::string table;
};

TEST_P(QueryWindowExplorer, EnterOnATableRunsItsRowsInTheWindow) {
  CSchemaView* v = GetObjectExplorer(*f);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->GetRootItem().IsOk());
  ASSERT_TRUE(v->m_types.bLoaded);
  const BinaryLiteralAffixes literals =
      BinaryLiteralsForDbms(v->m_pFrame->GetExplorerConnectionInfo(), v->m_types.binaryLiterals);
  EXPECT_EQ(run->m_binaryLiterals.m_strVarBinaryPrefix, literals.m_strVarBinaryPrefix);
  EXPECT_EQ(run->m_binaryLiterals.m_strLongVarBinarySuffix, literals.m_strLongVarBinarySuffix);
  EXPECT_EQ(v->GetItemText(v->GetRootItem()).utf8_string(), f->FormatCaption(true, false));
  wxTreeItemId tables = v->FindItemByLabel(v->GetRootItem(), "Tables");
  v->Expand(tables);
  wxTreeItemId item = v->FindItemByLabel(tables, table + (f->m_bDbmsPostgreSql ? " (public)" : ""));
  ASSERT_TRUE(item.IsOk());
  v->HandleClickSelection(item, 0);
  wxKeyEvent enter(wxEVT_KEY_DOWN);
  enter.m_keyCode = WXK_RETURN;
  v->GetEventHandler()->ProcessEvent(enter);
  ASSERT_TRUE(WaitForRun());
  const std::string q = f->m_strQuotePrefix;
  const std::string from = (f->m_bDbmsPostgreSql ? q + "public" + q + "." : "") + q + table + q;
  const std::string sql = "SELECT " + q + "id" + q + ", " + q + "label" + q + " FROM " + from +
                          (f->m_bDbmsPostgreSql || f->m_bDbmsMySql ? ";" : "") + "\nGO";
  EXPECT_EQ(f->m_pQryView->GetText().utf8_string(), sql);
  EXPECT_EQ(f->m_pQryView->GetSelectedText().utf8_string(), sql);
  EXPECT_EQ(f->Panes()->Caption(), "Results grid #1 of 1; 12 row(s); 2 col(s)");

  // With results in text on, the explorer's run shows a grid, and results in text is back on
  // once the run is over.
  f->m_bResultsInText = true;
  v->HandleClickSelection(item, 0);
  v->GetEventHandler()->ProcessEvent(enter);
  EXPECT_FALSE(f->m_bResultsInText);
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(f->Panes()->Caption(), "Results grid #1 of 1; 12 row(s); 2 col(s)");
  wxIdleEvent idle;
  v->GetEventHandler()->ProcessEvent(idle);
  EXPECT_TRUE(f->m_bResultsInText);
  EXPECT_FALSE(v->m_bGridModeForced);
  f->m_bResultsInText = false;

  // While the window runs a batch an unfilled folder stays closed.
  run->m_bExecuting = true;
  wxTreeItemId views = v->FindItemByLabel(v->GetRootItem(), "Views");
  v->Expand(views);
  EXPECT_FALSE(v->IsExpanded(views));
  run->m_bExecuting = false;
  v->Expand(views);
  EXPECT_TRUE(v->IsExpanded(views));
}

INSTANTIATE_TEST_SUITE_P(Drivers, QueryWindowExplorer, ::testing::ValuesIn(kDrivers), CaseName);

}  // namespace
