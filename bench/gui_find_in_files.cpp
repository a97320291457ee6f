// Find in Files in a query window of the program's main frame over a tree whose every line is a
// hit (800 files of 3,000 lines unless a count of files is given), run by the window's own
// command and event loop: once to its end, once stopped after two seconds. Prints the time, the
// lines of output, how long the window waited at most between two turns of its event loop (a
// timer asks for a turn every 50 ms), the time from the stop to the end, and the process's peak
// memory (VmHWM). Needs a display (Xvfb will do): bench_gui_find_in_files [files]
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/init.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "bench/BenchSupport.h"
#include "bench/MainFrameBenchApp.h"
#include "common/ui/MessageBox.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/FindInFilesDlg.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"

namespace {

using Clock = std::chrono::steady_clock;

// One search through the window's command; the dialog is answered as soon as it is up.
struct Run {
  CMainFrame* frame = nullptr;
  CChildFrame* window = nullptr;
  std::string folder;
  double stopAfter = 0;  // seconds; 0 runs to the end

  Clock::time_point start, stopAsked, last;
  bool started = false, asked = false;
  double longest = 0, seconds = 0, stopSeconds = 0;

  void Tick() {
    const auto now = Clock::now();
    if (started) longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
    if (!started) {
      for (wxWindow* w : wxTopLevelWindows) {
        auto* dlg = dynamic_cast<CFindInFilesDlg*>(w);
        if (!dlg || !dlg->IsModal()) continue;
        dlg->m_cbFindWhat->SetValue("needle");
        dlg->m_cbFileTypes->SetValue("*.sql");
        dlg->m_cbLookIn->SetValue(wxString::FromUTF8(folder));
        if (dlg->OnOK()) {
          start = last = Clock::now();
          started = true;
          dlg->EndModal(wxID_OK);
        }
      }
      return;
    }
    if (stopAfter > 0 && !asked && std::chrono::duration<double>(now - start).count() >= stopAfter) {
      wxCommandEvent stop(wxEVT_MENU, qwid::kStopFindInFiles);
      window->GetEventHandler()->ProcessEvent(stop);
      stopAsked = now;
      asked = true;
    }
    if (!window->m_bFindInFilesRunning) {
      seconds = std::chrono::duration<double>(now - start).count();
      if (asked) stopSeconds = std::chrono::duration<double>(now - stopAsked).count();
      wxTheApp->ExitMainLoop();
    }
  }
};

void Measure(const char* what, Run run) {
  wxTimer ticks;
  ticks.Bind(wxEVT_TIMER, [&run](wxTimerEvent&) { run.Tick(); });
  ticks.Start(50);
  wxTheApp->CallAfter([&run] {
    wxCommandEvent find(wxEVT_MENU, qwid::kFindInFiles);
    run.window->GetEventHandler()->ProcessEvent(find);
  });
  wxTheApp->MainLoop();
  ticks.Stop();
  wxStyledTextCtrl* text = run.window->Panes()->Text();
  std::printf("%-26s %7.2f s  %8d lines  longest wait %.3f s", what, run.seconds, text->GetLineCount(), run.longest);
  if (run.stopAfter > 0) std::printf("  ended %.3f s after the stop", run.stopSeconds);
  std::printf("  peak %.0f MB\n", bench::PeakKb() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 800;
  const std::string root = bench::MakeBenchFolder();
  if (root.empty()) return 2;
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  SetMessageBoxAnswerer([](const MessageBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.utf8_string().c_str());
    return wxOK;
  });
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "select needle, " + std::to_string(i) + " from some_table;\n";
  for (int n = 0; n < files; ++n) {
    const std::string dir = root + "/tree/d" + std::to_string(n / 40);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/f" + std::to_string(n % 40) + ".sql", std::ios::binary) << lines;
  }
  std::printf("find in files in a query window, every line a hit: %d files x 3,000 lines (%.0f MB)\n", files,
              files * lines.size() / 1048576.0);
  {
    auto* frame = new CMainFrame();
    if (!frame->Create()) return 2;
    frame->SetSize(1200, 900);
    frame->Show();
    IQueryWindow* w = frame->NewQueryWindow({}, {});
    if (!w) return 2;
    Run run;
    run.frame = frame;
    run.window = w->GetChildFrame();
    run.folder = root + "/tree";
    wxTheApp->Yield();
    std::printf("peak memory before: %.0f MB\n", bench::PeakKb() / 1024.0);
    run.stopAfter = 2;
    Measure("stopped after 2 s", run);
    run.stopAfter = 0;
    Measure("to the end", run);
    frame->Destroy();
    wxTheApp->Yield();
  }
  std::filesystem::remove_all(root);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
