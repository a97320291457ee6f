// Closing a query window: refuse or ask while something runs, offer to commit, ask to save,
// then release everything the window holds in order.
#include <wx/utils.h>

#include <utility>

#include "querywin/CloseRules.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "common/ui/MessageBox.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QueryWindowIds.h"

namespace {

kv::closerules::State CloseState(const CChildFrame& f, bool leave) {
  kv::closerules::State s;
  s.connected = !f.m_bDisconnected;
  s.executing = f.m_bExecuting;
  s.findInFilesRunning = f.m_bFindInFilesRunning;
  s.cancelPending = f.m_bCancelPending;
  s.canceled = f.m_bCanceled;
  s.cancelUnanswered = f.IsCancelUnanswered();
  s.leaveWithoutWaiting = leave && s.cancelUnanswered;
  return s;
}

}  // namespace

void CChildFrame::OnClose(wxCloseEvent& event) {
  using namespace kv::closerules;
  try {
    // Whoever closes the program or all windows may have asked about a cancel the server does
    // not answer already; that answer holds for this close only.
    bool leave = std::exchange(m_bLeaveWithoutWaiting, false);
    // Refusals and questions while something runs.
    const Prompt prompt = PromptFor(CloseState(*this, leave));
    switch (prompt) {
      case Prompt::CancelInProgress:
        KvMessageBox(PromptText(prompt), wxOK | wxICON_INFORMATION, this);
        break;
      case Prompt::AskLeaveWithoutWaiting:
        if (leave) break;
        switch (KvMessageBox(PromptText(prompt), wxYES_NO | wxCANCEL | wxICON_QUESTION, this)) {
          case wxYES:
            leave = true;
            break;
          case wxNO:
            // Carried out once the run has ended, whenever the server answers.
            m_bCloseAfterCancel = m_bCloseWaitsForCancel = true;
            break;
          default:
            break;
        }
        break;
      case Prompt::AskCancelRun:
        if (KvMessageBox(PromptText(prompt), wxYES_NO | wxICON_QUESTION, this) == wxYES) {
          if (m_session)
            m_session->CancelQueryBatch();
          else
            CancelQueryBatch();
        }
        break;
      case Prompt::AskStopFindInFiles:
        if (KvMessageBox(PromptText(prompt), wxYES_NO | wxICON_QUESTION, this) == wxYES) {
          wxCommandEvent stop(wxEVT_MENU, qwid::kStopFindInFiles);
          ProcessWindowEvent(stop);
          m_bCanceled = true;
        }
        break;
      case Prompt::None:
        break;
    }
    // A "yes" to the cancel question never closes in the same attempt.
    if (!MayProceed(CloseState(*this, leave))) {
      event.Veto();
      return;
    }
    // The commit prompt asks nothing while a run is marked (a connection held by a worker
    // inside the driver takes no call).
    if (!m_bDisconnected && m_session && !m_session->PromptCommitPending()) {
      event.Veto();
      return;
    }

    m_bClosing = true;
    bool saved = true;
    try {
      if (m_pDocument->IsModified()) RestoreAndActivate();
      saved = m_pDocument->SaveModified();
    } catch (...) {
      saved = false;
    }
    if (saved) {
      m_bDestroying = true;
      ShutdownSession(false);
      // A window that closed itself after a command-line run ends the program with it.
      IQueryWindowShell* shell = m_pMainFrame;
      const bool endProgram = m_bClosedAfterRun && shell && shell->IsAliveAndEnabled() &&
                              shell->QueryWindows().empty();
      Destroy();
      if (endProgram) shell->PostCloseOnce();
      return;
    }
    // The save question was cancelled: the window stays as it was.
    try {
      m_bClosing = false;
      if (m_session) m_session->ResumeTransactionAfterClose();
    } catch (...) {
    }
    event.Veto();
  } catch (...) {
    event.Veto();
  }
}

void CChildFrame::CloseConnections() {
  try {
    if (m_session) m_session->CloseConnections();
  } catch (...) {
  }
}

void CChildFrame::ShutdownSession(bool disconnectOnly) {
  wxBusyCursor wait;
  // The teardown's own words go to the main frame directly: the window's panes say nothing
  // once it is being destroyed.
  auto status = [this](const char* text) {
    if (m_pMainFrame) m_pMainFrame->SetMainStatusText(text);
  };
  if (!disconnectOnly) {
    try {
      status("Please wait...");
      m_bDestroying = true;
      ClosePrintPreview();
    } catch (...) {
    }
  }
  // The window's own run stops first: its workers are canceled and given a short while.
  try { StopExecution(); } catch (...) {}
  if (m_session) {
    // Workers are asked to stop and given a short while; one that still runs keeps its own
    // data and never touches this window again.
    try { m_session->StopWorkers(); } catch (...) {}
    try { m_session->StopExecTimer(); } catch (...) {}
    try { m_session->CloseStatement(); } catch (...) {}
    // Whatever transaction is still open now is rolled back: the close prompt has already
    // offered to commit work, and nothing is left to the driver's disconnect.
    try {
      if (m_bTransactionOpen) m_session->RollbackOpenTransaction();
    } catch (...) {
    }
    m_bTransactionOpen = m_bTransactionDirty = false;
    try { m_session->CloseConnections(); } catch (...) {}
  }
  m_bHasConnectionHandle = false;
  if (!disconnectOnly && !m_bShutDown) {
    m_bShutDown = true;
    try {
      if (m_pMainFrame) {
        m_pMainFrame->RemoveQueryWindow(this);
        if (m_pMainFrame->m_pLastOverflowChild == this) m_pMainFrame->m_pLastOverflowChild = nullptr;
        if (m_pMainFrame->QueryWindows().empty()) m_pMainFrame->OnGoToLineDialogLastWindowClosed();
      }
    } catch (...) {
    }
    m_session.reset();
  }
  try {
    if (m_pMainFrame) m_pMainFrame->UpdateConnectionCount();
  } catch (...) {
  }
  try {
    status("");
  } catch (...) {
  }
}
