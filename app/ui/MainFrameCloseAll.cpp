// Close All: every query window closes, after the user has said what happens to running
// batches and searches and to pending transactions. A window that refuses (its own questions, a
// cancelled save) stops the command with that window active. Closing the program runs it too.
#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "exec/ui/QueryExecution.h"
#include "querywin/CloseRules.h"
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

// A cancel the server has not answered in its time; the user may leave it.
bool IsUnanswered(const CChildFrame& f) { return IsCancelling(f) && f.IsCancelUnanswered(); }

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
      // A cancel the user agreed to leave keeps no window open.
      if (kind == 0 && m_bLeaveUnanswered && IsUnanswered(*f)) continue;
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
    if (f != nullptr) f->m_bLeaveWithoutWaiting = m_bLeaveUnanswered;
    active->RequestClose();
    wxTheApp->ProcessPendingEvents();
    ShowConnectionCount();
    // Still there: the window refused.
    if (Listed(m_childFrames, active)) return false;
  }
  return true;
}

void CMainFrame::WaitForAnsweringCancels() {
  auto answering = [this] {
    for (IQueryWindow* w : m_childFrames) {
      CChildFrame* f = w->GetChildFrame();
      if (f != nullptr && IsCancelling(*f) && f->IsCancelAnswering()) return true;
    }
    return false;
  };
  if (!answering()) return;
  // Each window says when its cancel has gone unanswered; a bound keeps a window that cannot
  // tell from holding the close for good.
  const auto end = std::chrono::steady_clock::now() + QueryExecution::CancelAnswerTime() + std::chrono::seconds(5);
  while (answering() && std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void CMainFrame::QueryRunEnded(IQueryWindow*) {
  if (m_afterCancels == AfterCancels::None) return;
  for (IQueryWindow* w : m_childFrames)
    if (CChildFrame* f = w->GetChildFrame(); f != nullptr && IsCancelling(*f)) return;
  // The last cancel that the exit or Close All waited for has ended: it is carried out, asking
  // what it asks as any other would.
  const AfterCancels after = std::exchange(m_afterCancels, AfterCancels::None);
  CallAfter([this, after] {
    if (after == AfterCancels::Exit)
      Close();
    else
      OnCloseAll();
  });
}

bool CMainFrame::OnCloseAll(bool exiting) {
  wxBusyCursor wait;
  bool goOn = true;
  m_afterCancels = AfterCancels::None;
  m_bLeaveUnanswered = false;
  // While this close waits for cancels and asks about them, their windows do not offer to drop
  // their connections; they do again afterwards, unless the close still waits for them.
  for (IQueryWindow* w : m_childFrames)
    if (CChildFrame* f = w->GetChildFrame(); f != nullptr && IsCancelling(*f)) f->m_bCloseWaitsForCancel = true;
  struct Reset {
    CMainFrame& frame;
    ~Reset() {
      frame.m_bLeaveUnanswered = false;
      if (frame.m_afterCancels != AfterCancels::None) return;
      for (IQueryWindow* w : frame.m_childFrames)
        if (CChildFrame* f = w->GetChildFrame()) f->m_bCloseWaitsForCancel = f->m_bCloseAfterCancel;
    }
  } reset{*this};
  try {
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
        for (IQueryWindow* w : m_childFrames)
          if (CChildFrame* f = w->GetChildFrame(); f != nullptr && IsCancelling(*f)) f->m_bCloseWaitsForCancel = true;
      }
      asked = true;
    }
    // A cancelled batch ends shortly; its window closes below once it has. A cancel that the
    // server does not answer in its time is the user's to leave or wait for, asked once for all.
    WaitForAnsweringCancels();
    const bool cancelling = FindBusyWindow(0, false);
    if (cancelling && std::any_of(m_childFrames.begin(), m_childFrames.end(), [](IQueryWindow* w) {
          CChildFrame* f = w->GetChildFrame();
          return f != nullptr && IsUnanswered(*f);
        })) {
      for (IQueryWindow* w : m_childFrames)
        if (CChildFrame* f = w->GetChildFrame(); f != nullptr && IsUnanswered(*f)) {
          ActivateChildFrame(w);
          break;
        }
      switch (KvMessageBox(kv::closerules::PromptText(kv::closerules::Prompt::AskLeaveWithoutWaiting),
                           wxYES_NO | wxCANCEL | wxICON_QUESTION, this)) {
        case wxYES:
          m_bLeaveUnanswered = true;
          break;
        case wxNO:
          // Carried out once the last of those cancels has ended, whenever the server answers.
          m_afterCancels = exiting ? AfterCancels::Exit : AfterCancels::CloseAll;
          return false;
        default:
          return false;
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
        if (f == nullptr || !(IsIdle(*f) || (m_bLeaveUnanswered && IsUnanswered(*f)))) continue;
        f->m_bLeaveWithoutWaiting = m_bLeaveUnanswered;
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
