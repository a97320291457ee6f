// Opens big SQL files in the editor of a real query window and moves about a very long line with
// real keys, and prints how long the window was busy:
// - the load of a file of many lines (50 MB in 492,066 lines unless sizes are given) into a new
//   query window (as -f opens one) and into the active one (as File > Open does);
// - the longest turn of the event loop (the longest the window could not answer) for caret moves
//   (End, Home, Shift+End and Shift+Home selecting the line, Ctrl+End, Ctrl+Home, Right) and for
//   typed characters on a single line of 5 MB, each until the status bar's line and column show it.
// Each figure is followed by the same work done by the editing control alone (no window around
// it, no change notifications), the floor the editor is measured against. Beside the turns, the
// processor time the UI thread spent shows the cost apart from the load of a busy machine.
// Needs a display of its own (Xvfb will do), since it presses keys:
//   bench_gui_editor_big_text [file MB [lines [line MB]]]   (0 MB leaves that part out)
// KV_BENCH_STEPS=1 prints the turn of every key.
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "bench/BenchSupport.h"
#include "bench/MainFrameBenchApp.h"
#include "common/ui/MessageBox.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"

namespace {

// The program's own application object, so that every part finds it as in the program; its
// start-up sequence is not run.
// A script of `lines` lines that adds up to `bytes`, each line a statement padded with a comment.
void WriteScript(const std::string& path, long bytes, long lines) {
  std::ofstream out(path, std::ios::binary);
  const long perLine = std::max<long>(bytes / lines, 40);
  long written = 0;
  for (long i = 0; i < lines; ++i) {
    std::string line = "select col_" + std::to_string(i % 97) + ", 'value " + std::to_string(i) +
                       "' as name from table_" + std::to_string(i % 13) + ";";
    const long want = i + 1 == lines ? std::max<long>(bytes - written - 1, 1) : perLine - 1;
    const long pad = want - static_cast<long>(line.size()) - 3;
    if (pad > 0) line += " --" + std::string(static_cast<size_t>(pad), 'x');
    line += '\n';
    out << line;
    written += static_cast<long>(line.size());
  }
}

// One line of `bytes` bytes: a long IN list, no line end.
void WriteLongLine(const std::string& path, long bytes) {
  std::string line = "select * from t where id in (";
  for (long i = 0; static_cast<long>(line.size()) < bytes - 2; ++i) line += std::to_string(i) + ", ";
  line.resize(static_cast<size_t>(bytes - 1));
  line += ")";
  std::ofstream(path, std::ios::binary) << line;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the event loop until `done` holds (or `seconds` pass) and answers the longest time between
// two ticks of a 5 ms timer: the longest the window could not answer meanwhile.
double LongestTurnUntil(const std::function<bool()>& done, double seconds) {
  wxGUIEventLoop loop;
  wxTimer timer;
  double longest = 0;
  auto last = bench::Clock::now();
  const auto start = last;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const auto now = bench::Clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
    if (done() || std::chrono::duration<double>(now - start).count() > seconds) loop.Exit();
  });
  timer.Start(5);
  loop.Run();
  timer.Stop();
  return longest;
}

// Lets the windows settle: a few quiet turns of the loop.
void Settle() {
  int ticks = 0;
  LongestTurnUntil([&] { return ++ticks > 20; }, 30);
}

// Processor time of the calling (UI) thread: apart from what other programs take of a busy
// machine.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Longest {
  double seconds = 0;
  double cpu = 0;
  std::string key;
  void Take(double s, double c, const char* what) {
    if (s > seconds) {
      seconds = s;
      key = what;
    }
    cpu = std::max(cpu, c);
  }
};

struct KeyFigures {
  Longest moves, typing;
};

// Presses caret keys and characters in the editor, three rounds, each key once the last has shown
// (the caret moved or the text grew, and `pane`, when given, changed).
KeyFigures PressKeys(wxStyledTextCtrl* editor, const std::function<wxString()>& pane) {
  editor->SetFocus();
  Settle();
  struct Step {
    const char* what;
    int key;
    int modifiers;
    bool types;
  };
  const Step steps[] = {{"End", WXK_END, wxMOD_NONE, false},           {"x", 'x', wxMOD_NONE, true},
                        {"Home", WXK_HOME, wxMOD_NONE, false},         {"y", 'y', wxMOD_NONE, true},
                        {"Shift+End", WXK_END, wxMOD_SHIFT, false},    {"Shift+Home", WXK_HOME, wxMOD_SHIFT, false},
                        {"Ctrl+End", WXK_END, wxMOD_CONTROL, false},   {"z", 'z', wxMOD_NONE, true},
                        {"Ctrl+Home", WXK_HOME, wxMOD_CONTROL, false}, {"Right", WXK_RIGHT, wxMOD_NONE, false}};
  KeyFigures out;
  const bool each = std::getenv("KV_BENCH_STEPS") != nullptr;
  for (int round = 0; round < 3; ++round) {
    for (const Step& s : steps) {
      const int pos = editor->GetCurrentPos(), length = editor->GetLength();
      const wxString before = pane ? pane() : wxString();
      const double cpuBefore = ThreadCpuSeconds();
      wxUIActionSimulator().Char(s.key, s.modifiers);
      const double turn = LongestTurnUntil(
          [&]() -> bool {
            return (editor->GetCurrentPos() != pos || editor->GetLength() != length) && (!pane || pane() != before);
          },
          120);
      const double cpu = ThreadCpuSeconds() - cpuBefore;
      if (each) std::printf("  %-10s %.3f s (processor %.3f s)\n", s.what, turn, cpu);
      (s.types ? out.typing : out.moves).Take(turn, cpu, s.what);
      Settle();
    }
  }
  return out;
}

// The editing control alone in a frame of its own, with the editor's font.
wxStyledTextCtrl* BareControl(const wxFont& font) {
  auto* top = new wxFrame(nullptr, wxID_ANY, "control alone", wxPoint(0, 0), wxSize(1400, 1000));
  auto* bare = new wxStyledTextCtrl(top, wxID_ANY);
  bare->SetCodePage(wxSTC_CP_UTF8);
  bare->SetModEventMask(0);  // no change notifications, each of which carries the changed text
  bare->StyleSetFont(wxSTC_STYLE_DEFAULT, font);
  bare->StyleClearAll();
  bare->SetMarginWidth(1, 0);
  top->Show();
  Settle();
  return bare;
}

void MeasureLoad(CMainFrame* frame, const std::string& folder, long megabytes, long lines) {
  const std::string big = folder + "/big.sql", big2 = folder + "/big2.sql";
  WriteScript(big, megabytes << 20, lines);
  WriteScript(big2, megabytes << 20, lines);
  const long peakBefore = bench::PeakKb();

  // A new window for the file, as -f and Open in New Window make one.
  auto start = bench::Clock::now();
  IQueryWindow* w = frame->NewQueryWindow({}, wxString::FromUTF8(big));
  const double call = bench::Seconds(start);
  const double turn = LongestTurnUntil([] { return true; }, 60);
  CChildFrame* f = w ? w->GetChildFrame() : nullptr;
  if (!f) {
    std::fprintf(stderr, "no window for the file\n");
    std::exit(4);
  }
  std::printf("file:                   %ld MB, %d lines\n", megabytes, f->m_pQryView->GetLineCount());
  std::printf("open in a new window:   %.2f s (the call %.2f s, then a turn of %.2f s)\n", bench::Seconds(start),
              call, turn);

  // File > Open into the active window, which holds the first file.
  start = bench::Clock::now();
  frame->OpenDocumentFile(wxString::FromUTF8(big2));
  const double openCall = bench::Seconds(start);
  const double openTurn = LongestTurnUntil([] { return true; }, 60);
  std::printf("open into the window:   %.2f s (the call %.2f s, then a turn of %.2f s)\n", bench::Seconds(start),
              openCall, openTurn);
  std::printf("peak memory (VmHWM):    %.1f MB before, %.1f MB after\n", peakBefore / 1024.0,
              bench::PeakKb() / 1024.0);

  // The floor: the file read and put into the control alone.
  wxStyledTextCtrl* bare = BareControl(f->m_pQryView->StyleGetFont(wxSTC_STYLE_DEFAULT));
  start = bench::Clock::now();
  {
    const std::string bytes = ReadBytes(big);
    bare->AppendTextRaw(bytes.data(), static_cast<int>(bytes.size()));
    bare->EmptyUndoBuffer();
  }
  const double bareTurn = LongestTurnUntil([] { return true; }, 60);
  std::printf("  the control alone:    %.2f s (then a turn of %.2f s)\n", bench::Seconds(start), bareTurn);
  wxGetTopLevelParent(bare)->Destroy();
  Settle();
  std::remove(big.c_str());
  std::remove(big2.c_str());
}

void MeasureLongLine(CMainFrame* frame, const std::string& folder, long megabytes) {
  const std::string path = folder + "/line.sql";
  WriteLongLine(path, megabytes << 20);
  const auto start = bench::Clock::now();
  IQueryWindow* w = frame->NewQueryWindow({}, wxString::FromUTF8(path));
  CChildFrame* f = w ? w->GetChildFrame() : nullptr;
  if (!f) {
    std::fprintf(stderr, "no window for the line\n");
    std::exit(5);
  }
  LongestTurnUntil([] { return true; }, 60);
  std::printf("line:                   %ld MB, opened in %.2f s\n", megabytes, bench::Seconds(start));
  const KeyFigures editor = PressKeys(f->m_pQryView, [f] { return f->m_pStatusBar->GetStatusText(4); });
  std::printf("caret moves:            longest turn %.3f s (%s), most processor time %.3f s\n", editor.moves.seconds,
              editor.moves.key.c_str(), editor.moves.cpu);
  std::printf("typed characters:       longest turn %.3f s (%s), most processor time %.3f s; status pane \"%s\"\n",
              editor.typing.seconds, editor.typing.key.c_str(), editor.typing.cpu,
              f->m_pStatusBar->GetStatusText(4).utf8_string().c_str());

  // The floor: the same keys in the control alone.
  wxStyledTextCtrl* bare = BareControl(f->m_pQryView->StyleGetFont(wxSTC_STYLE_DEFAULT));
  const std::string bytes = ReadBytes(path);
  bare->AppendTextRaw(bytes.data(), static_cast<int>(bytes.size()));
  bare->EmptyUndoBuffer();
  bare->GotoPos(0);
  Settle();
  const KeyFigures floor = PressKeys(bare, {});
  std::printf("  the control alone:    caret moves %.3f s (%s, processor %.3f s), typed characters %.3f s (%s, "
              "processor %.3f s)\n",
              floor.moves.seconds, floor.moves.key.c_str(), floor.moves.cpu, floor.typing.seconds,
              floor.typing.key.c_str(), floor.typing.cpu);
  wxGetTopLevelParent(bare)->Destroy();
  Settle();
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const long fileMb = argc > 1 ? std::atol(argv[1]) : 50;
  const long lines = argc > 2 ? std::max(1L, std::atol(argv[2])) : 492066;
  const long lineMb = argc > 3 ? std::atol(argv[3]) : 5;
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  const std::string folder = bench::MakeBenchFolder();
  if (folder.empty()) return 2;
  // Settings of the run's own, kept in memory; every question is answered No.
  kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
  SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
    std::fprintf(stderr, "message: %s\n", request.text.utf8_string().c_str());
    return (request.style & wxYES_NO) ? wxNO : wxOK;
  });
  auto* frame = new CMainFrame();
  if (!frame->Create()) return 3;
  frame->SetSize(0, 0, 1400, 1000);
  frame->Show();
  Settle();
  if (fileMb > 0) MeasureLoad(frame, folder, fileMb, lines);
  if (lineMb > 0) MeasureLongLine(frame, folder, lineMb);
  for (IQueryWindow* q : std::vector<IQueryWindow*>(frame->m_childFrames)) {
    q->GetChildFrame()->m_pDocument->View()->SetSavePoint();
    q->GetChildFrame()->m_bDisconnected = true;
  }
  frame->Destroy();
  Settle();
  std::remove(folder.c_str());
  wxEntryCleanup();
  return 0;
}
