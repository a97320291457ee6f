// Runs the GUI tests inside a wx application under the display of the test run (Xvfb).
// The application object is the program's own, so every part finds it as in the program;
// its start-up sequence is not run here: tests that need it run it themselves.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <wx/debug.h>

#include <cstdio>
#include <cstring>

#ifdef KV_PRIVATE_DISPLAY
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

#include "app/ui/KorvaneApp.h"
#include "common/ui/MessageBox.h"

namespace {
class GuiTestApp : public CKorvaneApp {
 public:
  bool OnInit() override { return true; }
  int OnExit() override { return wxApp::OnExit(); }
};
}  // namespace

CKorvaneApp& wxGetApp() { return *static_cast<CKorvaneApp*>(wxApp::GetInstance()); }
wxAppConsole* wxCreateApp() {
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "gui_tests");
  return new GuiTestApp;
}
wxAppInitializer wxTheAppInitializer(static_cast<wxAppInitializerFunction>(wxCreateApp));

#ifdef KV_PRIVATE_DISPLAY
namespace {
// Tests that press real keys and click real items run on an X server of their own, so that the
// input of tests running side by side never reaches another test's window. The server picks a
// free display and writes its number once it is ready. Key repeat is off: on a loaded machine a
// key's release can come late enough for the server to repeat the key.
pid_t StartPrivateDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    if (fds[1] != 3) {
      dup2(fds[1], 3);
      close(fds[1]);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-r", "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (pid < 0 || number.find('\n') == std::string::npos) return -1;
  setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
  return pid;
}
}  // namespace
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests must work without a display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
#ifdef KV_PRIVATE_DISPLAY
  const pid_t display = StartPrivateDisplay();
  if (display < 0) {
    std::fprintf(stderr, "no private X server (Xvfb) could be started\n");
    return 2;
  }
#endif
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 2;
  // A box that a test did not expect never waits for a user: it is answered with its
  // default button and its text is printed.
  SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
    std::fprintf(stderr, "unanswered message box: %s\n", request.text.utf8_str().data());
    return (request.style & wxYES_NO) ? ((request.style & wxNO_DEFAULT) ? wxNO : wxYES)
                                      : ((request.style & wxCANCEL_DEFAULT) ? wxCANCEL : wxOK);
  });
  // A failed wx assertion fails the test instead of opening a dialog that waits for a user.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    ADD_FAILURE() << "wx assertion " << cond.utf8_str().data() << " failed in " << func.utf8_str().data()
                  << " (" << file.utf8_str().data() << ":" << line << "): " << msg.utf8_str().data();
  });
  int rc = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
#ifdef KV_PRIVATE_DISPLAY
  kill(display, SIGTERM);
  waitpid(display, nullptr, 0);
#endif
  return rc;
}
