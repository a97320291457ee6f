// Opens View Contents on one big text value of a result grid (50 MB unless a size in MB is
// given), in two shapes (one line without blanks, and lines of 80 characters), with and without
// word wrap, and prints for each: the time until the dialog stood on screen with the value, the
// time to bring the value's end into view, the memory the process took more while the dialog was
// open (peak) and what it kept after the dialog had gone, against the value's size.
// Needs a display (Xvfb will do): bench_gui_view_contents [megabytes]
#include <sql.h>
#include <sqlext.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/grid/GridStore.h"
#include "querywin/Profile.h"
#include "results/ResultViewRules.h"
#include "results/ui/GridViewContentsDlg.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ValueTextView.h"

namespace {

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

long ResidentKb() { return bench::StatusKb("VmRSS:"); }

// Starts the peak memory (VmHWM) over from the memory in use now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Settle() {
  for (int i = 0; i < 20; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
  }
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50;
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
  const std::size_t size = static_cast<std::size_t>(megabytes) * 1024 * 1024;
  std::printf("value: %ld MB\n", megabytes);
  std::printf("%-22s %-5s %12s %12s %14s %14s\n", "shape", "wrap", "shown in", "end shown in", "peak more",
              "kept after");
  for (const bool lines : {false, true}) {
    std::string value;
    value.reserve(size);
    if (lines) {
      while (value.size() + 81 <= size) value.append(std::string(79, 'y') + " \n");
    } else {
      value.assign(size, 'x');
    }
    auto store = std::make_shared<GridStore>(2);
    store->SetColumnHeader(1, "v", 12, GridColumnKind::Text);
    store->BeginRow();
    store->AppendCell(value, "(double-click to view the contents) | KEY");
    store->EndRow();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "view contents", wxDefaultPosition, wxSize(700, 500));
    auto* grid = new CMSHFlexGrid(frame, store, wxRect(0, 0, 680, 460));
    grid->ApplyCreationSettings(GridFontSetting{}, "", 0);
    grid->SetRowCount(2);
    frame->Show();
    Settle();
    grid->SetCurrentRow(1);
    grid->SetCurrentCol(1);
    for (const bool wrap : {false, true}) {
      WriteViewContentsWrap(wrap);
      Settle();
      const long before = ResidentKb();
      ResetPeak();
      const auto start = bench::Clock::now();
      auto* dialog = new CGridViewContentsDlg(frame, grid);
      dialog->Show();
      dialog->Update();
      Settle();
      const double shown = bench::Seconds(start);
      CValueTextView* box = dialog->ShownBox();
      const auto endStart = bench::Clock::now();
      box->SetSelection(value.size(), value.size());
      box->Update();
      Settle();
      const double endShown = bench::Seconds(endStart);
      const bool whole = box->Value() == value;
      const long peak = bench::PeakKb();
      dialog->Destroy();
      Settle();
      const long after = ResidentKb();
      std::printf("%-22s %-5s %10.3f s %10.3f s %11.1f MB %11.1f MB%s\n",
                  lines ? "lines of 80 characters" : "one line", wrap ? "on" : "off", shown, endShown,
                  (peak - before) / 1024.0, (after - before) / 1024.0, whole ? "" : "  (value not shown whole)");
    }
    frame->Destroy();
    Settle();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
