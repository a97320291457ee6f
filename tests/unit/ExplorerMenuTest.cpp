// The explorer's popups per node kind and the rules that gray their items.
#include <gtest/gtest.h>

#include "explorer/ExplorerMenu.h"
#include "explorer/SchemaItems.h"

using namespace explorercmd;

namespace {

// Checks two lookups: the popup number of a node kind with that popup's items, and the set of
// command ids that a menu state grays. Most tests take a state from Connected, change the fields
// that matter and ask through Gray whether a command is in the set. Gray computes the set anew on
// each call, so a state can be changed between assertions, and later assertions build on the
// earlier changes.
bool Gray(const ExplorerMenuState& s, int id) { return ExplorerGrayedCommands(s).count(id) != 0; }

// Baseline: connected, one node selected, already expanded once. The capability and DBMS flags
// keep their defaults, so a test expecting a command to be gray for lack of a capability relies on
// those defaults being false.
ExplorerMenuState Connected(int kind) {
  ExplorerMenuState s;
  s.kind = kind;
  s.bConnected = true;
  s.nSelected = 1;
  s.bExpandedOnce = true;
  return s;
}

TEST(ExplorerMenu, PopupsOfKinds) {
  // Pairs of node kind and popup number. Several kinds share a popup: 3, 19 and 14 all give 4. The
  // kinds are raw numbers, so the table does not follow a renumbering of the kKind constants.
  const std::pair<int, int> cases[] = {{0, 0},  {18, 0}, {1, 1},  {2, 2},  {25, 2}, {28, 2}, {9, 3},  {34, 3},
                                       {3, 4},  {19, 4}, {14, 4}, {4, 5},  {16, 5}, {17, 5}, {15, 6}, {6, 7},
                                       {22, 7}, {8, 8}};
  for (auto [kind, popup] : cases) EXPECT_EQ(ExplorerPopupOfKind(kind), popup) << kind;
  // The table popup opens rows under "&Open", the column popup under "&Select".
  auto table = ExplorerPopupItems(4);
  // Stops the test here on an empty list, before table[0] is indexed.
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table[0].text, "&Open");
  EXPECT_EQ(table[0].submenu[0].id, kOpenReturnTop);
  EXPECT_EQ(table[0].submenu[1].id, kOpenReturnAll);
  auto column = ExplorerPopupItems(5);
  EXPECT_EQ(column[0].text, "&Select");
  EXPECT_EQ(column[0].submenu[0].id, kSelectReturnTop);
}

TEST(ExplorerMenu, ColumnsOfAMultiSelection) {
  ExplorerMenuState s = Connected(kKindColumn);
  // With two columns selected, commands that work on a list stay available, while those about one
  // single column turn gray.
  s.nSelected = 2;
  for (int id : {kSelectReturnAll, kSelectReturnTop, kCopy, kSaveAsExport, kSaveAsHtml}) EXPECT_FALSE(Gray(s, id)) << id;
  for (int id : {kDependencies, kFind, kColumnPermissions, kProperties}) EXPECT_TRUE(Gray(s, id)) << id;
  s.nSelected = 0;
  for (int id : {kSelectReturnAll, kSelectReturnTop, kCopy, kSaveAsExport}) EXPECT_TRUE(Gray(s, id)) << id;
  s.nSelected = 1;
  EXPECT_FALSE(Gray(s, kFind));
  EXPECT_TRUE(Gray(s, kDependencies));  // only where procedure dependencies can be shown
  s.bCanShowProcDependencies = true;
  EXPECT_FALSE(Gray(s, kDependencies));
}

TEST(ExplorerMenu, WhileABatchRuns) {
  // Running and never expanded are set together, so the five grayed commands are pinned for the
  // combination, not for either condition alone.
  ExplorerMenuState folder = Connected(kKindTablesFolder);
  folder.bExecuting = true;
  folder.bExpandedOnce = false;
  EXPECT_FALSE(Gray(folder, kProperties));
  for (int id : {kRefresh, kFind, kFilterSettings, kFolderSortAsc, kFolderSortDesc}) EXPECT_TRUE(Gray(folder, id)) << id;

  ExplorerMenuState table = Connected(kKindTable);
  table.bExecuting = true;
  // Both capabilities are switched on so that only the running batch can gray the definition and
  // dependencies commands.
  table.bCanScriptTableDefinition = table.bCanShowDependencies = true;
  for (int id : {kOpenReturnAll, kOpenReturnTop, kTableDefinition, kDependencies, kSaveAsExport, kSaveAsHtml,
                 kRelationships, kIndexes, kTablePermissions, kProperties})
    EXPECT_TRUE(Gray(table, id)) << id;
  EXPECT_FALSE(Gray(table, kCopy));

  // Not connected: the root has no connection string or properties.
  ExplorerMenuState root;
  // Built without Connected, so bConnected keeps its default.
  root.kind = kKindRoot;
  EXPECT_TRUE(Gray(root, kConnectionString));
  EXPECT_TRUE(Gray(root, kProperties));
  EXPECT_FALSE(Gray(Connected(kKindRoot), kConnectionString));
}

TEST(ExplorerMenu, CapabilitiesAndSortStates) {
  ExplorerMenuState table = Connected(kKindTable);
  EXPECT_TRUE(Gray(table, kTableDefinition));
  EXPECT_TRUE(Gray(table, kDependencies));
  EXPECT_TRUE(Gray(table, kTableRestoreOrder));
  EXPECT_FALSE(Gray(table, kTableSortColumnsAsc));
  // The Db2 flag alone opens dependencies for a table, though bCanShowDependencies stays unset;
  // the same flag does not open them for a procedure below.
  table.bDbmsDb2 = true;
  EXPECT_FALSE(Gray(table, kDependencies));
  ExplorerMenuState proc = Connected(kKindProcedure);
  proc.bDbmsDb2 = true;
  EXPECT_TRUE(Gray(proc, kDependencies));
  EXPECT_TRUE(Gray(proc, kObjectDefinition));
  proc.bCanShowObjectText = true;
  EXPECT_FALSE(Gray(proc, kObjectDefinition));
  ExplorerMenuState view = Connected(kKindView);
  view.bDbmsInformix = true;
  EXPECT_FALSE(Gray(view, kDependencies));

  // The sort order is part of the node kind: the command for the order already in force is gray,
  // and restoring becomes possible.
  EXPECT_TRUE(Gray(Connected(kKindTableSortedAsc), kTableSortColumnsAsc));
  EXPECT_FALSE(Gray(Connected(kKindTableSortedAsc), kTableRestoreOrder));
  EXPECT_TRUE(Gray(Connected(kKindViewSortedDesc), kViewSortColumnsDesc));
  EXPECT_TRUE(Gray(Connected(kKindViewsFolderAsc), kFolderSortAsc));
  EXPECT_TRUE(Gray(Connected(kKindViewsFolderDesc), kFolderSortDesc));
  EXPECT_TRUE(Gray(Connected(kKindViewsFolder), kFolderRestoreOrder));
  EXPECT_TRUE(Gray(Connected(kKindViewsFolder), kFilterRemove));
  ExplorerMenuState filtered = Connected(kKindViewsFolder);
  filtered.bFolderHasFilter = true;
  EXPECT_FALSE(Gray(filtered, kFilterRemove));
  ExplorerMenuState procs = Connected(kKindProceduresFolder);
  // Without SQL procedures even kRefresh is gray, although the folder is connected and was
  // expanded.
  procs.bHasSQLProcedures = false;
  for (int id : {kFilterSettings, kFilterRemove, kFolderSortAsc, kRefresh}) EXPECT_TRUE(Gray(procs, id)) << id;
}

}  // namespace
