#pragma once
#include <wx/app.h>

class CMainFrame;

// The application object: starts the program and owns the main frame.
class CKorvaneApp : public wxApp {
 public:
  bool OnInit() override;
};

wxDECLARE_APP(CKorvaneApp);
