// Runs the GUI tests inside a wx application under the display of the test run (Xvfb).
// The application object is the program's own, so every part finds it as in the program;
// its start-up sequence is not run here: tests that need it run it themselves.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <wx/debug.h>

#include <cstdio>
#include <cstring>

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

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests must work without a display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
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
  return rc;
}
