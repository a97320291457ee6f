// Panes, focus, keyboard and view toggles of the query window.
#include <sql.h>
#include <sqlext.h>

#include <wx/aui/aui.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/stc/stc.h>

#include "common/ui/ControlHelpers.h"
#include "common/ui/TaskDialog.h"
#include "exec/QueryRunData.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "platform/shell/ShellLaunch.h"
#include "querywin/Profile.h"
#include "querywin/SqlFile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/CatalogComboBox.h"
#include "querywin/ui/ChildToolBar.h"
#include "querywin/ui/CommandRouting.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/HideableSplitterWnd.h"
#include "querywin/ui/KorvaneDoc.h"
#include "common/ui/MessageBox.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultView.h"

namespace {
// The pane itself counts as well as its descendants. A null pane or null window gives false, so
// callers pass panes that do not exist yet, or no focus at all, without a check of their own.
bool Contains(wxWindow* pane, wxWindow* w) {
  return pane && w && (pane == w || pane->IsDescendant(w));
}
}  // namespace

// Keeps m_nActivePane in step with the real focus: 0 is the explorer, 1 the editor, 2 the result
// pane. A focus outside all three leaves the number alone, which is how FocusActivePane can later
// lead back to the pane last used.
void CChildFrame::OnChildFocus(wxChildFocusEvent& event) {
  event.Skip();
  // A focus that did arrive overrides a request still being kept; otherwise GiveWithheldFocus
  // would later pull the user out of the control just chosen.
  m_bFocusWithheld = false;
  wxWindow* w = wxWindow::FindFocus();
  const int before = m_nActivePane;
  if (Contains(m_pSchemaView, w))
    m_nActivePane = 0;
  else if (Contains(m_pQryView, w))
    m_nActivePane = 1;
  else if (Contains(m_pResultView, w))
    m_nActivePane = 2;
  if (before == 2 && m_nActivePane != 2 && m_resultView) m_resultView->OnViewDeactivated();
}

// Keeps only the fact that a request was made, not its pane. The Activate methods therefore set
// m_nActivePane first, as that number is what GiveWithheldFocus goes by later.
void CChildFrame::NoteWithheldFocus() {
  // While a connect or a dialog's work has the program's windows disabled, the toolkit drops
  // a focus request (a disabled window loses its focus and takes none); the window then keeps
  // the request until the main frame is enabled again.
  wxWindow* top = wxGetTopLevelParent(this);
  // Worked out anew on each request, so one made while the window is enabled also wipes an older
  // kept one.
  m_bFocusWithheld = top != nullptr && !top->IsEnabled();
}

void CChildFrame::GiveWithheldFocus() {
  if (!m_bFocusWithheld) return;
  // Cleared before the new attempt: the Activate method it leads to calls NoteWithheldFocus, which
  // sets the flag again if the window is still disabled. Clearing it afterwards would lose that
  // request.
  m_bFocusWithheld = false;
  FocusActivePane();
}

void CChildFrame::ActivateObjectExplorerPane() {
  m_nActivePane = 0;
  NoteWithheldFocus();
  if (m_pSchemaView) {
    // The explorer's own control takes the focus once it is there.
    wxWindowList& kids = m_pSchemaView->GetChildren();
    (kids.empty() ? m_pSchemaView : kids.front())->SetFocus();
    m_pSchemaView->Refresh();
  }
}

void CChildFrame::ActivateEditorPane() {
  m_nActivePane = 1;
  NoteWithheldFocus();
  if (!m_pQryView) return;
  m_pQryView->SetFocus();
  // The caret may have been scrolled out of sight since the editor last had the focus; typing
  // should go on where the user can see it.
  m_pQryView->EnsureCaretVisible();
  m_pQryView->Refresh();
}

void CChildFrame::ActivateResultPane() {
  m_nActivePane = 2;
  NoteWithheldFocus();
  if (!m_pResultView) return;
  // The focus goes to the pane's first child, and to the pane itself only while it has no
  // children.
  wxWindowList& kids = m_pResultView->GetChildren();
  (kids.empty() ? m_pResultView : kids.front())->SetFocus();
  m_pResultView->Refresh();
}

// Puts the focus back in the pane m_nActivePane names. A number whose pane is hidden leaves the
// switch and ends at the editor, which also corrects the number: with 2 and the output hidden,
// ActivateEditorPane makes it 1. Nothing happens before the client area is created.
void CChildFrame::FocusActivePane() {
  if (!m_bClientCreated) return;
  try {
    switch (m_nActivePane) {
      case 0:
        if (m_bObjectExplorerVisible) {
          ActivateObjectExplorerPane();
          return;
        }
        break;
      case 2:
        if (m_bOutputVisible) {
          ActivateResultPane();
          return;
        }
        break;
    }
    ActivateEditorPane();
  } catch (...) {
  }
}

// Update paints at once only what is already marked as stale, so the Refresh of the combo and the
// status bar, and the new status texts, have to come before it.
void CChildFrame::RefreshPanes() {
  try {
    if (m_wndToolBar && m_wndToolBar->IsShown()) m_wndToolBar->Update();
    if (m_wndReBar && m_wndReBar->IsShown()) {
      m_wndCatalogCombo->Refresh();
      m_wndReBar->Update();
    }
    if (m_pStatusBar && m_pStatusBar->IsShown()) {
      UpdateStatusPanes();
      m_pStatusBar->Refresh();
      m_pStatusBar->Update();
    }
    if (m_wndSplitterInner) m_wndSplitterInner->Update();
    Update();
  } catch (...) {
  }
}

void CChildFrame::RestoreAndActivate() {
  try {
    if (!m_bKeepConnectOptions || !m_pMainFrame) return;
    auto* parent = GetMDIParentFrame();
    if (parent && parent->GetActiveChild() == this) return;
    m_pMainFrame->ActivateChildFrame(this);
  } catch (...) {
  }
}

// Forward goes explorer, editor, output and round again; backward is the reverse; hidden panes are
// passed over. It starts from the control given, not from m_nActivePane, and does nothing when
// that lies outside the three panes. Forward from the editor with the output hidden gives 0 if the
// explorer is shown, else -1, which leaves the focus where it is.
void CChildFrame::CyclePaneFocus(bool forward, wxWindow* focus) {
  int from = -1;
  if (Contains(m_pSchemaView, focus))
    from = 0;
  else if (Contains(m_pQryView, focus))
    from = 1;
  else if (Contains(m_pResultView, focus))
    from = 2;
  if (from < 0) return;
  const bool explorer = m_bObjectExplorerVisible;
  const bool output = m_bOutputVisible;
  int to = -1;
  if (forward) {
    if (from == 0) to = 1;
    else if (from == 1) to = output ? 2 : (explorer ? 0 : -1);
    else to = explorer ? 0 : 1;
  } else {
    if (from == 0) to = output ? 2 : 1;
    else if (from == 1) to = explorer ? 0 : (output ? 2 : -1);
    else to = 1;
  }
  if (to == 0) ActivateObjectExplorerPane();
  else if (to == 1) ActivateEditorPane();
  else if (to == 2) ActivateResultPane();
}

// Flips the explorer and moves the focus into it when it appears. Callers that want the focus
// elsewhere must move it back afterwards, as UpdateObjectExplorerPane does.
void CChildFrame::OnObjectExplorer() {
  try {
    m_bObjectExplorerVisible = !m_bObjectExplorerVisible;
    if (m_bObjectExplorerVisible) {
      m_wndSplitterInner->ShowColumn();
      ActivateObjectExplorerPane();
    } else {
      // The number leaves the explorer before its column goes, so that the next FocusActivePane
      // heads for the editor.
      if (m_nActivePane == 0) m_nActivePane = 1;
      m_wndSplitterInner->HideColumn(0);
    }
    m_wndSplitterInner->Refresh();
  } catch (...) {
  }
}

// Sets a given state instead of flipping it, and unlike OnObjectExplorer touches neither the focus
// nor m_nActivePane. Asking for the present state does nothing.
void CChildFrame::SetObjectExplorerVisible(bool show) {
  if (show == m_bObjectExplorerVisible) return;
  if (show)
    m_wndSplitterInner->ShowColumn();
  else
    m_wndSplitterInner->HideColumn(0);
  m_bObjectExplorerVisible = show;
}

// Works in two halves. On a disconnect it hides the explorer and remembers its width; the later
// call with false brings it back, but only if this method was what hid it.
void CChildFrame::UpdateObjectExplorerPane(bool disconnecting) {
  try {
    if (disconnecting) {
      // Cleared first, so that an explorer that was already hidden before the disconnect is not
      // brought up by the next connect.
      m_bExplorerHiddenByOption = false;
      if (m_bObjectExplorerVisible) {
        // The width has to be read while the column still exists.
        m_cxExplorerCur = m_wndSplitterInner->GetFirstPaneSize();
        OnObjectExplorer();
        m_bExplorerHiddenByOption = true;
      }
      return;
    }
    if (!m_bExplorerHiddenByOption) return;
    // OnObjectExplorer takes the focus into the explorer, so the earlier pane is noted and given
    // it back. Anything but the result pane ends at the editor.
    const int prevPane = m_nActivePane;
    if (kv::AppProfile().GetInt("Options\\Object Explorer", "Hide", 0) == 0) {
      OnObjectExplorer();
      if (prevPane == 2) ActivateResultPane();
      else ActivateEditorPane();
    }
    const int cx = GetClientSize().x;
    // A width never stored, or one wider than the window is now, gives way to a quarter of the
    // client area: 1500 stored in a window 1200 wide becomes 300.
    if (m_cxExplorerCur < 1 || m_cxExplorerCur > cx) m_cxExplorerCur = cx / 4;
    m_wndSplitterInner->SetFirstPaneSize(m_cxExplorerCur, m_cxExplorerMin);
    RefreshPanes();
    m_bExplorerHiddenByOption = false;
  } catch (...) {
  }
}

void CChildFrame::ShowCatalogBar(bool show) {
  if (!m_wndReBar || m_wndReBar->IsShown() == show) return;
  m_wndReBar->Show(show);
  Layout();
  m_wndReBar->Update();
}

void CChildFrame::ShowAsDisconnected() {
  m_wndReBar->Hide();
  UpdateObjectExplorerPane(true);
  m_strStatusText = "Disconnected";
  Layout();
  UpdateStatusPanes();
}

bool CChildFrame::HasOutput() const {
  // The run's grids, messages and text, read where the run keeps them (under its lock), and
  // the text of a run in text mode, which the view holds once the run has ended.
  ResultPanes* panes = Panes();
  if (panes && panes->GridCount() > 0) return true;
  std::shared_ptr<QueryRunData> data = RunData();
  if (!data) return false;
  {
    // The lock covers only the run's own strings and is released before the text control is asked
    // for its length below.
    QueryRunData::Guard guard(data->m_lock);
    if (!data->m_strMessages.empty() || !data->m_strTextResults.empty()) return true;
  }
  return panes && panes->Text() && panes->Text()->GetLength() > 0;
}

int CChildFrame::GridCount() const {
  const ResultPanes* panes = Panes();
  return panes ? panes->GridCount() : 0;
}

// The active grid goes before the text pane, provided it is shown. With no panes the last text is
// handed back, so the status bar keeps what it had.
std::string CChildFrame::ResultLineColText() const {
  const ResultPanes* panes = Panes();
  if (!panes) return m_strLineColText;
  if (CMSHFlexGrid* grid = panes->ActiveGrid(); grid && grid->IsShown()) {
    // A row the running fill has not reached yet has no place to name.
    const long row = grid->GetCurrentRow(), col = grid->GetCurrentCol();
    if (row < grid->GetRowCount()) return wxString::Format("Ln %ld, Col %ld", row, col).utf8_string();
    return {};
  }
  return EditLineColText(panes->Text());
}

// The test for showing the output: refused in print preview, during a run or a search, and when
// there is nothing to show. The run's own flag is read besides the window's, and an exception
// counts as a refusal.
bool CChildFrame::CanShowOutput() {
  try {
    std::shared_ptr<QueryRunData> data = RunData();
    if (m_bPrintPreview || m_bExecuting || m_bFindInFilesRunning || (data && data->m_bExecuting.load()))
      return false;
    return HasOutput();
  } catch (...) {
    return false;
  }
}

void CChildFrame::OnOutput() {
  try {
    if (m_bOutputVisible) {
      // Noted before the row is hidden, since hiding the focused control can move the focus and
      // make OnChildFocus change the number.
      const int pane = m_nActivePane;
      m_wndSplitterOuter->HideRow(1);
      // Leaving the result pane, the focus goes to the explorer if it is shown, else to the
      // editor.
      if (pane == 0) ActivateObjectExplorerPane();
      else if (pane == 2) (m_bObjectExplorerVisible ? ActivateObjectExplorerPane() : ActivateEditorPane());
      else if (m_bClientCreated) ActivateEditorPane();
    } else {
      m_wndSplitterOuter->ShowRow();
      Refresh();
      // An output pane opened with nothing in it does not take the focus.
      if (HasOutput()) ActivateResultPane();
    }
    // Flipped last: a call that throws earlier leaves the flag as it was.
    m_bOutputVisible = !m_bOutputVisible;
  } catch (...) {
  }
}

void CChildFrame::OnResultsInText() {
  try {
    // The notice appears only on the way to text mode, and only informs: however it is closed, the
    // mode still changes.
    if (!m_bResultsInText && m_bResultsInTextWarning) {
      const std::string folder =
          wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().utf8_string();
      const std::string url = kv::shell::FileUrl(folder + "/readme.htm") + "#KLimitations";
      CKVTaskDialog dlg(
          "The Results in Text option is good only for retrieving "
          "Table/View/Package/Procedure/Function definitions. If this option is "
          "not selected, results will be shown in grid by default.\n\nSee also <a href=\"" +
              url + "\">Known Limitations and Workarounds</a>.",
          "", "Korvane (using ODBC) 6.1", TDCBF_OK_BUTTON, "");
      dlg.SetMainIcon(TD_INFORMATION_ICON);
      dlg.SetDialogWidth(307);
      dlg.AddOptions(TDF_ENABLE_HYPERLINKS | TDF_POSITION_RELATIVE_TO_WINDOW);
      dlg.SetVerificationText("&Do not show this message again");
      dlg.SetVerificationChecked(false);
      // The tick counts only when the dialog is closed with OK; closed otherwise, the notice comes
      // again next time.
      if (dlg.DoModal(wxGetTopLevelParent(this)) == TDID_OK && dlg.GetVerificationChecked()) {
        // Off in every open window and for the windows to come.
        if (m_pMainFrame) {
          for (IQueryWindow* w : m_pMainFrame->QueryWindows())
            if (CChildFrame* f = w->GetChildFrame()) f->m_bResultsInTextWarning = false;
        }
        m_bResultsInTextWarning = false;
        kv::AppProfile().WriteInt("General", "Results In Text Warning", 0);
      }
    }
  } catch (...) {
  }
  // Outside the try block, so a notice that fails to show does not keep the mode from changing.
  m_bResultsInText = !m_bResultsInText;
}

void CChildFrame::OnFocusCatalog() {
  if (m_wndCatalogCombo && m_wndReBar->IsShown()) m_wndCatalogCombo->SetFocus();
}

// Returns true when the key was used. A search is stopped before a run is considered, and by the
// same command the menu sends, so both end up in OnStopFindInFiles.
bool CChildFrame::HandleEscape() {
  if (m_bFindInFilesRunning) {
    wxCommandEvent stop(wxEVT_MENU, qwid::kStopFindInFiles);
    ProcessWindowEvent(stop);
    return true;
  }
  // A cancel the server does not answer may be asked for again: it offers the way out once more.
  if (m_bExecuting && (!m_bCancelPending || IsCancelUnanswered())) {
    if (m_session)
      m_session->CancelQueryBatch();
    else
      CancelQueryBatch();
    return true;
  }
  return false;
}

void CChildFrame::OnCharHook(wxKeyEvent& event) {
  // The window's own keyboard rules come first; a key they leave goes to the key table.
  if (HandleWindowKey(event)) return;
  if (kvcmd::DispatchKey(this, event)) return;
  // Reached only when neither step took the key. Without Skip the focused control would never get
  // it, and ordinary typing would stop.
  event.Skip();
}

// True means the key is used up; false passes it on to the key table. The blocks are tried in
// order and a key not taken by one falls through to the next, so moving a block changes which rule
// wins.
bool CChildFrame::HandleWindowKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const bool ctrl = event.ControlDown();
  const bool shift = event.ShiftDown();
  const bool alt = event.AltDown();
  wxWindow* focus = wxWindow::FindFocus();
  // The window the key was pressed in. The toolkit does not always tell the focus of a list
  // box without an edit field (the catalog combo): the key's own window is the sure answer.
  wxWindow* target = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (target == nullptr) target = focus;

  // A: keys of the catalog combo.
  if (Contains(m_wndCatalogCombo, target)) {
    if (key == WXK_F4 && !ctrl && !alt) {
      m_wndCatalogCombo->Popup();
      return true;
    }
    if (ctrl || (key >= WXK_F1 && key <= WXK_F12) || key == WXK_TAB || key == WXK_ESCAPE ||
        key == WXK_CANCEL) {
      // F5 from the combo aims at the other pane, 2 becoming 1 and anything else 2. With the
      // output hidden, FocusActivePane turns that 2 back into the editor.
      if (key == WXK_F5) m_nActivePane = m_nActivePane == 2 ? 1 : 2;
      FocusActivePane();
      if (key == WXK_TAB || key == WXK_ESCAPE || key == WXK_CANCEL) {
        // Leaving by Tab or Esc drops a choice not carried out: the combo shows the window's
        // current database again.
        m_wndCatalogCombo->SelectItemByText(wxString::FromUTF8(m_strDatabase));
        return true;
      }
      // The key goes on to the key table (F5 runs the query from the pane it went to).
      return false;
    }
    const int uc = event.GetUnicodeKey();
    // Enter, Backspace and other control characters lie below the space and are not taken as the
    // start of an item's name.
    if (uc != WXK_NONE && uc >= ' ') {
      if (m_wndCatalogCombo->SelectNextItemStartingWith(static_cast<wxChar>(uc)) >= 0) {
        // Sent by hand, so that an item reached by typing is handled like one picked from the
        // list.
        wxCommandEvent sel(wxEVT_COMBOBOX, qwid::kCatalogCombo);
        sel.SetEventObject(m_wndCatalogCombo);
        ProcessWindowEvent(sel);
        return true;
      }
    }
  }

  // B: Ctrl keys of other windows.
  if (ctrl) {
    if (key == 'O') {
      // Alt is tested before Shift, so Ctrl+Alt+Shift+O also means the output. Each form is used
      // up even when it can do nothing at the moment.
      if (alt) {
        if (CanShowOutput()) OnOutput();
      } else if (shift) {
        if (m_pMainFrame) m_pMainFrame->OnFilesWithConnection();
      } else if (m_pMainFrame) {
        m_pMainFrame->OpenFileWithMode(0);
      }
      return true;
    }
    if (key == 'F' && shift && !alt && !m_bExecuting && !m_bFindInFilesRunning) {
      wxCommandEvent fif(wxEVT_MENU, qwid::kFindInFiles);
      fif.SetEventObject(this);
      // Consumed only when Find in Files is there to take it.
      return kvcmd::RouteEvent(*this, fif);
    }
    if (key == WXK_ESCAPE && m_bFindInFilesRunning) {
      HandleEscape();
      return true;
    }
  } else if (key == WXK_ESCAPE && m_bFindInFilesRunning) {
    HandleEscape();
    return true;
  }
  // C: Esc cancels a run once.
  if (key == WXK_ESCAPE && m_bExecuting && !m_bCancelPending) {
    HandleEscape();
    return true;
  }
  // D: F6 and Ctrl+Tab.
  if (key == WXK_F6 || (ctrl && key == WXK_TAB)) {
    // Ctrl makes both keys move between windows, so Ctrl+F6 equals Ctrl+Tab; F6 alone moves
    // between panes. Shift reverses either.
    if (ctrl) {
      if (m_pMainFrame) m_pMainFrame->ActivateNextWindow(shift);
    } else {
      CyclePaneFocus(!shift, focus);
    }
    return true;
  }
  // E: Ctrl without Shift and Alt.
  if (ctrl && !shift && !alt) {
    if (key == 'R' && !m_bExecuting) {
      OnResultsInText();
      return true;
    }
    static const int grids[] = {qwid::kPreviousGrid, qwid::kNextGrid, qwid::kFirstGrid, qwid::kLastGrid};
    if (key >= '1' && key <= '4') {
      // The digit picks the command by its place in the table: '3' minus '1' is 2, the first grid.
      wxCommandEvent cmd(wxEVT_MENU, grids[key - '1']);
      cmd.SetEventObject(this);
      ProcessWindowEvent(cmd);
      return true;
    }
    // With fewer than two grids there is nothing to choose, and the key is left to the key table.
    if (key == 'D' && GridCount() > 1) {
      wxCommandEvent cmd(wxEVT_MENU, qwid::kGoToGrid);
      cmd.SetEventObject(this);
      kvcmd::RouteEvent(*this, cmd);
      return true;
    }
  }
  return false;
}

void CChildFrame::OnPaneCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case qwid::kObjectExplorer: OnObjectExplorer(); break;
    // An output pane already on show may be hidden even while CanShowOutput refuses.
    case qwid::kOutput: if (CanShowOutput() || m_bOutputVisible) OnOutput(); break;
    case qwid::kResultsInText: OnResultsInText(); break;
    case qwid::kNextPane: CyclePaneFocus(true, wxWindow::FindFocus()); break;
    case qwid::kPreviousPane: CyclePaneFocus(false, wxWindow::FindFocus()); break;
    case qwid::kFocusCatalog: OnFocusCatalog(); break;
    default: event.Skip();
  }
}

void CChildFrame::OnUpdatePaneCommand(wxUpdateUIEvent& event) {
  switch (event.GetId()) {
    case qwid::kObjectExplorer:
      event.Enable(IsConnected() && !m_bPrintPreview);
      event.Check(m_bObjectExplorerVisible);
      break;
    case qwid::kOutput:
      event.Enable(CanShowOutput());
      event.Check(m_bOutputVisible);
      break;
    case qwid::kResultsInText:
      event.Enable(!m_bExecuting);
      event.Check(m_bResultsInText);
      break;
    case qwid::kNextPane:
    case qwid::kPreviousPane:
      event.Enable(!m_bPrintPreview);
      break;
    default: event.Skip();
  }
}

void CChildFrame::OnActivate(wxActivateEvent& event) {
  event.Skip();
  if (!event.GetActive()) {
    if (m_pMainFrame) {
      wxString title;
      // Only a child numbered 9 or higher is remembered when it loses the activation.
      if (m_pMainFrame->GetChildFrameNumber(this, &title) > 8) m_pMainFrame->m_pLastOverflowChild = this;
    }
    return;
  }
  // Put off until the activation is over, because the check may open a message box, which would
  // otherwise change the activation in the middle of this event.
  CallAfter([this] {
    RefreshPanes();
    CheckDocumentChangedOnDisk();
  });
}

void CChildFrame::OnEditorFocus() {
  if (m_bCheckingFile) return;
  CallAfter([this] { CheckDocumentChangedOnDisk(); });
}

// Asks about a reload when the file's status on disk differs from the one the document holds. A
// document without a path, or a status that is not valid, raises no question.
void CChildFrame::CheckDocumentChangedOnDisk() {
  if (m_bCheckingFile || m_bDestroying || m_bClosing || !m_pDocument) return;
  CKorvaneDoc* doc = m_pDocument.get();
  const wxString path = doc->GetPathName();
  if (path.empty()) return;
  const auto now = kv::sqlfile::GetFileStatus(path.utf8_string());
  if (!now.valid || kv::sqlfile::IsUnchanged(doc->m_fileStatus, now)) return;
  // Set before the window is activated or the question opens: both can bring further activation
  // and focus events, and their checks must not ask a second time.
  m_bCheckingFile = true;
  try {
    RestoreAndActivate();
    const wxString text =
        doc->IsModified()
            ? "'" + path + "'\nThis file has been modified outside of this window. Do you want to reload it and lose the changes made in this window?"
            : "'" + path + "'\nThis file has been modified outside of this window. Do you want to reload it?";
    if (KvMessageBox(text, wxYES_NO | wxICON_QUESTION, this) != wxYES) {
      doc->m_fileStatus = now;  // no further question until the file changes again
    } else if (m_pQryView) {
      // Read before the reload replaces the text. Afterwards both ends are cut to the new length:
      // a selection from 900 to 950 in a text now 400 long becomes a caret at 400.
      const int a = m_pQryView->GetSelectionStart(), b = m_pQryView->GetSelectionEnd();
      if (doc->DoOpenDocument(path, true)) {
        const int len = m_pQryView->GetTextLength();
        m_pQryView->SetSelection(std::min(a, len), std::min(b, len));
        doc->SetTitle(path.AfterLast('/'));
        doc->m_bTitleMarked = false;
      }
    }
  } catch (...) {
  }
  // Reset outside the try block, so an exception cannot leave the check switched off for good.
  m_bCheckingFile = false;
  FocusActivePane();
}

void CChildFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  UpdateStatusPanes();
}

// Called on idle as well as directly, so it has to be cheap when nothing has changed: texts and
// widths are compared first and written only if different.
void CChildFrame::UpdateStatusPanes() {
  if (!m_pStatusBar) return;
  try {
    auto set = [&](int pane, const wxString& text) {
      if (m_pStatusBar->GetStatusText(pane) != text) m_pStatusBar->SetStatusText(text, pane);
    };
    wxString status = wxString::FromUTF8(m_strStatusText);
    // The fallback applies only to an empty status; a text set after the disconnect stays visible.
    if (status.empty() && m_bDisconnected) status = "Disconnected";
    set(0, status);
    // Must be called before set for the same pane: it returns early when the pane already shows
    // the text, so after set it would never adjust the width.
    auto widenTo = [&](int stored, const wxString& text, int pane) {
      if (m_pStatusBar->GetStatusText(pane) == text) return;
      // The pane grows for a longer text; the measured width stays its floor.
      const int w = std::max(stored, m_pStatusBar->Measure(text));
      if (w != m_pStatusBar->GetStatusWidth(pane)) {
        int widths[5];
        // The widths can only be set all together, so the other four are read and passed back
        // unchanged.
        for (int i = 0; i < 5; ++i) widths[i] = m_pStatusBar->GetStatusWidth(i);
        widths[pane] = w;
        m_pStatusBar->SetStatusWidths(5, widths);
      }
    };
    if (m_bOutputVisible) {
      const wxString exec = wxString::FromUTF8(m_strExecTime);
      widenTo(m_cxPaneExecTime, exec, 2);
      set(2, exec);
      const wxString info = wxString::FromUTF8(m_strResultCaption);
      widenTo(m_cxPaneResultInfo, info, 3);
      set(3, info);
    } else {
      set(2, "");
      set(3, "");
    }
    // If the active number names a pane that is hidden, such as 2 with the output closed, no
    // branch applies and the last position stays on show.
    if (m_nActivePane == 1 && m_pQryView) m_strLineColText = m_pQryView->LineColText().utf8_string();
    else if (m_nActivePane == 0 && m_bObjectExplorerVisible) m_strLineColText.clear();
    else if (m_nActivePane == 2 && m_bOutputVisible) m_strLineColText = ResultLineColText();
    const wxString lc = wxString::FromUTF8(m_strLineColText);
    widenTo(m_cxPaneLineCol, lc, 4);
    set(4, lc);
  } catch (...) {
  }
}
