#pragma once
// The rules of a result grid's context menu: how a right-click moves the selection to what was
// clicked (the corner cell selects every data cell, a row number its row, a header its column,
// a cell outside a multi-cell selection that cell), and which items the menu offers with which
// texts (the sort items name the column they sort).
#include <cstdint>
#include <string>

struct GridMenuInput {
  bool keyboard = false;  // asked for with the Apps key or Shift+F10
  bool filling = false;   // a run is still writing this grid
  bool hasRows = false;
  std::int64_t mouseRow = -1;  // cell under the mouse (-1: none); row 0 the header row
  int mouseCol = -1;           // column 0 the row numbers
  std::int64_t curRow = 1, selEndRow = 1;
  int curCol = 1, selEndCol = 1;
  std::int64_t rowCount = 2;  // header row included
  int colCount = 2;           // row-number column included
};

struct GridSelection {
  std::int64_t curRow = 1, selEndRow = 1;
  int curCol = 1, selEndCol = 1;
  bool operator==(const GridSelection&) const = default;
};

// Where a right-click leaves the selection.
GridSelection ContextMenuSelection(const GridMenuInput& in);

// How the header of a column is offered: the name and the sort mark it carries (" >", " <" or
// empty).
struct GridMenuItems {
  std::string sortAscending = "Sort &Ascending";
  std::string sortDescending = "Sort &Descending";
  bool sortAscendingEnabled = false;
  bool sortDescendingEnabled = false;
  std::string sortSelectionAscending = "Sort Se&lection Ascending";
  std::string sortSelectionDescending = "Sort Selec&tion Descending";
  bool sortSelectionEnabled = false;
  bool copyEnabled = false;          // Copy, Copy Column Name(s) and Data, Find
  bool viewContentsEnabled = false;  // exactly one cell selected
};

// The items for the selection after the click (`in` carries it). `mouseName`/`mouseMark`: the
// name and mark of the clicked column's header; `selectionName`: the name of the selection's
// first column.
GridMenuItems ContextMenuItems(const GridMenuInput& in, const std::string& mouseName,
                               const std::string& mouseMark, const std::string& selectionName);

// A column name as a menu shows it: at most 30 characters (then "..."), "&" doubled.
std::string MenuColumnName(const std::string& name);
