/*
 * Shows a GridStore in a wxGrid and turns mouse input into events of its own. The interface counts
 * rows and columns from 1, with 0 for the headers, while wxGrid counts data cells from 0, so calls
 * shift by one on the way. SyncRows updates the table's rows and keeps a timer running until the
 * store's row count is reached. Mouse handlers note the cell first, let wxGrid do its work, and
 * fire the button events afterwards. A selection is the focus cell plus an opposite corner, read
 * back from wxGrid while there are rows.
 */
#include "platform/grid/ui/GridCtrl.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <string>
#include <climits>

#include "platform/grid/ui/GridTable.h"

wxDEFINE_EVENT(EVT_GRIDCTRL_CLICK, GridCtrlMouseEvent);
wxDEFINE_EVENT(EVT_GRIDCTRL_DCLICK, GridCtrlMouseEvent);
wxDEFINE_EVENT(EVT_GRIDCTRL_MOUSEUP, GridCtrlMouseEvent);

namespace {
// Where a mouse event arrived.
enum { kCells, kColLabels, kRowLabels, kCorner };
}  // namespace

GridCtrl::GridCtrl(wxWindow* parent, wxWindowID id, std::shared_ptr<GridStore> store,
                   const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, id, pos, size, wxWANTS_CHARS | wxHSCROLL | wxVSCROLL),
      m_store(std::move(store)),
      m_table(new GridTable(m_store)),
      m_syncTimer(this) {
  // The argument true hands the table to wxGrid, which deletes it; m_table is only a pointer to
  // it.
  SetTable(m_table, true, wxGridSelectCells);
  EnableEditing(false);
  EnableDragRowSize(false);
  EnableDragGridSize(false);
  SetTabBehaviour(Tab_Wrap);
  SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
  SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
  SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
  SetDefaultCellOverflow(false);
  // One scroll step is one row, so the first visible row is the vertical scroll position.
  SetScrollLineY(GetDefaultRowSize());
  Bind(wxEVT_TIMER, &GridCtrl::OnSyncTimer, this, m_syncTimer.GetId());

  const std::pair<wxWindow*, int> parts[] = {
      {GetGridWindow(), kCells},
      {GetGridColLabelWindow(), kColLabels},
      {GetGridRowLabelWindow(), kRowLabels},
      {GetGridCornerLabelWindow(), kCorner}};
  for (const auto& [window, where] : parts) {
    if (!window) continue;
    const int part = where;
    // Handlers bound here run before wxGrid's own, and TrackMouse skips the event so that wxGrid
    // still gets it.
    window->Bind(wxEVT_MOTION, [this, part](wxMouseEvent& e) { TrackMouse(e, part); });
    window->Bind(wxEVT_LEFT_DOWN, [this, part](wxMouseEvent& e) { TrackMouse(e, part); });
    window->Bind(wxEVT_RIGHT_DOWN, [this, part, window](wxMouseEvent& e) {
      TrackMouse(e, part);
      // Kept in screen coordinates, which wxContextMenuEvent expects, for menuOnPress below.
      m_rightPressAt = window->ClientToScreen(e.GetPosition());
    });
    window->Bind(wxEVT_MIDDLE_DOWN, [this, part](wxMouseEvent& e) { TrackMouse(e, part); });
    auto up = [this, part, window](wxMouseEvent& e) {
      TrackMouse(e, part);
      // The event object is gone once this handler returns, so the deferred call works on a copy.
      const wxMouseEvent copy(e);
      // After wxGrid has handled the release (selection, cursor), so handlers see its result.
      // The release that ends a double-click is no click of its own.
      const bool click = copy.GetEventType() == wxEVT_LEFT_UP && !m_releaseEndsDoubleClick;
      // A double-click arrives as down, up, double-click, up: the first release gives MOUSEUP and
      // CLICK, the double-click sets the flag, and the last release gives MOUSEUP alone and clears
      // it.
      if (copy.GetEventType() == wxEVT_LEFT_UP) m_releaseEndsDoubleClick = false;
      CallAfter([this, copy, window, click] {
        FireMouse(EVT_GRIDCTRL_MOUSEUP, copy, window);
        if (click) FireMouse(EVT_GRIDCTRL_CLICK, copy, window);
      });
    };
    window->Bind(wxEVT_LEFT_UP, up);
    window->Bind(wxEVT_RIGHT_UP, up);
    window->Bind(wxEVT_MIDDLE_UP, up);
    window->Bind(wxEVT_LEFT_DCLICK, [this, part, window](wxMouseEvent& e) {
      TrackMouse(e, part);
      m_releaseEndsDoubleClick = true;
      const wxMouseEvent copy(e);
      CallAfter([this, copy, window] { FireMouse(EVT_GRIDCTRL_DCLICK, copy, window); });
    });
  }
  // A right press asks for the context menu while the button is still down, as the toolkit's
  // own windows do: a menu opened then takes the press for what opened it, so the release that
  // follows leaves it open however long the button was held. wxGrid keeps the press to itself
  // and reports it as a right click, so the request is made from that report.
  auto menuOnPress = [this](wxGridEvent& e) {
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), m_rightPressAt);
    menu.SetEventObject(this);
    if (!ProcessWindowEvent(menu)) e.Skip();
  };
  Bind(wxEVT_GRID_CELL_RIGHT_CLICK, menuOnPress);
  Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, menuOnPress);
  SyncRows();
}

GridCtrl::~GridCtrl() { m_syncTimer.Stop(); }

bool GridCtrl::SendIdleEvents(wxIdleEvent& event) {
  // Updates of the user interface skip hidden windows anyway; a grid shown again takes part
  // in the next pass.
  if (!IsShown()) return false;
  return wxGrid::SendIdleEvents(event);
}

// --- counts

int GridCtrl::MaxRowCount() const {
  // Every drawn row adds its height to an int of pixels; keep room for the header.
  const int height = std::max(GetDefaultRowSize(), 1);
  // With rows 20 pixels high this gives 107,370,905 rows.
  return (INT_MAX - 65536) / height;
}

void GridCtrl::SetRowCount(std::int64_t rows) {
  rows = std::clamp<std::int64_t>(rows, 2, MaxRowCount());
  m_store->SetRowCount(rows);
  SyncRows();
}

int GridCtrl::ShownRows() const { return m_table->ShownRows(); }

void GridCtrl::SyncRows() {
  // The table goes first, since the two calls after it work from its row count. One is taken off
  // because MaxRowCount includes the header row.
  m_table->SyncRows(MaxRowCount() - 1);
  FitRowNumbers();
  FollowRows();
}

void GridCtrl::FitRowNumbers() {
  // Measured again only when the number of digits changes, as from 999 to 1000 rows, which keeps
  // the timer's calls cheap.
  const int digits = static_cast<int>(std::to_string(std::max(ShownRows(), 1)).size());
  if (digits != m_rowNumberDigits) {
    m_rowNumberDigits = digits;
    wxClientDC dc(GetGridRowLabelWindow());
    dc.SetFont(GetLabelFont());
    // The label is drawn two pixels in from each side, left of its border.
    m_rowNumberPx = dc.GetTextExtent(wxString('9', static_cast<size_t>(digits))).x + 6;
  }
  // Only widens, so a label column made wider through SetColWidthPx keeps its width.
  if (GetRowLabelSize() < m_rowNumberPx) SetRowLabelSize(m_rowNumberPx);
}

void GridCtrl::FollowRows() {
  // Keep catching up while the grid has room for rows that are not published yet.
  const bool outstanding = m_table->ShownRows() < std::min<std::int64_t>(
                                                      m_store->RowCount() - 1, MaxRowCount() - 1);
  // With a row count of 1001 the timer runs while fewer than 1000 rows are shown. A running timer
  // is left alone, as starting it again would restart its interval.
  if (outstanding && !m_syncTimer.IsRunning())
    m_syncTimer.Start(kSyncMs);
  else if (!outstanding && m_syncTimer.IsRunning())
    m_syncTimer.Stop();
}

void GridCtrl::OnSyncTimer(wxTimerEvent&) { SyncRows(); }

// --- cells

std::int64_t GridCtrl::StoreRow(std::int64_t row) const { return m_table->StoreRow(row); }

std::string GridCtrl::CellText(std::int64_t row, int col) const {
  if (row == 0) return m_store->CellText(0, col) + m_table->SortMark(col);
  if (row < 0 || row > m_table->ShownRows()) return {};
  return m_store->CellText(m_table->StoreRow(row), col);
}

std::string_view GridCtrl::FullText(std::int64_t row, int col) const {
  if (row < 1 || row > m_table->ShownRows()) return {};
  return m_store->FullText(m_table->StoreRow(row), col);
}

// A snapshot for use off the UI thread: the store is shared, the row count and order are those of
// this moment, and rows shown later are not in it.
GridCells GridCtrl::Cells() const {
  return GridCells(m_store, m_table->ShownRows(), m_table->Order());
}

void GridCtrl::SetSortMark(int col, bool ascending) {
  m_table->SetSortMark(col, ascending);
  if (GetGridColLabelWindow()) GetGridColLabelWindow()->Refresh();
}

int GridCtrl::SortMarkCol() const { return m_table->SortMarkCol(); }

std::string GridCtrl::SortMark(int col) const { return m_table->SortMark(col); }

// Needs a store with no writer and no other reader, as GridStore::Clear does. The row order is
// reset first because it refers to rows about to vanish.
void GridCtrl::ClearCells() {
  m_table->ResetOrder();
  m_store->Clear();
  SyncRows();
  ForceRefresh();
}

void GridCtrl::SortRows(int first, int last,
                        const std::function<void(std::int32_t*, std::int32_t*)>& sort) {
  m_table->SortRows(first, last, sort);
  if (!m_redrawOff) ForceRefresh();
}

// --- focus cell and selection

int GridCtrl::CurrentRow() const { return GetGridCursorRow() < 0 ? 1 : GetGridCursorRow() + 1; }
int GridCtrl::CurrentCol() const { return GetGridCursorCol() < 0 ? 1 : GetGridCursorCol() + 1; }

// Moves the focus and collapses the selection onto it by setting the end corner to the same cell.
// Without rows there is no cell to move to.
void GridCtrl::SetCurrentRow(int row) {
  if (ShownRows() == 0) return;
  row = std::clamp(row, 1, ShownRows());
  SetGridCursor(row - 1, CurrentCol() - 1);
  m_selEndRow = row;
  m_selEndCol = CurrentCol();
  ClearSelection();
}

void GridCtrl::SetCurrentCol(int col) {
  if (ShownRows() == 0) return;
  col = std::clamp(col, 1, ColCount() - 1);
  SetGridCursor(CurrentRow() - 1, col - 1);
  m_selEndRow = CurrentRow();
  m_selEndCol = col;
  ClearSelection();
}

void GridCtrl::SetCurrentCell(int row, int col) {
  if (ShownRows() == 0) return;
  row = std::clamp(row, 1, ShownRows());
  col = std::clamp(col, 1, ColCount() - 1);
  SetGridCursor(row - 1, col - 1);
  m_selEndRow = row;
  m_selEndCol = col;
  ClearSelection();
}

// Finds the selected block that holds the cursor and takes the edge across from it. With the
// cursor on wxGrid row 4, a block of rows 2 to 4 returns 3 and one of rows 4 to 9 returns 10.
// Without such a block the selection ends at the focus cell.
int GridCtrl::SelEndRow() const {
  if (ShownRows() == 0) return m_selEndRow;
  const wxGridCellCoords cursor(GetGridCursorRow(), GetGridCursorCol());
  for (const wxGridBlockCoords& block : GetSelectedBlocks()) {
    if (block.Contains(cursor))
      return (cursor.GetRow() == block.GetTopRow() ? block.GetBottomRow() : block.GetTopRow()) + 1;
  }
  return CurrentRow();
}

int GridCtrl::SelEndCol() const {
  if (ShownRows() == 0) return m_selEndCol;
  const wxGridCellCoords cursor(GetGridCursorRow(), GetGridCursorCol());
  for (const wxGridBlockCoords& block : GetSelectedBlocks()) {
    if (block.Contains(cursor))
      return (cursor.GetCol() == block.GetLeftCol() ? block.GetRightCol() : block.GetLeftCol()) + 1;
  }
  return CurrentCol();
}

void GridCtrl::SetSelEndRow(int row) {
  // Read from wxGrid before ApplySelection clears the selection, as the mouse may have changed it
  // since m_selEndCol was last set.
  m_selEndCol = SelEndCol();
  m_selEndRow = std::clamp(row, 1, std::max(ShownRows(), 1));
  ApplySelection();
}

void GridCtrl::SetSelEndCol(int col) {
  m_selEndRow = SelEndRow();
  m_selEndCol = std::clamp(col, 1, ColCount() - 1);
  ApplySelection();
}

void GridCtrl::ApplySelection() {
  if (ShownRows() == 0) return;
  ClearSelection();
  if (m_selEndRow == CurrentRow() && m_selEndCol == CurrentCol()) return;
  // The end may lie above or left of the focus: focus (5, 2) and end (3, 4) select wxGrid rows 2
  // to 4 and columns 1 to 3.
  SelectBlock(CurrentRow() - 1, CurrentCol() - 1, m_selEndRow - 1, m_selEndCol - 1);
}

// --- scrolling

int GridCtrl::FirstVisibleRow() const {
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  // A scroll step is a row when every row has the default height.
  return std::min(y + 1, std::max(ShownRows(), 1));
}

void GridCtrl::SetFirstVisibleRow(int row) {
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  Scroll(x, std::max(std::min(row, ShownRows()) - 1, 0));
}

int GridCtrl::FirstVisibleCol() const {
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  const int px = x * GetScrollLineX();
  const int col = XToCol(px, true);
  if (col < 0) return 1;
  // The column whose left edge is at or after the view's start.
  return (GetColLeft(col) < px && col + 1 < GetNumberCols()) ? col + 2 : col + 1;
}

void GridCtrl::SetFirstVisibleCol(int col) {
  col = std::clamp(col, 1, ColCount() - 1);
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  const int step = std::max(GetScrollLineX(), 1);
  Scroll((GetColLeft(col - 1) + step - 1) / step, y);
}

bool GridCtrl::IsRowVisible(int row) const {
  if (row == 0) return true;
  if (row < 1 || row > ShownRows()) return false;
  // wxGrid tests a cell, not a row, so the first visible column is paired with it; false accepts a
  // row that shows only in part.
  return IsVisible(row - 1, std::max(FirstVisibleCol() - 1, 0), false);
}

bool GridCtrl::IsColVisible(int col) const {
  if (col == 0) return true;
  if (col < 1 || col >= ColCount()) return false;
  if (ShownRows() == 0) {
    // Without rows only the column's place tells.
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    const int left = x * GetScrollLineX();
    const int width = GetGridWindow()->GetClientSize().x;
    return GetColLeft(col - 1) < left + width && GetColRight(col - 1) > left;
  }
  return IsVisible(FirstVisibleRow() - 1, col - 1, false);
}

void GridCtrl::SetScrollBarsShown(bool shown) {
  ShowScrollbars(shown ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER,
                 shown ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER);
}

// --- sizes

int GridCtrl::ColWidthPx(int col) const {
  if (col == 0) return GetRowLabelSize();
  if (col < 0 || col >= ColCount()) return 0;
  return GetColSize(col - 1);
}

int GridCtrl::ColRightPx(int col) const {
  if (col <= 0) return 0;
  // ColCount() includes the row-number column, so the last wxGrid index is ColCount() - 2: with 5
  // columns, 3.
  if (col >= ColCount()) return GetColRight(ColCount() - 2);
  return GetColRight(col - 1);
}

void GridCtrl::SetColWidthPx(int col, int px) {
  // wxGrid takes -1 as a request to fit the column to its label, so negative widths become 0.
  px = std::max(px, 0);
  if (col == 0)
    SetRowLabelSize(px);
  else if (col > 0 && col < ColCount())
    SetColSize(col - 1, px);
}

void GridCtrl::ApplyStoreWidths(int twipsPerPixel) {
  twipsPerPixel = std::max(twipsPerPixel, 1);
  BeginBatch();
  for (int c = 0; c < ColCount(); ++c) {
    const int twips = m_store->ColWidthTwips(c);
    // Rounds up, so 100 twips at 15 per pixel give 7 pixels; -1 marks a column without a set
    // width, which is left alone.
    if (twips >= 0) SetColWidthPx(c, (twips + twipsPerPixel - 1) / twipsPerPixel);
  }
  EndBatch();
}

void GridCtrl::SetGridFont(const wxFont& font) {
  if (!font.IsOk()) return;
  SetDefaultCellFont(font);
  SetLabelFont(font);
  wxClientDC dc(GetGridWindow());
  dc.SetFont(font);
  const int height = dc.GetCharHeight() + 6;
  // The argument true applies the height to existing rows as well. The scroll step below must
  // match it, or FirstVisibleRow would no longer count rows.
  SetDefaultRowSize(height, true);
  SetColLabelSize(height);
  SetScrollLineY(height);
  // A smaller addressable height may now hold fewer rows.
  SyncRows();
}

// --- drawing

void GridCtrl::SetRedraw(bool on) {
  // wxGrid counts nested batches, so a repeated call must not begin or end another one.
  if (on == !m_redrawOff) return;
  m_redrawOff = !on;
  if (on)
    EndBatch();
  else
    BeginBatch();
}

void GridCtrl::RenderRange(wxDC& dc, const wxPoint& pos, const wxSize& size, int firstRow,
                           int firstCol, int lastRow, int lastCol) {
  int style = wxGRID_DRAW_CELL_LINES | wxGRID_DRAW_BOX_RECT;
  if (firstRow == 0) style |= wxGRID_DRAW_COLS_HEADER;
  if (firstCol == 0) style |= wxGRID_DRAW_ROWS_HEADER;
  // Rows 0 to 10 become the column header and wxGrid rows 0 to 9. A range of headers alone leaves
  // r1 or c1 below its start and draws nothing.
  const int r0 = std::max(firstRow, 1) - 1, c0 = std::max(firstCol, 1) - 1;
  const int r1 = std::min(lastRow, ShownRows()) - 1, c1 = std::min(lastCol, ColCount() - 1) - 1;
  if (r1 < r0 || c1 < c0) return;
  Render(dc, pos, size, wxGridCellCoords(r0, c0), wxGridCellCoords(r1, c1), style);
}

// --- mouse

void GridCtrl::TrackMouse(wxMouseEvent& event, int where) {
  event.Skip();
  const wxPoint p = event.GetPosition();
  switch (where) {
    case kCells: {
      // The event gives a place in the window; YToRow and XToCol need one in the whole scrolled
      // grid, and give -1 outside the cells.
      const wxPoint u = CalcUnscrolledPosition(p);
      const int r = YToRow(u.y), c = XToCol(u.x);
      m_mouseRow = r < 0 ? -1 : r + 1;
      m_mouseCol = c < 0 ? -1 : c + 1;
      break;
    }
    case kColLabels: {
      const int c = XToCol(CalcUnscrolledPosition(p).x);
      m_mouseRow = 0;
      m_mouseCol = c < 0 ? -1 : c + 1;
      break;
    }
    case kRowLabels: {
      const int r = YToRow(CalcUnscrolledPosition(p).y);
      m_mouseRow = r < 0 ? -1 : r + 1;
      m_mouseCol = 0;
      break;
    }
    default:
      m_mouseRow = 0;
      m_mouseCol = 0;
  }
}

void GridCtrl::FireMouse(wxEventType type, const wxMouseEvent& e, wxWindow* from) {
  GridCtrlMouseEvent event(type, GetId());
  event.SetEventObject(this);
  if (e.LeftUp() || e.LeftDClick())
    event.button = 1;
  else if (e.RightUp())
    event.button = 2;
  else if (e.MiddleUp())
    event.button = 4;
  // Shift and Control together give 3.
  event.shift = (e.ShiftDown() ? 1 : 0) | (e.ControlDown() ? 2 : 0) | (e.AltDown() ? 4 : 0);
  // The position came relative to one of wxGrid's inner windows; handlers get it relative to the
  // whole control.
  const wxPoint p = ScreenToClient(from->ClientToScreen(e.GetPosition()));
  event.x = p.x;
  event.y = p.y;
  ProcessWindowEvent(event);
}
