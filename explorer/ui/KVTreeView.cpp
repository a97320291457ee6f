/*
 * Builds toggle and range selection on top of wxTreeCtrl's multiple mode by handling mouse and key
 * events ahead of the control. Two handles steer it: the caret, and m_hAnchor, the fixed end of a
 * range. While the class changes the selection, m_bNotifySelChange is false and OnSelChanged holds
 * back the control's own events; click and arrow handling then tells the parent once through
 * NotifySelChanged. A press on a selected item is put off from OnLButtonDown to OnLButtonUp,
 * unless OnMouseMove turns it into a drag first.
 */
#include "explorer/ui/KVTreeView.h"

#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

int FlagsOf(const wxMouseState& m) {
  return (m.ShiftDown() ? CKVTreeView::kShift : 0) | (m.ControlDown() ? CKVTreeView::kControl : 0);
}

}  // namespace

CKVTreeView::CKVTreeView(wxWindow* parent, wxWindowID id, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style | wxTR_MULTIPLE) {
  Bind(wxEVT_LEFT_DOWN, &CKVTreeView::OnLButtonDown, this);
  Bind(wxEVT_LEFT_UP, &CKVTreeView::OnLButtonUp, this);
  Bind(wxEVT_MOTION, &CKVTreeView::OnMouseMove, this);
  Bind(wxEVT_KEY_DOWN, &CKVTreeView::OnKeyDown, this);
  Bind(wxEVT_TREE_ITEM_COLLAPSING, &CKVTreeView::OnItemCollapsing, this);
  Bind(wxEVT_TREE_SEL_CHANGED, &CKVTreeView::OnSelChanged, this);
  Bind(wxEVT_SET_FOCUS, &CKVTreeView::OnFocusChange, this);
  Bind(wxEVT_KILL_FOCUS, &CKVTreeView::OnFocusChange, this);
  Bind(wxEVT_TREE_DELETE_ITEM, &CKVTreeView::OnDeleteItem, this);
  Bind(wxEVT_LEFT_DCLICK, &CKVTreeView::OnLButtonDblClk, this);
  m_editTimer.SetOwner(this, 1);
  Bind(wxEVT_TIMER, &CKVTreeView::OnEditTimer, this, 1);
}

CKVTreeView::~CKVTreeView() {
  m_editTimer.Stop();
  DeleteAllItems();
}

wxTreeItemId CKVTreeView::FirstVisibleItem() const {
  wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return {};
  // A hidden root is not a row, so the first row is its first child.
  if (HasFlag(wxTR_HIDE_ROOT)) {
    wxTreeItemIdValue cookie;
    return GetFirstChild(root, cookie);
  }
  return root;
}

wxTreeItemId CKVTreeView::LastVisibleItem() const {
  wxTreeItemId last = GetRootItem();
  // Follows last children downward as long as the node is open. A hidden root is entered without
  // asking whether it is expanded, because its children are the top rows.
  while (last.IsOk() && (IsExpanded(last) || (last == GetRootItem() && HasFlag(wxTR_HIDE_ROOT)))) {
    const wxTreeItemId child = GetLastChild(last);
    if (!child.IsOk()) break;
    last = child;
  }
  if (last == GetRootItem() && HasFlag(wxTR_HIDE_ROOT)) return {};
  return last;
}

wxTreeItemId CKVTreeView::NextVisibleItem(const wxTreeItemId& item) const {
  if (!item.IsOk()) return {};
  if (IsExpanded(item)) {
    wxTreeItemIdValue cookie;
    wxTreeItemId child = GetFirstChild(item, cookie);
    if (child.IsOk()) return child;
  }
  // With no child to enter, climbs until the item or an ancestor has a next sibling: after the
  // last child of A comes A's sibling B. At the root the climb ends, and the invalid id means
  // there is no further row.
  for (wxTreeItemId at = item; at.IsOk(); at = GetItemParent(at)) {
    wxTreeItemId next = GetNextSibling(at);
    if (next.IsOk()) return next;
    if (at == GetRootItem()) break;
  }
  return {};
}

wxTreeItemId CKVTreeView::PrevVisibleItem(const wxTreeItemId& item) const {
  if (!item.IsOk()) return {};
  wxTreeItemId prev = GetPrevSibling(item);
  if (!prev.IsOk()) {
    wxTreeItemId parent = GetItemParent(item);
    // The row above a first child is its parent, except that a hidden root is no row to land on.
    if (!parent.IsOk() || (parent == GetRootItem() && HasFlag(wxTR_HIDE_ROOT))) return {};
    return parent;
  }
  // The last visible descendant of the previous sibling.
  while (IsExpanded(prev) && GetChildrenCount(prev, false) > 0) prev = GetLastChild(prev);
  return prev;
}

int CKVTreeView::GetSelectedCount() const {
  int count = 0;
  // The callers here only ask whether more than one item is selected, so the walk can stop at the
  // second one instead of going through a large tree.
  for (wxTreeItemId it = FirstVisibleItem(); it.IsOk() && count < 2; it = NextVisibleItem(it))
    if (IsSelected(it)) ++count;
  return count;
}

// The flag is put back to its earlier value, not simply to true, so a call from a section that
// already silenced the events leaves them silenced.
void CKVTreeView::SetSelected(const wxTreeItemId& item, bool selected) {
  if (!item.IsOk() || IsSelected(item) == selected) return;
  // The control's own selection events stay inside while the class changes the selection.
  const bool notify = m_bNotifySelChange;
  m_bNotifySelChange = false;
  SelectItem(item, selected);
  m_bNotifySelChange = notify;
}

// Walking the visible rows also covers branches that were closed, since OnItemCollapsing unselects
// their items beforehand.
void CKVTreeView::ClearSelection() {
  for (wxTreeItemId it = FirstVisibleItem(); it.IsOk(); it = NextVisibleItem(it))
    if (IsSelected(it)) SetSelected(it, false);
}

void CKVTreeView::SetCaret(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  m_hCaret = item;
  // The control selects the item it focuses: the caret keeps the selected state it had.
  const bool selected = IsSelected(item);
  const bool notify = m_bNotifySelChange;
  m_bNotifySelChange = false;
  SetFocusedItem(item);
  if (!selected && IsSelected(item)) SelectItem(item, false);
  m_bNotifySelChange = notify;
}

void CKVTreeView::OnDeleteItem(wxTreeEvent& event) {
  // Handles kept here never outlive their items.
  const wxTreeItemId gone = event.GetItem();
  for (wxTreeItemId* held : {&m_hCaret, &m_hAnchor, &m_hButtonDownItem})
    if (*held == gone) *held = wxTreeItemId();
  event.Skip();
}

// The event goes straight to the parent's handler, so OnSelChanged of this class does not see it
// and the anchor stays where the caller put it.
void CKVTreeView::NotifySelChanged(const wxTreeItemId& item) {
  wxTreeEvent event(wxEVT_TREE_SEL_CHANGED, this, item);
  event.SetEventObject(this);
  if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(event);
}

bool CKVTreeView::SelectRange(const wxTreeItemId& anchor, const wxTreeItemId& item) {
  bool anchorVisible = false, itemVisible = false;
  // Both ends are looked up before any selection changes, so a range that cannot be made leaves
  // the selected rows untouched.
  for (wxTreeItemId it = FirstVisibleItem(); it.IsOk(); it = NextVisibleItem(it)) {
    if (it == anchor) anchorVisible = true;
    if (it == item) itemVisible = true;
  }
  if (itemVisible) SetCaret(item);
  // An end inside a collapsed branch makes no range: only the caret moves.
  if (!anchorVisible || !itemVisible) return false;
  // The first end met turns the flag on and the second turns it off, so the anchor may lie above
  // or below the item. With rows A to E, anchor D and item B, it turns on at B and off at D: B, C
  // and D are selected, A and E unselected. When both ends are the same row the flag must stay
  // off, or every row below would be selected too.
  bool inside = false;
  for (wxTreeItemId it = FirstVisibleItem(); it.IsOk(); it = NextVisibleItem(it)) {
    const bool endpoint = it == anchor || it == item;
    bool select = inside || endpoint;
    if (endpoint && anchor != item) inside = !inside;
    SetSelected(it, select);
  }
  return true;
}

wxTreeItemId CKVTreeView::PageTarget(bool down) const {
  wxTreeItemId target = GetCaret();
  // A row is estimated at 1.4 times the character height: a client height of 300 and a character
  // height of 16 give rows of 22 and a page of 13 steps. The inner max prevents a division by
  // zero, the outer one guarantees a step. Near an end of the tree the walk stops at the last row
  // it reached.
  const int page = std::max(1, GetClientSize().y / std::max(1, static_cast<int>(GetCharHeight() * 1.4)));
  for (int i = 0; i < page && target.IsOk(); ++i) {
    wxTreeItemId next = down ? NextVisibleItem(target) : PrevVisibleItem(target);
    if (!next.IsOk()) break;
    target = next;
  }
  return target;
}

void CKVTreeView::NotifyKeyDown(const wxKeyEvent& key) {
  if (GetParent() == nullptr) return;
  wxTreeEvent event(wxEVT_TREE_KEY_DOWN, this);
  event.SetEventObject(this);
  wxKeyEvent copy(key);
  copy.m_shiftDown = copy.m_controlDown = copy.m_altDown = copy.m_metaDown = false;  // flags 0
  event.SetKeyEvent(copy);
  GetParent()->GetEventHandler()->ProcessEvent(event);
}

void CKVTreeView::HandleClickSelection(const wxTreeItemId& item, int flags) {
  const wxTreeItemId caret = GetCaret();
  m_bNotifySelChange = false;
  if (flags & kShift) {
    // The caret becomes the fixed end only when there is no anchor yet. Later Shift+clicks keep
    // the anchor, so each spans a new range from the same row.
    if (!m_hAnchor.IsOk()) m_hAnchor = caret;
    if (item.IsOk()) SelectRange(m_hAnchor, item);
  } else if (flags & kControl) {
    if (item.IsOk()) {
      const bool caretSelected = caret.IsOk() && IsSelected(caret);
      // The parent hears of the toggle while the item still has its old state.
      wxTreeEvent changing(wxEVT_TREE_SEL_CHANGING, this, item);
      if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(changing);
      SetSelected(item, !IsSelected(item));
      // Moving the caret must not drop it from the selection.
      if (caretSelected && caret != item) SetSelected(caret, true);
      if (!m_hAnchor.IsOk()) m_hAnchor = item;
    }
  } else {
    // A plain click on empty space leaves nothing selected but keeps the caret and the anchor.
    ClearSelection();
    if (item.IsOk()) {
      SetCaret(item);
      SetSelected(item, true);
      m_hAnchor = item;
    }
  }
  m_bNotifySelChange = true;
  NotifySelChanged(item.IsOk() ? item : m_hButtonDownItem);
}

void CKVTreeView::OnLButtonDown(wxMouseEvent& event) {
  int hit = 0;
  wxTreeItemId item = HitTest(event.GetPosition(), hit);
  if (FlagsOf(event) == 0 && HasFlag(wxTR_EDIT_LABELS) && item.IsOk() && (hit & wxTREE_HITTEST_ONITEMLABEL) &&
      item == GetCaret()) {
    ClearSelection();
    SetCaret(item);
    m_bEditPending = true;
    // GetMetric answers -1 where the platform has no such value; the lower limit of 1 keeps the
    // interval positive.
    m_editTimer.StartOnce(std::max(1, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC)));
    return;
  }
  m_bEditPending = false;
  if (item.IsOk() && (hit & wxTREE_HITTEST_ONITEMBUTTON)) {
    event.Skip();  // the control opens or closes the node
    return;
  }
  SetFocus();
  // The icon, the label and the space to the right of it count as the item. Elsewhere, as on the
  // indent, the handle is empty and the press acts as a click on nothing.
  m_hButtonDownItem = item.IsOk() && (hit & (wxTREE_HITTEST_ONITEM | wxTREE_HITTEST_ONITEMRIGHT)) ? item : wxTreeItemId();
  m_ptButtonDown = event.GetPosition();
  if (m_hButtonDownItem.IsOk() && IsSelected(m_hButtonDownItem)) {
    m_bClickPending = true;
    return;
  }
  // The event is not skipped, so the control does not apply a selection of its own on top of this
  // one.
  HandleClickSelection(m_hButtonDownItem, FlagsOf(event));
  m_bClickPending = false;
}

void CKVTreeView::OnLButtonUp(wxMouseEvent& event) {
  if (m_bClickPending) {
    m_bClickPending = false;
    // The modifiers that count are those held at release, not those at the press.
    HandleClickSelection(m_hButtonDownItem, FlagsOf(event));
  }
  m_hButtonDownItem = wxTreeItemId();
  event.Skip();
}

void CKVTreeView::OnMouseMove(wxMouseEvent& event) {
  if (m_hButtonDownItem.IsOk() && event.LeftIsDown()) {
    const wxPoint d = event.GetPosition() - m_ptButtonDown;
    if (std::abs(d.x) > wxSystemSettings::GetMetric(wxSYS_DRAG_X) ||
        std::abs(d.y) > wxSystemSettings::GetMetric(wxSYS_DRAG_Y)) {
      // Without this, the button coming up after the drag would still apply the click and reduce
      // the selection to one item.
      m_bClickPending = false;
      if (!m_bDisableDragDrop && GetParent() != nullptr) {
        wxTreeEvent drag(wxEVT_TREE_BEGIN_DRAG, this, m_hButtonDownItem);
        drag.SetPoint(event.GetPosition());
        GetParent()->GetEventHandler()->ProcessEvent(drag);
      }
      // Emptying the handle limits each press to one drag, since further movement fails the test
      // above.
      m_hButtonDownItem = wxTreeItemId();
    }
  }
  event.Skip();
}

void CKVTreeView::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const bool shift = event.ShiftDown();
  if (key == WXK_PAGEUP || key == WXK_PAGEDOWN) {
    if (!shift) {
      if (GetSelectedCount() > 1) ClearSelection();
      event.Skip();
      // The control moves only after this handler returns. The anchor is therefore read later,
      // when OnSelChanged has brought the caret up to date.
      CallAfter([this] { m_hAnchor = GetCaret(); });
      return;
    }
    // Move the caret a page, then select from the anchor to it.
    const wxTreeItemId target = PageTarget(key == WXK_PAGEDOWN);
    m_bNotifySelChange = false;
    if (!m_hAnchor.IsOk()) m_hAnchor = GetCaret();
    SelectRange(m_hAnchor, target);
    m_bNotifySelChange = true;
    NotifySelChanged(target);
    return;
  }
  if (key == WXK_UP || key == WXK_DOWN) {
    const wxTreeItemId caret = GetCaret();
    const wxTreeItemId target = key == WXK_UP ? PrevVisibleItem(caret) : NextVisibleItem(caret);
    if (!shift) {
      // On the first or last row there is no target: a multiple selection is still dropped, while
      // a single selected item stays selected.
      if (GetSelectedCount() > 1) ClearSelection();
      if (target.IsOk()) {
        m_bNotifySelChange = false;
        ClearSelection();
        SetCaret(target);
        SetSelected(target, true);
        m_bNotifySelChange = true;
        NotifySelChanged(target);
        m_hAnchor = target;
      }
      return;
    }
    if (target.IsOk()) {
      m_bNotifySelChange = false;
      const bool targetSelected = IsSelected(target);
      const bool caretSelected = caret.IsOk() && IsSelected(caret);
      SetCaret(target);
      // The row the caret is leaving becomes the fixed end when no anchor exists.
      if (!m_hAnchor.IsOk()) m_hAnchor = caret;
      if (!(targetSelected && caretSelected)) SelectRange(m_hAnchor, target);
      m_bNotifySelChange = true;
      NotifySelChanged(target);
    }
    // The parent gets the key even when there was no row to move to.
    NotifyKeyDown(event);
    return;
  }
  event.Skip();
}

void CKVTreeView::OnItemCollapsing(wxTreeEvent& event) {
  // No hidden item stays selected.
  std::vector<wxTreeItemId> stack{event.GetItem()};
  // Goes through the whole branch, not only the direct children, because an open child hides its
  // own items too. It has to happen before the branch closes: afterwards the walks over visible
  // rows no longer reach them.
  while (!stack.empty()) {
    wxTreeItemId at = stack.back();
    stack.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(at, cookie); c.IsOk(); c = GetNextChild(at, cookie)) {
      if (IsSelected(c)) SetSelected(c, false);
      stack.push_back(c);
    }
  }
  event.Skip();
}

void CKVTreeView::OnSelChanged(wxTreeEvent& event) {
  // While the class changes the selection itself, the control's own notifications stay here.
  event.Skip(m_bNotifySelChange);
  if (!m_bNotifySelChange) {
    event.StopPropagation();
    return;
  }
  const wxTreeItemId item = event.GetItem();
  // An event about an item that is not selected still goes on to the parent, but does not move the
  // caret or the anchor.
  if (item.IsOk() && IsSelected(item)) {
    m_hCaret = m_hAnchor = item;
    OnControlSelChanged(item);
  }
}

void CKVTreeView::OnFocusChange(wxFocusEvent& event) {
  Refresh();
  event.Skip();
}

void CKVTreeView::OnEditTimer(wxTimerEvent&) {
  m_editTimer.Stop();
  // A double click or another press clears only the flag and lets the timer run out, so the flag
  // decides whether editing starts.
  if (m_bEditPending && GetCaret().IsOk()) EditLabel(GetCaret());
  m_bEditPending = false;
}

void CKVTreeView::OnLButtonDblClk(wxMouseEvent& event) {
  m_bEditPending = false;  // a double click never starts editing
  event.Skip();
}
