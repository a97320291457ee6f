#include "explorer/TreePrintLayout.h"

#include <algorithm>

namespace {

int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

}  // namespace

TreePrintLayout::TreePrintLayout(const TreePrintMetrics& metrics) : m_metrics(metrics) {
  m_metrics.itemHeight = std::max(1, m_metrics.itemHeight);
  m_metrics.itemCount = std::max(0, m_metrics.itemCount);
  m_metrics.pictureWidth = std::max(0, m_metrics.pictureWidth);
  m_metrics.charWidth = std::max(0, m_metrics.charWidth);
  // A page too small for the header and footer bands still carries one line, so every item is
  // printed however small the paper.
  m_linesPerPage = std::max(1, m_metrics.pageHeight / m_metrics.itemHeight - 6);
  const int printable = std::max(1, m_metrics.pageWidth - 8 * m_metrics.charWidth);
  if (m_metrics.pictureWidth > printable) {
    m_bandWidth = printable;
    m_columns = CeilDiv(m_metrics.pictureWidth, printable);
  } else {
    m_bandWidth = std::max(1, m_metrics.pictureWidth);
    m_columns = 1;
  }
  m_rows = std::max(1, CeilDiv(m_metrics.itemCount, m_linesPerPage));
}

TreePrintLayout::Band TreePrintLayout::PageBand(int page) const {
  Band band;
  if (page < 1 || page > PageCount()) return band;
  const int column = (page - 1) % m_columns;
  const int row = (page - 1) / m_columns;
  band.firstItem = row * m_linesPerPage;
  band.itemCount = std::clamp(m_metrics.itemCount - band.firstItem, 0, m_linesPerPage);
  band.left = column * m_bandWidth;
  // The last column holds what is left of the picture.
  band.width = m_columns == 1 ? m_bandWidth : std::min(m_bandWidth, m_metrics.pictureWidth - band.left);
  return band;
}

std::string TreePrintHeader(const std::string& title) {
  const size_t dash = title.find(" - ");
  return dash == std::string::npos ? title : title.substr(0, dash);
}

std::string TreePrintPageText(int page, int pages) {
  return std::to_string(page) + " of " + std::to_string(pages);
}
