#pragma once
// One result grid of a query window: the grid control over the store of one result set, with
// the operations the result pane, the result view and the workers' window side call it by.
//
// Row 0 is the header row, column 0 the row-number column; the counts include both. Sizes
// offered here are in twips (1440 per inch of the screen), as the callers keep them.
#include <wx/font.h>

#include <cstdint>
#include <memory>
#include <string>

#include "exec/ExecWindowHost.h"
#include "platform/grid/ui/GridCtrl.h"

// A configured grid font: size in points x 10000 (0: none configured).
struct GridFontSetting {
  std::string faceName;
  std::int64_t sizeCy = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int weight = 400;
  int charset = 0;
};

class CMSHFlexGrid : public GridCtrl {
 public:
  // The control id of every result grid.
  static constexpr int kControlId = 1120;

  CMSHFlexGrid(wxWindow* parent, std::shared_ptr<GridStore> store, const wxRect& rect,
               wxWindowID id = kControlId);

  // The fixed display settings and the font of a new result grid: colours, lines, shape (the
  // store's columns, 2 rows, the header row and the row-number column fixed) and per-column
  // alignment. With no configured font (size 0) the default face and size are used when given.
  void ApplyCreationSettings(const GridFontSetting& font, const std::string& defaultFace,
                             double defaultPoints);

  // The widths of the characters in the font the cells are drawn with, for measuring values
  // on any thread, with the room a cell takes beside its text.
  CharWidths MeasuredCharWidths();

  // A configured font (size not 0) made from `base`: face, size, weight, italic, underline.
  static wxFont FontFromSetting(const GridFontSetting& font, wxFont base);

  long GetRowCount() const { return static_cast<long>(RowCount()); }
  long GetColCount() const { return ColCount(); }
  long GetFirstVisibleRow() const { return FirstVisibleRow(); }
  void SetFirstVisibleRow(long row) { GridCtrl::SetFirstVisibleRow(static_cast<int>(row)); }
  long GetFirstVisibleCol() const { return FirstVisibleCol(); }
  void SetFirstVisibleCol(long col) { GridCtrl::SetFirstVisibleCol(static_cast<int>(col)); }
  long GetCurrentRow() const { return CurrentRow(); }
  void SetCurrentRow(long row) { GridCtrl::SetCurrentRow(static_cast<int>(row)); }
  long GetCurrentCol() const { return CurrentCol(); }
  void SetCurrentCol(long col) { GridCtrl::SetCurrentCol(static_cast<int>(col)); }
  long GetSelEndRow() const { return SelEndRow(); }
  void SetSelEndRow(long row) { GridCtrl::SetSelEndRow(static_cast<int>(row)); }
  long GetSelEndCol() const { return SelEndCol(); }
  void SetSelEndCol(long col) { GridCtrl::SetSelEndCol(static_cast<int>(col)); }
  void SetBackColor(const wxColour& colour);
  void SetSecondBackColor(const wxColour& colour);
  // 0: no scroll bars (while printing); 3: both.
  void SetScrollBars(long which) { SetScrollBarsShown(which != 0); }
  long GetMouseRow() const { return MouseRow(); }
  long GetMouseCol() const { return MouseCol(); }
  long GetRowHeight() const { return RowHeightPx() * TwipsPerPixelY(); }
  long GetColWidth(long col) const { return ColWidthPx(static_cast<int>(col)) * TwipsPerPixelX(); }
  void SetColWidth(long col, long twips);
  wxString GetCellText(long row, long col) const;
  // Empties every cell; the grid keeps its shape.
  void ClearGrid() { ClearCells(); }
  bool IsRowVisible(long row) const { return GridCtrl::IsRowVisible(static_cast<int>(row)); }
  bool IsColVisible(long col) const { return GridCtrl::IsColVisible(static_cast<int>(col)); }
  wxFont GetFont() const { return GridFont(); }
  wxString GetFontName() const { return GridFont().GetFaceName(); }
  // Repaints now.
  void RefreshControl();

  // Twips per pixel of the screen the grid is on.
  int TwipsPerPixelX() const;
  int TwipsPerPixelY() const;

 private:
  // The last measure and the font it was made in: sizing every column measures once.
  CharWidths m_charWidths;
  wxFont m_measuredFont;
};
