/*
 * Gives command numbers names that menu and update handlers share, so a binding and a switch label
 * refer to the same value. Most numbers pass through kvid::WindowId at compile time, which lets
 * the constants serve as case labels, as in the editor's OnTextCommand. Two ids used in one switch
 * must differ, or the switch does not compile. The editor binds its commands one by one or from
 * explicit lists, so nothing there relies on neighbouring numbers.
 */
#pragma once
// Command and control ids that the query window's bars, menus and keys use: the program's
// command numbers as window ids (see resources/CommandIds.h); other parts of the program bind
// their handlers to the same ids.
#include "resources/CommandIds.h"

namespace qwid {

constexpr int kQueryWithCurrentConnection = kvid::WindowId(32805);
constexpr int kFileOpen = kvid::WindowId(57601);
constexpr int kFilesWithConnection = kvid::WindowId(33124);
constexpr int kFileSave = kvid::WindowId(57603);
constexpr int kFileSaveAs = kvid::WindowId(57604);
constexpr int kFileSaveAll = kvid::WindowId(32858);
// The editor binds this id and the next two in BindPrintCommands; all three stay enabled, and the
// preview one also carries a tick while a preview is shown.
constexpr int kFilePrint = kvid::WindowId(57607);
constexpr int kFilePrintDirect = kvid::WindowId(57608);
constexpr int kFilePrintPreview = kvid::WindowId(57609);
constexpr int kEditClearAll = kvid::WindowId(57633);
constexpr int kEditCopy = kvid::WindowId(57634);
constexpr int kEditCut = kvid::WindowId(57635);
constexpr int kEditFind = kvid::WindowId(57636);
constexpr int kEditPaste = kvid::WindowId(57637);
constexpr int kEditSelectAll = kvid::WindowId(57642);
constexpr int kFindInFiles = kvid::WindowId(33014);
constexpr int kStopFindInFiles = kvid::WindowId(33015);
constexpr int kObjectExplorer = kvid::WindowId(32833);
constexpr int kOutput = kvid::WindowId(208);
constexpr int kResultsInText = kvid::WindowId(32829);
constexpr int kCurrentConnectionOptions = kvid::WindowId(32856);
constexpr int kFocusCatalog = kvid::WindowId(116);
constexpr int kNextPane = kvid::WindowId(32906);
constexpr int kPreviousPane = kvid::WindowId(32907);
constexpr int kParse = kvid::WindowId(32832);
constexpr int kRetrieveNativeSql = kvid::WindowId(32976);
constexpr int kReconnect = kvid::WindowId(33104);
constexpr int kDisconnect = kvid::WindowId(33105);
// An All id cannot be computed from the single one: 33104 to 33115 is 11 apart for reconnecting,
// but 33105 to 33114 is 9 for disconnecting.
constexpr int kReconnectAll = kvid::WindowId(33115);
constexpr int kDisconnectAll = kvid::WindowId(33114);
constexpr int kChangeConnection = kvid::WindowId(33107);
constexpr int kChangeConnectionString = kvid::WindowId(33157);
constexpr int kExecute = kvid::WindowId(32773);
constexpr int kExecuteAndSaveAs = kvid::WindowId(33070);
constexpr int kExportFiles = kvid::WindowId(33159);
constexpr int kHtmlFiles = kvid::WindowId(33160);
constexpr int kCancelQuery = kvid::WindowId(32800);
constexpr int kCommit = kvid::WindowId(33087);
constexpr int kRollback = kvid::WindowId(33088);
constexpr int kCommitAll = kvid::WindowId(33116);
constexpr int kRollbackAll = kvid::WindowId(33117);
// The four grid numbers go up in steps of two and not in grid order: last (32794) comes before
// first (32796).
constexpr int kPreviousGrid = kvid::WindowId(32790);
constexpr int kNextGrid = kvid::WindowId(32792);
constexpr int kLastGrid = kvid::WindowId(32794);
constexpr int kFirstGrid = kvid::WindowId(32796);
constexpr int kGoToGrid = kvid::WindowId(32893);
constexpr int kMessagesOrGrid = kvid::WindowId(32814);
// kArrangeAll below is this same constant, so a handler bound to either name receives both
// commands and cannot tell them apart by id.
constexpr int kQuickWindows = kvid::WindowId(33097);
constexpr int kWordWrap = kvid::WindowId(32905);
constexpr int kMatchBrace = kvid::WindowId(32951);
constexpr int kGoToErrorBatchOrTag = kvid::WindowId(32935);
constexpr int kOpenFileCurrentConnection = kvid::WindowId(33150);
constexpr int kOpenFileChangedConnection = kvid::WindowId(33151);
constexpr int kOpenFileDisconnected = kvid::WindowId(33152);
constexpr int kOpenFileLocation = kvid::WindowId(33170);
constexpr int kEditorFont = kvid::WindowId(32806);
constexpr int kWindowList = kvid::WindowId(117);
// Used as it stands, without the kvid::WindowId conversion that the ids above go through.
constexpr int kCatalogCombo = 1174;

// Commands of the query window's menu bar, keys and context menus that the lines above do not
// name yet. A command stands greyed until a handler on its route enables it (see
// querywin/ui/CommandRouting.cpp).
constexpr int kEditReplace = kvid::WindowId(57641);
constexpr int kEditFindNext = kvid::WindowId(57640);
constexpr int kEditFindPrevious = kvid::WindowId(33061);
// From here to kUncommentSelection the editor enables the commands only while text is selected.
// They are bound through kSelectionCommands in QryViewText.cpp, so an id added to this group has
// to be listed there too.
constexpr int kMakeUppercase = kvid::WindowId(32783);
constexpr int kMakeLowercase = kvid::WindowId(32784);
constexpr int kTabifySelection = kvid::WindowId(32816);
constexpr int kUntabifySelection = kvid::WindowId(32817);
constexpr int kIncreaseIndent = kvid::WindowId(32952);
constexpr int kDecreaseIndent = kvid::WindowId(32953);
constexpr int kCommentDashes = kvid::WindowId(32954);
constexpr int kCommentBlock = kvid::WindowId(32955);
constexpr int kUncommentSelection = kvid::WindowId(32956);
constexpr int kRefresh = kvid::WindowId(32830);
constexpr int kProperties = kvid::WindowId(32845);
constexpr int kNextErrorBatch = kvid::WindowId(32936);
constexpr int kPrevErrorBatch = kvid::WindowId(32937);
constexpr int kViewContents = kvid::WindowId(202);
constexpr int kOdbcDriverInformation = kvid::WindowId(32798);
// The Arrange submenu of Quick Windows ("All" shares its number with the Quick Windows button).
constexpr int kArrangeAll = kQuickWindows;
// The numbers do not follow the order of the names: a range from this one to kArrangeDisconnected,
// 33130 to 33132, would miss 33133 to 33136, so the ids have to be bound singly.
constexpr int kArrangeRunningQueries = kvid::WindowId(33130);
constexpr int kArrangeCanceledQueries = kvid::WindowId(33135);
constexpr int kArrangePendingTransactions = kvid::WindowId(33133);
constexpr int kArrangeFindInFilesResults = kvid::WindowId(33134);
constexpr int kArrangeConnected = kvid::WindowId(33136);
constexpr int kArrangeDisconnected = kvid::WindowId(33132);

}  // namespace qwid
