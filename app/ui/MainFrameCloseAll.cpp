// Close All: every query window closes, after the user has said what happens to running
// batches and searches and to pending transactions. A window that refuses (its own questions, a
// cancelled save) stops the command with that window active. Closing the program runs it too.
#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/QueryWindowIds.h"
#include "common/ui/CommandState.h"

namespace {

constexpr const char* kAskCancelRunning =
    "The requested operation cannot be completed while a query batch is running and/or a Find in Files operation is "
    "in progress. Do you want to cancel all running query batches and/or the Find in Files operation?";
constexpr const char* kCancelInProgress =
    "The requested operation cannot be completed while an attempt to cancel a query batch is in progress.";

bool IsCancelling(const CChildFrame& f) { return f.m_bExecuting && !f.m_bFindInFilesRunning && f.m_bCancelPending; }

bool IsRunning(const CChildFrame& f) {
  return (f.m_bExecuting && !f.m_bCancelPending) || (f.m_bFindInFilesRunning && !f.m_bCanceled);
}

bool IsIdle(const CChildFrame& f) {
  return !f.m_bExecuting && !f.m_bFindInFilesRunning && !f.m_bCancelPending && !f.m_bCanceled;
}

bool Listed(const std::vector<IQueryWindow*>& windows, IQueryWindow* w) {
  return std::find(windows.begin(), windows.end(), w) != windows.end();
}

}  // namespace

bool CMainFrame::FindBusyWindow(int kind, bool activate) {
  try {
    for (IQueryWindow* w : m_childFrames) {
      CChildFrame* f = w->GetChildFrame();
      if (f == nullptr || !(kind == 0 ? IsCancelling(*f) : IsRunning(*f))) continue;
      if (activate) ActivateChildFrame(w);
      return true;
    }
  } catch (...) {
  }
  return false;
}

void CMainFrame::CancelAllRunning() {
  try {
    for (IQueryWindow* w : std::vector<IQueryWindow*>(m_childFrames)) {
      CChildFrame* f = w->GetChildFrame();
      if (f == nullptr) continue;
      if (f->m_bExecuting)
        f->CancelQueryBatch();
      else if (f->m_bFindInFilesRunning)
        kvcmd::RunCommand(f, qwid::kStopFindInFiles);
    }
  } catch (...) {
  }
}

bool CMainFrame::CloseIdleWindows(bool all) {
  if (all && (FindBusyWindow(0, false) || FindBusyWindow(1, false))) return true;
  while (!m_childFrames.empty()) {
    IQueryWindow* active = GetActiveQueryWindow();
    if (active == nullptr) {
      ActivateChildFrame(m_childFrames.front());
      active = GetActiveQueryWindow();
      if (active == nullptr) return false;
    }
    CChildFrame* f = active->GetChildFrame();
    if (!all && (f == nullptr || !IsIdle(*f))) return false;
    active->RequestClose();
    wxTheApp->ProcessPendingEvents();
    ShowConnectionCount();
    // Still there: the window refused.
    if (Listed(m_childFrames, active)) return false;
  }
  return true;
}

bool CMainFrame::OnCloseAll() {
  wxBusyCursor wait;
  bool goOn = true;
  try {
    const bool cancelling = FindBusyWindow(0, false);
    bool asked = false;
    const bool cascade = m_childFrames.size() > 1;
    if (FindBusyWindow(1, false)) {
      CKorvaneApp* app = KorvaneApp();
      WindowConditions executing;
      executing.executing = true;
      if (AnyChildFrameMatches(executing) && !(app && app->m_bFindInFilesActive))
        QuickArrangeWindows(*this, executing, cascade);
      else
        FindBusyWindow(1, true);
      const int answer = KvMessageBox(kAskCancelRunning, wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
      if (answer == wxCANCEL) return false;
      if (answer == wxYES) {
        CancelAllRunning();
        // A cancelled batch ends shortly; the window closes below once it has.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (AnyChildFrameMatches(executing) && std::chrono::steady_clock::now() < end) {
          wxTheApp->Yield(true);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      asked = true;
    }
    WindowConditions pending;
    pending.pendingTransaction = true;
    if (AnyChildFrameMatches(pending)) {
      QuickArrangeWindows(*this, pending, cascade);
      const int answer = KvMessageBox(m_strCommitPrompt, wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
      if (answer == wxCANCEL) return false;
      // Close All goes on also when a commit or rollback failed: the window's own close asks.
      EndAllTransactions(answer == wxYES);
    }
    goOn = CloseIdleWindows(true);
    if (!goOn) return false;
    IQueryWindow* refused = nullptr;
    if (!m_childFrames.empty()) {
      // Busy windows stay; every idle one closes.
      for (IQueryWindow* w : std::vector<IQueryWindow*>(m_childFrames)) {
        if (!Listed(m_childFrames, w)) continue;
        CChildFrame* f = w->GetChildFrame();
        if (f == nullptr || !IsIdle(*f)) continue;
        w->RequestClose();
        wxTheApp->ProcessPendingEvents();
        ShowConnectionCount();
        if (Listed(m_childFrames, w)) {
          goOn = false;
          refused = w;
          break;
        }
      }
    }
    if (!m_childFrames.empty()) {
      ActivateChildFrame(refused ? refused : GetActiveQueryWindow());
      if (goOn && cancelling && FindBusyWindow(0, !asked)) {
        if (!asked) KvMessageBox(kCancelInProgress, wxOK | wxICON_INFORMATION, this);
        CloseIdleWindows(false);
      }
    }
  } catch (...) {
  }
  if (IQueryWindow* active = GetActiveQueryWindow()) active->FocusActivePane();
  return m_childFrames.empty();
}
