// The main frame's part in the editors' work: the find options it holds for every text, the
// one Go To dialog, and the session's page setup.
#include "app/ui/MainFrame.h"

#include <wx/utils.h>

#include "common/ui/Printing.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/GoToDlg.h"
#include "resources/CommandIds.h"

TextFindSettings CMainFrame::FindSettings() const {
  TextFindSettings s;
  s.populateFindWhat = m_bPopulateFindWhat != 0;
  s.closeFindDialog = m_bCloseFindDialog != 0;
  s.displayInfoMessages = m_bDisplayInfoMessages != 0;
  s.findWhat = m_strFindWhat.utf8_string();
  s.matchCase = m_bFindMatchCase != 0;
  s.wholeWord = m_bFindWholeWord != 0;
  return s;
}

void CMainFrame::BindEditorCommands() {
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnGoToLine(); }, kvid::kGoToLine);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(QueryWindowCount() > 0); }, kvid::kGoToLine);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrintSetup(); }, kvid::kFilePrintSetup);
  Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, kvid::kFilePrintSetup);
}

void CMainFrame::OnGoToLine() {
  if (QueryWindowCount() == 0) return;
  // A dialog closed a moment ago may still wait for its deletion: a new one takes its place.
  if (!m_dlgGoToLine || m_dlgGoToLine->IsBeingDeleted()) m_dlgGoToLine = new CGoToLineDlg(this);
  m_dlgGoToLine->ShowActive();
}

void CMainFrame::OnGoToLineDialogLastWindowClosed() {
  if (m_dlgGoToLine) m_dlgGoToLine->Destroy();
}

void CMainFrame::OnFilePrintSetup() {
  try {
    wxBusyCursor wait;
    if (IQueryWindow* window = GetActiveQueryWindow()) window->GetChildFrame()->ClosePrintPreview();
    ShowPrintSetup(this);
  } catch (...) {
  }
}
