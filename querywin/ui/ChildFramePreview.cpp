// The query window's print preview: shown in place of the panes, one previewed pane at a time.
#include <sql.h>
#include <sqlext.h>

#include <wx/print.h>
#include <wx/sizer.h>

#include "explorer/ui/SchemaView.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/HideableSplitterWnd.h"
#include "querywin/ui/PrintPreviewPane.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "results/ui/ResultView.h"

bool CChildFrame::ShowPrintPreview(wxPrintPreview* preview, PreviewPane pane) {
  ClosePrintPreview();
  if (!preview || !preview->IsOk()) {
    delete preview;
    return false;
  }
  m_pPreview = new CPrintPreviewPane(this, preview, [this] { ClosePrintPreview(); }, [this] {
    // Print from the preview is the window's Print command, which acts on the pane previewed.
    wxCommandEvent print(wxEVT_MENU, qwid::kFilePrint);
    ProcessWindowEvent(print);
  });
  if (wxSizer* sizer = GetSizer()) sizer->Insert(2, m_pPreview, 1, wxEXPAND);
  static_cast<wxWindow*>(m_wndSplitterOuter)->Show(false);
  m_previewPane = pane;
  m_bPrintPreview = true;
  Layout();
  m_pPreview->Canvas()->SetFocus();
  return true;
}

void CChildFrame::ClosePrintPreview() {
  if (!m_pPreview) return;
  CPrintPreviewPane* pane = m_pPreview;
  m_pPreview = nullptr;
  m_previewPane = PreviewPane::None;
  m_bPrintPreview = false;
  if (wxSizer* sizer = GetSizer()) sizer->Detach(pane);
  pane->Hide();
  pane->Destroy();
  static_cast<wxWindow*>(m_wndSplitterOuter)->Show(true);
  Layout();
  FocusActivePane();
}

void CChildFrame::CreatePreviewCommands() {
  // While a pane is previewed the focus is in the preview: Print and Print Direct print the
  // previewed pane, Print Preview ends the preview. Other panes add their cases here.
  auto onPrint = [this](wxCommandEvent& event) {
    if (m_previewPane == PreviewPane::Editor && m_pQryView) {
      if (event.GetId() == qwid::kFilePrintDirect) m_pQryView->OnFilePrintDirect();
      else m_pQryView->OnFilePrint();
      return;
    }
    if (CSchemaView* tree = GetObjectExplorer(*this); m_previewPane == PreviewPane::Explorer && tree) {
      tree->PrintTree(event.GetId() == qwid::kFilePrintDirect ? 0 : 1);
      return;
    }
    // A previewed grid or result text: the result view prints what its pane shows.
    if ((m_previewPane == PreviewPane::ResultGrid || m_previewPane == PreviewPane::ResultText) && ResultView()) {
      ResultView()->OnFilePrint(event.GetId() == qwid::kFilePrintDirect);
      return;
    }
    event.Skip();
  };
  Bind(wxEVT_MENU, onPrint, qwid::kFilePrint);
  Bind(wxEVT_MENU, onPrint, qwid::kFilePrintDirect);
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    if (m_bPrintPreview) ClosePrintPreview();
    else event.Skip();
  }, qwid::kFilePrintPreview);
}
