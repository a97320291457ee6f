// Fills a result grid of a query window with a SQLite result of many rows (1,000,000 unless a
// count is given) and prints the time until the first rows stood in the grid on screen, the time
// the run took, how long the window waited at most between two turns of its event loop
// meanwhile, and the process's peak memory (VmHWM) before and after.
// Needs a display (Xvfb will do): bench_gui_grid_fill [rows [extra connection attributes]]
// The SQLite driver reads a whole result before its first row unless the connection says
// StepAPI=1: compare `bench_gui_grid_fill 1000000` with `bench_gui_grid_fill 1000000 StepAPI=1`.
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "platform/uithread/ui/UiThread.h"
#include "results/ui/ResultPanes.h"

namespace {

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

using bench::PeakKb;

class Window : public IRunWindow, public IResultPaneOwner {
 public:
  wxStyledTextCtrl* editor = nullptr;
  std::string EditorText() override { return editor->GetText().utf8_string(); }
  // An empty selection at the start, in keeping with the empty EditorSelectedText.
  void EditorSelection(int& start, int& end) override { start = end = 0; }
  std::string EditorSelectedText() override { return {}; }
  // Case-sensitive search from `from` to the end of the text; the result is a position in the
  // editor, or -1 when nothing matches.
  int FindInEditor(const std::string& text, int from) override {
    return editor->FindText(from, editor->GetLastPosition(), wxString::FromUTF8(text),
                            wxSTC_FIND_MATCHCASE);
  }
  void SetStatusText(const std::string& text) override { status = text; }
  void SetExecTimeText(const std::string&) override {}
  void SetResultInfoText(const std::string& text) override { info = text; }
  void SetMainStatus(const std::string&) override {}
  // Shares `status` with SetStatusText, so the report shows whichever text came last.
  void ShowStopMessage(const std::string& text) override { status = text; }
  bool IsOutputVisible() const override { return true; }
  void ShowOutputRow() override {}
  void ActivateResultPane() override {}
  void BringToFront() override {}
  std::string status, info;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/kvbench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const std::string dbPath = std::string(folder) + "/fill.db";
  {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "fill", wxDefaultPosition, wxSize(900, 700));
    auto* view = new wxPanel(frame);
    auto* text = new wxStyledTextCtrl(view, wxID_ANY);
    Window window;
    window.editor = new wxStyledTextCtrl(frame, wxID_ANY);
    window.editor->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();

    CKVDatabase db;
    // The second argument is appended as it stands, so StepAPI=1 ends the string with
    // "fill.db;StepAPI=1".
    const std::string connect =
        "DRIVER=SQLite3;Database=" + dbPath + (argc > 2 ? std::string(";") + argv[2] : "");
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) {
      std::fprintf(stderr, "cannot open %s\n", connect.c_str());
      return 1;
    }
    auto host = std::make_shared<ExecWindowHost>(kv::uithread::ui::CreateWindowChannel(frame));
    auto data = std::make_shared<QueryRunData>(host);
    data->ResetExecParams();
    data->m_pDatabase = &db;
    data->SetCurrentStatement(std::make_shared<CRecordsetEx>(&db, data.get()));
    ResultPanes panes(view, text, data, window);
    panes.SetHost(host);
    QueryExecution exec(data, host, window, panes);
    wxTheApp->Yield();

    // The rows come from a recursive query, so no table has to be filled first. The limit bounds
    // the whole recursion, its first row included: with 3 the rows are (1, 'row 1', 0.5), (2, 'row
    // 2', 1.0) and (3, 'row 3', 1.5).
    window.editor->SetText(wxString::Format(
        "with recursive c(x) as (select 1 union all select x + 1 from c limit %ld) "
        "select x, 'row ' || x as name, x * 0.5 as half from c",
        rows));
    const long peakBefore = PeakKb();
    const auto start = std::chrono::steady_clock::now();
    // Starting from `start` makes the first turn include the call to ExecuteQueryBatch.
    auto last = start;
    double longestTurn = 0;
    // Stays at -1, and is printed so, if no turn of the loop sees rows in a visible grid.
    double firstRows = -1;
    exec.ExecuteQueryBatch(false, false);
    while (data->m_bExecuting.load()) {
      wxTheApp->Yield();
      const auto now = std::chrono::steady_clock::now();
      if (firstRows < 0) {
        // The grid may not exist yet, or may exist without rows, so all three conditions must
        // hold. The time is that of the first turn that finds them true, not of the exact moment
        // of painting.
        CMSHFlexGrid* shown = panes.Grid(1);
        if (shown && shown->IsShown() && shown->ShownRows() > 0)
          firstRows = std::chrono::duration<double>(now - start).count();
      }
      longestTurn = std::max(longestTurn, std::chrono::duration<double>(now - last).count());
      last = now;
      // Keeps the loop from spinning on a processor. The pause falls after `last` is set, so each
      // later turn's length includes it.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakAfter = PeakKb();

    CMSHFlexGrid* grid = panes.Grid(1);
    const auto showStart = std::chrono::steady_clock::now();
    if (grid) {
      grid->SetFirstVisibleRow(static_cast<long>(grid->ShownRows()));
      grid->Refresh();
      // Refresh only marks the grid for painting; Update paints it now, so that the drawing falls
      // within the measured time.
      grid->Update();
    }
    const double showSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - showStart).count();

    std::printf("status:              %s\n", window.status.c_str());
    std::printf("caption:             %s\n", panes.Caption().c_str());
    std::printf("rows filled:         %d\n", grid ? grid->ShownRows() : 0);
    std::printf("first rows shown in: %.3f s\n", firstRows);
    // The rate is reckoned from the rows asked for, not from the rows in the grid.
    std::printf("fill time:           %.3f s (%.0f rows/s)\n", seconds,
                seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
    std::printf("longest loop turn:   %.3f s\n", longestTurn);
    std::printf("last row shown in:   %.3f s\n", showSeconds);
    // Megabytes of 1,000,000 bytes, whereas the peak figures below divide kilobytes by 1024.
    std::printf("grid store bytes:    %.1f MB\n",
                grid ? static_cast<double>(grid->Store()->MemoryBytes()) / 1e6 : 0.0);
    std::printf("peak memory (VmHWM): %.1f MB before, %.1f MB after\n", peakBefore / 1024.0,
                peakAfter / 1024.0);

    exec.Shutdown(std::chrono::seconds(5));
    // The statement was made on `db`, so the run data lets go of it before the connection closes.
    data->SetCurrentStatement(nullptr);
    SafeCloseDatabase(db);
    frame->Destroy();
    wxTheApp->Yield();
  }
  std::remove(dbPath.c_str());
  // rmdir removes only an empty folder, so the database file has to go first.
  rmdir(folder);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
