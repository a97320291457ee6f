#pragma once
// The object explorer's context menus: which popup a node kind opens, its items, and the rules
// that gray them. Command numbers are the program's (the window layer maps them to window
// ids).
#include <set>
#include <string>
#include <vector>

namespace explorercmd {
inline constexpr int kConnectionString = 180;
inline constexpr int kRelationships = 181;
inline constexpr int kIndexes = 182;
inline constexpr int kTablePermissions = 193;
inline constexpr int kColumnPermissions = 194;
inline constexpr int kRefresh = 32830;
inline constexpr int kProperties = 32845;
inline constexpr int kObjectDefinition = 32847;
inline constexpr int kSelectReturnTop = 32863;
inline constexpr int kSelectReturnAll = 32864;
inline constexpr int kOpenReturnAll = 32865;
inline constexpr int kOpenReturnTop = 32866;
inline constexpr int kExpandAll = 33021;
inline constexpr int kCollapseAll = 33022;
inline constexpr int kViewSortColumnsAsc = 33034;
inline constexpr int kViewSortColumnsDesc = 33035;
inline constexpr int kTableSortColumnsAsc = 33036;
inline constexpr int kTableSortColumnsDesc = 33037;
inline constexpr int kTableRestoreOrder = 33038;
inline constexpr int kViewRestoreOrder = 33039;
inline constexpr int kFolderSortAsc = 33040;
inline constexpr int kFolderSortDesc = 33041;
inline constexpr int kFolderRestoreOrder = 33042;
inline constexpr int kFilterSettings = 33057;
inline constexpr int kFilterRemove = 33059;
inline constexpr int kTableDefinition = 33064;
inline constexpr int kDependencies = 33075;
inline constexpr int kSaveAsExport = 33165;
inline constexpr int kSaveAsHtml = 33166;
inline constexpr int kCopy = 57634;
inline constexpr int kFind = 57636;
// Commands of the menu bar the explorer answers while it has the focus.
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFileSaveAll = 32858;
inline constexpr int kFindNext = 57640;
inline constexpr int kFindPrevious = 33061;
inline constexpr int kStopFindInFiles = 33015;
inline constexpr int kFont = 32806;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFilePrintPreview = 57609;
}  // namespace explorercmd

// One item of a popup: a command, a separator (id 0, no text) or a submenu.
struct ExplorerMenuItem {
  std::string text;
  int id = 0;
  std::vector<ExplorerMenuItem> submenu;
};

// The popup a node kind opens (0 to 8), and its items.
int ExplorerPopupOfKind(int kind);
std::vector<ExplorerMenuItem> ExplorerPopupItems(int popup);

// The state the graying rules read.
struct ExplorerMenuState {
  int kind = 0;
  bool bConnected = false;       // the window's connection handle exists
  bool bExecuting = false;       // a batch runs
  bool bFindInFiles = false;     // Find in Files runs
  int nSelected = 0;             // 0, 1 or 2 (two or more)
  bool bExpandedOnce = false;    // the caret node was filled
  bool bFolderHasFilter = false; // the folder has a stored filter with strings
  bool bHasSQLProcedures = true;
  bool bDbmsDb2 = false;
  bool bDbmsInformix = false;
  bool bCanScriptTableDefinition = false;
  bool bCanShowObjectText = false;
  bool bCanShowDependencies = false;
  bool bCanShowProcDependencies = false;
};

// The commands the rules gray for the state.
std::set<int> ExplorerGrayedCommands(const ExplorerMenuState& state);
