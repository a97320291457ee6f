#pragma once
// The commands of a query window's lower pane (the result view): copying the shown text or a
// rectangle of the shown grid (as text, as column names, as an HTML table), saving the text,
// saving and exporting the grid or its selection (delimited text or an HTML page, optionally
// published), and finding in the grid or the text.
//
// The view is an event handler pushed onto the result pane's window, so the commands reach it
// from the grid or the text that has the focus and from the pane itself. Grid contents are read
// from the grid store in the order the grid shows them; nothing is copied out of it first.
#include <sql.h>
#include <sqlext.h>

#include <type_traits>  // before the weak reference, which uses it

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/grid/GridCells.h"
#include "results/GridExport.h"
#include "results/GridFind.h"

class CMSHFlexGrid;
class QueryRunData;
class ResultPanes;
class wxPrintPreview;
class wxPrintout;
class wxStyledTextCtrl;

// An item of a popup menu the view asks its window to show (a separator has command 0 and no
// label; a submenu has children).
struct ResultMenuItem {
  int command = 0;
  std::string label;
  bool enabled = true;
  std::vector<ResultMenuItem> children;
};

// What the result view needs of its query window.
class IResultViewHost {
 public:
  virtual ~IResultViewHost() = default;
  virtual ResultPanes* Panes() const = 0;
  virtual std::shared_ptr<QueryRunData> RunData() const = 0;
  virtual bool IsExecuting() const = 0;
  virtual bool IsFindInFilesRunning() const = 0;
  // The identifier quotes of the connection.
  virtual std::string QuotePrefix() const = 0;
  virtual std::string QuoteSuffix() const = 0;
  // Status pane 0 of the main frame.
  virtual void SetMainStatusText(const std::string& text) = 0;
  // The folder file dialogs start in when no export folder is remembered.
  virtual std::string DefaultFileFolder() = 0;
  // A save-file dialog: the chosen path, empty when cancelled.
  virtual std::string AskSavePath(const std::string& title, const std::string& folder,
                                  const std::string& fileName, const std::string& wildcard,
                                  const std::string& defaultExtension) = 0;
  // The focus back to the query window's active pane; the window's panes repainted.
  virtual void FocusQueryWindow() = 0;
  virtual void RefreshWindow() = 0;
  // The shared find dialog over the result text, and F3 / Shift+F3 in it.
  virtual void OpenTextFind() = 0;
  virtual void FindInText(bool previous) = 0;
  virtual bool CanOpenTextFind() = 0;
  virtual bool CanFindInText() = 0;
  // Closes the find dialog when it searches this window's result text.
  virtual void CloseTextFind() = 0;
  // Shows a popup menu over `window` at `position` (its client coordinates); the chosen item
  // comes back as a menu command through the window.
  virtual void PopupMenu(const std::vector<ResultMenuItem>& items, wxWindow* window,
                         const wxPoint& position) = 0;

  // --- the messages and their sources
  // The messages are Find in Files output, and its lines name only files.
  virtual bool IsFindInFilesOutput() const = 0;
  virtual bool TagPrefixMode() const = 0;
  // The file and line of the Find in Files line under the text's context menu (line -1: none).
  virtual std::string FoundPath() const = 0;
  virtual int FoundLine() const = 0;
  virtual void ForgetFoundLine() = 0;
  // The batch of the run whose tagged error text is `block` becomes the current error: its
  // start in the editor, or -1.
  virtual int FindErrorBatch(const std::string& block) = 0;
  // The editor selects the first line of the batch starting there and becomes active.
  virtual void SelectBatchInEditor(int batchStart) = 0;
  // Opens a file in this window and shows the line (from 1) with the last Find in Files text.
  virtual bool OpenDocumentAtLine(const std::string& path, int line) = 0;
  // A found line's prefix becomes the window's current tag; one the user picked also becomes
  // the place where stepping through the tags began.
  virtual void AddTag(const std::string& path, int line, bool picked) = 0;
  // A new window opens the found file at its line: 0 on this window's connection, 1 on it with
  // its attributes changed, 2 disconnected.
  virtual void OpenFoundFileInNewWindow(int how, const std::string& path, int line) = 0;
  virtual bool IsConnected() const = 0;

  // --- printing
  // The title of the window's document (grid pages carry it with the run's SQL).
  virtual std::string DocumentTitle() const = 0;
  // The window's print preview, shown in place of its panes (it takes `preview`).
  virtual bool IsPreviewing() const = 0;
  virtual void ClosePreview() = 0;
  virtual bool ShowPreview(wxPrintPreview* preview, bool grid) = 0;
  // The result text printed (with the print dialog when `prompt`), and its printout for a
  // preview: the pages of the window's texts, with the document's path or title above them.
  virtual void PrintText(bool prompt) = 0;
  virtual wxPrintout* NewTextPrintout() = 0;
};

// The grid find settings every query window shares: the last confirmed text and options serve
// F3 in every grid. Read from the profile on first use (by rows unless the profile says not).
GridFindOptions& SharedGridFind();

class CResultView : public wxEvtHandler {
 public:
  CResultView(wxWindow* view, IResultViewHost& host);
  ~CResultView() override;

  wxWindow* View() const { return m_view; }
  // The grid laid over the view and visible, or null.
  CMSHFlexGrid* ShownGrid() const;
  wxStyledTextCtrl* Text() const;
  bool GridHasRows() const;
  // The cells of the shown grid in the order it shows them.
  GridCells ShownCells() const;
  // The copy rectangle: from the current cell to the selection end.
  GridRange SelectionRange() const;

  // --- copy
  void OnEditCopy();
  void CopyGrid(GridCopyMode mode);
  void CopyGridAsHtml();
  bool CanCopy() const;

  // --- save and export
  void OnFileSaveAs();
  void ExportSelection(int format);  // 1 delimited text, 2 HTML
  bool CanSave() const;
  // Asks for the file and writes the grid (or its selection): true when something was written.
  bool SaveGridResults(bool selectionOnly, int format);

  // --- find
  void OnEditFind();
  void OnEditRepeat();
  void OnFindPrevious();
  bool CanFind() const;
  bool CanFindNext() const;
  bool CanFindPrevious() const;
  void FindNextInGrid();
  // Forgets the grid find cycle and clears the status prompt.
  void ResetGridFind();
  // Another pane of the window became active.
  void OnViewDeactivated();

  // --- sort: the whole column (the current one) or the selected rows (by the selection's first
  // column); a header click sorts its column, turning the direction round on a marked column.
  void OnSort(bool selectionOnly, bool ascending);
  void SortGrid(bool selectionOnly);
  void SortGridShowingErrors(bool selectionOnly);
  bool CanSortColumn() const;
  bool CanSortSelection() const;
  bool SortAscending() const { return m_bSortAscending; }

  // --- column sizing: 0 the row numbers, 1 the selected columns, 2 all columns; over the rows
  // up to `lastRow` (-1 all). The error text of a failure (empty on success).
  std::string SizeColumnsToFit(int mode, std::int64_t lastRow = -1);
  // One column sized to its widest text; unless `noScroll`, a column that had to be clipped
  // becomes the first one in view.
  void AutoSizeColumn(int col, bool noScroll, std::int64_t lastRow = -1);

  // --- printing: the shown grid as pages of its cells, or the text.
  void OnFilePrint(bool direct);
  void OnFilePrintPreview();
  bool CanPrint() const;

  // --- messages navigation
  // A double-click in the text: a Find in Files line opens its file at its line; an error
  // selects its batch in the editor. False when it did neither (the word stays selected).
  bool OnMessagesDoubleClick();
  bool GoToErrorAtCaret();
  // Selects the message line holding a place, without its error tags.
  void SelectMessageLine(int position);
  void OnGoToErrorBatchOrTag();
  bool CanGoToErrorBatchOrTag() const;
  // Opens a found file at its line and selects the line among the messages. `picked`: the user
  // chose the line (a double-click, Go to), so that stepping with F4 starts from it.
  bool OpenFileAtLine(const std::string& path, int line, bool picked = true);
  bool CanOpenFoundFile() const;
  void OnOpenFileLocation();
  // F8 while a run goes on: the messages shown again, their selection kept.
  void OnRefresh();
  bool CanRefresh() const;
  const std::string& SelectedMessage() const { return m_strSelectedMessage; }

  // The grid context menu: items and states for a mouse click (or the keyboard); the
  // selection is adjusted for a click first.
  std::vector<ResultMenuItem> GridContextMenu(bool keyboard);
  // Opens it: at the right press (its screen point; the mouse's place when not given) or at
  // the current cell (the keyboard). A press on a column border in the header row opens
  // nothing.
  void OnGridContextMenu(bool keyboard, const wxPoint& screenPoint = wxDefaultPosition);
  // True when a point (the grid's client coordinates) in the header of column `col` lies within
  // 3 pixels of a border: its own right edge, or its left edge, which is the right edge of the
  // column before it (0, the row numbers, for column 1); `col` becomes the column whose right
  // edge it is.
  bool IsOnColumnBorder(const wxPoint& point, int& col) const;
  // The column whose right border a point in the header row (the grid's client coordinates)
  // lies on, also in the few pixels right of the last column; -1 when none.
  int HeaderBorderColumn(const wxPoint& point) const;

 private:
  void Bindings();
  void OnCharHook(wxKeyEvent& event);
  bool Fatal() const;
  void ShowError(const std::string& text);
  void ShowErrorIfAny(const std::string& text);
  bool MemoryOk();
  void ReportNotFound(const std::string& sought);
  void RunGridExport(const GridCells& cells, const GridRange& range, const GridExportRequest& request,
                     bool publishExcel, bool openHtml, std::string& error);
  void SetClipboard(const std::string& html, const std::string& text);
  void SaveText();
  bool IsFilling(CMSHFlexGrid* grid) const;
  // The shown grid's pages, its columns first sized to fit when the grid settings ask for it.
  wxPrintout* NewGridPrintout(CMSHFlexGrid* grid);
  void OnGridClick(bool ctrlOrShift);
  void OnGridDoubleClick(const wxPoint& point);

  wxWindow* m_view;
  wxWeakRef<wxWindow> m_viewAlive;
  IResultViewHost& m_host;

  // The grid find cycle.
  std::int64_t m_nFindOriginRow = -1;
  int m_nFindOriginCol = -1;
  bool m_bGridFindReset = false;
  bool m_bShowFindPrompt = false;

  // Sorting: the direction of the last sort (descending before the first), and per grid the
  // columns already widened once for their mark after a sort.
  bool m_bSortAscending = false;
  // The message line that navigation selected last.
  std::string m_strSelectedMessage;
  std::map<const GridStore*, std::set<int>> m_sortSizedColumns;
};
