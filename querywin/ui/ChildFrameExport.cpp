// The query window's members for saving results (Execute and Save As), for walking the errors
// of a run (or the lines found by Find in Files) with F4 and Shift+F4, and for the end of an
// unattended command-line run.
#include <sql.h>
#include <sqlext.h>

#include <wx/stc/stc.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <iterator>
#include <utility>

#include "common/AppLog.h"
#include "common/ExitStatus.h"
#include "common/StringHelpers.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WarningBeep.h"
#include "exec/QueryRunData.h"
#include "exec/SaveRunSteps.h"
#include "exec/ui/ExportDialogEx.h"
#include "exec/ui/QueryExecution.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ResultViewRules.h"
#include "results/ui/GridViewContentsDlg.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "results/ui/ResultView.h"

namespace {

// A grid is shown over the result view.
CMSHFlexGrid* ShownGrid(ResultPanes* panes) {
  CMSHFlexGrid* grid = panes ? panes->ActiveGrid() : nullptr;
  return grid && grid->IsShown() ? grid : nullptr;
}

}  // namespace

void CChildFrame::CreateExportCommands() {
  auto canSave = [this](wxUpdateUIEvent& e) {
    QueryExecution* exec = Execution();
    e.Enable(exec && exec->CanExecute() && m_pQryView && m_pQryView->GetLength() > 0 &&
             !m_bFindInFilesRunning && !m_bPrintPreview);
  };
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExecuteAndSaveAs(1); }, qwid::kExportFiles);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExecuteAndSaveAs(1); }, qwid::kExecuteAndSaveAs);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExecuteAndSaveAs(2); }, qwid::kHtmlFiles);
  for (int id : {qwid::kExportFiles, qwid::kExecuteAndSaveAs, qwid::kHtmlFiles})
    Bind(wxEVT_UPDATE_UI, canSave, id);

  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnNextErrorBatchOrTag(); }, qwid::kNextErrorBatch);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnPrevErrorBatchOrTag(); }, qwid::kPrevErrorBatch);
  for (int id : {qwid::kNextErrorBatch, qwid::kPrevErrorBatch})
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanNavigateErrorBatchOrTag()); }, id);
  Bind(wxEVT_CHAR_HOOK, &CChildFrame::OnExportCharHook, this);
  CreateResultViewCommands();
}

// --- the result view's own commands, on its text (the editor has the same ids on itself)

void CChildFrame::CreateResultViewCommands() {
  ResultPanes* panes = Panes();
  wxStyledTextCtrl* text = panes ? panes->Text() : nullptr;
  if (!text) return;
  text->SetReadOnly(true);
  text->SetTabWidth(ReadResultTextTabSize());
  text->SetWrapMode(ReadResultTextWordWrap() ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
  text->SetUseTabs(true);

  // On the result view, under both the text and the grids, so that the commands reach them
  // from either.
  m_pResultView->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ResultViewSelectAll(); }, qwid::kEditSelectAll);
  m_pResultView->Bind(wxEVT_UPDATE_UI, [this, text](wxUpdateUIEvent& e) {
    e.Enable(ShownGrid(Panes()) != nullptr || text->GetLength() > 0);
  }, qwid::kEditSelectAll);
  m_pResultView->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ResultViewWordWrap(); }, qwid::kWordWrap);
  m_pResultView->Bind(wxEVT_UPDATE_UI, [this, text](wxUpdateUIEvent& e) {
    e.Enable(ShownGrid(Panes()) == nullptr);
    e.Check(text->GetWrapMode() != wxSTC_WRAP_NONE);
  }, qwid::kWordWrap);
  m_pResultView->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ResultViewClearAll(true); }, qwid::kEditClearAll);
  m_pResultView->Bind(wxEVT_UPDATE_UI, [this, text](wxUpdateUIEvent& e) {
    e.Enable(!m_bExecuting && !m_bFindInFilesRunning &&
             (ShownGrid(Panes()) != nullptr || text->GetLength() > 0));
  }, qwid::kEditClearAll);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ResultViewContents(); }, qwid::kViewContents);
  // A double-click on a grid cell shows its whole value. The event ends here: the main frame
  // hands what reaches it to the active window again.
  Bind(EVT_GRIDCTRL_DCLICK, [this](GridCtrlMouseEvent&) {
    if (CMSHFlexGrid* grid = ShownGrid(Panes()); grid && grid->GetMouseRow() > 0 && grid->GetMouseCol() > 0)
      CallAfter([this] { ResultViewContents(); });
  });
  CreateResultViewInput();
}

void CChildFrame::ResultViewSelectAll() {
  ResultPanes* panes = Panes();
  if (!panes) return;
  if (CMSHFlexGrid* grid = ShownGrid(panes)) {
    std::shared_ptr<QueryRunData> data = RunData();
    if (data && data->m_queryContext.bFatalGridError.load()) return;
    grid->SetCurrentRow(1);
    grid->SetCurrentCol(1);
    grid->SetSelEndRow(grid->GetRowCount() - 1);
    grid->SetSelEndCol(grid->GetColCount() - 1);
    grid->SetFocus();
    return;
  }
  panes->Text()->SelectAll();
}

void CChildFrame::ResultViewWordWrap() {
  ResultPanes* panes = Panes();
  if (!panes || ShownGrid(panes)) return;
  wxStyledTextCtrl* text = panes->Text();
  const bool wrap = text->GetWrapMode() == wxSTC_WRAP_NONE;
  text->SetWrapMode(wrap ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
  if (wrap) text->SetXOffset(0);
}

void CChildFrame::ResultViewClearAll(bool ask) {
  ResultPanes* panes = Panes();
  std::shared_ptr<QueryRunData> data = RunData();
  if (!panes || !data) return;
  if (ask && KvMessageBox(kClearAllQuestion, wxYES_NO | wxICON_QUESTION, this) != wxYES) return;
  wxBusyCursor wait;
  SetMainStatus("Please wait...");
  if (!ShownGrid(panes)) {
    // The text shown goes; the run's grids, if any, stay and are shown next.
    {
      QueryRunData::Guard guard(data->m_lock);
      if (panes->CaptionIsMessages())
        data->m_strMessages.clear();
      else
        data->m_strTextResults.clear();
      data->m_errorBatches.clear();
      data->m_nErrorTagCount = 0;
    }
    ResetErrorBatchNavigation();
    ResetTagNavigation();
    wxStyledTextCtrl* text = panes->Text();
    text->SetReadOnly(false);
    text->ClearAll();
    text->SetReadOnly(true);
    m_nMessagesSelStart = m_nMessagesSelEnd = 0;
    if (data->m_queryContext.bFatalGridError.load()) panes->ClearResults(true);
  } else {
    panes->ClearResults(true);
  }
  // What is left shows: the messages after the grids, a grid after the messages.
  panes->OnMessagesOrResultsGrid();
  const bool empty = GridCount() == 0 && data->MessagesCopy().empty() && data->TextResultsCopy().empty();
  if (empty) {
    SetStatusText("");
    m_strExecTime = m_bMsAccuracy ? "Exec time: 00:00:00.000" : "Exec time: 00:00:00";
    panes->SetCaption("Results grid #0 of 0; 0 row(s); 0 col(s)");
    UpdateStatusPanes();
  }
  // Nothing left to show: the output row goes.
  if (GridCount() == 0 && panes->Text()->GetLength() == 0 && m_bOutputVisible) OnOutput();
  SetMainStatus("");
}

void CChildFrame::ResultViewContents() {
  ResultPanes* panes = Panes();
  CMSHFlexGrid* grid = ShownGrid(panes);
  std::shared_ptr<QueryRunData> data = RunData();
  if (!grid || (data && data->m_queryContext.bFatalGridError.load())) return;
  if (grid->GetRowCount() < 2 || grid->Store()->DataRows() == 0) return;
  // One dialog at a time, however the command arrives.
  if (m_bViewContentsOpen) return;
  m_bViewContentsOpen = true;
  CGridViewContentsDlg dialog(this, grid);
  dialog.ShowModal();
  m_bViewContentsOpen = false;
}

void CChildFrame::OnExportCharHook(wxKeyEvent& event) {
  // Enter on a grid shows the cell's whole value (the key table has the other keys of the
  // result view: F4, F7, Ctrl+F5).
  const int key = event.GetKeyCode();
  ResultPanes* panes = Panes();
  wxWindow* focus = wxWindow::FindFocus();
  if (panes && key == WXK_RETURN && !event.AltDown()) {
    if (CMSHFlexGrid* grid = ShownGrid(panes); grid && (focus == grid || (focus && focus->GetParent() == grid))) {
      ResultViewContents();
      return;
    }
  }
  event.Skip();
}

// --- saving

void CChildFrame::ExecuteAndSave(const ExportOptions& choices) {
  std::shared_ptr<QueryRunData> data = RunData();
  QueryExecution* exec = Execution();
  if (!data || !exec) return;
  SetExportOptions(*data, choices);
  ExecuteQueryBatch(false, false);
  if (!data->m_bExecuting.load() && data->m_bExecuteAndSave.load()) {
    // The run did not start: the next run is an ordinary one.
    data->m_bExecuteAndSave = false;
    if (data->m_bTextModeForcedBySave.load()) {
      data->m_bResultsInText = false;
      data->m_bTextModeForcedBySave = false;
    }
  }
}

void CChildFrame::ExecuteAndSaveAs(int format) {
  QueryExecution* exec = Execution();
  if (!exec) return;
  if (!EnsureConnectedForExec(true)) return;
  std::string name;
  {
    wxBusyCursor wait;
    name = MakeFileNameFromText(exec->GetQueryText(), m_strQuotePrefix, m_strQuoteSuffix);
  }
  RunExecuteAndSaveAsDialog(name, "Execute and Save As", format, {});
}

void CChildFrame::RunExecuteAndSaveAsDialog(const std::string& name, const std::string& title, int format,
                                            const std::function<void()>& insertSql) {
  if (IsIconized()) Iconize(false);
  std::string folder = kv::GetProfileString("Grid\\Export Options", "InitialDir", "");
  if (folder.empty() && m_pMainFrame)
    folder = m_pMainFrame->GetInitialFileFolder(this, false).utf8_string();
  CExportDialogEx dialog(this, name, format, folder);
  dialog.SetTitle(wxString::FromUTF8(title));
  if (dialog.ShowModal() != wxID_OK) return;
  ExportOptions choices;
  choices.nFormat = dialog.m_nType;
  choices.strPath = dialog.m_strPath;
  choices.strQualifier = dialog.m_strQualifier;
  choices.strDelimiter = dialog.m_strDelimiter;
  choices.bColumnNames = dialog.m_bColumnNames;
  choices.bPublishExcel = dialog.m_bPublishExcel;
  choices.bPublishHtml = dialog.m_bPublishHtml;
  if (insertSql) insertSql();
  ExecuteAndSave(choices);
}

// --- F4 and Shift+F4

void CChildFrame::ResetErrorBatchNavigation() {
  m_errorBatchCycle.Reset();
}

bool CChildFrame::CanNavigateErrorBatchOrTag() const {
  std::shared_ptr<QueryRunData> data = RunData();
  if (data) {
    QueryRunData::Guard guard(data->m_lock);
    if (!data->m_errorBatches.empty()) return true;
  }
  return !m_tags.empty();
}

void CChildFrame::OnNextErrorBatchOrTag() { StepErrorBatch(true); }

void CChildFrame::OnPrevErrorBatchOrTag() { StepErrorBatch(false); }

void CChildFrame::StepErrorBatch(bool forward) {
  try {
    std::shared_ptr<QueryRunData> data = RunData();
    std::pair<std::string, int> entry;
    int count = 0;
    if (data) {
      // The workers may still append: the entry is copied under the lock.
      QueryRunData::Guard guard(data->m_lock);
      count = static_cast<int>(data->m_errorBatches.size());
      if (count > 0) {
        const int at = forward ? m_errorBatchCycle.Next(count) : m_errorBatchCycle.Previous(count);
        entry = *std::next(data->m_errorBatches.begin(), at);
      }
    }
    if (count > 0) {
      ShowTaggedMessage(entry.first, entry.second);
      CheckWrap(m_errorBatchCycle, kErrorBatchWrapText);
      return;
    }
    // Without errors, the lines that Find in Files found.
    const int tags = static_cast<int>(m_tags.size());
    if (tags == 0) return;
    const int at = forward ? m_tagCycle.Next(tags) : m_tagCycle.Previous(tags);
    const std::string tag = *std::next(m_tags.begin(), at);
    OpenTaggedFile(tag);
    CheckWrap(m_tagCycle, kTagWrapText);
  } catch (...) {
    RefreshPanes();
  }
}

void CChildFrame::ResetTagNavigation() {
  m_tags.clear();
  m_tagCycle.Reset();
  m_strTagPrefix.clear();
  m_nTagPrefixState1 = m_nTagPrefixState2 = 0;
  m_nFindOccurrences = m_nFindMatchingFiles = m_nFindFilesSearched = 0;
  m_bTagPrefixMode = false;
}

void CChildFrame::OpenTaggedFile(const std::string& tag) {
  if (!m_bOutputVisible) OnOutput();
  std::string path;
  int line = -1;
  ParseFoundLine(tag, m_bTagPrefixMode, path, line,
                 [](const std::string& p) { return wxFileExists(wxString::FromUTF8(p)); });
  // A file gone since the search is passed over; the walk goes on from its place.
  if (m_resultView && !path.empty() && line > 0) m_resultView->OpenFileAtLine(path, line, false);
}

void CChildFrame::SetCurrentTag(const std::string& tag, bool picked) { SelectTag(m_tags, tag, picked, m_tagCycle); }

void CChildFrame::ShowTaggedMessage(const std::string& taggedText, int batchPosition) {
  if (!m_bOutputVisible) OnOutput();
  ResultPanes* panes = Panes();
  if (!panes || !panes->Text()) return;
  wxStyledTextCtrl* text = panes->Text();
  if (text->GetLength() == 0 || !text->IsShown()) {
    std::shared_ptr<QueryRunData> data = RunData();
    if (data && !data->MessagesCopy().empty()) panes->ShowMessagesPane();
  }
  const int found = text->FindText(0, text->GetLength(), wxString::FromUTF8(taggedText),
                                   wxSTC_FIND_MATCHCASE);
  if (found < 0) return;
  // The message's lines are selected, then the first line of its batch in the editor.
  const int end = found + static_cast<int>(taggedText.size());  // positions count bytes
  const int firstLine = text->LineFromPosition(found);
  const int lastLine = text->LineFromPosition(end);
  text->SetSelection(text->PositionFromLine(firstLine), text->GetLineEndPosition(lastLine));
  text->EnsureCaretVisible();
  long s = 0, e = 0;
  text->GetSelection(&s, &e);
  m_nMessagesSelStart = static_cast<int>(s);
  m_nMessagesSelEnd = static_cast<int>(e);
  if (m_pQryView) m_pQryView->SelectLineAndActivate(1, batchPosition);
}

void CChildFrame::CheckWrap(NavigationCycle& cycle, const char* textBase) {
  if (!cycle.CheckWrap() || !m_pMainFrame) return;
  std::string text = textBase;
  if (kv::GetProfileInt("Options\\Environment\\Find and Replace", "Display Info Messages", 1) != 0) {
    KvMessageBox(wxString::FromUTF8(text + "."), wxOK | wxICON_INFORMATION, this);
  } else {
    WarningBeep();
    m_pMainFrame->SetMainStatusText(wxString::FromUTF8(text));
  }
}

// --- the end of an unattended run

void CChildFrame::OnRunFinished() {
  std::shared_ptr<QueryRunData> data = RunData();
  QueryExecution* exec = Execution();
  if (!data || !exec) return;
  // A close asked for while the cancel went unanswered is carried out now that the run has
  // ended; so is the program's exit or Close All that waited for it.
  m_bCloseWaitsForCancel = false;
  if (std::exchange(m_bCloseAfterCancel, false))
    CallAfter([this] {
      if (!m_bDestroying) RequestClose();
    });
  if (m_pMainFrame) m_pMainFrame->QueryRunEnded(this);
  const std::string status = exec->StatusText();
  const bool failed = status != "Query batch completed" && status != "Query batch completed with messages";
  // An unattended run that failed or was canceled ends the program with a failure status.
  if (failed && (m_bCloseAfterRun || m_bRunAndCloseSummary)) kv::NoteExitStatus(kv::ExitStatus::Failed);
  // A run that went wrong leaves its window open for the user, unless it logs a summary.
  if (m_bCloseAfterRun && !m_bRunAndCloseSummary && failed) {
    m_bCloseAfterRun = false;
    if (IsIconized()) Iconize(false);
    Raise();
  }
  if (m_bRunAndCloseSummary && !m_bCloseSummaryDone) {
    m_bCloseSummaryDone = true;
    std::string output = data->MessagesCopy();
    std::string caption = "Messages";
    if (output.empty()) {
      QueryRunData::Guard guard(data->m_lock);
      output = data->m_strTextResults;
      data->m_strTextResults.clear();
      caption = m_strResultCaption;
    }
    const std::string path = m_pDocument ? m_pDocument->GetPathName().utf8_string() : std::string();
    const std::string autocommit =
        m_pStatusBar ? m_pStatusBar->GetStatusText(m_nPaneAutoCommit).utf8_string() : std::string();
    WriteLog(FormatRunSummary(path, status, output, autocommit, exec->ExecTime(), caption,
                              FormatCaption(true, false)));
  }
  if ((m_bCloseAfterRun || m_bRunAndCloseSummary) && !m_bAutoCommit) {
    // A transaction may be open: the window stays for the user to decide.
    if (IsIconized()) Iconize(false);
    m_bCloseAfterRun = m_bRunAndCloseSummary = false;
    return;
  }
  if (m_bCloseAfterRun || m_bRunAndCloseSummary) {
    m_bCloseAfterRun = m_bRunAndCloseSummary = false;
    const bool modified = m_pDocument && m_pDocument->IsModified();
    if (!modified && m_pMainFrame && m_pMainFrame->IsAliveAndEnabled()) {
      m_bClosedAfterRun = true;
      CallAfter([this] { Close(); });
    }
  }
}
