// What the explorer's reading off the window's thread costs a server that answers: the Tables
// folder of a PostgreSQL database of 5,000 tables (unless a count is given) filled into a real
// explorer tree, and 200 of those tables opened one after another (each a small catalog call),
// once with the calls made on the window's thread as a program without the wait mechanism makes
// them (no waiter installed) and once through the wait mechanism (the call on a thread of its
// own, the window's thread waiting for it and, past 40 ms, handling its events), alternating.
// Prints seconds per round, the medians, the spread of single openings, and what a call that
// returns at once costs through the wait. Needs a display (Xvfb will do) and a PostgreSQL
// server; the tables are made in a database of the program's own, dropped at the end.
// Usage: bench_gui_explorer_fill_wait ["<PostgreSQL connection string>"] [tables] [rounds]
//        (without a connection string it comes from KV_TEST_PG)
#include <sql.h>
#include <sqlext.h>

#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "common/ui/ServerWaitWindow.h"
#include "explorer/ui/SchemaView.h"
#include "platform/uithread/ServerWait.h"

namespace {

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

std::string InfoText(CKVDatabase& db, SQLUSMALLINT what) {
  char buf[256] = {};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(db.m_hdbc, what, buf, sizeof buf, &len))) return {};
  return buf;
}

// An explorer over a connection of its own, as a query window holds one.
class BenchWindow : public wxFrame, public ISchemaViewHost {
 public:
  explicit BenchWindow(CKVDatabase& db) : wxFrame(nullptr, wxID_ANY, "explorer"), m_db(db) {
    m_info.m_bDbmsPostgreSql = true;
    m_info.m_bHasSQLProcedures = m_info.m_bHasSQLProcedureColumns = true;
    m_info.m_strQuotePrefix = m_info.m_strQuoteSuffix = "\"";
    m_info.m_strCurrentCatalog = db.GetCurrentCatalog();
    m_info.m_strDbmsName = m_info.m_strDbmsNameUpper = InfoText(db, SQL_DBMS_NAME);
    m_info.m_strDbmsVersion = InfoText(db, SQL_DBMS_VER);
    m_info.m_strDriverName = InfoText(db, SQL_DRIVER_NAME);
    m_info.m_strDriverVersion = InfoText(db, SQL_DRIVER_VER);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    view = new CSchemaView(this, this);
    editor = new wxStyledTextCtrl(this, wxID_ANY);
    sizer->Add(view, 1, wxEXPAND);
    sizer->Add(editor, 1, wxEXPAND);
    SetSizer(sizer);
    SetSize(700, 900);
    Show();
  }

  CKVDatabase* GetExplorerDatabase() override { return m_db.IsOpen() ? &m_db : nullptr; }
  const ExplorerConnectionInfo& GetExplorerConnectionInfo() const override { return m_info; }
  bool IsExecuting() const override { return false; }
  bool IsFindInFilesRunning() const override { return false; }
  bool IsCancelPending() const override { return false; }
  void CancelQueryBatch() override {}
  wxStyledTextCtrl* GetSqlEditor() override { return editor; }
  std::string GetBatchSeparator() const override { return {}; }
  void SetOneRunBatchSeparator(const std::string&) override {}
  int GetRowLimit() const override { return 0; }
  void SetOneRunRowLimit(int) override {}
  bool IsResultsInText() const override { return false; }
  void SetResultsInTextForOneRun(bool) override {}
  bool IsOutputVisible() const override { return true; }
  void ShowOutputPane() override {}
  bool EnsureConnectedForExec(bool) override { return true; }
  void ExecuteQueryBatch() override {}
  void RunExecuteAndSaveAsDialog(const std::string&, const std::string&, int, const std::string&) override {}
  void SetMainStatusText(const std::string&) override {}

  CKVDatabase& m_db;
  ExplorerConnectionInfo m_info;
  CSchemaView* view = nullptr;
  wxStyledTextCtrl* editor = nullptr;
};

void Pump() {
  for (int i = 0; i < 3; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
  }
}

bool Exec(const std::string& connect, const std::string& sql) {
  CKVDatabase db;
  try {
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return false;
    db.ExecuteSQL(sql.c_str());
  } catch (const CDBException& e) {
    std::fprintf(stderr, "%s\n", e.m_strError.c_str());
    SafeCloseDatabase(db);
    return false;
  }
  SafeCloseDatabase(db);
  return true;
}

struct Round {
  double folder = 0;  // the Tables folder, until its last node is in the tree
  double tables = 0;  // the tables opened one after another
  std::vector<double> each;  // each opening, in milliseconds
  size_t nodes = 0;
};

// One round: the tree built anew, the Tables folder filled and every node added, then `opened`
// tables opened.
Round Measure(CSchemaView& view, int opened) {
  Round round;
  view.BuildTree();
  Pump();
  const wxTreeItemId tables = view.FindItemByLabel(view.GetRootItem(), "Tables");
  auto start = bench::Clock::now();
  view.Expand(tables);
  while (view.HasPendingInserts()) wxTheApp->Yield(true);
  round.folder = bench::Seconds(start);
  round.nodes = view.GetChildrenCount(tables, false);
  wxTreeItemIdValue cookie;
  std::vector<wxTreeItemId> items;
  for (wxTreeItemId c = view.GetFirstChild(tables, cookie); c.IsOk() && static_cast<int>(items.size()) < opened;
       c = view.GetNextChild(tables, cookie))
    items.push_back(c);
  start = bench::Clock::now();
  for (const wxTreeItemId& item : items) {
    const auto one = bench::Clock::now();
    view.Expand(item);
    round.each.push_back(bench::Seconds(one) * 1000);
  }
  round.tables = bench::Seconds(start);
  return round;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The value below which the share `p` of the values lie.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  const char* env = std::getenv("KV_TEST_PG");
  const std::string server = argc > 1 ? argv[1] : (env != nullptr ? env : "");
  const int count = argc > 2 ? std::atoi(argv[2]) : 5000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  constexpr int kOpened = 200;
  const std::string in = ";Database=postgres;";
  const size_t at = server.find(in);
  if (server.empty() || at == std::string::npos || count <= 0 || rounds <= 0) {
    std::fprintf(stderr,
                 "usage: bench_gui_explorer_fill_wait \"<PostgreSQL connection string with Database=postgres>\" "
                 "[tables] [rounds]\n");
    return 2;
  }
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  const std::string database = "kv_bench_fill_" + std::to_string(getpid());
  const std::string connect = server.substr(0, at) + ";Database=" + database + ";" + server.substr(at + in.size());
  int rc = 0;
  if (!Exec(server, "create database " + database) ||
      !Exec(connect, "do $$ begin for i in 1.." + std::to_string(count) +
                         " loop execute format('create table t%s (id integer primary key, name varchar(40), "
                         "amount numeric(12,2))', 100000 + i); end loop; end $$")) {
    std::fprintf(stderr, "the tables could not be made\n");
    rc = 1;
  } else {
    CKVDatabase db;
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) {
      rc = 1;
    } else {
      auto* window = new BenchWindow(db);
      window->view->OnInitialUpdate();
      Pump();
      std::vector<double> folderWithout, folderWith, tablesWithout, tablesWith, eachWithout, eachWith;
      size_t nodes = 0;
      for (int r = 0; r < rounds; ++r) {
        // Each round in the other order, so that neither way gets the warmer server.
        for (const bool mechanism : {r % 2 == 1, r % 2 == 0}) {
          if (mechanism)
            InstallServerWaitWindow();
          else
            kv::wait::SetWaiter(nullptr);
          const Round round = Measure(*window->view, kOpened);
          nodes = round.nodes;
          (mechanism ? folderWith : folderWithout).push_back(round.folder);
          (mechanism ? tablesWith : tablesWithout).push_back(round.tables);
          std::vector<double>& each = mechanism ? eachWith : eachWithout;
          each.insert(each.end(), round.each.begin(), round.each.end());
          std::printf("round %d %-24s folder of %zu tables %.3f s, %d tables opened %.3f s (%.2f ms each)\n", r + 1,
                      mechanism ? "through the wait:" : "on the window's thread:", round.nodes, round.folder, kOpened,
                      round.tables, round.tables * 1000 / kOpened);
          std::fflush(stdout);
        }
      }
      std::printf("median folder of %zu tables: %.3f s on the window's thread, %.3f s through the wait\n", nodes,
                  Median(folderWithout), Median(folderWith));
      std::printf("median %d tables opened: %.3f s on the window's thread, %.3f s through the wait\n", kOpened,
                  Median(tablesWithout), Median(tablesWith));
      std::printf("one table opened, median / 90%% / 99%% / slowest: %.2f / %.2f / %.2f / %.2f ms on the window's "
                  "thread, %.2f / %.2f / %.2f / %.2f ms through the wait\n",
                  Median(eachWithout), Percentile(eachWithout, 0.9), Percentile(eachWithout, 0.99),
                  Percentile(eachWithout, 1), Median(eachWith), Percentile(eachWith, 0.9), Percentile(eachWith, 0.99),
                  Percentile(eachWith, 1));
      // What the wait itself costs: a call that returns at once, through the wait.
      InstallServerWaitWindow();
      std::vector<double> hops;
      for (int i = 0; i < 1000; ++i) {
        const auto one = bench::Clock::now();
        kv::wait::Request request;
        request.what = "nothing";
        kv::wait::Run(std::move(request), [] {});
        hops.push_back(bench::Seconds(one) * 1e6);
      }
      std::printf("a call that returns at once, through the wait, median / 90%% / 99%%: %.0f / %.0f / %.0f us\n",
                  Median(hops), Percentile(hops, 0.9), Percentile(hops, 0.99));
      kv::wait::SetWaiter(nullptr);
      window->Destroy();
      Pump();
      SafeCloseDatabase(db);
    }
  }
  Exec(server, "drop database if exists " + database + " with (force)");
  wxEntryCleanup();
  return rc;
}
