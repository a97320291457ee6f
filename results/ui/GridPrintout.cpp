/*
 * Prints a grid by drawing its cells onto each page, in screen pixels scaled to the paper.
 * OnPreparePrinting measures the font, the rows, the columns and the page and makes the layout
 * from them; the page count and OnPrintPage rely on that layout, so it has to run first. A page is
 * then drawn in two steps, title and footer by DrawFrame and the cells by DrawRows. Texts and
 * column widths are read from the grid again while drawing, so the grid must live, and keep its
 * shape, until printing ends.
 */
#include "results/ui/GridPrintout.h"

#include <wx/control.h>
#include <wx/datetime.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "platform/text/ui/WxText.h"
#include "results/ui/MSHFlexGrid.h"

CGridPrintout::CGridPrintout(CMSHFlexGrid* grid, const std::string& title, const std::string& runText)
    : wxPrintout(wxString::FromUTF8(title)), m_grid(grid), m_title(wxString::FromUTF8(PageTitle(title, runText))) {
  m_cellFont = grid->GetDefaultCellFont();
  m_headerFont = m_cellFont;
  m_headerFont.SetFractionalPointSize(m_cellFont.GetFractionalPointSize() + 1);
  m_headerFont.SetWeight(wxFONTWEIGHT_BOLD);
  m_footerFont = m_cellFont;
  m_footerFont.SetWeight(wxFONTWEIGHT_NORMAL);
}

std::string CGridPrintout::PageTitle(const std::string& title, const std::string& runText) {
  if (runText.empty()) return title;
  // Without an earlier " - (" the search gives npos, and substr(0, npos) keeps the whole title.
  // "Query1 - (old)" run with "select 1\r\nfrom t" becomes "Query1 - (select 1 from t)".
  const std::size_t cut = title.find(" - (");
  // The header is one line: each line end ("\r\n", "\n" or "\r") and tab of the SQL prints
  // as a space.
  std::string sql;
  sql.reserve(runText.size());
  for (std::size_t i = 0; i < runText.size(); ++i) {
    const char c = runText[i];
    // The "\r" of a "\r\n" pair is dropped and its "\n" makes the space, so the pair prints as one
    // space and not two.
    if (c == '\r' && i + 1 < runText.size() && runText[i + 1] == '\n') continue;
    sql += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
  }
  return title.substr(0, cut) + " - (" + sql + ")";
}

void CGridPrintout::OnPreparePrinting() {
  {
    // Measured on the grid's own window, because the page is mapped to screen pixels as well.
    wxClientDC screen(m_grid->GetGridWindow());
    screen.SetFont(m_cellFont);
    m_aveCharWidth = std::max(screen.GetCharWidth(), 1);
  }
  m_rowHeight = std::max(m_grid->RowHeightPx(), 1);
  wxDC* dc = GetDC();
  if (dc) {
    MapScreenSizeToPage();
    m_page = GetLogicalPageRect();
  }
  // With no DC or an empty page rectangle, a stand-by size keeps the layout from dividing up a
  // page of no size.
  if (m_page.width <= 0 || m_page.height <= 0) m_page = wxRect(0, 0, 800, 1100);
  GridPrintInput in;
  // The added row is the header, which DrawRows meets as row 0.
  in.rows = m_grid->ShownRows() + 1;
  in.rowHeight = m_rowHeight;
  for (int c = 0; c < m_grid->ColCount(); ++c) in.colWidths.push_back(m_grid->ColWidthPx(c));
  in.pageWidth = m_page.width;
  in.pageHeight = m_page.height;
  in.aveCharWidth = m_aveCharWidth;
  m_layout = LayOutGridPages(in);
}

void CGridPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) {
  *minPage = *selFrom = 1;
  *maxPage = *selTo = m_layout.Pages();
}

bool CGridPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc || !HasPage(page)) return false;
  // The scale belongs to the DC, and this page's DC need not be the one measured during
  // preparation.
  MapScreenSizeToPage();
  m_page = GetLogicalPageRect();
  DrawFrame(*dc, page);
  DrawRows(*dc, m_layout.Page(page));
  return true;
}

void CGridPrintout::DrawFrame(wxDC& dc, int page) {
  const int left = m_page.x + 4 * m_aveCharWidth;
  const int right = m_page.GetRight() - 4 * m_aveCharWidth;
  dc.SetTextForeground(*wxBLACK);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // The title, centred above the rows, ended with an ellipsis when too long.
  dc.SetFont(m_headerFont);
  const wxString title =
      wxControl::Ellipsize(m_title, dc, wxELLIPSIZE_END, std::max(right - left, 1), wxELLIPSIZE_FLAGS_NONE);
  const wxRect head(left, m_page.y + m_rowHeight, right - left, m_rowHeight);
  dc.DrawLabel(title, head, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
  m_lastHeader = title;
  // The date and time on the left, the page of pages on the right.
  dc.SetFont(m_footerFont);
  const wxRect foot(left, m_page.GetBottom() - 2 * m_rowHeight, right - left, m_rowHeight);
  dc.DrawLabel(wxDateTime::Now().Format("%c"), foot, wxALIGN_LEFT | wxALIGN_BOTTOM);
  m_lastFooterRight = wxString::Format("%d of %d", page, m_layout.Pages());
  dc.DrawLabel(m_lastFooterRight, foot, wxALIGN_RIGHT | wxALIGN_BOTTOM);
}

void CGridPrintout::DrawRows(wxDC& dc, const GridPage& page) {
  // The rows start four average characters in and three rows down.
  const wxPoint origin = m_page.GetTopLeft() + wxPoint(4 * m_aveCharWidth, 3 * m_rowHeight);
  // The part of the page that cells may cover: as wide as this column strip and as high as its
  // rows.
  const wxRect area(origin, wxSize(page.right - page.left,
                                   static_cast<int>(page.lastRow - page.firstRow + 1) * m_rowHeight));
  const wxColour labels = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  dc.SetPen(wxPen(wxColour(0xC0, 0xC0, 0xC0)));
  dc.SetFont(m_cellFont);
  dc.SetTextForeground(*wxBLACK);
  for (std::int64_t r = page.firstRow; r <= page.lastRow; ++r) {
    const int y = area.y + static_cast<int>(r - page.firstRow) * m_rowHeight;
    // Columns are placed from the start of the whole grid, so those of earlier strips fall left of
    // the area and are skipped. With area.x 28 and page.left 500, column 0 starts at -472 and the
    // column at offset 500 starts at 28.
    int x = area.x - page.left;
    for (int c = 0; c < m_grid->ColCount(); ++c) {
      const int w = m_grid->ColWidthPx(c);
      const wxRect cell = wxRect(x, y, w, m_rowHeight).Intersect(area);
      if (!cell.IsEmpty()) {
        dc.SetBrush(wxBrush(r == 0 || c == 0 ? labels : *wxWHITE));
        // The extra pixel puts the right and bottom border on the next cell's left and top border,
        // so neighbours share one line.
        dc.DrawRectangle(cell.x, cell.y, cell.width + 1, cell.height + 1);
        dc.SetClippingRegion(cell);
        // The text is placed from the column's true left edge, not the clipped one, so a column
        // cut between two strips continues its text on the second.
        dc.DrawLabel(WxFromUtf8(m_grid->CellText(r, c)), wxRect(x + 3, y, std::max(w - 4, 0), m_rowHeight),
                     wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        // Clipping regions of a DC intersect, so this one must go before the next cell sets its
        // own.
        dc.DestroyClippingRegion();
      }
      x += w;
    }
  }
}
