#include "app/ui/KorvaneApp.h"

#include "app/ui/MainFrame.h"

bool CKorvaneApp::OnInit() {
  SetAppName("Korvane (using ODBC) 6.1");
  auto* frame = new CMainFrame();
  frame->Show();
  SetTopWindow(frame);
  return true;
}
