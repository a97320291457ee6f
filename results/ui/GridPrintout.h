#pragma once
// The printed pages of a result grid, drawn from the grid's own cells (never from a picture of
// the screen): the title (the document's, with the run's SQL) above every page, the rows of the
// page in the grid's fonts, widths and order, the date and "page of pages" below. A grid wider
// than a page prints in column strips. Every row of the grid is printed.
#include <wx/font.h>
#include <wx/print.h>

#include <string>

#include "results/GridPrintLayout.h"

class CMSHFlexGrid;

class CGridPrintout : public wxPrintout {
 public:
  CGridPrintout(CMSHFlexGrid* grid, const std::string& title, const std::string& runText);

  void OnPreparePrinting() override;
  bool HasPage(int page) override { return page >= 1 && page <= m_layout.Pages(); }
  void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
  bool OnPrintPage(int page) override;

  const GridPrintLayout& Layout() const { return m_layout; }
  // What the last page printed showed above and below its rows.
  const wxString& LastHeader() const { return m_lastHeader; }
  const wxString& LastFooterRight() const { return m_lastFooterRight; }

  // The title of the pages: the document's title without an earlier " - (...)", then the run's
  // SQL in parentheses when there is one, on the same line (its line ends and tabs as spaces).
  static std::string PageTitle(const std::string& title, const std::string& runText);

 private:
  void DrawFrame(wxDC& dc, int page);
  void DrawRows(wxDC& dc, const GridPage& page);

  CMSHFlexGrid* m_grid;
  wxString m_title;
  wxFont m_cellFont, m_headerFont, m_footerFont;
  GridPrintLayout m_layout;
  int m_rowHeight = 20;
  int m_aveCharWidth = 7;
  wxRect m_page;  // the page in screen pixels
  wxString m_lastHeader;
  wxString m_lastFooterRight;
};
