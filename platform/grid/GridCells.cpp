/*
 * Orders the corners of a range so first never exceeds last, and takes over a grid's row order,
 * counting negative rows as none.
 */
#include "platform/grid/GridCells.h"

#include <algorithm>

GridRange GridRange::Between(std::int64_t row1, int col1, std::int64_t row2, int col2) {
  return {std::min(row1, row2), std::max(row1, row2), std::min(col1, col2), std::max(col1, col2)};
}

GridCells::GridCells(std::shared_ptr<const GridStore> store, std::int64_t rows,
                     std::vector<std::int32_t> order)
    : m_store(std::move(store)), m_rows(std::max<std::int64_t>(rows, 0)), m_order(std::move(order)) {}
