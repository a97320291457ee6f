#pragma once
// Helpers of the tests that run a whole main frame: pumping its events, answering its
// message boxes from a queue, and closing it without the questions a user would get.
#include <wx/app.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"

namespace kvtest {

inline void Pump() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
  }
}

// Pumps until `done` holds; false after two minutes without it.
template <class F>
inline bool PumpUntil(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The first of the answers the test queued (taken off the queue), else `fallback`.
inline int NextAnswer(std::vector<int>& answers, int fallback) {
  if (answers.empty()) return fallback;
  const int a = answers.front();
  answers.erase(answers.begin());
  return a;
}

// Notes the text of every message box in `boxes` and answers No (OK where it offers no No);
// notes a task dialog as "task" and cancels it. `boxes` outlives the answerers (a fixture's
// member), so that a box the test did not expect is seen and declined, never waited on.
inline void NoteAndDeclineBoxes(std::vector<std::string>& boxes) {
  SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& r) {
    boxes.push_back(r.text.utf8_string());
    return (r.style & wxYES_NO) ? wxNO : wxOK;
  });
  CKVTaskDialog::SetTestAnswerer([&boxes](CKVTaskDialog& d) {
    boxes.push_back("task");
    d.ClickButton(TDID_CANCEL);
  });
}

// Destroys the frame with every query window taken as saved and disconnected, so that closing
// asks nothing. The caller pumps afterwards.
inline void DestroyQuietly(CMainFrame* frame) {
  for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
    w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
    w->GetChildFrame()->m_bDisconnected = true;
  }
  frame->Destroy();
}

}  // namespace kvtest
