#pragma once
// The command ids of the result view's commands, as window ids (see resources/CommandIds.h).
// The editor and the window use several of the same numbers for their own text: the command
// goes to whichever pane has the focus.
#include "resources/CommandIds.h"

namespace resultcmd {

constexpr int kFileSave = kvid::WindowId(57603);            // "&Save\tCtrl+S"
constexpr int kFileSaveAs = kvid::WindowId(57604);          // "Save &As..."
constexpr int kFilePrint = kvid::WindowId(57607);           // "&Print...\tCtrl+P"
constexpr int kFilePrintDirect = kvid::WindowId(57608);     // Ctrl+Shift+P
constexpr int kFilePrintPreview = kvid::WindowId(57609);    // "Print Pre&view"
constexpr int kEditCopy = kvid::WindowId(57634);            // "&Copy\tCtrl+C"
constexpr int kEditFind = kvid::WindowId(57636);            // "&Find...\tCtrl+F"
constexpr int kEditRepeat = kvid::WindowId(57640);          // "F&ind Next\tF3"
constexpr int kFindPrevious = kvid::WindowId(33061);        // "Find &Previous\tShift+F3"
constexpr int kEditSelectAll = kvid::WindowId(57642);       // "&Select All\tCtrl+A"
constexpr int kCopyColumnNames = kvid::WindowId(33065);     // "Copy Column &Name(s)"
constexpr int kCopyNamesAndData = kvid::WindowId(33066);    // "Copy Col&umn Name(s) and Data"
constexpr int kCopyHtml = kvid::WindowId(33163);            // "Copy in &HTML Format"
constexpr int kExportSelection = kvid::WindowId(32803);     // "E&xport Files..."
constexpr int kExportSelectionHtml = kvid::WindowId(33164); // "&HTML Files..."
constexpr int kViewContents = kvid::WindowId(202);          // "&View Contents"
constexpr int kSortSelectionAscending = kvid::WindowId(204);
constexpr int kSortAscending = kvid::WindowId(205);
constexpr int kSortDescending = kvid::WindowId(206);
constexpr int kSortSelectionDescending = kvid::WindowId(207);
constexpr int kSizeSelectedColumns = kvid::WindowId(33153); // "&Selected Column(s)"
constexpr int kSizeAllColumns = kvid::WindowId(33154);      // "&All Columns"
constexpr int kSizeRowNumberColumn = kvid::WindowId(33155); // "&Row Number Column"
constexpr int kGoToErrorBatchOrTag = kvid::WindowId(32935); // "&Go to Error Batch/Tag"
constexpr int kOpenFileCurrentConnection = kvid::WindowId(33150);
constexpr int kOpenFileChangedConnection = kvid::WindowId(33151);
constexpr int kOpenFileDisconnected = kvid::WindowId(33152);
constexpr int kOpenFileLocation = kvid::WindowId(33170);
constexpr int kRefresh = kvid::WindowId(32830);             // "Refres&h\tF8"

}  // namespace resultcmd
