#pragma once
// The grid control: a wxGrid that shows one GridStore of any size without copying it.
//
// Coordinates are the store's: row 0 is the header row (drawn as the column labels), column 0
// the row-number column (drawn as the row labels); rows and columns from 1 are data. Sizes are
// in pixels.
//
// The store may be filled by a worker thread while the control is shown. The control never
// hears of single rows: it catches up with the published rows in one step on a timer while
// rows are outstanding, and whenever its row count is set (SetRowCount) or SyncRows is called.
// It holds no cell of its own and no per-row state, so a million rows cost the store's bytes
// and nothing more here.
#include <wx/grid.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/grid/GridCells.h"
#include "platform/grid/GridStore.h"

class GridTable;
class wxDC;

// Mouse events of the control in store coordinates, fired after wxGrid has handled the mouse:
// a click (left button released over the control), a double-click, and every button release
// (with the button: 1 left, 2 right, 4 middle; the shift state: 1 shift, 2 control, 4 alt; and
// the position in the control's client coordinates).
class GridCtrlMouseEvent : public wxCommandEvent {
 public:
  GridCtrlMouseEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new GridCtrlMouseEvent(*this); }
  int button = 0;
  int shift = 0;
  int x = 0;
  int y = 0;
};
wxDECLARE_EVENT(EVT_GRIDCTRL_CLICK, GridCtrlMouseEvent);
wxDECLARE_EVENT(EVT_GRIDCTRL_DCLICK, GridCtrlMouseEvent);
wxDECLARE_EVENT(EVT_GRIDCTRL_MOUSEUP, GridCtrlMouseEvent);

class GridCtrl : public wxGrid {
 public:
  GridCtrl(wxWindow* parent, wxWindowID id, std::shared_ptr<GridStore> store,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~GridCtrl() override;

  const std::shared_ptr<GridStore>& Store() const { return m_store; }

  // --- counts (header row and row-number column included)
  // The grid's row count as set (the store's); the rows drawn follow the published rows.
  std::int64_t RowCount() const { return m_store->RowCount(); }
  int ColCount() const { return m_store->ColCount(); }
  // Sets the row count, within 2 .. MaxRowCount(), and shows the rows published so far.
  void SetRowCount(std::int64_t rows);
  // The largest row count the control can address: its height in pixels must fit an int.
  int MaxRowCount() const;
  // Data rows drawn now.
  int ShownRows() const;
  // Brings the drawn rows up to the published rows now.
  void SyncRows();

  // --- cells (data rows in the order shown)
  // The text drawn: in row 0 the column's name with its sort mark.
  std::string CellText(std::int64_t row, int col) const;
  // The cells shown, in the order shown, read from the store (for copy, export and find).
  GridCells Cells() const;
  // The whole value of a data cell (a long value shows a shorter text in the grid).
  std::string_view FullText(std::int64_t row, int col) const;
  // Empties every cell; the counts stay.
  void ClearCells();

  // --- focus cell and selection (data rows and columns from 1)
  int CurrentRow() const;
  int CurrentCol() const;
  // Moves the focus cell; the selection shrinks to it.
  void SetCurrentRow(int row);
  void SetCurrentCol(int col);
  // The corner of the selected block opposite the focus cell (the focus cell itself when no
  // block holds it), also for a selection the user made with the mouse or the keyboard.
  int SelEndRow() const;
  int SelEndCol() const;
  // Moves the focus cell to (row, col); the selection shrinks to it.
  void SetCurrentCell(int row, int col);
  // The selection spans from the focus cell to the selection end.
  void SetSelEndRow(int row);
  void SetSelEndCol(int col);

  // --- scrolling
  int FirstVisibleRow() const;
  void SetFirstVisibleRow(int row);
  int FirstVisibleCol() const;
  void SetFirstVisibleCol(int col);
  // The header row and the row-number column are always visible.
  bool IsRowVisible(int row) const;
  bool IsColVisible(int col) const;
  void SetScrollBarsShown(bool shown);

  // --- sizes (pixels)
  int RowHeightPx() const { return GetDefaultRowSize(); }
  int ColWidthPx(int col) const;
  // The right edge of a column (store coordinates) in the cell area, not scrolled.
  int ColRightPx(int col) const;
  void SetColWidthPx(int col, int px);
  // Widths the store records (twips) in pixels; columns without one keep theirs.
  void ApplyStoreWidths(int twipsPerPixel);
  // The font of cells and labels; rows follow its height.
  void SetGridFont(const wxFont& font);
  wxFont GridFont() const { return GetDefaultCellFont(); }

  // --- drawing
  void SetRedraw(bool on);
  bool GetRedraw() const { return !m_redrawOff; }
  // Draws rows and columns first..last (store coordinates, labels included when 0 is in the
  // range) into a device context.
  void RenderRange(wxDC& dc, const wxPoint& pos, const wxSize& size, int firstRow, int firstCol,
                   int lastRow, int lastCol);

  // --- mouse: the cell under the mouse at the last mouse event (-1 outside the cells). A right
  // press on the cells or the headers asks for the context menu as every other window does: a
  // wxEVT_CONTEXT_MENU from the control at the press's screen point, sent while the button is
  // still down (the keyboard's request comes with wxDefaultPosition).
  int MouseRow() const { return m_mouseRow; }
  int MouseCol() const { return m_mouseCol; }

  // --- sort marks: " >" (ascending) or " <" (descending) after one column's name
  void SetSortMark(int col, bool ascending);
  void ClearSortMark() { SetSortMark(0, false); }
  int SortMarkCol() const;
  std::string SortMark(int col) const;

  // --- order
  // Puts the data rows first..last in order: `sort` orders their store rows (0-based, in
  // place); the cells themselves never move.
  void SortRows(int first, int last, const std::function<void(std::int32_t* begin, std::int32_t* end)>& sort);
  // The store row of a shown data row.
  std::int64_t StoreRow(std::int64_t row) const;

  // Milliseconds between catching up with published rows while rows are outstanding.
  static constexpr int kSyncMs = 200;

  // A hidden grid and its parts have nothing to do when the program goes idle: they are left
  // out of the idle pass, so that a pass costs the same however many grids a run has made.
  bool SendIdleEvents(wxIdleEvent& event) override;

 private:
  void OnSyncTimer(wxTimerEvent&);
  void TrackMouse(wxMouseEvent& event, int where);
  void FireMouse(wxEventType type, const wxMouseEvent& event, wxWindow* from);
  void ApplySelection();
  void FollowRows();

  std::shared_ptr<GridStore> m_store;
  GridTable* m_table;  // owned by wxGrid
  wxTimer m_syncTimer;
  // The row-number column grows with the number of digits of the last row shown.
  void FitRowNumbers();
  int m_rowNumberDigits = 0;
  int m_rowNumberPx = 0;
  bool m_redrawOff = false;
  int m_selEndRow = 1;
  int m_selEndCol = 1;
  bool m_releaseEndsDoubleClick = false;
  int m_mouseRow = -1;
  int m_mouseCol = -1;
  // Where the last right press was, on the screen.
  wxPoint m_rightPressAt;
};
