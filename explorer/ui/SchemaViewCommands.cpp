// The explorer's commands on the tree itself: folder filters, Copy, Refresh that keeps what was
// open and sorted, sorting folders and column lists and restoring their order, Expand All and
// Collapse All, and the font of every explorer.
#include "explorer/ui/SchemaView.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "common/LogFont.h"
#include "common/StringHelpers.h"
#include "common/ui/FontDialog.h"
#include "common/ui/LogFontWx.h"
#include "explorer/ConnectionCaption.h"
#include "explorer/CopyNames.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/ui/ExplorerFindDlg.h"
#include "explorer/ui/ExplorerFont.h"
#include "explorer/ui/ObjectFilterDlg.h"
#include "resources/CommandIds.h"

namespace {

// Handles tree commands that act mostly on the caret item, from the binding of their ids to the
// changes in the tree. Filter, refresh and sort commands meet in a few shared steps: a fill
// through Expand or ExpandItem, a sort through SortChildNodes, and a node kind that records the
// sort so that a later refresh can repeat it. Cancels are detected by comparing m_nCanceledCalls
// with a copy taken before the work. The flags m_bRefreshing, m_bNoSlices and m_bRestoringOrder
// change how the shared steps behave and must be reset when a command ends. Expand All adds a
// recursive walk that draws and takes input only at intervals.
constexpr const char* kExplorerFontSection = "Options\\Object Explorer\\Font";

// Covers views as well as tables. The test is a plain range, so the sorted table and view kinds
// must stay next to each other in the enum, with no other kind between them.
bool IsSortedTableKind(int kind) { return kind >= kKindTableSortedAsc && kind <= kKindViewSortedDesc; }

// A folder's sorted kind: ascending or descending.
int SortedFolderKind(int folderKind, bool ascending) {
  // Switching on the unsorted kind lets a folder that is already sorted change direction:
  // kKindTablesFolderDesc with ascending true is looked up as kKindTablesFolder and gives
  // kKindTablesFolderAsc.
  switch (UnsortedFolderKind(folderKind)) {
    case kKindTablesFolder:
      return ascending ? kKindTablesFolderAsc : kKindTablesFolderDesc;
    case kKindViewsFolder:
      return ascending ? kKindViewsFolderAsc : kKindViewsFolderDesc;
    case kKindProceduresFolder:
      return ascending ? kKindProceduresFolderAsc : kKindProceduresFolderDesc;
    case kKindSystemTablesFolder:
      return ascending ? kKindSystemTablesFolderAsc : kKindSystemTablesFolderDesc;
    case kKindSynonymsFolder:
      return ascending ? kKindSynonymsFolderAsc : kKindSynonymsFolderDesc;
    case kKindTempTablesFolder:
      return ascending ? kKindTempTablesFolderAsc : kKindTempTablesFolderDesc;
    default:
      // A folder without sorted kinds keeps the kind it came with. SortFolder still sorts its
      // children, but the kind then holds no record of it, so a refresh does not repeat the sort.
      return folderKind;
  }
}

// Tells the direction by parity: within the range the ascending kinds must be odd and the
// descending ones even. Adding or moving an enum value in or before this range can break that.
bool IsAscendingFolderKind(int kind) { return kind >= kKindTablesFolderAsc && kind <= kKindTempTablesFolderDesc && kind % 2 == 1; }
bool IsSortedFolderKind(int kind) { return kind >= kKindTablesFolderAsc && kind <= kKindTempTablesFolderDesc; }

// Restores the tree's drawing at the end of a long command.
class RedrawOff {
 public:
  explicit RedrawOff(wxWindow* w) : m_w(w) { m_w->Freeze(); }
  // As a destructor this also runs on an early return or an exception, so the Freeze of the
  // constructor is matched in each case. An unmatched Freeze would leave the tree undrawn.
  ~RedrawOff() {
    m_w->Thaw();
    m_w->Refresh();
  }

 private:
  wxWindow* m_w;
};

}  // namespace

void CSchemaView::BindExplorerCommands() {
  using namespace explorercmd;
  // A command of the context menus: enabled by the menu's rules and the command's own test.
  // The wait cursor shows while the command runs, unless it has a progress window of its own.
  auto bind = [this](int command, std::function<void()> run, std::function<bool()> can, bool wait = true) {
    // Exceptions end here, so a failing command does not throw into the event loop. The busy
    // cursor lives inside the try block and is gone by the time the handler returns, also after a
    // throw.
    Bind(wxEVT_MENU, [this, run, wait](wxCommandEvent&) {
      try {
        std::optional<wxBusyCursor> busy;
        if (wait) busy.emplace();
        run();
      } catch (...) {
      }
    }, kvid::WindowId(command));
    Bind(wxEVT_UPDATE_UI, [this, command, can](wxUpdateUIEvent& e) {
      // Runs whenever the state of the menu item is asked for, so the tests see the caret of that
      // moment. An empty can function means the command has no test beyond the menu's rules.
      e.Enable(NodeOf(GetCaret()) != nullptr && m_pFrame != nullptr &&
               ExplorerGrayedCommands(MenuState()).count(command) == 0 && (!can || can()));
    }, kvid::WindowId(command));
  };
  auto isFolder = [this] { return IsFolderKind(KindOf(GetCaret())); };
  bind(kFilterSettings, [this] { OnFilterSettings(); }, isFolder);
  bind(kFilterRemove, [this] { OnFilterRemove(); }, isFolder);
  bind(kFolderSortAsc, [this] { SortFolder(GetCaret(), true); }, isFolder);
  bind(kFolderSortDesc, [this] { SortFolder(GetCaret(), false); }, isFolder);
  bind(kFolderRestoreOrder, [this] { OnRestoreOriginalOrder(); }, isFolder);
  auto isTable = [this] { return IsTableLikeKind(KindOf(GetCaret())); };
  auto isView = [this] { return IsViewKind(KindOf(GetCaret())); };
  bind(kTableSortColumnsAsc, [this] { SortColumns(GetCaret(), true, false); }, isTable);
  bind(kTableSortColumnsDesc, [this] { SortColumns(GetCaret(), false, false); }, isTable);
  bind(kTableRestoreOrder, [this] { RestoreOriginalColumnOrder(); }, isTable);
  bind(kViewSortColumnsAsc, [this] { SortColumns(GetCaret(), true, true); }, isView);
  bind(kViewSortColumnsDesc, [this] { SortColumns(GetCaret(), false, true); }, isView);
  bind(kViewRestoreOrder, [this] { RestoreOriginalColumnOrder(); }, isView);
  // The empty tests leave Expand All and Collapse All to the menu's rules alone. Expand All passes
  // false because ExpandAll puts up a progress window.
  bind(kExpandAll, [this] { ExpandOrCollapseAll(true); }, {}, false);
  bind(kCollapseAll, [this] { ExpandOrCollapseAll(false); }, {});

  // Commands of the menu bar too: their own enable rules.
  auto own = [this](int command, std::function<void()> run, std::function<bool()> can) {
    Bind(wxEVT_MENU, [run](wxCommandEvent&) {
      try {
        run();
      } catch (...) {
      }
    }, kvid::WindowId(command));
    Bind(wxEVT_UPDATE_UI, [can](wxUpdateUIEvent& e) { e.Enable(can()); }, kvid::WindowId(command));
  };
  own(kCopy, [this] { OnEditCopy(); }, [this] { return CanCopy(); });
  own(kRefresh, [this] { RefreshSelectedItem(); }, [this] { return CanRefresh(); });
  own(kFind, [this] { OnFind(); }, [this] { return CanFind(); });
  own(kFindNext, [this] { OnFindNext(); }, [this] { return CanFindNext(); });
  own(kFont, [this] { OnFont(); }, [] { return true; });
}

// --- filters

std::string CSchemaView::ConnectionCaption() const {
  // Besides being the root's text, this caption goes into the filter keys, so filters are kept by
  // connection caption as well as by folder kind. A change in its format would lose touch with
  // filters stored under the old one.
  return m_pFrame != nullptr ? FormatConnectionCaption(&m_pFrame->GetExplorerConnectionInfo(), true, false) : "";
}

void CSchemaView::GetFolderFilters(int folderKind, std::string& nameValue, std::string& schemaValue) const {
  std::string nameKey, schemaKey;
  BuildFolderFilterKeys(folderKind, ConnectionCaption(), nameKey, schemaKey);
  nameValue = GetStoredValue(m_filters, nameKey);
  schemaValue = GetStoredValue(m_filters, schemaKey);
}

bool CSchemaView::FolderHasFilter(int folderKind) const {
  std::string name, schema;
  GetFolderFilters(folderKind, name, schema);
  // Only the strings part of each value counts. OnFilterRemove stores values that still carry an
  // operator, so a stored value alone does not mean the folder is filtered.
  return !FilterStringsPart(name).empty() || !FilterStringsPart(schema).empty();
}

FolderFilter CSchemaView::FilterOfFolder(int folderKind) const {
  std::string name, schema;
  GetFolderFilters(folderKind, name, schema);
  return FolderFilter(name, schema);
}

void CSchemaView::UpdateFolderCaption(const wxTreeItemId& folder, bool reload) {
  SchemaNode* node = NodeOf(folder);
  if (node == nullptr || !IsFolderKind(node->kind)) return;
  std::string nameKey, schemaKey;
  BuildFolderFilterKeys(node->kind, ConnectionCaption(), nameKey, schemaKey);
  std::map<std::string, std::string>* stored = m_pFrame != nullptr ? m_pFrame->GetStateValues() : nullptr;
  if (reload && stored != nullptr && !stored->empty()) {
    // emplace does not replace a key that exists, so a filter already held by this view wins over
    // the one in the frame's state values. Only keys the view lacks are taken over.
    for (const std::string& key : {nameKey, schemaKey})
      if (auto it = stored->find(key); it != stored->end()) m_filters.emplace(key, it->second);
  }
  const std::string text = FolderCaptionWithFilterMark(node->label, GetStoredValue(m_filters, nameKey),
                                                       GetStoredValue(m_filters, schemaKey));
  if (text != node->label) SetNodeText(folder, text);
}

void CSchemaView::StoreFolderFilters(int folderKind, const FilterSetting& name, const FilterSetting& schema) {
  std::string nameKey, schemaKey;
  BuildFolderFilterKeys(folderKind, ConnectionCaption(), nameKey, schemaKey);
  const std::string nameValue = FormatFilterValue(name), schemaValue = FormatFilterValue(schema);
  // The view's own map is written first and serves the captions. The frame's map gets the same
  // values when there is one; without it the filter lives in this view only.
  SetStoredValue(m_filters, nameKey, nameValue);
  SetStoredValue(m_filters, schemaKey, schemaValue);
  if (std::map<std::string, std::string>* stored = m_pFrame != nullptr ? m_pFrame->GetStateValues() : nullptr) {
    SetStoredValue(*stored, nameKey, nameValue);
    SetStoredValue(*stored, schemaKey, schemaValue);
  }
}

void CSchemaView::OnFilterSettings() {
  const wxTreeItemId folder = GetCaret();
  SchemaNode* node = NodeOf(folder);
  if (node == nullptr || !IsFolderKind(node->kind)) return;
  std::string name, schema;
  GetFolderFilters(node->kind, name, schema);
  CObjectFilterSettingsDlg dialog(this, GetItemText(folder).utf8_string(), name, schema);
  if (dialog.ShowModal() != wxID_OK) return;
  // Stored before ApplyFolderFilter, which builds the new caption from m_filters.
  StoreFolderFilters(node->kind, dialog.m_name, dialog.m_schema);
  ApplyFolderFilter();
}

void CSchemaView::OnFilterRemove() {
  SchemaNode* node = NodeOf(GetCaret());
  if (node == nullptr || !IsFolderKind(node->kind)) return;
  std::string name, schema;
  GetFolderFilters(node->kind, name, schema);
  // The operators stay as they were chosen; the strings and both flags go.
  FilterSetting n, s;
  // An empty value has no operator to parse, so 0 stands in for it.
  n.op = name.empty() ? 0 : ParseFilterValue(name).op;
  s.op = schema.empty() ? 0 : ParseFilterValue(schema).op;
  StoreFolderFilters(node->kind, n, s);
  ApplyFolderFilter();
}

bool CSchemaView::ApplyFolderFilter() {
  const wxTreeItemId folder = GetCaret();
  SchemaNode* node = NodeOf(folder);
  if (node == nullptr || !IsFolderKind(node->kind)) return false;
  wxBusyCursor wait;
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("Please wait...");
  // The folder shows its filter at once, whatever becomes of the fill.
  UpdateFolderCaption(folder, false);
  // Taken before the fill: a count that has moved afterwards means the user canceled a call in
  // between.
  const int canceled = m_nCanceledCalls;
  bool ok = false;
  const int kind = node->kind;
  // A filled folder is refreshed, which keeps its open children open. One not yet filled has
  // nothing to remember and is filled directly.
  if (node->bFilled) {
    ok = RefreshSelectedItem();
  } else {
    // The former value is put back afterwards, not plain false, so a caller that had already set
    // the flag finds it unchanged.
    const bool slices = m_bNoSlices;
    m_bNoSlices = true;
    ok = ExpandItem(folder, kind, true);
    m_bNoSlices = slices;
    // A fill adds objects in the order of their texts, so a folder marked as sorted is sorted
    // again. For kKindTablesFolderDesc the ascending test is false and the children end up
    // descending.
    if (ok && IsSortedFolderKind(kind)) SortFolder(folder, IsAscendingFolderKind(kind));
  }
  if (ok && m_nCanceledCalls == canceled && !IsExpanded(folder)) Expand(folder);
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("");
  return ok;
}

// --- copy

std::string CSchemaView::CopyText() const {
  const wxTreeItemId caret = GetCaret();
  SchemaNode* node = NodeOf(caret);
  if (node == nullptr || m_pFrame == nullptr) return {};
  const ExplorerConnectionInfo& info = m_pFrame->GetExplorerConnectionInfo();
  if ((IsRowSourceKind(node->kind)) && node->pObject != nullptr) return CopyTextOfObject(info, *node->pObject);
  if (IsColumnKind(node->kind)) {
    const wxTreeItemId parent = GetItemParent(caret);
    SchemaNode* object = NodeOf(parent);
    if (object == nullptr || object->pObject == nullptr) return {};
    std::vector<std::string> columns;
    if (GetSelectedCount() > 1) {
      wxTreeItemIdValue cookie;
      // Walks the children of the caret's parent, so columns come out in the order the tree shows,
      // not the order they were selected in. Selected items under another parent are left out.
      for (wxTreeItemId c = GetFirstChild(parent, cookie); c.IsOk(); c = GetNextChild(parent, cookie))
        if (SchemaNode* n = NodeOf(c); IsSelected(c) && n != nullptr && n->pColumn != nullptr)
          columns.push_back(n->pColumn->m_strName);
    } else if (node->pColumn != nullptr) {
      columns.push_back(node->pColumn->m_strName);
    }
    return CopyTextOfColumns(info, *object->pObject, columns, IncludeSchemaInCopy());
  }
  if (node->kind == kKindProcedure && node->pObject != nullptr) return CopyTextOfProcedure(info, *node->pObject);
  if (node->kind == kKindParameter) return CopyTextOfParameter(node->label);
  return {};
}

bool CSchemaView::CanCopy() const {
  const int kind = KindOf(GetCaret());
  // A negative kind is refused along with the root, folders and placeholders, none of which
  // CopyText has a text for.
  if (kind < 0 || kind == kKindPlaceholder || kind == kKindRoot || kind == kKindNotCapable || IsFolderKind(kind))
    return false;
  return !IsColumnKind(kind) || GetSelectedCount() > 0;
}

void CSchemaView::OnEditCopy() {
  if (!CanCopy()) return;
  const std::string text = CopyText();
  // The locker opens the clipboard and closes it on leaving the method. If it can't be opened, the
  // method returns and the clipboard keeps what it had.
  wxClipboardLocker lock;
  if (!lock) return;
  // The clipboard takes ownership of the data object, so it must not be deleted here. Flush then
  // keeps the text available after the program ends.
  wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  wxTheClipboard->Flush();
}

// --- refresh

bool CSchemaView::CanRefresh() const {
  const int kind = KindOf(GetCaret());
  // The frame test has to stay ahead of the two calls made through m_pFrame.
  return IsShownOnScreen() && (kind == kKindRoot || IsFolderKind(kind)) && m_pFrame != nullptr &&
         m_pFrame->GetExplorerDatabase() != nullptr && !m_pFrame->IsExecuting();
}

// Remembers the filled children, deletes and refills the item, then fills, opens and sorts the
// children that came back. An item that was never filled counts as success; a cancel or a failed
// fill returns false and leaves the remaining children closed.
bool CSchemaView::RefillKeepingExpanded(const wxTreeItemId& item) {
  SchemaNode* node = NodeOf(item);
  if (node == nullptr || !node->bFilled) return true;
  const bool wasExpanded = IsExpanded(item);
  struct Remembered {
    int kind;
    bool expanded;
  };
  // Keyed by text, because the items themselves are deleted below. A child whose text changed is
  // not found again and stays closed; of two children with equal text, the later one's state is
  // kept.
  std::map<std::string, Remembered> open;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie))
    if (SchemaNode* n = NodeOf(c); n != nullptr && n->bFilled)
      open[GetItemText(c).utf8_string()] = {n->kind, IsExpanded(c)};
  DeleteChildrenOf(item);
  // The children go first, since their nodes refer to the objects through pObject.
  if (IsFolderKind(node->kind)) m_model.ClearObjectsOfFolder(node->kind);
  // A canceled fill leaves the node unfilled and ends the refresh there.
  const int canceled = m_nCanceledCalls;
  // Expand returns no result, so two signs are read after it: a moved cancel count means the user
  // canceled, and bFilled still false means the fill failed.
  Expand(item);
  if (m_nCanceledCalls != canceled) return false;
  if (!NodeOf(item)->bFilled) {
    InsertExceptionItem(item);
    return false;
  }
  // The item was opened only to fill it. Collapsing hides the new children but keeps them filled.
  if (!wasExpanded) Collapse(item);
  for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie)) {
    auto it = open.find(GetItemText(c).utf8_string());
    if (it == open.end()) continue;
    // Copied because the erase makes the iterator invalid. Erasing the entry also means a second
    // child with the same text is not opened by it.
    const Remembered was = it->second;
    open.erase(it);
    Expand(c);
    if (m_nCanceledCalls != canceled) return false;
    if (!NodeOf(c)->bFilled) {
      InsertExceptionItem(c);
      return false;
    }
    if (!was.expanded) Collapse(c);
    // The refilled object is back in catalog order, so the remembered kind supplies both the
    // direction and whether it is a view. While m_bRefreshing is set SortColumns does not expand,
    // so a child collapsed just above stays closed.
    if (IsSortedTableKind(was.kind))
      SortColumns(c, was.kind == kKindTableSortedAsc || was.kind == kKindViewSortedAsc,
                  was.kind == kKindViewSortedAsc || was.kind == kKindViewSortedDesc);
  }
  return true;
}

bool CSchemaView::RefreshSelectedItem() {
  wxBusyCursor wait;
  const wxTreeItemId item = GetCaret();
  SchemaNode* node = NodeOf(item);
  if (node == nullptr || (node->kind != kKindRoot && !IsFolderKind(node->kind))) return true;
  // m_bRefreshing keeps SortFolder and SortColumns from opening items, which would undo the open
  // and closed states being restored.
  m_bRefreshing = m_bNoSlices = true;
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("Please wait...");
  int x = 0, y = 0;
  // Deleting and refilling items can move the view. The position is put back after the RedrawOff
  // block has ended and the tree draws again.
  GetViewStart(&x, &y);
  bool ok = true;
  const int canceled = m_nCanceledCalls;
  {
    RedrawOff redraw(this);
    if (node->kind == kKindRoot) {
      SetNodeText(item, ConnectionCaption());
      wxTreeItemIdValue cookie;
      for (wxTreeItemId f = GetFirstChild(item, cookie); f.IsOk(); f = GetNextChild(item, cookie)) {
        const int kind = KindOf(f);
        // Tells the folder that fails in this pass from those after it. If the second of three
        // folders fails, it has tried true and already shows its exception item; the third has
        // tried false and gets one below.
        const bool tried = ok;
        if (ok) {
          ok = RefillKeepingExpanded(f);  // a folder that fails shows "<Exception occurred>"
          // A cancel ends the refresh: the folders after it stay as they were.
          if (m_nCanceledCalls != canceled) break;
          if (ok && IsSortedFolderKind(kind)) SortFolder(f, IsAscendingFolderKind(kind));
        }
        if (!tried) {
          // The folders after a failing one are not tried.
          const bool expanded = IsExpanded(f);
          DeleteChildrenOf(f);
          InsertExceptionItem(f);
          if (!expanded) Collapse(f);
        }
        UpdateFolderCaption(f, false);
      }
    } else {
      const int kind = node->kind;
      ok = RefillKeepingExpanded(item);
      // While the original order is being restored the sort is skipped, though the folder still
      // has its sorted kind at this point.
      if (ok && !m_bRestoringOrder && IsSortedFolderKind(kind)) SortFolder(item, IsAscendingFolderKind(kind));
    }
  }
  Scroll(x, y);
  m_bRefreshing = m_bNoSlices = false;
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("");
  return ok;
}

// --- sorting

int CSchemaView::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
  // The control calls this while SortChildren runs. Precedes is a "comes before" test, so it is
  // asked both ways: if neither node precedes the other they compare as equal, 0. Items without a
  // node fall back to the control's own comparison.
  SchemaNode* na = NodeOf(a);
  SchemaNode* nb = NodeOf(b);
  if (na == nullptr || nb == nullptr) return wxTreeCtrl::OnCompareItems(a, b);
  if (SchemaTreeModel::Precedes(*na, *nb, m_sortOrder)) return -1;
  if (SchemaTreeModel::Precedes(*nb, *na, m_sortOrder)) return 1;
  return 0;
}

void CSchemaView::SortChildNodes(const wxTreeItemId& item, SchemaTreeModel::ChildOrder order) {
  SchemaNode* node = NodeOf(item);
  if (node == nullptr) return;
  // Must be set before SortChildren, whose comparisons read it. The nodes and the control's items
  // are sorted by the same order so that both stay in step.
  m_sortOrder = order;
  SchemaTreeModel::SortChildren(node, order);
  SortChildren(item);
}

void CSchemaView::SetNodeKind(const wxTreeItemId& item, int kind) {
  if (SchemaNode* node = NodeOf(item)) node->kind = kind;
  // The kind doubles as the index into the image list, so the images must be in the order of the
  // kinds.
  SetItemImage(item, kind);
  SetItemImage(item, kind, wxTreeItemIcon_Selected);
}

void CSchemaView::SetNodeText(const wxTreeItemId& item, const std::string& text) {
  // Label and item text are changed together: UpdateFolderCaption compares with the label, while
  // RefillKeepingExpanded matches by the item text.
  if (SchemaNode* node = NodeOf(item)) node->label = text;
  SetItemText(item, wxString::FromUTF8(text));
}

bool CSchemaView::SortFolder(wxTreeItemId folder, bool ascending) {
  // An invalid item stands for the caret.
  if (!folder.IsOk()) folder = GetCaret();
  SchemaNode* node = NodeOf(folder);
  if (node == nullptr || !IsFolderKind(node->kind)) return false;
  // An empty folder has nothing to sort, so it is filled first. If that fails, the kind stays as
  // it was and the folder is not marked as sorted.
  if (!node->bFilled) {
    const bool slices = m_bNoSlices;
    m_bNoSlices = true;
    const bool filled = ExpandItem(folder, node->kind, true);
    m_bNoSlices = slices;
    if (!filled) return false;
  }
  SortChildNodes(folder, ascending ? SchemaTreeModel::ChildOrder::Text : SchemaTreeModel::ChildOrder::NameDescending);
  // The new kind changes the icon and is also what later refreshes read to sort the folder again.
  SetNodeKind(folder, SortedFolderKind(node->kind, ascending));
  if (!m_bRefreshing && !IsExpanded(folder)) Expand(folder);
  return true;
}

void CSchemaView::SortColumns(wxTreeItemId object, bool ascending, bool view) {
  if (!object.IsOk()) object = GetCaret();
  SchemaNode* node = NodeOf(object);
  if (node == nullptr || node->pObject == nullptr) return;
  // During a refresh the caller has just filled the object, so no second fill is made.
  if (!m_bRefreshing && !node->bFilled) {
    const bool slices = m_bNoSlices;
    m_bNoSlices = true;
    const bool filled = ExpandItem(object, node->kind, true);
    m_bNoSlices = slices;
    if (!filled) return;
  }
  SortChildNodes(object, ascending ? SchemaTreeModel::ChildOrder::Text : SchemaTreeModel::ChildOrder::NameDescending);
  SetNodeKind(object, view ? (ascending ? kKindViewSortedAsc : kKindViewSortedDesc)
                           : (ascending ? kKindTableSortedAsc : kKindTableSortedDesc));
  if (!m_bRefreshing && !IsExpanded(object)) Expand(object);
}

void CSchemaView::RestoreOriginalColumnOrder() {
  const wxTreeItemId object = GetCaret();
  SchemaNode* node = NodeOf(object);
  if (node == nullptr || node->pObject == nullptr) return;
  // Back in the order the catalog gave the columns, under the object's own icon.
  SortChildNodes(object, SchemaTreeModel::ChildOrder::Fill);
  SetNodeKind(object, node->pObject->m_nKind);
  if (!IsExpanded(object)) Expand(object);
}

void CSchemaView::OnRestoreOriginalOrder() {
  const wxTreeItemId folder = GetCaret();
  // Read before the refresh and used after it. If the refresh fails, the folder keeps its sorted
  // kind.
  const int kind = KindOf(folder);
  m_bRestoringOrder = true;
  // The refill adds the objects in the order of their texts, as a fill always does.
  const bool ok = RefreshSelectedItem();
  m_bRestoringOrder = false;
  if (ok && IsSortedFolderKind(kind)) {
    SetNodeKind(folder, UnsortedFolderKind(kind));
    if (!IsExpanded(folder)) Expand(folder);
  }
}

// --- Expand All, Collapse All

namespace {

// How often Expand All lets the window paint and take Stop or Esc. Each time the tree lays out
// all its items again, so not much more often than the eye needs.
constexpr std::chrono::milliseconds kExpandAllPumpInterval(150);

}  // namespace

// Goes depth first and opens a parent before its children. The first result other than Done is
// passed straight up through the recursion, so one failure, cancel or Stop ends the whole walk.
CSchemaView::WalkEnd CSchemaView::ExpandAllBelow(const wxTreeItemId& item) {
  if (!ItemHasChildren(item)) return WalkEnd::Done;
  Expand(item);
  // Tested before IsExpanded, because a canceled fill may leave the item closed too and would
  // otherwise be taken for a failure.
  if (m_nCanceledCalls != m_nExpandAllCanceled) return WalkEnd::Canceled;
  if (!IsExpanded(item)) return WalkEnd::Failed;
  // Direct children only, so progress is counted within each parent. Leaves count in at as well:
  // with 10 children of which the first 3 are leaves, the fourth is reported as 4 of 10.
  const int total = static_cast<int>(GetChildrenCount(item, false));
  int at = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
    ++at;
    if (!ItemHasChildren(child)) continue;
    if (ExpandAllStopped(item, at, total)) return WalkEnd::Stopped;
    const WalkEnd end = ExpandAllBelow(child);
    if (end != WalkEnd::Done) return end;
  }
  return WalkEnd::Done;
}

bool CSchemaView::ExpandAllStopped(const wxTreeItemId& parent, int at, int total) {
  CSearchProgressDlg* progress = m_pExpandAllProgressDlg;
  if (progress == nullptr) return false;
  // Between intervals only m_bStop is read, which is cheap enough to do for each child that can be
  // opened.
  if (std::chrono::steady_clock::now() - m_lastExpandAllPump >= kExpandAllPumpInterval) {
    progress->ShowProgress(GetItemText(parent), at, total);
    // The tree is held from drawing while nodes are added (each opening would lay out the
    // whole tree again); here it shows what is open so far, then is held again.
    if (m_bExpandAllFrozen) Thaw();
    // The flag follows the real state of the freeze. If the Yield throws, EndExpandAllWait finds
    // it false and does not thaw a second time.
    m_bExpandAllFrozen = false;
    // With true, a call made while another yield is running returns quietly instead of raising an
    // assertion.
    wxTheApp->Yield(true);
    Freeze();
    m_bExpandAllFrozen = true;
    // Taken after the Yield, not before. If painting takes 200 ms, the walk still gets its 150 ms;
    // counted from the start, the interval would already be over at the next child.
    m_lastExpandAllPump = std::chrono::steady_clock::now();
  }
  return progress->m_bStop;
}

// Each half clears its own mark, so a second call does nothing.
void CSchemaView::EndExpandAllWait() {
  if (m_bExpandAllFrozen) {
    m_bExpandAllFrozen = false;
    Thaw();
    Refresh();
  }
  if (m_pExpandAllProgressDlg != nullptr) {
    m_pExpandAllProgressDlg->CloseAndDestroy();
    m_pExpandAllProgressDlg = nullptr;
  }
}

bool CSchemaView::ExpandAll() {
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("Please wait...");
  m_bExpandingAll = m_bNoSlices = true;
  // ExpandAllBelow compares against this copy, so cancels from before the walk don't count.
  m_nExpandAllCanceled = m_nCanceledCalls;
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  // Nothing else of the program takes input while the walk runs; the keys go to the progress
  // window, where Esc reaches Stop.
  m_pExpandAllProgressDlg = new CSearchProgressDlg(wxGetTopLevelParent(this), "Expanding Object Explorer...", true);
  m_lastExpandAllPump = std::chrono::steady_clock::now();
  // Lets the progress window appear before the tree is frozen and the first fill starts.
  wxTheApp->Yield(true);
  // Stays Failed if the walk throws, so an exception is reported as a failure while the clean-up
  // below still runs.
  WalkEnd end = WalkEnd::Failed;
  Freeze();
  m_bExpandAllFrozen = true;
  try {
    end = ExpandAllBelow(GetRootItem());
  } catch (...) {
  }
  // Stop while a fill waited cancels that fill: the walk ends as stopped.
  if (end == WalkEnd::Canceled && m_pExpandAllProgressDlg != nullptr && m_pExpandAllProgressDlg->m_bStop)
    end = WalkEnd::Stopped;
  EndExpandAllWait();
  Scroll(x, y);
  m_bExpandingAll = m_bNoSlices = false;
  if (m_pFrame != nullptr) m_pFrame->SetMainStatusText("");
  // The progress window took the input while it was up; the tree has it again.
  SetFocus();
  // Stopping counts as success, since the user asked for it; a canceled fill or a failure does
  // not.
  return end == WalkEnd::Done || end == WalkEnd::Stopped;
}

void CSchemaView::ExpandOrCollapseAll(bool expand) {
  if (expand)
    ExpandAll();
  else
    BuildTree();  // every filled node goes; the root stands open with its folders
}

// --- font

void CSchemaView::OnFont() {
  // The dialog starts from the font shared by the explorers, or from this tree's own font when no
  // valid shared one is set.
  const wxFont shared = SharedExplorerFont();
  std::optional<wxFont> chosen = ChooseFontDialog(this, "Object Explorer Font", shared.IsOk() ? shared : GetFont());
  if (!chosen) return;
  wxBusyCursor wait;
  SetSharedExplorerFont(*chosen);
  for (CSchemaView* view : LiveViews()) {
    view->SetFont(*chosen);
    view->Refresh();
  }
  const kv::LogFont lf = kv::LogFontFromFont(*chosen);
  // A font whose height came out as 0 is not written. It still applies to the open explorers, but
  // the stored setting stays as it was.
  if (lf.height != 0) kv::WriteLogFont(lf, kExplorerFontSection);
}
