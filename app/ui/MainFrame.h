#pragma once
#include <wx/aui/aui.h>

// The program's main window: query windows are tabs of its notebook.
class CMainFrame : public wxAuiMDIParentFrame {
 public:
  CMainFrame();
};
