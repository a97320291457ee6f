/*
 * Answers wxGrid's requests for cells and labels straight from the store, turning wx's 0-based
 * coordinates into the store's and the shown row into its store row through m_order. SyncRows
 * moves m_shown to TargetRows, within the limit, and tells the attached view in one message.
 * SortRows permutes m_order and leaves the store alone. An empty m_order means store order, so an
 * unsorted grid keeps no index.
 */
#include "platform/grid/ui/GridTable.h"

#include <algorithm>
#include <numeric>

#include "platform/text/ui/WxText.h"

GridTable::GridTable(std::shared_ptr<GridStore> store) : m_store(std::move(store)) {}

std::int64_t GridTable::TargetRows() const {
  // RowCount includes the header row: with a row count of 101, 40 published rows give 40 and 250
  // give 100.
  const std::int64_t gridRows = std::max<std::int64_t>(m_store->RowCount() - 1, 0);
  std::int64_t data = m_store->DataRows();
  if (data == 0 && m_store->HasRows() == 0) data = 1;  // the "0" row of an empty result
  return std::min(gridRows, data);
}

bool GridTable::SyncRows(int limit) {
  const std::int64_t target = std::min<std::int64_t>(TargetRows(), std::max(limit, 0));
  const int want = static_cast<int>(target);
  if (want == m_shown) return false;
  wxGrid* grid = GetView();
  if (want > m_shown) {
    const int added = want - m_shown;
    // The order of a sorted grid covers the rows it had; new rows follow in store order.
    if (!m_order.empty())
      for (int i = m_shown; i < want; ++i) m_order.push_back(i);
    // Set before the message goes out, because the grid may ask GetNumberRows while handling it.
    m_shown = want;
    if (grid) {
      wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, added);
      grid->ProcessTableMessage(msg);
    }
  } else {
    const int removed = m_shown - want;
    m_shown = want;
    // The order could still name rows that are no longer shown, so shrinking puts the remaining
    // rows back in store order.
    m_order.clear();
    if (grid) {
      wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, want, removed);
      grid->ProcessTableMessage(msg);
    }
  }
  return true;
}

std::int64_t GridTable::StoreRow(std::int64_t row) const {
  if (m_order.empty() || row < 1 || row > static_cast<std::int64_t>(m_order.size())) return row;
  return static_cast<std::int64_t>(m_order[static_cast<std::size_t>(row - 1)]) + 1;
}

void GridTable::SortRows(std::int64_t first, std::int64_t last,
                         const std::function<void(std::int32_t*, std::int32_t*)>& sort) {
  first = std::max<std::int64_t>(first, 1);
  last = std::min<std::int64_t>(last, m_shown);
  if (first >= last) return;
  if (m_order.empty()) {
    m_order.resize(static_cast<std::size_t>(m_shown));
    std::iota(m_order.begin(), m_order.end(), 0);
  }
  // The end pointer is exclusive: first 2 and last 4 hand over m_order[1] to m_order[3].
  sort(m_order.data() + (first - 1), m_order.data() + last);
}

int GridTable::GetNumberCols() { return m_store->ColCount() - 1; }

bool GridTable::IsEmptyCell(int row, int col) {
  return m_store->FullText(StoreRow(row + 1), col + 1).empty();
}

wxString GridTable::GetValue(int row, int col) {
  return WxFromUtf8(m_store->CellText(StoreRow(row + 1), col + 1));
}

wxString GridTable::GetRowLabelValue(int row) {
  // The row number belongs to its row and moves with it when the rows are put in order.
  return WxFromUtf8(m_store->CellText(StoreRow(row + 1), 0));
}

wxString GridTable::GetColLabelValue(int col) {
  return WxFromUtf8(m_store->HeaderName(col + 1) + SortMark(col + 1));
}
