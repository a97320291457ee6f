#pragma once
// How a result grid is laid out on printed pages: rows in bands of a page's height (room for
// three rows of heading above and three of footing below, at least one grid row a page), and a
// grid wider than a page in column strips; pages run through each band's strips from left to
// right before the next band. Every row is printed. Sizes are screen pixels.
#include <cstdint>
#include <vector>

struct GridPrintInput {
  std::int64_t rows = 1;        // grid rows to print, the header row included
  int rowHeight = 20;
  std::vector<int> colWidths;   // the row-number column first
  int pageWidth = 800;          // the whole page
  int pageHeight = 1100;
  int aveCharWidth = 7;
};

struct GridPage {
  std::int64_t firstRow = 0;  // grid rows (0 the header row), both included
  std::int64_t lastRow = 0;
  int left = 0;               // the strip of the image: x from left (included) to right
  int right = 0;
};

struct GridPrintLayout {
  int rowsPerPage = 1;
  int strips = 1;
  std::int64_t bands = 1;
  int imageWidth = 0;
  int printableWidth = 1;
  int Pages() const { return static_cast<int>(bands * strips); }
  // Page `page` (from 1).
  GridPage Page(int page) const;
  std::int64_t rows = 1;
};

GridPrintLayout LayOutGridPages(const GridPrintInput& in);
