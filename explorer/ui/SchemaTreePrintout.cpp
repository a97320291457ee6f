/*
 * Prints a copied list of tree rows, page by page, in screen-pixel units. OnPreparePrinting must
 * come first: it measures fonts and images, finds the widest row and builds the layout that the
 * page count and page drawing depend on. OnPrintPage then asks the layout for a band, a range of
 * rows and a horizontal slice of the tree, draws those rows clipped to it and adds header and
 * footer. The geometry measured at the start serves all pages, so both steps must use the same
 * scale.
 */
#include "explorer/ui/SchemaTreePrintout.h"

#include <wx/control.h>
#include <wx/datetime.h>
#include <wx/dc.h>

#include <algorithm>

namespace {

constexpr int kLeftPad = 2;
constexpr int kButtonSize = 9;

}  // namespace

CSchemaTreePrintout::CSchemaTreePrintout(std::vector<TreePrintRow> rows, TreePrintStyle style, const wxString& title)
    : wxPrintout("Object Explorer"), m_rows(std::move(rows)), m_style(std::move(style)),
      m_header(wxString::FromUTF8(TreePrintHeader(title.utf8_string()))) {
  // With the minimum indent of 15, a column's centre is at 7 and the 9-unit button covers 3 to 11,
  // which leaves 3 units free on each side.
  m_style.indent = std::max(m_style.indent, kButtonSize + 6);
}

// Leaves the tree font selected in the DC, which the caller relies on when it measures row texts.
// Text 14 high with images 16 high gives rows of 18.
CSchemaTreePrintout::Geometry CSchemaTreePrintout::Measure(wxDC& dc) const {
  Geometry g;
  dc.SetFont(m_style.treeFont.IsOk() ? m_style.treeFont : *wxNORMAL_FONT);
  g.charWidth = std::max(1, dc.GetCharWidth());
  g.textHeight = std::max(1, dc.GetCharHeight());
  for (const wxBitmap& b : m_style.images) {
    if (!b.IsOk()) continue;
    g.imageWidth = std::max(g.imageWidth, b.GetWidth());
    g.imageHeight = std::max(g.imageHeight, b.GetHeight());
  }
  g.itemHeight = std::max(g.textHeight, g.imageHeight) + 2;
  return g;
}

// Offset of the text from the tree's left edge; needs m_geom filled. At depth 0 with indent 16 and
// images 16 wide it is 2 + 16 + 16 + 3 = 37, or 18 without an image. The widest image counts for
// each row that has one, so texts of one depth line up.
int CSchemaTreePrintout::TextLeft(const TreePrintRow& row) const {
  int x = kLeftPad + (row.depth + 1) * m_style.indent;
  if (row.image >= 0 && row.image < static_cast<int>(m_style.images.size())) x += m_geom.imageWidth + 3;
  return x;
}

void CSchemaTreePrintout::OnPreparePrinting() {
  wxDC* dc = GetDC();
  // Dropped first, so that without a DC no page is reported as printable.
  m_layout.reset();
  if (dc == nullptr) return;
  // One logical unit is one screen pixel, so the tree prints at the size it has on screen.
  MapScreenSizeToPage();
  m_geom = Measure(*dc);
  int width = 0;
  for (const TreePrintRow& row : m_rows) {
    // The extra 3 units make room for the selection band, which reaches past the end of the text.
    const int right = TextLeft(row) + dc->GetTextExtent(row.text).x + (row.selected ? 3 : 0);
    width = std::max(width, right);
  }
  const wxRect page = GetLogicalPageRect();
  TreePrintMetrics m;
  m.pictureWidth = width;
  m.itemHeight = m_geom.itemHeight;
  m.itemCount = static_cast<int>(m_rows.size());
  m.pageWidth = page.width;
  m.pageHeight = page.height;
  m.charWidth = m_geom.charWidth;
  m_layout = std::make_unique<TreePrintLayout>(m);
}

bool CSchemaTreePrintout::HasPage(int page) { return m_layout && page >= 1 && page <= m_layout->PageCount(); }

void CSchemaTreePrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) {
  *minPage = 1;
  *maxPage = m_layout ? m_layout->PageCount() : 1;
  *selFrom = 1;
  *selTo = *maxPage;
}

bool CSchemaTreePrintout::OnPrintPage(int pageNumber) {
  wxDC* dc = GetDC();
  if (dc == nullptr || !HasPage(pageNumber)) return false;
  // The row heights and band offsets were measured at this scale, so it is set again before
  // anything is drawn.
  MapScreenSizeToPage();
  const wxRect page = GetLogicalPageRect();
  const TreePrintLayout::Band band = m_layout->PageBand(pageNumber);
  m_lastBand = band;
  dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc->SetTextForeground(*wxBLACK);
  const int left = page.x + m_layout->PictureLeft();
  const int top = page.y + m_layout->PictureTop();
  // Rows are drawn whole; the clipping cuts off what belongs to the neighbouring bands.
  dc->SetClippingRegion(left, top, band.width, band.itemCount * m_geom.itemHeight);
  // Selected for each page, because the footer of the page before may have left its own font in
  // the DC.
  dc->SetFont(m_style.treeFont.IsOk() ? m_style.treeFont : *wxNORMAL_FONT);
  for (int i = 0; i < band.itemCount; ++i) {
    // Shifts the tree so that the band's first unit lands on the left edge: with left 20 and
    // band.left 500, x is -480 and tree position 500 prints at 20.
    DrawRow(*dc, m_rows[band.firstItem + i], left - band.left, top + i * m_geom.itemHeight);
  }
  // The header and footer lie outside the band and would be cut off if the clipping stayed.
  dc->DestroyClippingRegion();
  DrawHeaderAndFooter(*dc, page, pageNumber);
  return true;
}

void CSchemaTreePrintout::DrawRow(wxDC& dc, const TreePrintRow& row, int x, int y) const {
  const int h = m_geom.itemHeight;
  const int mid = y + h / 2;
  // Centre of a level's column, shared by lines and buttons: with x 0 and indent 16, depth 0 gives
  // 10 and depth 1 gives 26.
  auto column = [&](int depth) { return x + kLeftPad + depth * m_style.indent + m_style.indent / 2; };
  if (m_style.lines) {
    dc.SetPen(wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_DOT));
    // Bounded by the vector's size as well, so a row with fewer entries than its depth just shows
    // fewer lines.
    for (int k = 0; k < row.depth && k < static_cast<int>(row.continues.size()); ++k) {
      if (row.continues[k]) dc.DrawLine(column(k), y, column(k), y + h);
    }
    const int cx = column(row.depth);
    if (row.depth > 0) dc.DrawLine(cx, y, cx, mid);
    if (!row.lastSibling) dc.DrawLine(cx, mid, cx, y + h);
    dc.DrawLine(cx, mid, cx + m_style.indent / 2 + 1, mid);
  }
  if (row.hasChildren) {
    const int cx = column(row.depth);
    const wxRect box(cx - kButtonSize / 2, mid - kButtonSize / 2, kButtonSize, kButtonSize);
    dc.SetPen(wxPen(wxColour(96, 96, 96)));
    // The white fill covers the tree lines that run beneath the button, so the box comes after
    // them.
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(box);
    dc.SetPen(*wxBLACK_PEN);
    // wxDC leaves out a line's end point, so in a box covering 0 to 8 the stroke covers 2 to 6,
    // centred on 4.
    dc.DrawLine(box.x + 2, mid, box.GetRight() - 1, mid);
    if (!row.expanded) dc.DrawLine(cx, box.y + 2, cx, box.GetBottom() - 1);
  }
  int textX = x + kLeftPad + (row.depth + 1) * m_style.indent;
  if (row.image >= 0 && row.image < static_cast<int>(m_style.images.size()) && m_style.images[row.image].IsOk()) {
    const wxBitmap& bmp = m_style.images[row.image];
    dc.DrawBitmap(bmp, textX, y + (h - bmp.GetHeight()) / 2, true);
  }
  // TextLeft already includes the padding and indent, so this replaces the image position and does
  // not add to it.
  textX = x + TextLeft(row);
  const wxSize extent = dc.GetTextExtent(row.text);
  if (row.selected) {
    // The selection as a light band, so that it prints on any printer.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(210, 210, 210)));
    dc.DrawRectangle(textX - 1, y + 1, extent.x + 3, h - 2);
  }
  dc.DrawText(row.text, textX, y + (h - extent.y) / 2);
}

void CSchemaTreePrintout::DrawHeaderAndFooter(wxDC& dc, const wxRect& page, int pageNumber) {
  const int ih = m_geom.itemHeight;
  const int cw = m_geom.charWidth;
  const wxRect text(page.x + 4 * cw, page.y, std::max(1, page.width - 8 * cw), page.height);
  // Centres a text between two heights; an empty text is measured as "X" to get a usable height.
  auto centreY = [&dc](int top, int bottom, const wxString& s) {
    return top + (bottom - top - dc.GetTextExtent(s.empty() ? wxString("X") : s).y) / 2;
  };
  dc.SetTextForeground(*wxBLACK);
  dc.SetFont(m_style.headerFont.IsOk() ? m_style.headerFont : *wxNORMAL_FONT);
  // The width is measured in the DC's current font, so the header font must be selected before
  // this.
  m_lastHeader = wxControl::Ellipsize(m_header, dc, wxELLIPSIZE_END, text.width, wxELLIPSIZE_FLAGS_NONE);
  const int headerW = dc.GetTextExtent(m_lastHeader).x;
  dc.DrawText(m_lastHeader, text.x + (text.width - headerW) / 2, centreY(page.y + ih, page.y + 2 * ih, m_lastHeader));

  dc.SetFont(m_style.footerFont.IsOk() ? m_style.footerFont : *wxNORMAL_FONT);
  // GetBottom is the last unit inside the page; adding one gives the edge from which the footer's
  // row is counted back.
  const int bottom = page.GetBottom() + 1;
  m_lastFooterLeft = wxDateTime::Now().Format("%x %X");
  m_lastFooterRight = wxString::FromUTF8(TreePrintPageText(pageNumber, m_layout->PageCount()));
  dc.DrawText(m_lastFooterLeft, text.x, centreY(bottom - 2 * ih, bottom - ih, m_lastFooterLeft));
  const int numberW = dc.GetTextExtent(m_lastFooterRight).x;
  dc.DrawText(m_lastFooterRight, text.GetRight() + 1 - numberW, centreY(bottom - 2 * ih, bottom - ih, m_lastFooterRight));
}
