#pragma once
// A grid's cells as the grid shows them: the store's rows in the grid's row order (a sorted grid
// shows its rows in another order than the store holds them). It copies no cell, only the order,
// so copy, export and find read the store itself, also on another thread while the UI goes on.
//
// Coordinates are the grid's: row 0 the header row, column 0 the row numbers, data from 1.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/grid/GridStore.h"

// Rows and columns from first to last, both included.
struct GridRange {
  std::int64_t firstRow = 1;
  std::int64_t lastRow = 0;
  int firstCol = 1;
  int lastCol = 0;

  // The range between two corners in any order.
  static GridRange Between(std::int64_t row1, int col1, std::int64_t row2, int col2);
  std::int64_t Rows() const { return lastRow >= firstRow ? lastRow - firstRow + 1 : 0; }
  int Cols() const { return lastCol >= firstCol ? lastCol - firstCol + 1 : 0; }
  bool operator==(const GridRange&) const = default;
};

class GridCells {
 public:
  GridCells() = default;
  // `rows` data rows shown; order[i] is the 0-based store row of shown row i + 1 (empty: the
  // store's own order).
  GridCells(std::shared_ptr<const GridStore> store, std::int64_t rows,
            std::vector<std::int32_t> order = {});

  bool IsValid() const { return m_store != nullptr; }
  const GridStore& Store() const { return *m_store; }
  std::int64_t DataRows() const { return m_rows; }
  // Columns, the row-number column included.
  int ColCount() const { return m_store ? m_store->ColCount() : 0; }
  // Every data cell: rows 1..DataRows(), columns 1..ColCount()-1.
  GridRange All() const { return {1, m_rows, 1, ColCount() - 1}; }

  // The store row of a shown row.
  std::int64_t StoreRow(std::int64_t row) const {
    if (m_order.empty() || row < 1 || row > static_cast<std::int64_t>(m_order.size())) return row;
    return static_cast<std::int64_t>(m_order[static_cast<std::size_t>(row - 1)]) + 1;
  }
  // The column's name (never a sort mark).
  std::string Header(int col) const { return m_store ? m_store->HeaderName(col) : std::string(); }
  // The whole value of a shown data cell (a long value whole, not the text the grid draws).
  std::string_view Value(std::int64_t row, int col) const {
    if (!m_store || row < 1 || row > m_rows) return {};
    return m_store->FullText(StoreRow(row), col);
  }

 private:
  std::shared_ptr<const GridStore> m_store;
  std::int64_t m_rows = 0;
  std::vector<std::int32_t> m_order;
};
