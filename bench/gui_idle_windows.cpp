// Four query windows of the main frame on a SQLite database, the editor of the last one holding
// the keyboard's focus, left alone: prints the processor time the program takes while nobody
// touches it (in all, per second and per window) and how often its main loop woke up. A program
// that sleeps when left alone takes next to none and wakes up next to never. The caret's
// blinking, which the desktop stops after its time-out (a second here), is waited out first.
// Needs a display (Xvfb will do): bench_gui_idle_windows [seconds] (10 unless given).
#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "bench/BenchSupport.h"
#include "bench/MainFrameBenchApp.h"
#include "common/ui/MessageBox.h"
#include "platform/sysinfo/ui/WindowCounter.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"

namespace {

template <class F>
F Gtk(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Counts the times the main loop (GLib's, under the toolkit) goes to wait.
std::atomic<long> g_waits{0};
using PollFunc = int (*)(void*, unsigned, int);
PollFunc g_poll = nullptr;
int CountingPoll(void* fds, unsigned count, int timeout) {
  ++g_waits;
  return g_poll(fds, count, timeout);
}

// Runs the event loop for `seconds`, ended by another thread (a timer of its own would wake it).
void LeaveAlone(double seconds) {
  wxGUIEventLoop loop;
  std::thread waker([seconds, &loop] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    wxTheApp->CallAfter([&loop] { loop.Exit(); });
  });
  loop.Run();
  waker.join();
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const std::string folder = bench::MakeBenchFolder();
  if (folder.empty() || seconds <= 0) return 2;
  if (!bench::StartMainFrameBench(argc, argv, folder)) return 2;
  // The desktop stops the caret's blinking after a second.
  void* settings = Gtk<void* (*)()>("gtk_settings_get_default")();
  if (auto set = Gtk<void (*)(void*, const char*, ...)>("g_object_set"); settings && set)
    set(settings, "gtk-cursor-blink-timeout", 1, nullptr);
  int rc = 0;
  {
    auto* frame = new CMainFrame();
    if (!frame->Create()) return 2;
    frame->SetSize(1200, 900);
    frame->Show();
    const std::string connect = "DRIVER=SQLite3;Database=" + folder + "/idle.db";
    CChildFrame* f = nullptr;
    for (int n = 0; n < 4; ++n) {
      IQueryWindow* window = frame->NewQueryWindow(wxString::FromUTF8(connect));
      f = window ? window->GetChildFrame() : nullptr;
      if (!f) {
        std::fprintf(stderr, "no query window on %s\n", connect.c_str());
        return 1;
      }
    }
    f->m_pQryView->SetFocus();
    LeaveAlone(4.0);

    void* context = Gtk<void* (*)()>("g_main_context_default")();
    auto setPoll = Gtk<void (*)(void*, PollFunc)>("g_main_context_set_poll_func");
    g_poll = Gtk<PollFunc (*)(void*)>("g_main_context_get_poll_func")(context);
    setPoll(context, &CountingPoll);
    const double cpuStart = bench::CpuSeconds();
    LeaveAlone(seconds);
    const double cpu = bench::CpuSeconds() - cpuStart;
    setPoll(context, g_poll);

    std::printf("four query windows left alone for %.1f s, the caret in an editor\n", seconds);
    std::printf("%14s %14s %14s %12s\n", "processor ms", "ms per second", "ms per window", "loop waits");
    std::printf("%14.1f %14.2f %14.1f %12ld\n", 1000.0 * cpu, 1000.0 * cpu / seconds, 1000.0 * cpu / 4,
                g_waits.load());
    std::fflush(stdout);

    for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
      w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
      w->GetChildFrame()->m_bDisconnected = true;
    }
    frame->Destroy();
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
