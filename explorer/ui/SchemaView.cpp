#include "explorer/ui/SchemaView.h"

#include "common/ResourceGuard.h"
#include "explorer/ConnectionCaption.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/RowSql.h"
#include "platform/registry/Profile.h"

#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "common/ui/OpenConnectionsMenu.h"
#include "common/ui/MessageBox.h"
#include "explorer/ui/ExplorerFont.h"
#include "explorer/ui/ExplorerImages.h"
#include "explorer/ui/NumberOfRowsDlg.h"
#include "common/ui/CommandState.h"
#include "resources/CommandIds.h"
#include "resources/KeyTable.h"

namespace {

constexpr const char* kExplorerSection = "Options\\Object Explorer";

class NodeData : public wxTreeItemData {
 public:
  explicit NodeData(SchemaNode* node) : m_node(node) {}
  SchemaNode* m_node;
};

long ViewStyle() {
  long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT;
  const bool lines = kv::GetProfileInt(kExplorerSection, "Show Lines", 0) != 0;
  if (!lines) {
    style |= wxTR_NO_LINES;
    if (kv::GetProfileInt(kExplorerSection, "Full Row Select", 1) != 0) style |= wxTR_FULL_ROW_HIGHLIGHT;
  }
  return style;
}

}  // namespace

CSchemaView::CSchemaView(wxWindow* parent, ISchemaViewHost* frame)
    : CKVTreeView(parent, wxID_ANY, ViewStyle()), m_pFrame(frame) {
  m_bDisableDragDrop = true;
  m_bIncludeColNamesInSql = kv::GetProfileInt(kExplorerSection, "Include Col Names in SQL", 1) != 0;
  LiveViews().insert(this);
  AssignImageList(CreateExplorerImageList());
  // The view's handlers run before the base's and call them when they let the base act.
  Unbind(wxEVT_LEFT_DOWN, &CKVTreeView::OnLButtonDown, static_cast<CKVTreeView*>(this));
  Unbind(wxEVT_KEY_DOWN, &CKVTreeView::OnKeyDown, static_cast<CKVTreeView*>(this));
  Bind(wxEVT_LEFT_DOWN, &CSchemaView::OnMouseDown, this);
  Bind(wxEVT_KEY_DOWN, &CSchemaView::OnKey, this);
  Bind(wxEVT_TREE_ITEM_EXPANDING, &CSchemaView::OnItemExpanding, this);
  Bind(wxEVT_TREE_ITEM_ACTIVATED, &CSchemaView::OnItemActivated, this);
  Bind(wxEVT_RIGHT_DOWN, &CSchemaView::OnRightDown, this);
  Bind(wxEVT_CONTEXT_MENU, &CSchemaView::OnContextMenu, this);
  BindCommands();
  BindExplorerCommands();
  BindPrintCommands();
  // The explorer made active closes the texts' find dialog (its F3 would no longer search
  // what the user looks at); another pane made active clears the explorer's find hints.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    if (m_pFrame != nullptr) m_pFrame->CloseTextFindDialog();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    CallAfter([this] {
      wxWindow* to = FindFocus();
      if (to == nullptr || to == this || IsDescendant(to) || m_pFrame == nullptr) return;
      if (wxGetTopLevelParent(to) == wxGetTopLevelParent(this)) m_pFrame->SetMainStatusText("");
    });
  });
  if (const wxFont font = SharedExplorerFont(); font.IsOk()) SetFont(font);
  Bind(wxEVT_TREE_DELETE_ITEM, [this](wxTreeEvent& event) {
    ++m_nItemsDeleted;
    const wxTreeItemId gone = event.GetItem();
    if (gone == m_hSelectionParent) m_hSelectionParent = wxTreeItemId();
    // Children still waiting for a parent that is gone are never added.
    for (auto it = m_pending.begin(); it != m_pending.end();)
      it = it->parent == gone ? m_pending.erase(it) : it + 1;
    // The find cycle holds items: it starts afresh.
    ResetFindState();
    event.Skip();
  });
}

std::set<CSchemaView*>& CSchemaView::LiveViews() {
  static std::set<CSchemaView*> views;
  return views;
}

CSchemaView::~CSchemaView() {
  LiveViews().erase(this);
  // The items go while the model their data points into and the handlers' members still exist.
  m_pending.clear();
  DeleteAllItems();
}

bool CSchemaView::IncludeSchemaInCopy() {
  return kv::GetProfileInt(kExplorerSection, "Include Schema and TN when Copy Cols", 1) != 0;
}

bool CSchemaView::ExpandAllBeforePrint() { return kv::GetProfileInt(kExplorerSection, "Expand All", 0) != 0; }

bool CSchemaView::IsBusy() const {
  return m_pFrame == nullptr || m_pFrame->IsExecuting() || m_pFrame->IsFindInFilesRunning();
}

SchemaNode* CSchemaView::NodeOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  auto* data = dynamic_cast<NodeData*>(GetItemData(item));
  return data != nullptr ? data->m_node : nullptr;
}

int CSchemaView::KindOf(const wxTreeItemId& item) const {
  SchemaNode* node = NodeOf(item);
  return node != nullptr ? node->kind : -1;
}

wxTreeItemId CSchemaView::FindItemByLabel(const wxTreeItemId& parent, const std::string& label) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(parent, cookie); c.IsOk(); c = GetNextChild(parent, cookie))
    if (GetItemText(c).utf8_string() == label) return c;
  return {};
}

void CSchemaView::OnInitialUpdate() {
  if (m_pFrame == nullptr) return;
  wxBusyCursor wait;
  const ExplorerConnectionInfo& info = m_pFrame->GetExplorerConnectionInfo();
  m_strQuotePrefix = info.m_strQuotePrefix;
  m_strQuoteSuffix = info.m_strQuoteSuffix;
  if (!info.m_bDisconnected && m_pFrame->GetExplorerDatabase() != nullptr) {
    // Read once per driver; a reading that fails or is canceled leaves the labels without
    // type texts.
    if (!TypeInfoCache::Instance().Find(info.TypeInfoKey(), m_types)) {
      try {
        const SchemaTypeInfo read = m_pFrame->CallServerFor(
            "Reading the type information...", [info = ExplorerConnectionInfo(info)](CKVDatabase& db) {
              SchemaTypeInfo types;
              LoadTypeInfo(db, info, types);
              ThrowIfServerCallCanceled();
              return types;
            });
        if (read.bLoaded) m_types = read;
      } catch (const ServerCallCanceled& canceled) {
        ++m_nCanceledCalls;
        // The window goes on without its connection: there is no tree to build.
        if (canceled.connectionLeft) return;
      } catch (...) {
      }
    }
    m_bTypeInfoLoaded = m_types.bLoaded;
    BuildTree();
  }
}

wxTreeItemId CSchemaView::AddNode(const wxTreeItemId& parent, SchemaNode* node) {
  wxTreeItemId item = AppendItem(parent, wxString::FromUTF8(node->label), node->kind, node->kind, new NodeData(node));
  if (node->bHasChildren) SetItemHasChildren(item, true);
  return item;
}

void CSchemaView::AddChildren(const wxTreeItemId& parent, const std::vector<SchemaNode*>& nodes) {
  if (nodes.size() <= m_nSliceSize || m_bNoSlices) {
    Freeze();
    for (SchemaNode* n : nodes) AddNode(parent, n);
    Thaw();
    return;
  }
  m_pending.push_back({parent, nodes, 0});
  InsertNextSlice();
}

void CSchemaView::InsertNextSlice() {
  if (m_pending.empty()) return;
  PendingInsert& work = m_pending.front();
  Freeze();
  const size_t end = std::min(work.nodes.size(), work.next + m_nSliceSize);
  for (; work.next < end; ++work.next) AddNode(work.parent, work.nodes[work.next]);
  Thaw();
  if (work.next >= work.nodes.size()) m_pending.pop_front();
  // The rest follows after the events that are waiting, so input is handled in between.
  if (!m_pending.empty()) CallAfter(&CSchemaView::InsertNextSlice);
}

void CSchemaView::BuildTree() {
  if (m_pFrame == nullptr) return;
  Freeze();
  m_pending.clear();
  DeleteAllItems();
  m_hAnchor = m_hSelectionParent = wxTreeItemId();
  SchemaNode* root = m_model.BuildRoot(FormatConnectionCaption(&m_pFrame->GetExplorerConnectionInfo(), true, false));
  wxTreeItemId item = AddRoot(wxString::FromUTF8(root->label), kKindRoot, kKindRoot, new NodeData(root));
  SetItemHasChildren(item, true);
  SetItemBold(item, true);
  SelectAlone(item);
  Expand(item);
  Thaw();
}

void CSchemaView::OnItemExpanding(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  SchemaNode* node = NodeOf(item);
  if (node == nullptr || node->bFilled) {
    event.Skip();
    return;
  }
  if (node->kind == kKindRoot) {
    m_model.InsertFolders(node);
    std::vector<SchemaNode*> folders;
    for (auto& c : node->children) folders.push_back(c.get());
    AddChildren(item, folders);
    // Each folder takes the filters stored for this connection and shows whether it filters.
    m_filters.clear();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId f = GetFirstChild(item, cookie); f.IsOk(); f = GetNextChild(item, cookie))
      UpdateFolderCaption(f, true);
    event.Skip();
    return;
  }
  // No catalog call while a batch of the window runs: the connection is the batch's.
  if (IsBusy()) {
    event.Veto();
    return;
  }
  // A find and Expand All show a progress window with Stop in place of the wait cursor.
  std::optional<wxBusyCursor> wait;
  if (!m_bSearchRunning && !m_bExpandingAll) wait.emplace();
  const bool quiet = m_bRefreshing || m_bSearchRunning || m_bExpandingAll;
  if (!quiet) m_pFrame->SetMainStatusText("Please wait...");
  const bool ok = ExpandItem(item, node->kind, false);
  if (!quiet) m_pFrame->SetMainStatusText("");
  if (!ok) {
    event.Veto();
    return;
  }
  // A long label filled in may have scrolled the tree sideways: its start stays in view.
  if (!quiet) ScrollFullyLeft();
  event.Skip();
}

void CSchemaView::ScrollFullyLeft() {
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  if (x != 0) Scroll(0, y);
}

bool CSchemaView::ExpandItem(const wxTreeItemId& item, int kind, bool mark) {
  SchemaNode* node = NodeOf(item);
  if (node == nullptr || m_pFrame == nullptr || m_pFrame->GetExplorerDatabase() == nullptr) return false;
  std::string warning;
  if (!CheckMemoryUsage(warning)) {
    EndExpandAllWait();
    KvMessageBox(wxString::FromUTF8(warning), wxOK | wxICON_STOP, this);
    return false;
  }
  // The reading runs off the UI thread and may be left running after the window, its model and
  // its tree are gone: it works on copies of what it needs. Folders show only the objects
  // their filters pass.
  const FolderFilter filter = IsFolderKind(kind) ? FilterOfFolder(kind) : FolderFilter();
  std::optional<CSchemaObjectItem> object;
  if (node->pObject != nullptr) object = *node->pObject;
  struct Read {
    SchemaFillResult fill;
    int calls = 0;
  };
  const unsigned long deleted = m_nItemsDeleted;
  Read read;
  try {
    read = m_pFrame->CallServerFor(
        FillWaitText(kind, node->label),
        [filter, object, kind, info = ExplorerConnectionInfo(m_pFrame->GetExplorerConnectionInfo()),
         types = m_types](CKVDatabase& db) {
          SchemaFolderFilter passes;
          if (filter.Filters())
            passes = [&filter](int, const std::string& name, const std::string& schema) {
              return filter.Passes(name, schema);
            };
          SchemaCatalogReader reader(db, info, types, passes);
          Read r;
          r.fill = reader.Read(kind, object ? &*object : nullptr);
          r.calls = reader.CatalogCalls();
          ThrowIfServerCallCanceled();
          return r;
        });
  } catch (const ServerCallCanceled&) {
    // The user's answer: the node stays unfilled, nothing more is said (a connection left to
    // the call is reported by the window itself).
    ++m_nCanceledCalls;
    return false;
  } catch (...) {
    read.fill = SchemaFillResult{};
    read.fill.error = CurrentCatalogErrorText();
  }
  // Items went while the call waited: what was read may belong to nodes that are no more.
  if (m_nItemsDeleted != deleted) {
    ++m_nCanceledCalls;
    return false;
  }
  m_nCatalogCalls += read.calls;
  SchemaFillResult& fill = read.fill;
  if (!fill.bOk) {
    EndExpandAllWait();
    if (!fill.error.empty()) KvMessageBox(wxString::FromUTF8(fill.error), wxOK | wxICON_STOP, this);
    return false;
  }
  AddChildren(item, m_model.Commit(node, std::move(fill)));
  (void)mark;  // the model marks the node filled either way
  return true;
}

void CSchemaView::SelectAlone(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  m_bNotifySelChange = false;
  ClearSelection();
  m_hAnchor = item;
  SetCaret(item);
  SetSelected(item, true);
  m_bNotifySelChange = true;
  m_hSelectionParent = GetItemParent(item);
  NotifySelChanged(item);
}

void CSchemaView::OnMouseDown(wxMouseEvent& event) {
  int hit = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), hit);
  if (!item.IsOk()) {
    event.Skip();
    return;
  }
  if (hit & wxTREE_HITTEST_ONITEMBUTTON) {
    CKVTreeView::OnLButtonDown(event);
    return;
  }
  ResetFindState();
  SetFocus();
  if (GetItemParent(item) == m_hSelectionParent && IsColumnKind(KindOf(item)))
    CKVTreeView::OnLButtonDown(event);
  else
    SelectAlone(item);
}

void CSchemaView::DeleteChildrenOf(const wxTreeItemId& item) {
  SchemaNode* node = NodeOf(item);
  if (node == nullptr) return;
  for (auto it = m_pending.begin(); it != m_pending.end();)
    it = it->parent == item ? m_pending.erase(it) : it + 1;
  Freeze();
  if (IsExpanded(item)) Collapse(item);
  DeleteChildren(item);
  Thaw();
  m_model.ClearChildren(node);
  SetItemHasChildren(item, true);
}

void CSchemaView::ModifyTreeStyle(long bits, bool set) {
  long style = GetWindowStyleFlag();
  style = set ? (style | bits) : (style & ~bits);
  SetWindowStyleFlag(style);
  Refresh();
}

void CSchemaView::OnControlSelChanged(const wxTreeItemId& item) {
  // A node the control selected by itself stands alone.
  ClearSelection();
  SetSelected(item, true);
  m_hSelectionParent = GetItemParent(item);
}

void CSchemaView::InsertExceptionItem(const wxTreeItemId& parent) {
  SchemaNode* node = NodeOf(parent);
  if (node == nullptr) return;
  if (SchemaNode* added = m_model.InsertExceptionItem(node)) AddNode(parent, added);
}

void CSchemaView::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Any key but F3 (Find Next) starts the find cycle afresh.
  if (key != WXK_F3) ResetFindState();
  // Plain Enter is the default action; Alt+Enter belongs to the Properties command.
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.AltDown() && !event.ControlDown()) {
    DoDefaultAction(GetCaret(), true);
    return;
  }
  if (key == WXK_ESCAPE && m_pFrame != nullptr) {
    if (m_pFrame->IsExecuting() && !m_pFrame->IsCancelPending()) {
      m_pFrame->CancelQueryBatch();
      return;
    }
    if (m_pFrame->IsFindInFilesRunning()) {
      wxCommandEvent stop(wxEVT_MENU, kvid::WindowId(explorercmd::kStopFindInFiles));
      stop.SetEventObject(this);
      ProcessWindowEvent(stop);
      return;
    }
  }
  // Home and End go to the first and the last visible node, which stands alone and is scrolled
  // into view (the control would leave a node far below where it was unseen).
  if ((key == WXK_HOME || key == WXK_END) && !event.ControlDown() && !event.AltDown()) {
    const wxTreeItemId target = key == WXK_HOME ? FirstVisibleItem() : LastVisibleItem();
    if (target.IsOk()) {
      SelectAlone(target);
      EnsureVisible(target);
    }
    return;
  }
  if (key == WXK_UP || key == WXK_DOWN || key == WXK_PAGEUP || key == WXK_PAGEDOWN) {
    const wxTreeItemId caret = GetCaret();
    const wxTreeItemId target = key == WXK_UP     ? PrevVisibleItem(caret)
                                : key == WXK_DOWN ? NextVisibleItem(caret)
                                                  : PageTarget(key == WXK_PAGEDOWN);
    // Among the columns of the selection's object the base extends the selection (Shift) or
    // moves it; anywhere else the new caret stands alone, so a range never leaves the columns
    // of one object.
    if (!target.IsOk() || target == caret ||
        (GetItemParent(target) == m_hSelectionParent && IsColumnKind(KindOf(target)))) {
      CKVTreeView::OnKeyDown(event);
      if (GetCaret().IsOk()) EnsureVisible(GetCaret());
      return;
    }
    SelectAlone(target);
    EnsureVisible(target);
    return;
  }
  event.Skip();
}

void CSchemaView::OnItemActivated(wxTreeEvent& event) { DoDefaultAction(event.GetItem(), false); }

void CSchemaView::DoDefaultAction(const wxTreeItemId& given, bool fromKeyboard) {
  wxBusyCursor wait;
  const wxTreeItemId item = given.IsOk() ? given : GetCaret();
  SchemaNode* node = NodeOf(item);
  if (node == nullptr) return;
  const bool busy = IsBusy();
  if (!busy) {
    if (IsRowSourceKind(node->kind)) {
      ReturnRows(-1);
      return;
    }
    if (IsColumnKind(node->kind)) {
      if (!fromKeyboard || GetSelectedCount() > 0) ReturnRows(-1);
      return;
    }
    // A procedure shows its definition where the connection can show object texts; elsewhere
    // it opens or closes like a folder, showing its parameters.
    if (node->kind == kKindProcedure && IsCommandOffered(explorercmd::kObjectDefinition)) {
      RunViewCommand(explorercmd::kObjectDefinition);
      return;
    }
  }
  // While a batch runs only nodes filled before open or close: no catalog call starts.
  if (busy && !node->bFilled) return;
  if (IsExpanded(item))
    Collapse(item);
  else
    Expand(item);
}

std::string CSchemaView::BuildSelectStatement(int nRows, std::string* name) {
  wxBusyCursor wait;
  if (IsBusy()) return {};
  const wxTreeItemId item = GetCaret();
  SchemaNode* node = NodeOf(item);
  if (node == nullptr) return {};
  const ExplorerConnectionInfo& info = m_pFrame->GetExplorerConnectionInfo();
  RowSelectSource source;
  source.bIncludeColNames = m_bIncludeColNamesInSql;
  if (IsRowSourceKind(node->kind)) {
    source.pObject = node->pObject;
    if (source.pObject == nullptr) return {};
    if (m_bIncludeColNamesInSql) {
      m_pFrame->SetMainStatusText("Please wait...");
      if (node->kind >= kKindTableSortedAsc && node->kind <= kKindViewSortedDesc) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie))
          if (SchemaNode* n = NodeOf(c); n != nullptr && n->pColumn != nullptr) source.objectColumns.push_back(n->pColumn->m_strName);
      } else if (m_pFrame->GetExplorerDatabase() != nullptr) {
        const unsigned long deleted = m_nItemsDeleted;
        try {
          source.objectColumns = m_pFrame->CallServerFor(
              FillWaitText(node->kind, node->label),
              [info = ExplorerConnectionInfo(info), object = CSchemaObjectItem(*source.pObject)](CKVDatabase& db) {
                return ReadColumnNames(db, info, object);
              });
          ++m_nCatalogCalls;
        } catch (const ServerCallCanceled&) {
          // Nothing is built: no statement runs that the user did not wait for.
          ++m_nCanceledCalls;
          m_pFrame->SetMainStatusText("");
          return {};
        } catch (...) {
          source.objectColumns.clear();  // falls back to the object's own star
        }
        // The object's item may have gone with items deleted while the call waited.
        if (m_nItemsDeleted != deleted) {
          ++m_nCanceledCalls;
          m_pFrame->SetMainStatusText("");
          return {};
        }
      }
      m_pFrame->SetMainStatusText("");
    }
  } else if (IsColumnKind(node->kind)) {
    const wxTreeItemId parent = GetItemParent(item);
    SchemaNode* object = NodeOf(parent);
    if (object == nullptr || object->pObject == nullptr || node->pColumn == nullptr) return {};
    source.pObject = object->pObject;
    source.bFromColumns = true;
    if (GetSelectedCount() > 1) {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = GetFirstChild(parent, cookie); c.IsOk(); c = GetNextChild(parent, cookie))
        if (SchemaNode* n = NodeOf(c); IsSelected(c) && n != nullptr && n->pColumn != nullptr)
          source.selectedColumns.push_back(n->pColumn->m_strName);
    } else {
      source.selectedColumns.push_back(node->pColumn->m_strName);
    }
  } else {
    return {};
  }
  return ::BuildSelectStatement(info, source, nRows, name);
}

void CSchemaView::ReturnRows(int nRows) {
  if (IsBusy()) return;
  std::string sql = BuildSelectStatement(nRows);
  if (sql.empty()) return;
  const ExplorerConnectionInfo& info = m_pFrame->GetExplorerConnectionInfo();
  if (info.m_bTransactSqlFamily) {
    std::string separator = m_pFrame->GetBatchSeparator();
    bool oneRun = false;
    WrapWithSetRowCount(info, nRows, sql, separator, oneRun);
    if (oneRun) m_pFrame->SetOneRunBatchSeparator(separator);
  }
  if (m_pFrame->IsResultsInText()) {
    m_pFrame->SetResultsInTextForOneRun(false);
    m_bGridModeForced = true;
  }
  InsertAndExecute(std::move(sql));
}

void CSchemaView::OnReturnAllRows() { ReturnRows(-1); }

void CSchemaView::OnReturnTop() {
  if (IsBusy()) return;
  std::optional<int> rows = AskNumberOfRows(this, m_pFrame->GetRowLimit());
  if (!rows) return;
  m_pFrame->SetOneRunRowLimit(*rows);
  ReturnRows(*rows);
}

void CSchemaView::InsertSqlIntoEditor(std::string& sql) {
  wxStyledTextCtrl* editor = m_pFrame->GetSqlEditor();
  if (editor == nullptr) return;
  const int eol = editor->GetEOLMode();
  const std::string lineEnd = eol == wxSTC_EOL_CRLF ? "\r\n" : eol == wxSTC_EOL_CR ? "\r" : "\n";
  EditorInsertion insertion = ComposeEditorInsertion(m_pFrame->GetExplorerConnectionInfo(), editor->GetLength() > 0,
                                                     sql, m_pFrame->GetBatchSeparator(), lineEnd);
  if (!m_pFrame->IsOutputVisible()) {
    m_pFrame->SetMainStatusText("Please wait...");
    m_pFrame->ShowOutputPane();
    m_pFrame->SetMainStatusText("");
  }
  const int start = editor->GetLength();
  editor->GotoPos(start);
  editor->BeginUndoAction();
  editor->AddTextRaw(insertion.text.c_str(), static_cast<int>(insertion.text.size()));
  editor->EndUndoAction();
  const int end = editor->GetLength();
  const int from = start + static_cast<int>(insertion.selectFrom);
  editor->SetSelection(from, end);
  // Setting the selection scrolls nothing: the statement is brought into view, from its first
  // line on, so that the user sees what runs.
  editor->ScrollRange(end, from);
  sql = insertion.text;
}

void CSchemaView::InsertAndExecute(std::string sql) {
  InsertSqlIntoEditor(sql);
  if (m_pFrame->EnsureConnectedForExec(true)) m_pFrame->ExecuteQueryBatch();
}

bool CSchemaView::CanSaveObjectRows() const {
  const wxTreeItemId caret = GetCaret();
  const int kind = KindOf(caret);
  if (!(IsRowSourceKind(kind) || IsColumnKind(kind))) return false;
  if (m_pFrame == nullptr || m_pFrame->GetExplorerDatabase() == nullptr || IsBusy()) return false;
  return !IsColumnKind(kind) || GetSelectedCount() > 0;
}

void CSchemaView::SaveObjectRowsAs(int format) {
  wxBusyCursor wait;
  if (!CanSaveObjectRows()) return;
  std::string warning;
  if (!CheckMemoryUsage(warning)) {
    KvMessageBox(wxString::FromUTF8(warning), wxOK | wxICON_STOP, this);
    return;
  }
  std::string name;
  const std::string sql = BuildSelectStatement(-1, &name);
  if (sql.empty()) return;
  const std::string fileName = DefaultSaveFileName(name, m_strQuotePrefix, m_strQuoteSuffix);
  m_pFrame->RunExecuteAndSaveAsDialog(fileName, "Save " + fileName + " As", format, sql);
}

void CSchemaView::OnRightDown(wxMouseEvent& event) {
  int hit = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), hit);
  if (!(hit & wxTREE_HITTEST_ONITEMBUTTON)) ResetFindState();
  if (GetSelectedCount() < 2) {
    if (item.IsOk() && !(hit & wxTREE_HITTEST_ONITEMBUTTON)) SelectAlone(item);
  } else if (item.IsOk() && !IsSelected(item)) {
    SelectAlone(item);  // a node outside the multi-selection replaces it
  }
  event.Skip();
}

ExplorerMenuState CSchemaView::MenuState() const {
  ExplorerMenuState state;
  SchemaNode* node = NodeOf(GetCaret());
  if (node == nullptr || m_pFrame == nullptr) return state;
  const ExplorerConnectionInfo& info = m_pFrame->GetExplorerConnectionInfo();
  state.kind = node->kind;
  state.bConnected = m_pFrame->GetExplorerDatabase() != nullptr;
  state.bExecuting = m_pFrame->IsExecuting();
  state.bFindInFiles = m_pFrame->IsFindInFilesRunning();
  state.nSelected = GetSelectedCount();
  state.bExpandedOnce = node->bFilled;
  state.bFolderHasFilter = IsFolderKind(node->kind) && FolderHasFilter(node->kind);
  state.bHasSQLProcedures = info.m_bHasSQLProcedures;
  state.bDbmsDb2 = info.m_bDbmsDb2;
  state.bDbmsInformix = info.m_bDbmsInformix;
  state.bCanScriptTableDefinition = info.m_bCanScriptTableDefinition;
  state.bCanShowObjectText = info.m_bCanShowObjectText;
  state.bCanShowDependencies = info.m_bCanShowDependencies;
  state.bCanShowProcDependencies = info.m_bCanShowProcDependencies;
  return state;
}

wxMenu* CSchemaView::BuildContextMenu() {
  SchemaNode* node = NodeOf(GetCaret());
  if (node == nullptr || m_pFrame == nullptr) return nullptr;
  const ExplorerMenuState state = MenuState();
  const std::set<int> grayed = ExplorerGrayedCommands(state);

  std::function<void(wxMenu*, const std::vector<ExplorerMenuItem>&)> fill = [&](wxMenu* menu, const auto& items) {
    for (const ExplorerMenuItem& it : items) {
      if (!it.submenu.empty()) {
        auto* sub = new wxMenu;
        fill(sub, it.submenu);
        menu->AppendSubMenu(sub, wxString::FromUTF8(it.text));
      } else if (it.id == 0) {
        menu->AppendSeparator();
      } else {
        // The item shows the keys of its command.
        wxString label = wxString::FromUTF8(it.text);
        if (const char* keys = kvid::KeysOfCommand(kvid::WindowId(it.id)); *keys) label += "\t" + wxString::FromUTF8(keys);
        wxMenuItem* mi = menu->Append(kvid::WindowId(it.id), label);
        if (grayed.count(it.id) != 0) mi->Enable(false);
      }
    }
  };
  auto* menu = new wxMenu;
  fill(menu, ExplorerPopupItems(ExplorerPopupOfKind(node->kind)));
  kvcmd::AppendOpenConnectionsMenu(*menu);
  // What no handler on the route enables stands greyed too.
  kvcmd::GreyUnofferedItems(*menu, this);
  return menu;
}

void CSchemaView::OnContextMenu(wxContextMenuEvent& event) {
  const wxTreeItemId caret = GetCaret();
  if (!caret.IsOk()) return;
  wxPoint point = event.GetPosition();
  if (point != wxDefaultPosition && !GetClientRect().Contains(ScreenToClient(point))) {
    event.Skip();
    return;
  }
  EnsureVisible(caret);
  if (point == wxDefaultPosition) {
    // From the keyboard: the centre of the node's text, within the client width.
    wxRect rect;
    if (GetBoundingRect(caret, rect, true)) {
      rect.width = std::min(rect.width, GetClientSize().x - rect.x);
      point = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    } else {
      point = wxPoint(0, 0);
    }
  } else {
    point = ScreenToClient(point);
  }
  std::unique_ptr<wxMenu> menu(BuildContextMenu());
  if (!menu) return;
  const int chosen = kvcmd::ShowPopupMenu(this, *menu, point);
  if (chosen == wxID_NONE) return;
  wxCommandEvent command(wxEVT_MENU, chosen);
  command.SetEventObject(this);
  ProcessWindowEvent(command);
}

void CSchemaView::BindCommands() {
  using namespace explorercmd;
  auto bind = [this](int command, std::function<void()> run, std::function<bool()> enabled) {
    Bind(wxEVT_MENU, [run](wxCommandEvent&) { run(); }, kvid::WindowId(command));
    Bind(wxEVT_UPDATE_UI, [this, command, enabled](wxUpdateUIEvent& e) {
      e.Enable(enabled() && ExplorerGrayedCommands(MenuState()).count(command) == 0);
    }, kvid::WindowId(command));
  };
  auto canRunObject = [this] { return CanReturnRows(false); };
  auto canRunColumns = [this] { return CanReturnRows(true); };
  bind(kOpenReturnAll, [this] { OnReturnAllRows(); }, canRunObject);
  bind(kOpenReturnTop, [this] { OnReturnTop(); }, canRunObject);
  bind(kSelectReturnAll, [this] { OnReturnAllRows(); }, canRunColumns);
  bind(kSelectReturnTop, [this] { OnReturnTop(); }, canRunColumns);
  bind(kSaveAsExport, [this] { SaveObjectRowsAs(1); }, [this] { return CanSaveObjectRows(); });
  bind(kSaveAsHtml, [this] { SaveObjectRowsAs(2); }, [this] { return CanSaveObjectRows(); });
  // Save and Save As save the selected object's rows while the explorer can; otherwise they
  // go on to the document.
  for (int command : {kFileSave, kFileSaveAs}) {
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
      if (CanSaveObjectRows()) SaveObjectRowsAs(1);
      else e.Skip();
    }, kvid::WindowId(command));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
      if (CanSaveObjectRows()) e.Enable(true);
      else e.Skip();
    }, kvid::WindowId(command));
  }
  // The explorer has no backward search, and Save All is the documents' business.
  for (int command : {kFileSaveAll, kFindPrevious})
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, kvid::WindowId(command));
}

bool CSchemaView::CanReturnRows(bool columns) const {
  const int kind = KindOf(GetCaret());
  if (m_pFrame == nullptr || m_pFrame->GetExplorerDatabase() == nullptr || IsBusy()) return false;
  if (columns) return IsColumnKind(kind) && GetSelectedCount() > 0;
  return IsRowSourceKind(kind);
}

bool CSchemaView::IsCommandOffered(int command) {
  return kvcmd::QueryCommand(this, kvid::WindowId(command)).enabled;
}

void CSchemaView::RunViewCommand(int command) { kvcmd::RunCommand(this, kvid::WindowId(command)); }
