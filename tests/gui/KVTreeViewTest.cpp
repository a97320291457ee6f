// The multi-selection tree: Ctrl toggles, Shift selects visible ranges from the anchor,
// collapsing drops hidden selections, and the count stops at two.
#include "explorer/ui/KVTreeView.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

class KVTreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "tree");
    tree = new CKVTreeView(frame, wxID_ANY, wxTR_HAS_BUTTONS);
    frame->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { ++changes; });
    root = tree->AddRoot("root");
    a = tree->AppendItem(root, "a");
    a1 = tree->AppendItem(a, "a1");
    a2 = tree->AppendItem(a, "a2");
    b = tree->AppendItem(root, "b");
    c = tree->AppendItem(root, "c");
    tree->Expand(root);
    tree->Expand(a);
    frame->Show();
  }
  void TearDown() override {
    frame->Destroy();
    for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
  }

  std::string Selected() {
    std::string out;
    for (wxTreeItemId it = tree->FirstVisibleItem(); it.IsOk(); it = tree->NextVisibleItem(it))
      if (tree->IsSelected(it)) out += tree->GetItemText(it).utf8_string() + " ";
    return out;
  }

  wxFrame* frame = nullptr;
  CKVTreeView* tree = nullptr;
  wxTreeItemId root, a, a1, a2, b, c;
  int changes = 0;
};

TEST_F(KVTreeViewTest, CtrlTogglesAndShiftSelectsVisibleRanges) {
  tree->HandleClickSelection(a1, 0);
  EXPECT_EQ(Selected(), "a1 ");
  EXPECT_EQ(tree->GetCaret(), a1);
  tree->HandleClickSelection(b, CKVTreeView::kControl);
  EXPECT_EQ(Selected(), "a1 b ");
  EXPECT_EQ(tree->GetSelectedCount(), 2);
  tree->HandleClickSelection(a1, CKVTreeView::kControl);
  EXPECT_EQ(Selected(), "b ");

  // Shift: from the anchor to the item, whichever comes first, everything else unselected.
  tree->HandleClickSelection(a2, 0);
  tree->HandleClickSelection(c, CKVTreeView::kShift);
  EXPECT_EQ(Selected(), "a2 b c ");
  EXPECT_EQ(tree->GetCaret(), c);
  tree->HandleClickSelection(a, CKVTreeView::kShift);
  EXPECT_EQ(Selected(), "a a1 a2 ");
  EXPECT_EQ(tree->GetSelectedCount(), 2);

  // Each change was told to the parent once.
  EXPECT_EQ(changes, 6);
}

TEST_F(KVTreeViewTest, CollapsingDropsHiddenSelectionAndHiddenAnchorSelectsNothing) {
  tree->HandleClickSelection(a1, 0);
  tree->HandleClickSelection(a2, CKVTreeView::kControl);
  tree->Collapse(a);
  EXPECT_FALSE(tree->IsSelected(a1));
  EXPECT_FALSE(tree->IsSelected(a2));
  EXPECT_EQ(tree->GetSelectedCount(), 0);
  // The anchor (a1) is hidden now: Shift+click on c only makes c the caret; nothing is
  // selected from c to the end of the list.
  tree->HandleClickSelection(c, CKVTreeView::kShift);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(tree->GetCaret(), c);
  EXPECT_FALSE(tree->SelectRange(a1, b));
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(tree->GetCaret(), b);
  EXPECT_FALSE(tree->SelectRange(a1, a2));  // both hidden: nothing at all
  EXPECT_EQ(tree->GetCaret(), b);
}

TEST_F(KVTreeViewTest, ArrowKeysMoveAndExtend) {
  tree->HandleClickSelection(a, 0);
  tree->HandleClickSelection(b, CKVTreeView::kControl);
  wxKeyEvent down(wxEVT_KEY_DOWN);
  down.m_keyCode = WXK_DOWN;
  tree->GetEventHandler()->ProcessEvent(down);
  // Without Shift only the new caret stays selected.
  EXPECT_EQ(tree->GetSelectedCount(), 1);
  EXPECT_EQ(Selected(), "a1 ");
  wxKeyEvent shiftDown(wxEVT_KEY_DOWN);
  shiftDown.m_keyCode = WXK_DOWN;
  shiftDown.m_shiftDown = true;
  int keyNotes = 0;
  frame->Bind(wxEVT_TREE_KEY_DOWN, [&](wxTreeEvent& e) {
    ++keyNotes;
    EXPECT_EQ(e.GetKeyCode(), WXK_DOWN);
    EXPECT_FALSE(e.GetKeyEvent().ShiftDown());
  });
  tree->GetEventHandler()->ProcessEvent(shiftDown);
  tree->GetEventHandler()->ProcessEvent(shiftDown);
  EXPECT_EQ(Selected(), "a1 a2 b ");
  EXPECT_EQ(tree->GetCaret(), b);
  // Shift+Up and Shift+Down tell the parent of the key.
  EXPECT_EQ(keyNotes, 2);

  // Keys the control handles itself (End) move the caret with its selection.
  wxKeyEvent end(wxEVT_CHAR);
  end.m_keyCode = WXK_END;
  tree->GetEventHandler()->ProcessEvent(end);
  EXPECT_EQ(tree->GetCaret(), c);
  EXPECT_EQ(Selected(), "c ");
}


TEST(KVTreeViewEdit, SlowSecondClickEditsAndDoubleClickDoesNot) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
  auto* tree = new CKVTreeView(frame, wxID_ANY, wxTR_HAS_BUTTONS | wxTR_EDIT_LABELS);
  wxTreeItemId root = tree->AddRoot("root");
  wxTreeItemId a = tree->AppendItem(root, "alpha");
  tree->Expand(root);
  frame->Show();
  for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
  tree->HandleClickSelection(a, 0);
  wxRect rect;
  ASSERT_TRUE(tree->GetBoundingRect(a, rect, true));
  auto press = [&](wxEventType type) {
    wxMouseEvent ev(type);
    ev.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    tree->GetEventHandler()->ProcessEvent(ev);
  };
  wxTimerEvent tick;
  // A click on the caret's label waits; a double click in between cancels the edit.
  press(wxEVT_LEFT_DOWN);
  EXPECT_TRUE(tree->m_bEditPending);
  press(wxEVT_LEFT_DCLICK);
  EXPECT_FALSE(tree->m_bEditPending);
  tree->OnEditTimer(tick);
  EXPECT_EQ(tree->GetEditControl(), nullptr);
  // Without the double click the wait ends in editing the caret's label.
  press(wxEVT_LEFT_DOWN);
  tree->OnEditTimer(tick);
  EXPECT_NE(tree->GetEditControl(), nullptr);
  tree->EndEditLabel(a, true);
  frame->Destroy();
  for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
}

}  // namespace
