#pragma once
// The printed object explorer: every visible item of the tree, from the root down, drawn as on
// the screen and cut into pages. A tree wider than a page is cut into bands of pages across;
// pages run across a band first, then down to the next band. Units are screen pixels (the
// printout scales them to the printer).
#include <string>

struct TreePrintMetrics {
  int pictureWidth = 0;  // right edge of the widest item
  int itemHeight = 1;    // height of one item line
  int itemCount = 0;     // items printed (every visible one)
  int pageWidth = 0;     // printable width of the paper
  int pageHeight = 0;    // printable height of the paper
  int charWidth = 0;     // average character width of the tree's font
};

class TreePrintLayout {
 public:
  explicit TreePrintLayout(const TreePrintMetrics& metrics);

  // The part of the tree one page shows: items [firstItem, firstItem + itemCount) and the
  // picture's columns [left, left + width).
  struct Band {
    int firstItem = 0;
    int itemCount = 0;
    int left = 0;
    int width = 0;
  };

  // Item lines on a page: the page less three lines above (header) and three below (footer),
  // never fewer than one.
  int LinesPerPage() const { return m_linesPerPage; }
  // Width of the picture a page holds: the page less four characters each side, never less
  // than one pixel; the picture's own width when it fits.
  int BandWidth() const { return m_bandWidth; }
  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }
  // At least one page, even for an empty tree (the header and footer are printed).
  int PageCount() const { return m_columns * m_rows; }
  // Page counted from 1; an empty band for a page out of range.
  Band PageBand(int page) const;
  // Where the picture starts on the page and where header and footer stand (top and bottom
  // edges of each band), measured from the page's top left corner.
  int PictureLeft() const { return 4 * m_metrics.charWidth; }
  int PictureTop() const { return 3 * m_metrics.itemHeight; }

  const TreePrintMetrics& Metrics() const { return m_metrics; }

 private:
  TreePrintMetrics m_metrics;
  int m_linesPerPage = 1;
  int m_bandWidth = 1;
  int m_columns = 1;
  int m_rows = 1;
};

// The page header: the query window's title up to its first " - " (the rest names the
// connection), the whole title when it has none.
std::string TreePrintHeader(const std::string& title);
// The page number at the footer's right: "3 of 8".
std::string TreePrintPageText(int page, int pages);
