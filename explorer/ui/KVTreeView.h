#pragma once
// A tree with a multi-selection of its own on top of the tree control: Ctrl+click toggles
// items, Shift+click and Shift with the arrow and page keys select a range of the visible
// items, and pressing on an already selected item waits for the button to come up so that a
// drag can carry the whole selection. The caret (the control's focused item) stays the focus
// item; the selection is the control's selected state of each item.
#include <wx/timer.h>
#include <wx/treectrl.h>

class CKVTreeView : public wxTreeCtrl {
 public:
  // Modifier flags of HandleClickSelection.
  enum : int { kShift = 1, kControl = 2 };

  CKVTreeView(wxWindow* parent, wxWindowID id, long style);
  // Deletes the items while the members their notifications touch still exist.
  ~CKVTreeView() override;

  // 0, 1 or 2 (two or more) selected items among the visible ones.
  int GetSelectedCount() const;
  // Unselects every visible item that is selected.
  void ClearSelection();
  // Applies a click on the item with the given modifiers.
  void HandleClickSelection(const wxTreeItemId& item, int flags);
  // Makes the item the caret and selects exactly the visible items from the anchor to it, in
  // display order. When either is hidden in a collapsed branch the selection stays as it was
  // (only a visible item still becomes the caret) and the answer is false.
  bool SelectRange(const wxTreeItemId& anchor, const wxTreeItemId& item);
  // The visible item a page below (or above) the caret, as Page Down (Page Up) moves it.
  wxTreeItemId PageTarget(bool down) const;

  // The item after / before the given one among the visible items (all ancestors expanded).
  wxTreeItemId NextVisibleItem(const wxTreeItemId& item) const;
  wxTreeItemId PrevVisibleItem(const wxTreeItemId& item) const;
  wxTreeItemId FirstVisibleItem() const;
  // The last item of the tree that is visible (every ancestor expanded).
  wxTreeItemId LastVisibleItem() const;
  // The caret: the item the class last made current (the control's focus follows it).
  wxTreeItemId GetCaret() const { return m_hCaret; }
  void SetCaret(const wxTreeItemId& item);

  wxTreeItemId m_hAnchor;
  bool m_bDisableDragDrop = false;
  // A click on the caret's label of a tree with editable labels waits the double-click time
  // before editing starts; a double click in between cancels it.
  bool m_bEditPending = false;
  void OnEditTimer(wxTimerEvent& event);

  // Handlers a derived view calls when it lets the base handle a click or a key.
  void OnLButtonDown(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);

 protected:
  // Sends the parent a selection-changed notification for the item.
  void NotifySelChanged(const wxTreeItemId& item);
  // Sends the parent a key-down notification (after Shift+Up and Shift+Down) with the key and
  // no modifier flags.
  void NotifyKeyDown(const wxKeyEvent& key);
  void SetSelected(const wxTreeItemId& item, bool selected);

  bool m_bNotifySelChange = true;
  // The control moved its selection itself (keys it handles on its own): the caret and the
  // anchor follow it.
  virtual void OnControlSelChanged(const wxTreeItemId& item) {}

 private:
  void OnLButtonUp(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnItemCollapsing(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void OnFocusChange(wxFocusEvent& event);
  void OnDeleteItem(wxTreeEvent& event);
  void OnLButtonDblClk(wxMouseEvent& event);

  wxTimer m_editTimer;

  wxTreeItemId m_hCaret;

  bool m_bClickPending = false;
  wxPoint m_ptButtonDown;
  wxTreeItemId m_hButtonDownItem;
};
