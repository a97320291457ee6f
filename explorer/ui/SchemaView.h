#pragma once
// The object explorer of a query window: a tree of the connected database, filled from the
// catalog as its nodes are opened. Enter or a double click on a table or view writes a SELECT
// of its rows into the editor and runs it; on a column, of the selected columns. A
// multi-selection is allowed only among the columns of one object.
#include "explorer/ExplorerMenu.h"
#include "explorer/SchemaCatalog.h"
#include "explorer/SchemaTreeModel.h"
#include "explorer/ui/KVTreeView.h"
#include "explorer/ui/SchemaViewHost.h"

#include <wx/menu.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class CSchemaView : public CKVTreeView {
 public:
  CSchemaView(wxWindow* parent, ISchemaViewHost* frame);
  ~CSchemaView() override;

  // Copies the window's quotes and, when it is connected, loads the type information and
  // builds the tree.
  void OnInitialUpdate();
  // Rebuilds the tree after a connect: the root with the caption, opened to its folders.
  void BuildTree();
  // Fills one node. False when the fill failed or was refused (the node stays unfilled).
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
  // Whether a folder kind has a stored filter with strings (set by the filter code).
  std::function<bool(int folderKind)> m_hasFolderFilter;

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
  void ScrollFullyLeft();

  std::deque<PendingInsert> m_pending;
  int m_nCatalogCalls = 0;
};
