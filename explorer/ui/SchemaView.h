#pragma once
// The object explorer of a query window: a tree of the connected database, filled from the
// catalog as its nodes are opened. Enter or a double click on a table or view writes a SELECT
// of its rows into the editor and runs it; on a column, of the selected columns. A
// multi-selection is allowed only among the columns of one object.
#include "explorer/ExplorerFind.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/ObjectFilters.h"
#include "explorer/SchemaCatalog.h"
#include "explorer/SchemaTreeModel.h"
#include "explorer/ui/KVTreeView.h"
#include "explorer/ui/SchemaViewHost.h"

#include <wx/menu.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <functional>
#include <string>
#include <vector>

class CSchemaTreePrintout;
struct TreePrintRow;

class CSchemaView : public CKVTreeView {
 public:
  CSchemaView(wxWindow* parent, ISchemaViewHost* frame);
  ~CSchemaView() override;

  // Copies the window's quotes and, when it is connected, loads the type information and
  // builds the tree.
  void OnInitialUpdate();
  // Rebuilds the tree after a connect: the root with the caption, opened to its folders.
  void BuildTree();
  // Fills one node, reading the catalog off the UI thread while the window waits for it (with
  // the wait window when it takes long). False when the fill failed, was refused or was
  // canceled (the node stays unfilled; a cancel shows nothing and counts in CanceledCalls).
  bool ExpandItem(const wxTreeItemId& item, int kind, bool mark);
  // Enter and double click.
  void DoDefaultAction(const wxTreeItemId& item = wxTreeItemId(), bool fromKeyboard = false);

  // The SELECT for the caret node: -1 all rows, 0 columns only, n at most n rows; empty when
  // nothing can be built. name receives the quoted name of what is selected.
  std::string BuildSelectStatement(int nRows, std::string* name = nullptr);
  void ReturnRows(int nRows);
  void OnReturnAllRows();
  void OnReturnTop();
  // Appends generated SQL to the editor as one undoable change and selects it.
  void InsertSqlIntoEditor(std::string& sql);
  void InsertAndExecute(std::string sql);

  // Save As of the selected object's rows: 1 delimited text files, 2 HTML files.
  void SaveObjectRowsAs(int format);
  bool CanSaveObjectRows() const;

  // The context menu of the caret node, its items grayed by the rules and where no handler
  // offers the command; the caller owns it. A chosen item goes to the view as a command.
  wxMenu* BuildContextMenu();
  // The state the context menu's rules read, for the caret node.
  ExplorerMenuState MenuState() const;

  // --- folder filters (kept per folder and connection, and in the program's state values)
  // The folder's text with or without " (filtered)", from the view's filters; with reload the
  // stored filters of the connection are taken into the view first.
  void UpdateFolderCaption(const wxTreeItemId& folder, bool reload);
  // The stored values of a folder's name and schema filters (empty when none).
  void GetFolderFilters(int folderKind, std::string& nameValue, std::string& schemaValue) const;
  bool FolderHasFilter(int folderKind) const;
  void StoreFolderFilters(int folderKind, const FilterSetting& name, const FilterSetting& schema);
  // Filter > Settings... and Remove of the selected folder; the folder is filled again.
  void OnFilterSettings();
  void OnFilterRemove();
  bool ApplyFolderFilter();
  std::map<std::string, std::string> m_filters;

  // --- copy, refresh, sorting, font
  std::string CopyText() const;
  bool CanCopy() const;
  void OnEditCopy();
  bool CanRefresh() const;
  // Refreshes the root or a folder, keeping open what was open and sorted what was sorted.
  bool RefreshSelectedItem();
  bool RefillKeepingExpanded(const wxTreeItemId& item);
  bool SortFolder(wxTreeItemId folder, bool ascending);
  void SortColumns(wxTreeItemId object, bool ascending, bool view);
  void RestoreOriginalColumnOrder();
  void OnRestoreOriginalOrder();
  void OnFont();
  bool m_bRefreshing = false;
  bool m_bRestoringOrder = false;

  // --- Expand All, Collapse All
  // Fills and opens every node of the tree. A progress window shows how far it has come and
  // the window keeps painting; Stop or Esc in it ends the walk, leaving open what was opened so
  // far (that is no failure). False when a fill failed or the user canceled one.
  bool ExpandAll();
  void ExpandOrCollapseAll(bool expand);
  bool m_bExpandingAll = false;
  // The options "Include Schema and TN when Copy Cols" and "Expand All" (before printing), as
  // stored now: Tools > Options changes them for every open explorer at once.
  static bool IncludeSchemaInCopy();
  static bool ExpandAllBeforePrint();

  // --- printing: 0 prints at once, 1 with the print dialog, 2 shows the preview (which the
  // window holds in place of its panes). The tree is expanded first when the option asks.
  void PrintTree(int mode);
  void DoPrint();
  void DoPrintPreview();
  bool CanPrint() const;
  // The pages of the tree as it stands now.
  std::unique_ptr<CSchemaTreePrintout> MakePrintout();
  bool m_bPrintDirect = false;

  // --- find
  void OnFind();
  void OnFindNext();
  bool CanFind() const;
  bool CanFindNext() const;
  void FindNext();
  void ResetFindState();
  bool m_bSearchRunning = false;

  // Commands (the program's numbers) go to the view and on up the window tree; a command is
  // offered when a handler on that route enables it.
  bool IsCommandOffered(int command);
  void RunViewCommand(int command);
  // Return All Rows / Return Top of an object (false) or of the selected columns (true).
  bool CanReturnRows(bool columns) const;

  // Removes a node's children from the tree and the model (their item data stays until the
  // tree is rebuilt) and its filled mark, dropping children still waiting to be added; the next
  // opening fills it again.
  void DeleteChildrenOf(const wxTreeItemId& item);
  // Sets or clears style bits of the tree (lines, full-row highlight) after an options change.
  void ModifyTreeStyle(long bits, bool set);

  // A failed fill that must not be retried: one "<Exception occurred>" child, node filled.
  void InsertExceptionItem(const wxTreeItemId& parent);

  // Node of a tree item; null for none.
  SchemaNode* NodeOf(const wxTreeItemId& item) const;
  int KindOf(const wxTreeItemId& item) const;
  // The tree item showing a model node (searched among the visible items' children).
  wxTreeItemId FindItemByLabel(const wxTreeItemId& parent, const std::string& label) const;

  // Fills add their children in slices of this many items, so that the window stays
  // responsive while a folder of thousands of objects is filled.
  size_t m_nSliceSize = 400;
  // Children of a fill still waiting to be added.
  bool HasPendingInserts() const { return !m_pending.empty(); }
  // Catalog functions this view has opened.
  int CatalogCalls() const { return m_nCatalogCalls; }
  // Server calls of the view that the user canceled, or whose tree lost items while they
  // waited (events of other windows run meanwhile). A command that fills node after node
  // compares the count with its own start, and ends at once when it grew, touching none of the
  // items it held: it neither goes on to the next node nor waits again.
  int CanceledCalls() const { return m_nCanceledCalls; }

  SchemaTreeModel m_model;
  SchemaTypeInfo m_types;
  bool m_bTypeInfoLoaded = false;
  std::string m_strQuotePrefix, m_strQuoteSuffix;
  bool m_bIncludeColNamesInSql = true;
  bool m_bGridModeForced = false;
  bool m_bTextModeForced = false;
  wxTreeItemId m_hSelectionParent;
  ISchemaViewHost* m_pFrame = nullptr;

 private:
  struct PendingInsert {
    wxTreeItemId parent;
    std::vector<SchemaNode*> nodes;
    size_t next = 0;
  };

  wxTreeItemId AddNode(const wxTreeItemId& parent, SchemaNode* node);
  void AddChildren(const wxTreeItemId& parent, const std::vector<SchemaNode*>& nodes);
  void InsertNextSlice();
  void SelectAlone(const wxTreeItemId& item);
  bool IsBusy() const;

  void OnControlSelChanged(const wxTreeItemId& item) override;
  void OnItemExpanding(wxTreeEvent& event);
  void OnItemActivated(wxTreeEvent& event);
  void OnMouseDown(wxMouseEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void BindCommands();
  void BindExplorerCommands();
  void BindPrintCommands();
  void CollectPrintRows(const wxTreeItemId& item, int depth, std::vector<bool>& continues,
                        std::vector<TreePrintRow>& rows) const;
  void ScrollFullyLeft();
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;
  // Orders a node's children in the model and in the tree alike.
  void SortChildNodes(const wxTreeItemId& item, SchemaTreeModel::ChildOrder order);
  void SetNodeKind(const wxTreeItemId& item, int kind);
  void SetNodeText(const wxTreeItemId& item, const std::string& text);
  std::string ConnectionCaption() const;
  FolderFilter FilterOfFolder(int folderKind) const;
  enum class WalkEnd { Done, Failed, Stopped, Canceled };
  WalkEnd ExpandAllBelow(const wxTreeItemId& item);
  // Once in a while lets the window paint and take Stop or Esc, showing how far the walk is;
  // true when the user stopped it.
  bool ExpandAllStopped(const wxTreeItemId& parent, int at, int total);
  bool FillForSearch(const wxTreeItemId& item);

  SchemaTreeModel::ChildOrder m_sortOrder = SchemaTreeModel::ChildOrder::Text;
  // Fills add every child at once (refresh, sorting, find and Expand All walk them at once).
  bool m_bNoSlices = false;
  ExplorerFinder m_finder;
  bool m_bFindStateReset = true;
  bool m_bShowF3Hint = false;
  std::chrono::steady_clock::time_point m_lastPump;
  class CSearchProgressDlg* m_pSearchProgressDlg = nullptr;
  friend class SchemaFindTree;
  // Expand All's progress window, its hold on the tree's drawing, and when its walk last let
  // the window paint.
  CSearchProgressDlg* m_pExpandAllProgressDlg = nullptr;
  bool m_bExpandAllFrozen = false;
  std::chrono::steady_clock::time_point m_lastExpandAllPump;
  // The tree draws again and Expand All's progress window goes (at the end of the walk, and
  // before a fill's error box, which then stands alone).
  void EndExpandAllWait();

  // Every explorer of the program (they share one font).
  static std::set<CSchemaView*>& LiveViews();

  std::deque<PendingInsert> m_pending;
  int m_nCatalogCalls = 0;
  int m_nCanceledCalls = 0;
  // Items deleted from the tree so far: a server call that waited compares it with its start.
  unsigned long m_nItemsDeleted = 0;
  // The count of canceled calls when the running Expand All began.
  int m_nExpandAllCanceled = 0;
};
