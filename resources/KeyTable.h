#pragma once
// The program's one key table: the keys of every command, as menus show them after the tab.
// The query window's key handling carries them out wherever the focus is in the window (see
// querywin/ui/CommandRouting.cpp); a command may have several keys, the first is the one
// context menus show. Command numbers as in CommandIds.h.
#include "resources/CommandIds.h"

namespace kvid {

struct KeyText {
  const char* keys;
  int command;
};

inline constexpr KeyText kKeyTable[] = {
    // New windows, files and the window list (the main frame's commands).
    {"Ctrl+N", WindowId(32805)},  // QueryWithCurrentConnection
    {"Ctrl+Shift+N", WindowId(33145)},  // NewQueryWithChangedConnection
    {"Ctrl+T", WindowId(32984)},  // NewQueryDataSources
    {"Ctrl+Alt+G", WindowId(33074)},  // NewQueryConnectionString
    {"Ctrl+Shift+D", WindowId(33137)},  // NewQueryDisconnected
    {"Ctrl+O", WindowId(57601)},  // FileOpen
    {"Ctrl+Shift+O", WindowId(33124)},  // FilesWithConnection
    {"Ctrl+F4", WindowId(32785)},  // WindowClose
    {"Ctrl+Shift+F4", WindowId(32772)},  // WindowCloseAll
    {"Ctrl+G", WindowId(32809)},  // GoToLine
    {"Ctrl+Tab", WindowId(32821)},  // WindowNext
    {"Ctrl+Shift+Tab", WindowId(32822)},  // WindowPrevious
    {"Ctrl+W", WindowId(117)},  // WindowList
    {"F1", WindowId(32808)},  // HelpReadme
    // Documents and printing.
    {"Ctrl+S", WindowId(57603)},  // FileSave
    {"Ctrl+Shift+S", WindowId(32858)},  // FileSaveAll
    {"Ctrl+P", WindowId(57607)},  // FilePrint
    {"Ctrl+Shift+P", WindowId(57608)},  // FilePrintDirect
    // Editing, finding.
    {"Ctrl+X", WindowId(57635)},  // EditCut
    {"Ctrl+C", WindowId(57634)},  // EditCopy
    {"Ctrl+V", WindowId(57637)},  // EditPaste
    {"Ctrl+A", WindowId(57642)},  // EditSelectAll
    {"Ctrl+Shift+Del", WindowId(57633)},  // EditClearAll
    {"Ctrl+F", WindowId(57636)},  // EditFind
    {"F3", WindowId(57640)},  // EditFindNext
    {"Shift+F3", WindowId(33061)},  // EditFindPrevious
    {"Ctrl+H", WindowId(57641)},  // EditReplace
    {"Ctrl+Shift+F", WindowId(33014)},  // FindInFiles
    {"Ctrl+Shift+U", WindowId(32783)},  // MakeUppercase
    {"Ctrl+U", WindowId(32784)},  // MakeLowercase
    {"Ctrl+B", WindowId(32816)},  // TabifySelection
    {"Ctrl+Shift+B", WindowId(32817)},  // UntabifySelection
    {"Ctrl+K", WindowId(32954)},  // CommentDashes
    {"Ctrl+*", WindowId(32955)},  // CommentBlock
    {"Ctrl+Shift+K", WindowId(32956)},  // UncommentSelection
    {"Ctrl+]", WindowId(32951)},  // MatchBrace
    {"F7", WindowId(32905)},  // WordWrap
    {"F8", WindowId(32830)},  // Refresh
    {"Alt+Enter", WindowId(32845)},  // Properties
    // Panes and views.
    {"Ctrl+Alt+L", WindowId(32833)},  // ObjectExplorer
    {"Ctrl+M", WindowId(32833)},  // ObjectExplorer
    {"Ctrl+Alt+O", WindowId(208)},  // Output
    {"Ctrl+R", WindowId(32829)},  // ResultsInText
    {"F6", WindowId(32906)},  // NextPane
    {"Shift+F6", WindowId(32907)},  // PreviousPane
    {"Alt+D", WindowId(116)},  // FocusCatalog
    {"Ctrl+1", WindowId(32790)},  // PreviousGrid
    {"Ctrl+2", WindowId(32792)},  // NextGrid
    {"Ctrl+3", WindowId(32796)},  // FirstGrid
    {"Ctrl+4", WindowId(32794)},  // LastGrid
    {"Ctrl+D", WindowId(32893)},  // GoToGrid
    {"Ctrl+Alt+M", WindowId(32814)},  // MessagesOrGrid
    {"F4", WindowId(32936)},  // NextErrorBatch
    {"Shift+F4", WindowId(32937)},  // PrevErrorBatch
    // Running SQL.
    {"F5", WindowId(32773)},  // Execute
    {"Ctrl+E", WindowId(32773)},  // Execute
    {"Alt+X", WindowId(32773)},  // Execute
    {"Ctrl+F5", WindowId(33070)},  // ExecuteAndSaveAs
    {"Alt+Pause", WindowId(32800)},  // CancelQuery
    {"Alt+Break", WindowId(32800)},  // CancelQuery
    {"Ctrl+Alt+Q", WindowId(32832)},  // Parse
    {"Ctrl+Shift+Q", WindowId(32976)},  // RetrieveNativeSql
    // The connection and its transactions.
    {"F9", WindowId(33104)},  // Reconnect
    {"F11", WindowId(33105)},  // Disconnect
    {"Ctrl+Shift+F9", WindowId(33115)},  // ReconnectAll
    {"Ctrl+Shift+F11", WindowId(33114)},  // DisconnectAll
    {"Ctrl+Shift+G", WindowId(33107)},  // ChangeConnection
    {"Ctrl+Shift+H", WindowId(33157)},  // ChangeConnectionString
    {"Ctrl+J", WindowId(33087)},  // Commit
    {"Ctrl+Shift+J", WindowId(33088)},  // Rollback
    // Arranging windows.
    {"Ctrl+Q", WindowId(33097)},  // ArrangeAll
};

// The first key of a command ("" for none).
inline const char* KeysOfCommand(int command) {
  for (const KeyText& k : kKeyTable)
    if (k.command == command) return k.keys;
  return "";
}

}  // namespace kvid
