#pragma once
// A query window opened as a user opens one on a connection string: File > New > Query with
// New Connection > Connection String... by its keys (Alt+F, N, C, S), the string typed into the
// dialog, OK clicked. Needs the program's own connector installed (InstallQueryWindowConnector).
#include <gtest/gtest.h>

#include <string>

#include "app/ui/MainFrame.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "querywin/ui/ChildFrame.h"
#include "support/UiActions.h"

namespace kvtest {

// The new window, or null.
inline CChildFrame* OpenThroughConnectionString(CMainFrame* frame, const std::string& connect) {
  const size_t before = frame->m_childFrames.size();
  bool typed = false;
  WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CConnectConnectionStringDlg*>(d);
    ASSERT_NE(dlg, nullptr) << d->GetTitle().utf8_string();
    FocusForInput(dlg->m_edit);
    Type(connect.c_str());
    EXPECT_EQ(dlg->m_edit->GetValue().utf8_string(), connect);
    typed = true;
    ClickWindow(dlg->FindWindow(wxID_OK));
  });
  wxWindow* start = frame;
  if (IQueryWindow* active = frame->GetActiveQueryWindow()) start = active->GetFrameWindow();
  FocusForInput(start);
  if (!OpenMenuByKey(frame, 'f')) {
    ADD_FAILURE() << "the File menu did not open";
    return nullptr;
  }
  Press('n');
  Press('c');
  Press('s');
  if (!WaitFor([&] { return typed && ModalDialog() == nullptr; }, 60000)) return nullptr;
  Settle(10);
  if (frame->m_childFrames.size() != before + 1) return nullptr;
  return frame->m_childFrames.back()->GetChildFrame();
}

}  // namespace kvtest
