#pragma once
// Real starts of the program in processes of their own, and the windows they show on the
// display of the test run.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kvtest {

// Starts the program (beside the test programs) with `args` in `dir`, its stderr going to the
// file `err` and `environment` ("NAME=value") added to this process's; its pid, or -1.
pid_t StartProgramProcess(const std::vector<std::string>& args, const std::string& dir, const std::string& err,
                          const std::vector<std::string>& environment = {});

// The exit status, or -1 when the program did not end within the time (it is then killed).
int WaitForProgramEnd(pid_t pid, std::chrono::seconds limit);

// A process's windows, seen and closed as the desktop would: through the X library that the
// toolkit has loaded into the test process already (nothing is linked for it).

class ProgramWindows {
 public:
  ProgramWindows();
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;
  // False when there is no display (or no X library in the process).
  bool ok() const { return display_ != nullptr; }

  // Whether the process shows a dialog: a top-level window of its own (by the _NET_WM_PID the
  // toolkit sets on every top-level window) that is transient for another.
  bool ShowsDialog(pid_t pid);
  // The title of the process's first top-level window that is no dialog and whose title holds
  // `part`; empty when there is none.
  std::string Title(pid_t pid, const std::string& part);
  // Asks that window to close, as the desktop's close button does (WM_DELETE_WINDOW). False
  // when there is no such window.
  bool Close(pid_t pid, const std::string& part);
  // Asks the process's dialog to close, as its close button does. False when it shows none.
  bool CloseDialog(pid_t pid);

 private:
  bool SendDelete(unsigned long window);
  // The process's dialog (a window transient for another), 0 when it shows none.
  unsigned long FindDialog(pid_t pid);
  unsigned long Find(pid_t pid, const std::string& part, std::string* title);
  void* display_ = nullptr;
};

}  // namespace kvtest
