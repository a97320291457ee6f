#pragma once
// The application of the benches that run the program's main frame: the program's own
// application object, with nothing done at start (each bench makes its frame) and the toolkit's
// exit alone at the end. Included by the one source of a bench program.
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/ui/KorvaneApp.h"
#include "common/ui/MessageBox.h"
#include "platform/sysinfo/ui/WindowCounter.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrameConnection.h"

namespace bench {

class MainFrameBenchApp : public CKorvaneApp {
 public:
  bool OnInit() override { return true; }
  int OnExit() override { return wxApp::OnExit(); }
};

// Starts the toolkit with the program's settings and state in the bench's own folder, and sets
// up what the program's start does: windows connect through the connection code and the resource
// guards count the live windows. A message box is printed and declined. False without a display.
inline bool StartMainFrameBench(int& argc, char** argv, const std::string& folder) {
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return false;
  }
  kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
  InstallQueryWindowConnector();
  kv::sysinfo::ui::InstallWindowCounter();
  SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
    std::fprintf(stderr, "message: %s\n", request.text.utf8_str().data());
    return (request.style & wxYES_NO) ? wxNO : wxOK;
  });
  return true;
}

}  // namespace bench

CKorvaneApp& wxGetApp() { return *static_cast<CKorvaneApp*>(wxApp::GetInstance()); }
wxAppConsole* wxCreateApp() {
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "bench");
  return new bench::MainFrameBenchApp;
}
wxAppInitializer wxTheAppInitializer(static_cast<wxAppInitializerFunction>(wxCreateApp));
