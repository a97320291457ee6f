// Printing, direct printing and print preview of the object explorer. The pages are drawn from
// a copy of the visible items taken when printing starts, so the tree keeps working (and may
// change) while a preview is shown.
#include <wx/imaglist.h>
#include <wx/print.h>
#include <wx/utils.h>

#include <exception>
#include <memory>
#include <vector>

#include "common/ResourceGuard.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Printing.h"
#include "explorer/ui/ExplorerFont.h"
#include "explorer/ui/SchemaTreePrintout.h"
#include "explorer/ui/SchemaView.h"
#include "resources/CommandIds.h"

namespace {

// The header and footer fonts: the explorers' chosen font (the header a pixel larger and
// bold), or a small sans face when none was chosen.
void PageFonts(wxFont& header, wxFont& footer) {
  const wxFont stored = SharedExplorerFont();
  if (stored.IsOk()) {
    header = stored;
    header.SetFractionalPointSize(stored.GetFractionalPointSize() + 0.75);
    header.SetWeight(wxFONTWEIGHT_BOLD);
    footer = stored;
    footer.SetWeight(wxFONTWEIGHT_NORMAL);
    return;
  }
  header = wxFont(wxFontInfo(9).FaceName("Tahoma").Family(wxFONTFAMILY_SWISS).Bold());
  footer = wxFont(wxFontInfo(8.25).FaceName("Tahoma").Family(wxFONTFAMILY_SWISS));
}

}  // namespace

void CSchemaView::CollectPrintRows(const wxTreeItemId& item, int depth, std::vector<bool>& continues,
                                   std::vector<TreePrintRow>& rows) const {
  TreePrintRow row;
  row.depth = depth;
  row.image = GetItemImage(item);
  row.text = GetItemText(item);
  row.hasChildren = ItemHasChildren(item);
  row.expanded = row.hasChildren && IsExpanded(item);
  row.selected = IsSelected(item);
  row.lastSibling = !GetNextSibling(item).IsOk();
  row.continues = continues;
  rows.push_back(std::move(row));
  if (!rows.back().expanded) return;
  continues.push_back(!rows.back().lastSibling);
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
    CollectPrintRows(child, depth + 1, continues, rows);
  }
  continues.pop_back();
}

std::unique_ptr<CSchemaTreePrintout> CSchemaView::MakePrintout() {
  // Children of a fill still waiting to be added are added now: every item prints.
  while (HasPendingInserts()) InsertNextSlice();
  std::vector<TreePrintRow> rows;
  std::vector<bool> continues;
  for (wxTreeItemId root = GetRootItem(); root.IsOk(); root = GetNextSibling(root)) {
    CollectPrintRows(root, 0, continues, rows);
  }
  TreePrintStyle style;
  style.treeFont = GetFont();
  PageFonts(style.headerFont, style.footerFont);
  if (wxImageList* images = GetImageList()) {
    for (int i = 0; i < images->GetImageCount(); ++i) style.images.push_back(images->GetBitmap(i));
  }
  style.indent = static_cast<int>(GetIndent());
  style.lines = !HasFlag(wxTR_NO_LINES);
  const std::string title = m_pFrame != nullptr ? m_pFrame->GetDocumentTitle() : std::string();
  return std::make_unique<CSchemaTreePrintout>(std::move(rows), std::move(style), wxString::FromUTF8(title));
}

bool CSchemaView::CanPrint() const {
  // Expanding the whole tree reads the catalog, which a running batch holds.
  return !(m_pFrame != nullptr && m_pFrame->IsExecuting() && ExpandAllBeforePrint());
}

void CSchemaView::PrintTree(int mode) {
  if (m_pFrame != nullptr) m_pFrame->RestoreWindow();
  std::string warning;
  if (!CheckMemoryUsage(warning)) {
    KvMessageBox(wxString::FromUTF8(warning), wxOK | wxICON_STOP, this);
    return;
  }
  const int canceled = CanceledCalls();
  if (ExpandAllBeforePrint() && !ExpandAll()) {
    // A fill the user canceled is the answer already: nothing is printed.
    if (CanceledCalls() != canceled) return;
    if (KvMessageBox("An error has occurred. Do you wish to continue with the requested operation?",
                     wxYES_NO | wxICON_QUESTION, this) != wxYES) {
      return;
    }
  }
  if (mode == 2) {
    DoPrintPreview();
    return;
  }
  m_bPrintDirect = mode == 0;
  DoPrint();
  m_bPrintDirect = false;
}

void CSchemaView::DoPrint() {
  wxBusyCursor wait;
  if (m_pFrame != nullptr) {
    m_pFrame->SetMainStatusText("Please wait...");
    m_pFrame->ClosePrintPreview();
  }
  try {
    std::unique_ptr<CSchemaTreePrintout> printout = MakePrintout();
    RunPrintJob(this, printout.get(), !m_bPrintDirect);
  } catch (const std::exception& e) {
    KvMessageBox(wxString::FromUTF8(e.what()), wxOK | wxICON_STOP, this);
  } catch (...) {
    KvMessageBox("An unknown error has occurred.", wxOK | wxICON_STOP, this);
  }
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("");
}

void CSchemaView::DoPrintPreview() {
  if (m_pFrame == nullptr) return;
  wxBusyCursor wait;
  m_pFrame->SetMainStatusText("Please wait...");
  try {
    wxPrintDialogData data(SharedPageSetupData().GetPrintData());
    auto* preview = new wxPrintPreview(MakePrintout().release(), nullptr, &data);
    m_pFrame->ShowTreePrintPreview(preview);
  } catch (...) {
  }
  m_pFrame->SetMainStatusText("");
}

void CSchemaView::BindPrintCommands() {
  // While another pane is previewed, Print and Print Direct are that pane's (the window prints
  // what it previews); the preview command always ends a preview.
  auto otherPreview = [this] {
    return m_pFrame != nullptr && m_pFrame->IsInPrintPreview() && !m_pFrame->IsTreeInPrintPreview();
  };
  for (int command : {explorercmd::kFilePrint, explorercmd::kFilePrintDirect}) {
    const int mode = command == explorercmd::kFilePrint ? 1 : 0;
    Bind(wxEVT_MENU, [this, mode, otherPreview](wxCommandEvent& e) {
      if (otherPreview())
        e.Skip();
      else
        PrintTree(mode);
    }, kvid::WindowId(command));
    Bind(wxEVT_UPDATE_UI, [this, otherPreview](wxUpdateUIEvent& e) { e.Enable(otherPreview() || CanPrint()); },
         kvid::WindowId(command));
  }
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (m_pFrame != nullptr && m_pFrame->IsInPrintPreview())
      m_pFrame->ClosePrintPreview();
    else
      PrintTree(2);
  }, kvid::WindowId(explorercmd::kFilePrintPreview));
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    const bool previewing = m_pFrame != nullptr && m_pFrame->IsInPrintPreview();
    e.Enable(previewing || CanPrint());
    e.Check(previewing);
  }, kvid::WindowId(explorercmd::kFilePrintPreview));
}
