#pragma once
// The table a GridCtrl reads its cells through: a view of a GridStore that copies nothing.
//
// wxGrid counts data rows and columns from 0 and shows the header and the row numbers as
// labels; the store counts as the grid does, with row 0 the header row and column 0 the
// row-number column. So wx cell (r, c) is store cell (order(r) + 1, c + 1), the column labels
// are the store's row 0 and the row labels its column 0.
//
// The number of rows wxGrid knows of (the shown rows) lags behind the store on purpose:
// the filling worker publishes rows without telling anyone, and the control brings the
// shown rows up to date in one step now and then (SyncRows), never once per row.
#include <wx/grid.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/grid/GridStore.h"

class GridTable : public wxGridTableBase {
 public:
  explicit GridTable(std::shared_ptr<GridStore> store);

  const std::shared_ptr<GridStore>& Store() const { return m_store; }

  // Data rows the store holds for the grid now: the published rows, within the grid's row
  // count; a result without rows shows its one row reading "0".
  std::int64_t TargetRows() const;
  int ShownRows() const { return m_shown; }
  // Tells the grid about rows published (or removed) since the last call, in one notice.
  // `limit` caps the rows shown (the rows a wxGrid can address). True when it changed.
  bool SyncRows(int limit);

  // Store row (from 1) of a shown data row (from 1): the identity unless the rows were put
  // in another order.
  std::int64_t StoreRow(std::int64_t row) const;
  // Puts the shown rows first..last (from 1, inclusive) in order: `sort` orders their store rows
  // (0-based, in place).
  void SortRows(std::int64_t first, std::int64_t last,
                const std::function<void(std::int32_t* begin, std::int32_t* end)>& sort);
  // Back to the store's order.
  void ResetOrder() { m_order.clear(); }
  bool IsReordered() const { return !m_order.empty(); }
  // The order itself: order[i] is the 0-based store row of shown row i + 1 (empty: identity).
  const std::vector<std::int32_t>& Order() const { return m_order; }

  // The sort mark after one column's header name (" >" ascending, " <" descending); at most
  // one column carries one. Column 0 or less: none.
  void SetSortMark(int col, bool ascending) {
    m_markCol = col;
    m_markAscending = ascending;
  }
  int SortMarkCol() const { return m_markCol; }
  // " >", " <" or empty for a column.
  const char* SortMark(int col) const {
    return col > 0 && col == m_markCol ? (m_markAscending ? " >" : " <") : "";
  }

  // --- wxGridTableBase
  int GetNumberRows() override { return m_shown; }
  int GetNumberCols() override;
  bool IsEmptyCell(int row, int col) override;
  wxString GetValue(int row, int col) override;
  void SetValue(int row, int col, const wxString& value) override {}
  wxString GetRowLabelValue(int row) override;
  wxString GetColLabelValue(int col) override;
  bool CanHaveAttributes() override { return true; }

 private:
  std::shared_ptr<GridStore> m_store;
  int m_shown = 0;
  std::vector<std::int32_t> m_order;  // shown row - 1 -> store row - 1, empty: identity
  int m_markCol = 0;
  bool m_markAscending = false;
};
