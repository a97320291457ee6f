#pragma once
// The printed object explorer: the visible items of the tree as they stand when printing
// starts (icon, text, open or closed mark, selection, lines when the tree shows them), drawn
// from that copy at any scale, a page header with the window's title and a footer with the date
// and time and "page of pages". A tree wider than a page prints as bands of pages across.
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/print.h>

#include <memory>
#include <vector>

#include "explorer/TreePrintLayout.h"

struct TreePrintRow {
  int depth = 0;
  int image = -1;
  wxString text;
  bool hasChildren = false;
  bool expanded = false;
  bool selected = false;
  bool lastSibling = true;
  // Lines of the tree: for each level above the item, whether an ancestor's sibling follows
  // (a vertical line passes this row there).
  std::vector<bool> continues;
};

struct TreePrintStyle {
  wxFont treeFont;
  wxFont headerFont;
  wxFont footerFont;
  std::vector<wxBitmap> images;  // by node kind
  int indent = 16;
  bool lines = false;
};

class CSchemaTreePrintout : public wxPrintout {
 public:
  CSchemaTreePrintout(std::vector<TreePrintRow> rows, TreePrintStyle style, const wxString& title);

  void OnPreparePrinting() override;
  bool HasPage(int page) override;
  void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
  bool OnPrintPage(int page) override;

  // Known once printing is prepared.
  const TreePrintLayout* Layout() const { return m_layout.get(); }
  const std::vector<TreePrintRow>& Rows() const { return m_rows; }
  // What the last page printed showed: header, footer texts and its part of the tree.
  const wxString& LastHeader() const { return m_lastHeader; }
  const wxString& LastFooterLeft() const { return m_lastFooterLeft; }
  const wxString& LastFooterRight() const { return m_lastFooterRight; }
  TreePrintLayout::Band LastBand() const { return m_lastBand; }

 private:
  struct Geometry {
    int charWidth = 8;
    int itemHeight = 18;
    int textHeight = 14;
    int imageWidth = 0;
    int imageHeight = 0;
  };
  Geometry Measure(wxDC& dc) const;
  int TextLeft(const TreePrintRow& row) const;
  void DrawRow(wxDC& dc, const TreePrintRow& row, int x, int y) const;
  void DrawHeaderAndFooter(wxDC& dc, const wxRect& page, int pageNumber);

  std::vector<TreePrintRow> m_rows;
  TreePrintStyle m_style;
  wxString m_header;
  Geometry m_geom;
  std::unique_ptr<TreePrintLayout> m_layout;
  wxString m_lastHeader;
  wxString m_lastFooterLeft;
  wxString m_lastFooterRight;
  TreePrintLayout::Band m_lastBand;
};
