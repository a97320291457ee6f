#pragma once
// The application of the benches that run the program's main frame: the program's own
// application object, with nothing done at start (each bench makes its frame) and the toolkit's
// exit alone at the end. Included by the one source of a bench program.
#include <wx/app.h>
#include <wx/init.h>

#include "app/ui/KorvaneApp.h"

namespace bench {

class MainFrameBenchApp : public CKorvaneApp {
 public:
  bool OnInit() override { return true; }
  int OnExit() override { return wxApp::OnExit(); }
};

}  // namespace bench

CKorvaneApp& wxGetApp() { return *static_cast<CKorvaneApp*>(wxApp::GetInstance()); }
wxAppConsole* wxCreateApp() {
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "bench");
  return new bench::MainFrameBenchApp;
}
wxAppInitializer wxTheAppInitializer(static_cast<wxAppInitializerFunction>(wxCreateApp));
