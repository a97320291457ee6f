// Printing, direct printing and print preview of the SQL editor.
#include <sql.h>
#include <sqlext.h>

#include <wx/print.h>
#include <wx/utils.h>

#include <memory>

#include "common/ui/Printing.h"
#include "querywin/EditorPrintLayout.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/EditorPrintout.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"

namespace {

// The printout of the editor's text with its document's header and the footer when wanted.
std::unique_ptr<CEditorPrintout> MakePrintout(CQryView& view) {
  // The header is the document's path once it has one, otherwise its title with isTitle set so the
  // printout can tell the two apart; without a document it stays empty.
  wxString header;
  bool isTitle = false;
  if (view.m_pQueryDoc && !view.m_pQueryDoc->GetPathName().empty()) {
    header = view.m_pQueryDoc->GetPathName();
  } else if (view.m_pQueryDoc) {
    header = view.m_pQueryDoc->GetTitle();
    isTitle = true;
  }
  // Whether there is a footer depends on the preferred face; with no frame or no shell the empty
  // face is passed instead.
  const wxString face = view.m_pFrame && view.m_pFrame->Shell() ? view.m_pFrame->Shell()->PreferredEditorFace() : wxString();
  return std::make_unique<CEditorPrintout>(&view, view.GetSelectionStart(), view.GetSelectionEnd(), header,
                                           isTitle, kv::editorprint::WantsFooter(face.utf8_string()));
}

}  // namespace

void CQryView::BindPrintCommands() {
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrint(); }, qwid::kFilePrint);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrintDirect(); }, qwid::kFilePrintDirect);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrintPreview(); }, qwid::kFilePrintPreview);
  for (int id : {qwid::kFilePrint, qwid::kFilePrintDirect}) {
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, id);
  }
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    const bool previewing = m_pFrame && m_pFrame->m_bPrintPreview;
    e.Enable(true);
    e.Check(previewing);
  }, qwid::kFilePrintPreview);
}

void CQryView::OnFilePrint() {
  try {
    wxBusyCursor wait;
    if (m_pFrame) {
      m_pFrame->SetMainStatus("Please wait...");
      m_pFrame->ClosePrintPreview();
    }
    std::unique_ptr<CEditorPrintout> printout = MakePrintout(*this);
    const bool offerSelection = kv::editorprint::OffersSelection(GetUtf8Selection());
    // The printout and RunPrintJob get the address of the same local pointer, so dialog data
    // stored there by one is seen by the other.
    const wxPrintDialogData* dialogData = nullptr;
    printout->SetDialogData(&dialogData);
    RunPrintJob(this, printout.get(), !m_bPrintDirect, &dialogData, offerSelection);
    if (m_pFrame) m_pFrame->SetMainStatus("");
  } catch (...) {
    // Exceptions end here, so the waiting text has to be cleared on this path as well.
    if (m_pFrame) m_pFrame->SetMainStatus("");
  }
}

// The flag holds during this one call; OnFilePrint reads it negated and swallows the job's
// exceptions, so the reset is reached even when printing fails.
void CQryView::OnFilePrintDirect() {
  m_bPrintDirect = true;
  OnFilePrint();
  m_bPrintDirect = false;
}

void CQryView::OnFilePrintPreview() {
  if (!m_pFrame) return;
  // The command is a toggle: called while the preview is up, it closes it and builds no new one.
  if (m_pFrame->m_bPrintPreview) {
    m_pFrame->ClosePrintPreview();
    return;
  }
  try {
    wxBusyCursor wait;
    m_pFrame->SetMainStatus("Please wait...");
    wxPrintDialogData data(SharedPageSetupData().GetPrintData());
    // wxPrintPreview takes over the printout and deletes it, hence release(); the null second
    // printout leaves the preview without printing of its own.
    auto* preview = new wxPrintPreview(MakePrintout(*this).release(), nullptr, &data);
    m_pFrame->ShowPrintPreview(preview, CChildFrame::PreviewPane::Editor);
    m_pFrame->SetMainStatus("");
  } catch (...) {
    m_pFrame->SetMainStatus("");
  }
}
