#pragma once
// A query window opened as a user opens one: Ctrl+Alt+G in the main frame, the connection
// string typed into the dialog, OK. Input tests only (a display of their own); the program's
// query-window connector must be installed.
#include <string>

#include "app/ui/MainFrame.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "querywin/ui/ChildFrame.h"
#include "support/RealInput.h"
#include "support/UiActions.h"

namespace kvtest {

// The new window, connected; null when none came or it did not connect.
inline CChildFrame* OpenWindowByConnectionString(CMainFrame* frame, const std::string& connect) {
  const std::size_t before = frame->m_childFrames.size();
  WhenModal([connect](wxDialog* d) {
    auto* dialog = dynamic_cast<CConnectConnectionStringDlg*>(d);
    if (dialog == nullptr) return;
    FocusForInput(dialog->m_edit);
    Type(connect.c_str());
    ClickWindow(dialog->FindWindow(wxID_OK));
  });
  FocusForInput(frame);
  Press('G', wxMOD_CONTROL | wxMOD_ALT);
  if (!WaitFor([&] { return frame->m_childFrames.size() == before + 1; }, 30000)) return nullptr;
  CChildFrame* f = frame->m_childFrames.back()->GetChildFrame();
  return f != nullptr && f->IsConnected() ? f : nullptr;
}

}  // namespace kvtest
