#include "app/ui/MainFrame.h"

#include <wx/statusbr.h>

CMainFrame::CMainFrame()
    : wxAuiMDIParentFrame(nullptr, wxID_ANY, "Korvane (using ODBC) 6.1", wxDefaultPosition,
                          wxSize(1024, 768)) {
  CreateStatusBar(4);
  SetStatusText("Ready", 0);
}
