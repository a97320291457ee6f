/*
 * Turns a tree node's kind and the session state into a context menu through lookups that meet
 * only in the command ids. ExplorerPopupOfKind picks a popup number, ExplorerPopupItems builds the
 * items of that number, and ExplorerGrayedCommands works out the ids to gray without looking at
 * the popup. The gray set can therefore hold ids that the open popup doesn't show. A new kind has
 * to be entered both in the popup mapping and in the kind lists of the graying rules. Nothing is
 * kept between calls.
 */
#include "explorer/ExplorerMenu.h"

#include <initializer_list>

#include "explorer/SchemaItems.h"

using namespace explorercmd;

namespace {

bool In(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

ExplorerMenuItem Cmd(const char* text, int id) { return {text, id, {}}; }
ExplorerMenuItem Sep() { return {}; }
// A submenu has id 0 just like a separator, so id 0 alone doesn't identify a separator; the empty
// text does.
ExplorerMenuItem Sub(const char* text, std::vector<ExplorerMenuItem> items) { return {text, 0, std::move(items)}; }

}  // namespace

// Kinds that differ only in their sort order share a popup: 19 and 20 open popup 4 like kind 3,
// and 21 and 22 open popup 7 like kind 6. A kind in none of the lists falls through to popup 0,
// which offers just Find.
int ExplorerPopupOfKind(int kind) {
  if (In(kind, {0, 18})) return 0;
  if (kind == 1) return 1;
  if (In(kind, {2, 5, 7, 23, 24, 25, 26, 27, 28})) return 2;
  if (In(kind, {9, 11, 13, 29, 30, 31, 32, 33, 34})) return 3;
  if (In(kind, {3, 10, 12, 14, 19, 20})) return 4;
  if (In(kind, {4, 16, 17})) return 5;
  if (kind == 15) return 6;
  if (In(kind, {6, 21, 22})) return 7;
  if (kind == 8) return 8;
  return 0;
}

std::vector<ExplorerMenuItem> ExplorerPopupItems(int popup) {
  // Built before the switch because popups 4, 5 and 7 share it.
  const auto saveAs = Sub("Save &As", {Cmd("&Export Files...", kSaveAsExport), Cmd("&HTML Files...", kSaveAsHtml)});
  switch (popup) {
    case 0:
      return {Cmd("&Find...", kFind)};
    case 1:
      return {Cmd("&Expand All", kExpandAll), Cmd("C&ollapse All", kCollapseAll), Sep(), Cmd("&Find...", kFind), Sep(),
              Cmd("Refres&h", kRefresh), Sep(), Cmd("&Connection String", kConnectionString),
              Cmd("&Properties", kProperties)};
    case 2:
    case 3:
      return {Sub("F&ilter", {Cmd("Sett&ings...", kFilterSettings), Cmd("&Remove", kFilterRemove)}), Sep(),
              Cmd("&Find...", kFind), Sep(), Cmd("Sor&t Ascending", kFolderSortAsc),
              Cmd("Sort D&escending", kFolderSortDesc), Cmd("Restore Ori&ginal Order", kFolderRestoreOrder), Sep(),
              Cmd("Refres&h", kRefresh), Sep(), Cmd("&Properties", kProperties)};
    case 4:
      return {Sub("&Open", {Cmd("Return &Top...", kOpenReturnTop), Cmd("Return &All Rows", kOpenReturnAll)}),
              Cmd("&Definition", kTableDefinition), Cmd("Dependencie&s", kDependencies), Sep(), Cmd("&Copy", kCopy),
              Cmd("&Find...", kFind), Sep(), Cmd("Sor&t Columns Ascending", kTableSortColumnsAsc),
              Cmd("Sort Columns D&escending", kTableSortColumnsDesc),
              Cmd("Restore Ori&ginal Order", kTableRestoreOrder), Sep(), saveAs, Sep(),
              Cmd("&Relationships", kRelationships), Cmd("&Indexes", kIndexes),
              Cmd("Per&missions", kTablePermissions), Cmd("&Properties", kProperties)};
    case 5:
      return {Sub("&Select", {Cmd("Return &Top...", kSelectReturnTop), Cmd("Return &All Rows", kSelectReturnAll)}),
              Cmd("Dependencie&s", kDependencies), Sep(), Cmd("&Copy", kCopy), Cmd("&Find...", kFind), Sep(), saveAs,
              Sep(), Cmd("Per&missions", kColumnPermissions), Cmd("&Properties", kProperties)};
    case 6:
      return {Cmd("&Copy", kCopy), Cmd("&Find...", kFind), Sep(), Cmd("&Properties", kProperties)};
    case 7:
      // Uses the view sort ids and kObjectDefinition where popup 4 has the table ones, so the two
      // can be grayed apart. The Open ids are the same in both, so one rule covers them.
      return {Sub("&Open", {Cmd("Return &Top...", kOpenReturnTop), Cmd("Return &All Rows", kOpenReturnAll)}),
              Cmd("&Definition", kObjectDefinition), Cmd("Dependencie&s", kDependencies), Sep(), Cmd("&Copy", kCopy),
              Cmd("&Find...", kFind), Sep(), Cmd("Sor&t Columns Ascending", kViewSortColumnsAsc),
              Cmd("Sort Columns D&escending", kViewSortColumnsDesc), Cmd("Restore Ori&ginal Order", kViewRestoreOrder),
              Sep(), saveAs, Sep(), Cmd("&Indexes", kIndexes), Cmd("Per&missions", kTablePermissions),
              Cmd("&Properties", kProperties)};
    case 8:
      return {Cmd("&Definition", kObjectDefinition), Cmd("Dependencie&s", kDependencies), Sep(), Cmd("&Copy", kCopy),
              Cmd("&Find...", kFind), Sep(), Cmd("&Properties", kProperties)};
    // A number outside 0 to 8 gives an empty menu.
    default:
      return {};
  }
}

// The rules run in order and add to one set, so a command is gray as soon as one rule objects to
// it. A later rule can't enable a command by leaving it out; that takes an erase.
std::set<int> ExplorerGrayedCommands(const ExplorerMenuState& s) {
  std::set<int> gray;
  const int k = s.kind;
  // Find in Files counts as busy for the first part of rule 5 only. The stricter parts test
  // bExecuting alone.
  const bool busy = s.bExecuting || s.bFindInFiles;

  // 0. Filter and folder items.
  if (s.bConnected && !s.bExecuting && !(In(k, {7, 27, 28}) && !s.bHasSQLProcedures)) {
    if (!s.bFolderHasFilter) gray.insert(kFilterRemove);
  } else {
    // Applied whatever the kind is. kRefresh is shared with popup 1, so the connection node loses
    // it here too.
    gray.insert({kFilterSettings, kFilterRemove, kFolderSortAsc, kFolderSortDesc, kFolderRestoreOrder, kRefresh});
  }
  // 1. Table definitions.
  if (In(k, {3, 10, 12, 14, 19, 20}) && !s.bCanScriptTableDefinition) gray.insert(kTableDefinition);
  // 2. Dependencies of objects.
  if (In(k, {3, 6, 8, 10, 12, 14, 19, 20, 21, 22})) {
    // In these cases bCanShowDependencies is ignored. With bDbmsDb2 set and that flag false, kind
    // 3 keeps Dependencies while kind 8 loses it. Rule 5 can still gray it afterwards.
    const bool leftAlone = (s.bDbmsDb2 && k != 8) || (s.bDbmsInformix && In(k, {6, 21, 22}));
    if (!leftAlone && !s.bCanShowDependencies) gray.insert(kDependencies);
  }
  // 3. Object texts.
  if (In(k, {6, 8, 21, 22}) && !s.bCanShowObjectText) gray.insert(kObjectDefinition);
  // 4. Columns and the selection.
  if (In(k, {4, 16, 17})) {
    if (!s.bCanShowProcDependencies) gray.insert(kDependencies);
    // Zero and several both count as "not one". With 2 selected, Select, Copy and Save As stay
    // usable; with 0 the next line runs as well, and together they gray every command of popup 5.
    if (s.nSelected != 1) gray.insert({kDependencies, kFind, kColumnPermissions, kProperties});
    if (s.nSelected == 0) gray.insert({kSelectReturnAll, kSelectReturnTop, kCopy, kSaveAsExport, kSaveAsHtml});
  }
  // 5. Not connected, or busy.
  bool skipSortRule = false;
  if (!s.bConnected || busy) {
    if (k == 1 && !s.bConnected) gray.insert({kConnectionString, kProperties});
    if (s.bExecuting) gray.insert({kExpandAll, kFind, kRefresh});
    gray.insert({kOpenReturnAll, kOpenReturnTop, kSelectReturnAll, kSelectReturnTop, kTableDefinition, kDependencies,
                 kObjectDefinition, kSaveAsExport, kSaveAsHtml});
    // During a batch, the kinds left out here (popups 0, 1, 6 and 8) lose nothing beyond the lists
    // above.
    if (s.bExecuting && !In(k, {0, 1, 8, 15, 18})) {
      gray.insert({kRelationships, kIndexes, kTablePermissions, kColumnPermissions, kFolderRestoreOrder});
      // Folders keep Properties during a batch; the other kinds that get here lose it.
      if (IsFolderKind(k))
        gray.erase(kProperties);
      else
        gray.insert(kProperties);
      if (In(k, {2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14}) && !s.bExpandedOnce) {
        if (In(k, {3, 10, 12, 14})) gray.insert({kTableSortColumnsAsc, kTableSortColumnsDesc});
        if (In(k, {2, 5, 7, 9, 11, 13})) gray.insert({kFolderSortAsc, kFolderSortDesc});
        if (k == 6) {
          gray.insert({kViewSortColumnsAsc, kViewSortColumnsDesc, kViewRestoreOrder});
          skipSortRule = true;
        }
      }
    }
  }
  // 6. Sort state.
  if (!skipSortRule) {
    // The kind number itself carries the sort order, and the command for the order already in
    // effect is grayed. Kind 19 loses the ascending sort but keeps the descending one as far as
    // this rule goes.
    if (k == 19) {
      gray.insert(kTableSortColumnsAsc);
    } else if (k == 20) {
      gray.insert(kTableSortColumnsDesc);
    } else if (k == 21) {
      gray.insert(kViewSortColumnsAsc);
    } else if (k == 22) {
      gray.insert(kViewSortColumnsDesc);
    } else {
      // Unsorted kinds are already in their original order, so they lose Restore instead. Among
      // the sorted folder kinds 23 to 34, odd numbers are ascending and even ones descending: 23
      // grays kFolderSortAsc, 24 grays kFolderSortDesc.
      if (In(k, {3, 10, 12, 14})) gray.insert(kTableRestoreOrder);
      if (k == 6) gray.insert(kViewRestoreOrder);
      if (In(k, {23, 25, 27, 29, 31, 33})) gray.insert(kFolderSortAsc);
      if (In(k, {24, 26, 28, 30, 32, 34})) gray.insert(kFolderSortDesc);
      if (In(k, {2, 5, 7, 9, 11, 13})) gray.insert(kFolderRestoreOrder);
    }
  }
  return gray;
}
