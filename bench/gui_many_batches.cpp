// Runs scripts of many small batches (one one-row SELECT each, separated by GO) in a real query
// window of the main frame on a SQLite database, and prints for each count the seconds the run
// took, the milliseconds per batch on the clock and of processor time, and the processor
// milliseconds per batch of the first and of the last tenth of the batches. With results in grids every batch makes a grid of its own. The cost per
// batch should not depend on how many batches ran before it.
// Needs a display (Xvfb will do): bench_gui_many_batches [grid|text] [count ...]
// (counts 100 1000 5000 unless given).
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/init.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "bench/BenchSupport.h"
#include "bench/MainFrameBenchApp.h"
#include "common/ui/MessageBox.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "querywin/Profile.h"
#include "platform/sysinfo/ui/WindowCounter.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"

namespace {

// The program's own application object (the windows ask it for settings), without its start-up.
std::string Script(int batches) {
  std::string sql;
  sql.reserve(static_cast<std::size_t>(batches) * 20);
  for (int i = 1; i <= batches; ++i) sql += "select " + std::to_string(i) + " as n\nGO\n";
  return sql;
}

void Command(CChildFrame* f, int id) {
  wxCommandEvent cmd(wxEVT_MENU, id);
  f->ProcessWindowEvent(cmd);
}

}  // namespace

int main(int argc, char** argv) {
  bool text = false;
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "text") == 0)
      text = true;
    else if (std::strcmp(argv[i], "grid") != 0)
      counts.push_back(std::atoi(argv[i]));
  }
  if (counts.empty()) counts = {100, 1000, 5000};

  const std::string folder = bench::MakeBenchFolder();
  if (folder.empty()) return 2;
  if (!bench::StartMainFrameBench(argc, argv, folder)) return 2;
  int rc = 0;
  {
    auto* frame = new CMainFrame();
    if (!frame->Create()) return 2;
    frame->SetSize(1200, 900);
    frame->Show();
    const std::string connect = "DRIVER=SQLite3;Database=" + folder + "/batches.db";
    IQueryWindow* window = frame->NewQueryWindow(wxString::FromUTF8(connect));
    CChildFrame* f = window ? window->GetChildFrame() : nullptr;
    if (!f) {
      std::fprintf(stderr, "no query window on %s\n", connect.c_str());
      return 1;
    }
    if (text) Command(f, qwid::kResultsInText);
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);

    std::printf("%s, one one-row batch after another\n",
                text ? "results in text" : "results in grids");
    std::printf("%8s %10s %12s %12s %12s %12s %8s\n", "", "", "clock ms", "processor ms", "first tenth",
                "last tenth", "");
    std::printf("%8s %10s %12s %12s %12s %12s %8s\n", "batches", "seconds", "per batch", "per batch",
                "per batch", "per batch", "grids");
    auto run = [f](const std::string& sql) {
      f->m_pQryView->SetText(wxString::FromUTF8(sql));
      Command(f, qwid::kExecute);
    };
    auto running = [f] { return f->RunData()->m_bExecuting.load() || f->Execution()->IsSplitting(); };
    for (int count : counts) {
      // The grids of the previous count go first, outside the time taken.
      run("select 0");
      while (running()) wxTheApp->Yield(true);
      f->m_pQryView->SetText(wxString::FromUTF8(Script(count)));
      const auto start = bench::Clock::now();
      const double cpuStart = bench::CpuSeconds();
      // The processor time of the first and of the last tenth of the batches.
      const int tenth = std::max(count / 10, 1);
      double firstTenth = -1, lastTenthFrom = -1;
      Command(f, qwid::kExecute);
      while (running()) {
        wxTheApp->Yield(true);
        const int grids = f->Panes()->GridCount();
        if (firstTenth < 0 && grids >= tenth) firstTenth = bench::CpuSeconds() - cpuStart;
        if (lastTenthFrom < 0 && grids >= count - tenth) lastTenthFrom = bench::CpuSeconds();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      const double seconds = bench::Seconds(start);
      const double cpuEnd = bench::CpuSeconds();
      std::printf("%8d %10.2f %12.2f %12.2f %12.2f %12.2f %8d   %s\n", count, seconds, 1000.0 * seconds / count,
                  1000.0 * (cpuEnd - cpuStart) / count, 1000.0 * firstTenth / tenth,
                  1000.0 * (cpuEnd - lastTenthFrom) / tenth, f->Panes()->GridCount(),
                  f->m_pStatusBar->GetStatusText(0).utf8_str().data());
      std::fflush(stdout);
      if (!text && f->Panes()->GridCount() != count) rc = 1;
    }

    f->m_pDocument->View()->SetSavePoint();
    f->m_bDisconnected = true;
    frame->Destroy();
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
