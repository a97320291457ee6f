/*
 * Splits the grid into equal bands of rows and strips of pixels, rounding both counts up, and Page
 * turns a page number back into its part.
 */
#include "results/GridPrintLayout.h"

#include <algorithm>
#include <numeric>

GridPrintLayout LayOutGridPages(const GridPrintInput& in) {
  GridPrintLayout l;
  l.rows = std::max<std::int64_t>(in.rows, 1);
  const int rowHeight = std::max(in.rowHeight, 1);
  l.rowsPerPage = std::max(in.pageHeight / rowHeight - 6, 1);
  l.imageWidth = std::max(std::accumulate(in.colWidths.begin(), in.colWidths.end(), 0), 1);
  l.printableWidth = std::max(in.pageWidth - 8 * in.aveCharWidth, 1);
  if (l.imageWidth > l.printableWidth) {
    l.strips = (l.imageWidth + l.printableWidth - 1) / l.printableWidth;
  } else {
    l.printableWidth = l.imageWidth;
  }
  l.bands = (l.rows + l.rowsPerPage - 1) / l.rowsPerPage;
  return l;
}

GridPage GridPrintLayout::Page(int page) const {
  GridPage p;
  page = std::clamp(page, 1, std::max(Pages(), 1));
  // With 3 strips, 49 rows a page and a width of 744, page 5 is band 1, strip 1: rows from 49, x
  // from 744.
  const std::int64_t band = (page - 1) / strips;
  const int strip = (page - 1) % strips;
  p.firstRow = band * rowsPerPage;
  p.lastRow = std::min(rows, (band + 1) * rowsPerPage) - 1;
  p.left = strip * printableWidth;
  p.right = std::min(imageWidth, p.left + printableWidth);
  return p;
}
