/*
 * Decides what a right-click on a grid selects and what its menu then offers. ContextMenuSelection
 * works out the new selection, which the caller puts back into the input before asking
 * ContextMenuItems for the texts and enabled states. Both work on plain values and change nothing
 * outside their results.
 */
#include "results/GridMenuRules.h"

#include <algorithm>

#include "common/LogFont.h"
#include "common/StringHelpers.h"

GridSelection ContextMenuSelection(const GridMenuInput& in) {
  GridSelection s{in.curRow, in.selEndRow, in.curCol, in.selEndCol};
  if (in.keyboard || in.mouseRow < 0 || in.mouseCol < 0) return s;
  // At least 1, so that a grid without data rows never gets a selection ending on the header row.
  const std::int64_t lastRow = std::max<std::int64_t>(in.rowCount - 1, 1);
  const int lastCol = std::max(in.colCount - 1, 1);
  const std::int64_t r1 = std::min(in.curRow, in.selEndRow), r2 = std::max(in.curRow, in.selEndRow);
  const int c1 = std::min(in.curCol, in.selEndCol), c2 = std::max(in.curCol, in.selEndCol);
  const bool several = r1 != r2 || c1 != c2;
  const bool inside = in.mouseRow >= r1 && in.mouseRow <= r2 && in.mouseCol >= c1 && in.mouseCol <= c2;
  if (several && inside) return s;

  if (in.mouseRow == 0 && in.mouseCol == 0) {
    s = {1, lastRow, 1, lastCol};
  } else if (in.mouseCol == 0) {
    // Column 0 lies outside any selection of data cells, so the test above misses this case: with
    // rows 3 to 5 selected whole, a click on row number 4 keeps all three.
    const bool rowSelected = in.mouseRow >= r1 && in.mouseRow <= r2 && c1 == 1 && c2 == lastCol;
    if (!rowSelected) s = {in.mouseRow, in.mouseRow, 1, lastCol};
  } else {
    const bool columnSelected = in.curCol == in.mouseCol && in.selEndRow == lastRow &&
                                in.selEndCol <= 1 && in.rowCount > 2;
    if (!columnSelected) s = {1, lastRow, in.mouseCol, in.mouseCol};
    // A click on a data cell replaces the column set above; only a header click keeps it.
    if (in.mouseRow >= 1) s = {in.mouseRow, in.mouseRow, in.mouseCol, in.mouseCol};
  }
  return s;
}

std::string MenuColumnName(const std::string& name) {
  // Cut before "&" is doubled, so that the limit counts the name's own characters and no pair is
  // split. A single "&" would mark an access key: "R&D" becomes "R&&D".
  std::string shown = kv::TruncateCodePoints(name, 30);
  if (shown.size() < name.size()) shown += "...";
  return ReplaceAll(shown, "&", "&&");
}

GridMenuItems ContextMenuItems(const GridMenuInput& in, const std::string& mouseName,
                               const std::string& mouseMark, const std::string& selectionName) {
  GridMenuItems items;
  if (!in.keyboard && !in.filling && in.mouseCol > 0 && in.mouseRow == 0 && in.rowCount > 2) {
    const std::string name = MenuColumnName(mouseName);
    const std::string prefix = name.empty() ? "Sort" : "Sort '" + name + "'";
    items.sortAscending = prefix + " &Ascending";
    items.sortDescending = prefix + " &Descending";
    // The order that the header's mark already shows is not offered again.
    items.sortAscendingEnabled = mouseMark != " >";
    items.sortDescendingEnabled = mouseMark != " <";
  }
  const bool severalRows = in.curRow != in.selEndRow;
  const bool corner = !in.keyboard && in.mouseRow == 0 && in.mouseCol == 0 && in.rowCount > 2;
  // A header click can select a whole column, hence several rows, but gets the column's own sort
  // items instead.
  if (!in.filling && ((severalRows && (in.keyboard || in.mouseRow > 0)) || corner)) {
    const std::string name = MenuColumnName(selectionName);
    items.sortSelectionAscending =
        (name.empty() ? std::string("Sort Se&lection") : "Sort Se&lection by '" + name + "'") + " Ascending";
    items.sortSelectionDescending =
        (name.empty() ? std::string("Sort Selec&tion") : "Sort Selec&tion by '" + name + "'") + " Descending";
    items.sortSelectionEnabled = true;
  }
  if (in.hasRows) {
    items.copyEnabled = true;
    items.viewContentsEnabled = in.curRow == in.selEndRow && in.curCol == in.selEndCol;
  }
  return items;
}
