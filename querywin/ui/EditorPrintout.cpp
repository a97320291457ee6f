/*
 * Lays an SQL text out on paper and draws it page by page through the text control's own
 * FormatRange. OnPreparePrinting must run first: it fixes the printed range and records where each
 * page starts, and HasPage, GetPageInfo and OnPrintPage rely on that list. A selection job prints
 * from a hidden copy, so positions are shifted by SourceOffset on the way in and back on the way
 * out.
 */
#include "querywin/ui/EditorPrintout.h"

#include <wx/control.h>
#include <wx/datetime.h>
#include <wx/dc.h>

namespace {

// Turns twips into pixels and moves them to the paper's origin. wxRect counts its second corner as
// inside, hence the -1: at 96 pixels an inch, left 0 and right 1440 become pixels 0 to 95, a width
// of 96.
wxRect ToLogical(const kv::editorprint::TwipsRect& r, const wxRect& paper, double perTwip) {
  auto at = [perTwip](int twips) { return static_cast<int>(twips * perTwip); };
  return wxRect(wxPoint(paper.x + at(r.left), paper.y + at(r.top)),
                wxPoint(paper.x + at(r.right) - 1, paper.y + at(r.bottom) - 1));
}

}  // namespace

// The selection may come in either order: 250 to 100 is kept as 100 to 250.
CEditorPrintout::CEditorPrintout(wxStyledTextCtrl* text, int from, int to, const wxString& header,
                                 bool headerIsTitle, bool footer)
    : wxPrintout("SQL"), m_text(text), m_selFrom(std::min(from, to)), m_selTo(std::max(from, to)),
      m_header(header), m_headerIsTitle(headerIsTitle), m_footer(footer) {}

CEditorPrintout::~CEditorPrintout() {
  // The copy is a child of the text control; if that went first, the weak reference is already
  // null.
  if (m_selectionCopy) m_selectionCopy->Destroy();
}

wxStyledTextCtrl* CEditorPrintout::Source() const {
  return m_selectionJob && m_selectionCopy ? m_selectionCopy.get() : m_text;
}

void CEditorPrintout::MakeSelectionCopy() {
  if (!m_selectionCopy) {
    auto* copy = new wxStyledTextCtrl(m_text, wxID_ANY, wxDefaultPosition, wxSize(1, 1));
    copy->Hide();
    m_selectionCopy = copy;
  }
  wxStyledTextCtrl* copy = m_selectionCopy.get();
  // The copy needs neither change events nor an undo history.
  copy->SetModEventMask(0);
  copy->SetUndoCollection(false);
  // Set before the bytes arrive, so that they are read as the same characters as in the source.
  copy->SetCodePage(m_text->GetCodePage());
  copy->StyleSetFont(wxSTC_STYLE_DEFAULT, m_text->StyleGetFont(wxSTC_STYLE_DEFAULT));
  // Spreads the default style to all the others, so the font has to be set before it.
  copy->StyleClearAll();
  copy->SetTabWidth(m_text->GetTabWidth());
  copy->SetUseTabs(m_text->GetUseTabs());
  copy->SetEOLMode(m_text->GetEOLMode());
  copy->ClearAll();
  if (m_selTo > m_selFrom) {
    const char* bytes = m_text->GetRangePointer(m_selFrom, m_selTo - m_selFrom);
    if (bytes) copy->AppendTextRaw(bytes, m_selTo - m_selFrom);
  }
}

CEditorPrintout::Rects CEditorPrintout::Layout() {
  // One logical unit is one screen pixel, laid over the whole sheet of paper.
  MapScreenSizeToPaper();
  Rects r;
  r.paper = GetLogicalPaperRect();
  int ppiX = 0, ppiY = 0;
  GetPPIScreen(&ppiX, &ppiY);
  if (ppiX <= 0) ppiX = 96;
  // At 96 pixels an inch one twip is 1/15 pixel, so paper 816 pixels wide is about 12240 twips.
  const double perTwip = ppiX / 1440.0;
  const int paperW = static_cast<int>(r.paper.width / perTwip);
  const int paperH = static_cast<int>(r.paper.height / perTwip);
  const kv::editorprint::Margins m = kv::editorprint::MarginsFor(m_selectionJob);
  r.body = ToLogical(kv::editorprint::BodyRect(paperW, paperH, m), r.paper, perTwip);
  r.header = ToLogical(kv::editorprint::HeaderRect(paperW, m), r.paper, perTwip);
  r.footer = ToLogical(kv::editorprint::FooterRect(paperW, paperH, m), r.paper, perTwip);
  return r;
}

void CEditorPrintout::OnPreparePrinting() {
  // Without dialog data the choice made through SetSelectionJob stands; an empty selection prints
  // the whole text.
  if (m_dialogData && *m_dialogData) m_selectionJob = (*m_dialogData)->GetSelection() && m_selFrom < m_selTo;
  m_start = m_selectionJob ? m_selFrom : 0;
  m_end = m_selectionJob ? m_selTo : m_text->GetLength();
  if (m_selectionJob) MakeSelectionCopy();
  wxStyledTextCtrl* source = Source();
  // For a selection of 100 to 250 the offset is 100: the copy is asked for 0 to 150, and its
  // answers are moved back.
  const int offset = SourceOffset();
  source->SetPrintColourMode(wxSTC_PRINT_BLACKONWHITE);
  source->SetPrintWrapMode(wxSTC_WRAP_WORD);
  source->SetPrintMagnification(0);
  m_pageStarts.clear();
  wxDC* dc = GetDC();
  if (!dc) return;
  const Rects r = Layout();
  int pos = m_start;
  // The start is stored before measuring, so an empty text still gives one page.
  do {
    m_pageStarts.push_back(pos);
    const int next = source->FormatRange(false, pos - offset, m_end - offset, dc, dc, r.body, r.paper) + offset;
    if (next <= pos) break;  // nothing fitted: never loop on one place
    pos = next;
  } while (pos < m_end);
}

bool CEditorPrintout::HasPage(int page) { return page >= 1 && page <= PageCount(); }

void CEditorPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) {
  *minPage = 1;
  *maxPage = std::max(1, PageCount());
  *selFrom = 1;
  *selTo = *maxPage;
}

bool CEditorPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc || !HasPage(page)) return false;
  // Must give the same rectangles as when the pages were measured, or the text would not break at
  // the stored starts.
  const Rects r = Layout();
  const int offset = SourceOffset();
  Source()->FormatRange(true, m_pageStarts[page - 1] - offset, m_end - offset, dc, dc, r.body, r.paper);
  if (!m_selectionJob && m_text->GetLength() > 0) DrawHeaderAndFooter(*dc, r, page);
  return true;
}

void CEditorPrintout::DrawHeaderAndFooter(wxDC& dc, const Rects& r, int page) {
  dc.SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS)));
  dc.SetTextForeground(*wxBLACK);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  auto centreY = [&dc](const wxRect& band, const wxString& text) {
    // An empty text is measured as "X" to get a line's height.
    return band.y + (band.height - dc.GetTextExtent(text.empty() ? wxString("X") : text).y) / 2;
  };
  // A long path loses its middle, a long title its end.
  m_lastHeader = wxControl::Ellipsize(m_header, dc, m_headerIsTitle ? wxELLIPSIZE_END : wxELLIPSIZE_MIDDLE,
                                      r.header.width, wxELLIPSIZE_FLAGS_NONE);
  const int headerW = dc.GetTextExtent(m_lastHeader).x;
  dc.DrawText(m_lastHeader, r.header.x + (r.header.width - headerW) / 2, centreY(r.header, m_lastHeader));
  if (!m_footer) {
    m_lastFooterLeft.clear();
    m_lastFooterRight.clear();
    return;
  }
  m_lastFooterLeft = wxDateTime::Now().Format("%x %X");
  m_lastFooterRight = wxString::Format("%d", page);
  dc.DrawText(m_lastFooterLeft, r.footer.x, centreY(r.footer, m_lastFooterLeft));
  const int numberW = dc.GetTextExtent(m_lastFooterRight).x;
  dc.DrawText(m_lastFooterRight, r.footer.GetRight() - numberW, centreY(r.footer, m_lastFooterRight));
}
