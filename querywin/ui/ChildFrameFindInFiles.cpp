// Find in Files in a query window: the dialog, the search on its own thread, its output in the
// window's messages (and the hits in its tag list), its progress in the status bar, and its
// stop. One search runs at a time in the whole program.
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

#include "common/ui/MessageBox.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "querywin/FindInFiles.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/FindInFilesDlg.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultPanes.h"
#include "results/ui/ResultView.h"

namespace {
std::string OccurrencesText(int n) { return std::to_string(n) + " occurrence(s) have been found"; }

// The output is shown a slice at a time, so that the window answers between slices however
// much the search finds; the next slice follows at once while output waits.
constexpr std::size_t kSliceBytes = 128 * 1024;
constexpr int kNextSliceMs = 10;
constexpr int kIdlePollMs = 100;
// The counters, the execution time and the newest "Searching" text are shown this often.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);
}  // namespace

class CChildFrame::FindInFilesSide {
 public:
  explicit FindInFilesSide(CChildFrame& frame) : f(frame), timer(&frame, wxWindow::NewControlId()) {
    f.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); }, timer.GetId());
  }
  ~FindInFilesSide() {
    timer.Stop();
    // A window that goes while searching ends its search and frees the program's one search.
    if (job) {
      job->RequestStop();
      job.reset();
      if (f.m_pMainFrame) f.m_pMainFrame->SetFindInFilesActive(false);
    }
  }

  // Starts the search of the confirmed options; false when the window is busy.
  bool Start(const kv::fif::Options& options) {
    if (f.m_bExecuting || f.m_bFindInFilesRunning || job) return false;
    ResultPanes* panes = f.Panes();
    std::shared_ptr<QueryRunData> data = f.RunData();
    if (!panes || !data) return false;
    f.m_bFindInFilesRunning = true;
    f.m_bFindInFilesOutput = true;
    f.SetStatusText("Find in files in progress...");
    // The window's error and tag navigation start over, with this search's options.
    f.ResetErrorBatchNavigation();
    f.ResetTagNavigation();
    f.m_strTagPrefix = options.findWhat;
    f.m_nTagPrefixState1 = options.matchCase ? 1 : 0;
    f.m_nTagPrefixState2 = options.wholeWord ? 1 : 0;
    f.m_bTagPrefixMode = options.fileNamesOnly;
    panes->ClearResults(false);
    panes->ClearMessagesShown();
    data->m_bResultsInText = false;
    {
      QueryRunData::Guard guard(data->m_lock);
      data->m_errorBatches.clear();
      data->m_nErrorTagCount = 0;
      data->m_strTextResults.clear();
      data->m_strMessages.clear();
    }
    if (!f.m_bOutputVisible) f.OnOutput();
    if (wxStyledTextCtrl* text = panes->Text()) {
      // The pane only shows what is appended; an undo history would keep a second copy of all
      // of it (and of every text it showed before).
      text->SetUndoCollection(false);
      text->EmptyUndoBuffer();
      // Nobody listens to its changes: no notice (with a copy of the text) for every slice.
      text->SetModEventMask(0);
      text->SetReadOnly(false);
      text->ClearAll();
      text->SetReadOnly(true);
    }
    reserved = 0;
    // The header goes in as it is: its empty last line keeps it apart from the first hit,
    // which must stay a line of its own to be opened.
    Append(kv::fif::Header(options));
    panes->SetCaption(OccurrencesText(0));
    f.m_bCanceled = false;
    start = std::chrono::steady_clock::now();
    shown = start;
    ShowExecTime();
    job = std::make_unique<kv::fif::Job>(options);
    job->Start();
    timer.StartOnce(kNextSliceMs);
    return true;
  }

  void Stop() {
    if (!job) return;
    f.m_strStatusText = "Attempting to stop find in files...";
    f.UpdateStatusPanes();
    f.m_bCanceled = true;
    job->RequestStop();
    // What the search still hands over before it ends is shown at once.
    timer.StartOnce(kNextSliceMs);
  }

  // Shows the next slice of output; ends the search once it is over and all of it is shown.
  void Poll() {
    if (!job) return;
    kv::fif::Job::Pending p = job->Drain(kSliceBytes);
    Append(p.text);
    for (std::string& tag : p.tags) f.m_tags.push_back(std::move(tag));
    if (!p.status.empty()) status = std::move(p.status);
    if (p.finished) {
      Finish(p);
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - shown >= kProgressEvery) {
      shown = now;
      ShowProgress();
    }
    timer.StartOnce(p.more ? kNextSliceMs : kIdlePollMs);
  }

  void Finish(const kv::fif::Job::Pending& p) {
    timer.Stop();
    f.m_nFindOccurrences = job->Occurrences();
    f.m_nFindMatchingFiles = job->MatchingFiles();
    f.m_nFindFilesSearched = job->FilesSearched();
    job.reset();
    ResultPanes* panes = f.Panes();
    if (!p.error.empty() && panes) {
      const bool gap = panes->TextLineCount() > 10 || f.m_nFindOccurrences > 0;
      Append((gap ? "\n" : "") + p.error);
      f.SetStatusText("Find in files completed with errors");
    } else {
      // The status says what the totals say: a stop that came after the search had ended
      // stopped nothing.
      f.SetStatusText(p.stopped ? "Find in files stopped" : "Find in files completed");
    }
    if (panes) panes->SetCaption(OccurrencesText(f.m_nFindOccurrences));
    ShowExecTime();
    f.m_bFindInFilesRunning = false;
    f.m_bCanceled = false;
    if (f.m_pMainFrame) f.m_pMainFrame->SetFindInFilesActive(false);
    wxWakeUpIdle();
  }

  // Appends to the output pane and to the window's messages, which stay the pane's text.
  void Append(const std::string& text) {
    if (text.empty()) return;
    ResultPanes* panes = f.Panes();
    std::shared_ptr<QueryRunData> data = f.RunData();
    if (!panes || !data) return;
    {
      QueryRunData::Guard guard(data->m_lock);
      data->m_strMessages += text;
    }
    // Appended, not re-set: the user's selection and scroll stay, and a long output is not
    // copied into the pane again for every slice.
    if (wxStyledTextCtrl* pane = panes->Text()) {
      const bool readOnly = pane->GetReadOnly();
      pane->SetReadOnly(false);
      // The pane keeps its text in one block that it copies whenever it grows, by a sixth at a
      // time on its own: grown by doubling, a long output is copied a few times, not dozens.
      const std::size_t need = static_cast<std::size_t>(pane->GetLength()) + text.size();
      if (need > reserved) {
        reserved = std::max<std::size_t>({need, 2 * reserved, std::size_t{1} << 20});
        pane->Allocate(static_cast<int>(std::min<std::size_t>(reserved, INT_MAX)));
      }
      pane->AppendTextRaw(text.data(), static_cast<int>(text.size()));
      pane->SetReadOnly(readOnly);
    }
  }

  void ShowProgress() {
    if (!status.empty() && !f.m_bCanceled) f.SetStatusText(wxString::FromUTF8(status));
    status.clear();
    f.m_nFindOccurrences = job->Occurrences();
    f.m_nFindMatchingFiles = job->MatchingFiles();
    f.m_nFindFilesSearched = job->FilesSearched();
    ShowExecTime();
    if (ResultPanes* panes = f.Panes()) panes->SetCaption(OccurrencesText(f.m_nFindOccurrences));
  }

  void ShowExecTime() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    f.m_strExecTime = QueryExecution::FormatExecTime(static_cast<std::uint32_t>(ms.count()), f.m_bMsAccuracy, &f.m_strExecTimeMs);
    f.UpdateStatusPanes();
  }

  CChildFrame& f;
  wxTimer timer;
  std::unique_ptr<kv::fif::Job> job;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point shown;
  std::string status;
  std::size_t reserved = 0;  // bytes the pane was told to make room for
};

void CChildFrame::CreateFindInFilesCommands() {
  m_findInFiles = std::make_shared<FindInFilesSide>(*this);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFindInFiles(); }, qwid::kFindInFiles);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    e.Enable(!m_bExecuting && !m_bFindInFilesRunning && !(m_pMainFrame && m_pMainFrame->IsFindInFilesActive()));
  }, qwid::kFindInFiles);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStopFindInFiles(); }, qwid::kStopFindInFiles);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_bFindInFilesRunning); }, qwid::kStopFindInFiles);
}

std::string CChildFrame::FindInFilesProposal() const {
  // The editor's selection, else the result text's, unless that is the message line the
  // result view selected itself when it went to a message.
  std::string text = m_pQryView ? m_pQryView->GetSelectedText().utf8_string() : std::string();
  if (text.empty()) {
    if (ResultPanes* panes = Panes(); panes && panes->Text()) {
      text = panes->Text()->GetSelectedText().utf8_string();
      if (m_resultView && text == m_resultView->SelectedMessage()) text.clear();
    }
  }
  return text;
}

void CChildFrame::OnFindInFiles() {
  if (!m_pMainFrame || m_pMainFrame->IsFindInFilesActive() || m_bExecuting || m_bFindInFilesRunning) return;
  kv::fif::Options options;
  {
    wxBusyCursor wait;
    CFindInFilesDlg dlg(this, FindInFilesProposal());
    if (dlg.ShowModal() != wxID_OK) return;
    options = dlg.m_options;
  }
  m_pMainFrame->SetFindInFilesActive(true);
  ClosePrintPreview();
  try {
    if (!m_findInFiles || !m_findInFiles->Start(options)) m_pMainFrame->SetFindInFilesActive(false);
  } catch (const std::exception& e) {
    m_bFindInFilesRunning = false;
    m_pMainFrame->SetFindInFilesActive(false);
    KvMessageBox(wxString::FromUTF8(e.what()), wxOK | wxICON_STOP, this);
  }
}

void CChildFrame::OnStopFindInFiles() {
  if (m_findInFiles) m_findInFiles->Stop();
}
