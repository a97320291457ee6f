/*
 * Drives the shared list, tree, combo, editor, link and drawing helpers against real wxWidgets
 * controls and checks both their return values and the state they leave in the control. Each test
 * opens its own shown frame, puts a control in it and pumps events, so that sizes, hit tests and
 * item rectangles are real before a helper is called. Two tests reach state outside the frame: the
 * combo test reads and writes the profile, and the link test swaps the link opener and message box
 * hooks and must put them back.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "common/LinkOpener.h"
#include "common/ui/ControlHelpers.h"
#include "common/ui/MessageBox.h"
#include "common/ui/StaticLink.h"
#include "platform/registry/Profile.h"

namespace {
// Owns one shown top-level window for the length of a test. Controls created with it as parent are
// deleted with it, so tests never delete them.
struct Frame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(600, 400));
  Frame() { frame->Show(); }
  // Destroy() on a top-level window only queues the deletion; the Yield() gives the event loop a
  // turn before the next test opens its own frame.
  ~Frame() {
    frame->Destroy();
    wxTheApp->Yield();
  }
  // Layout() has to run before the Yield(), so that the control already has its final size when
  // the pending events are handled. The frame takes ownership of the sizer.
  void Fill(wxWindow* w) {
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(w, 1, wxEXPAND);
    frame->SetSizer(s);
    frame->Layout();
    wxTheApp->Yield();
  }
};

// Report mode is needed because the tests address cells by row and column; the three columns allow
// a row with fewer fields than columns.
wxListCtrl* MakeList(wxFrame* parent) {
  auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  for (int c = 0; c < 3; ++c) list->AppendColumn(wxString::Format("c%d", c));
  return list;
}

// Reads from top to bottom in display order, so the result shows where rows were inserted or
// sorted to. An empty list gives an empty vector.
std::vector<std::string> Column(wxListCtrl* list, int col) {
  std::vector<std::string> out;
  for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(std::string(list->GetItemText(i, col).utf8_str()));
  return out;
}
}  // namespace

TEST(ListHelpers, RowsFromBarEndedFields) {
  Frame f;
  auto* list = MakeList(f.frame);
  f.Fill(list);
  // The return value is the index of the new row. The last argument is the position, where -1
  // appends and 0 inserts at the top.
  EXPECT_EQ(InsertListViewRow("a|b|c", list, -1, -1), 0);
  EXPECT_EQ(list->GetItemText(0, 0), "a");
  EXPECT_EQ(list->GetItemText(0, 1), "b");
  EXPECT_EQ(list->GetItemText(0, 2), "");  // text after the last "|" is ignored
  EXPECT_EQ(InsertListViewRow("x|y|z|", list, -1, -1), 1);
  EXPECT_EQ(list->GetItemText(1, 2), "z");
  // Without a single "|" there is no finished field, so -1 comes back and no row is added; the
  // column check below finds three rows, not four.
  EXPECT_EQ(InsertListViewRow("no bars", list, -1, -1), -1);
  EXPECT_EQ(InsertListViewRow("first|", list, -1, 0), 0);
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"first", "a", "x"}));

  EXPECT_FALSE(HasMultipleSelectedItems(list));
  // Row 1 is now "a", because "first" was inserted above it.
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_FALSE(HasMultipleSelectedItems(list));
  // The empty third column adds no trailing tab: the cells "a", "b" and "" give "a\tb".
  EXPECT_EQ(GetListRowClipboardText(list), "a\tb");
  list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_TRUE(HasMultipleSelectedItems(list));
  EXPECT_EQ(GetListRowClipboardText(list), "a\tb");  // the first selected row

  // The display's clipboard is shared with the other test processes: a copy that another
  // process replaced at once is made again.
  wxString read;
  for (int attempt = 0; attempt < 3 && read != "a\tb"; ++attempt) {
    // The copy is made before the locker opens the clipboard. The locker closes it again at the
    // end of each pass, so the next attempt starts with it closed.
    CopyListItemToClipboard(list);
    wxTextDataObject data;
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    if (wxTheClipboard->GetData(data)) read = data.GetText();
  }
  EXPECT_EQ(read, "a\tb");
}

TEST(ListHelpers, KeyboardContextMenuPoint) {
  Frame f;
  auto* list = MakeList(f.frame);
  f.Fill(list);
  InsertListViewRow("a|b|", list, -1, -1);
  InsertListViewRow("c|d|", list, -1, -1);
  const wxRect client = list->GetClientRect();
  // (-1, -1) is the position wxWidgets reports for a context menu opened from the keyboard. The
  // helper replaces it in place with a screen point, and with no row selected that is the middle
  // of the client area.
  wxPoint p(-1, -1);
  GetListContextMenuPoint(p, list);
  EXPECT_EQ(p, list->ClientToScreen(wxPoint(client.width / 2, client.height / 2)));
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(1, row));
  // The first call overwrote the point, so the keyboard marker must be set again.
  p = wxPoint(-1, -1);
  GetListContextMenuPoint(p, list);
  // Only the height is fixed here: the middle of the selected row. The horizontal position is left
  // open.
  EXPECT_EQ(list->ScreenToClient(p).y, row.y + row.height / 2);
  // A real mouse position passes through unchanged, even though a row is selected.
  wxPoint mouse(10, 20);
  GetListContextMenuPoint(mouse, list);
  EXPECT_EQ(mouse, wxPoint(10, 20));
}

TEST(ListHelpers, SorterOrdersByColumnTextAndGivesItemDataBack) {
  Frame f;
  auto* list = MakeList(f.frame);
  f.Fill(list);
  const char* rows[] = {"1|banana|", "2|Apple|", "3|cherry|", "4|apple|"};
  for (int i = 0; i < 4; ++i) {
    InsertListViewRow(rows[i], list, -1, -1);
    // The data follows the number in column 0: row "3|cherry|" is added at index 2 and gets 102.
    // This lets the loop at the end recognise each row after it has moved.
    list->SetItemData(i, 100 + i);
  }
  {
    // The sorter lives only in this block, so the item data is checked after its destructor has
    // run.
    CListCtrlSorter sorter(list, 1);
    sorter.Sort(true);
    const auto asc = Column(list, 1);
    EXPECT_EQ(asc[2], "banana");
    EXPECT_EQ(asc[3], "cherry");
    // "Apple" and "apple" compare as equal, so either may come first.
    EXPECT_TRUE((asc[0] == "Apple" && asc[1] == "apple") || (asc[0] == "apple" && asc[1] == "Apple"));
    sorter.Sort(false);
    EXPECT_EQ(Column(list, 1)[0], "cherry");
    EXPECT_EQ(Column(list, 1)[1], "banana");
  }
  // Each row has its own item data again.
  for (int i = 0; i < 4; ++i) {
    // The expected data is worked out from the row's own number, not its place: "4|apple|" must
    // carry 100 + 4 - 1 = 103 wherever it ended up.
    const long id = std::stol(std::string(list->GetItemText(i, 0).utf8_str()));
    EXPECT_EQ(list->GetItemData(i), static_cast<wxUIntPtr>(100 + id - 1)) << i;
  }
}

TEST(TreeHelpers, SelectsTheItemUnlessOnItsButton) {
  Frame f;
  auto* tree = new wxTreeCtrl(f.frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
  f.Fill(tree);
  const auto root = tree->AddRoot("root");
  const auto a = tree->AppendItem(root, "alpha");
  const auto b = tree->AppendItem(root, "beta");
  // A child gives "beta" the expand button that the second half of the test looks for.
  tree->AppendItem(b, "child");
  wxTheApp->Yield();
  wxRect text;
  ASSERT_TRUE(tree->GetBoundingRect(b, text, true));
  EXPECT_EQ(SelectTreeItemAt(tree, text.GetPosition() + wxPoint(2, text.height / 2)), b);
  EXPECT_EQ(tree->GetSelection(), b);
  // Find the expand button of "beta" left of its text.
  tree->SelectItem(a);
  wxPoint button(-1, -1);
  // The button's place depends on the platform's theme, so it is searched for pixel by pixel along
  // the middle of the row, up to where the text starts.
  for (int x = 0; x < text.x; ++x) {
    int flags = 0;
    const wxPoint p(x, text.y + text.height / 2);
    // Both conditions are needed, as HitTest() also returns the item for points on its indent or
    // label.
    if (tree->HitTest(p, flags) == b && (flags & wxTREE_HITTEST_ONITEMBUTTON)) {
      button = p;
      break;
    }
  }
  ASSERT_NE(button, wxPoint(-1, -1));
  // A hit on the button still returns the item, but the selection stays on "alpha", so expanding a
  // branch does not change what is selected.
  EXPECT_EQ(SelectTreeItemAt(tree, button), b);
  EXPECT_EQ(tree->GetSelection(), a);
  // A point below the last row gives an invalid item, as does a null tree.
  EXPECT_FALSE(SelectTreeItemAt(tree, wxPoint(5, 390)).IsOk());
  EXPECT_FALSE(SelectTreeItemAt(nullptr, wxPoint(0, 0)).IsOk());
}

TEST(ComboHistory, NewestFirstCaseInsensitiveAtMost21) {
  Frame f;
  auto* combo = new wxComboBox(f.frame, wxID_ANY);
  f.Fill(combo);
  const std::string section = "General\\Find";
  for (int i = 0; i < 3; ++i) SaveComboHistory("text" + std::to_string(i), combo, section, "Find");
  EXPECT_EQ(kv::GetProfileString(section, "Find_0"), "text2");
  // An entry that differs only in case replaces the old one and moves to the top with its new
  // spelling, so the count stays at 3.
  SaveComboHistory("TEXT0", combo, section, "Find");
  ASSERT_EQ(combo->GetCount(), 3u);
  EXPECT_EQ(combo->GetString(0), "TEXT0");
  EXPECT_EQ(combo->GetString(1), "text2");
  EXPECT_EQ(combo->GetString(2), "text1");
  // Nineteen more entries on top of three make 22, one over the limit of 21. TEXT0 is now at index
  // 19 and text2 at 20.
  for (int i = 3; i < 22; ++i) SaveComboHistory("text" + std::to_string(i), combo, section, "Find");
  ASSERT_EQ(combo->GetCount(), 21u);
  EXPECT_EQ(combo->GetString(0), "text21");
  EXPECT_EQ(combo->GetString(20), "text2");  // the oldest (text1) dropped
  EXPECT_EQ(kv::GetProfileString(section, "Find_20"), "text2");

  // Loading keeps the saved order and skips empty values.
  kv::WriteProfileString(section, "Find_5", "");
  auto* other = new wxComboBox(f.frame, wxID_ANY);
  LoadComboHistory("Find", other, section);
  ASSERT_EQ(other->GetCount(), 20u);
  EXPECT_EQ(other->GetString(0), "text21");
  EXPECT_EQ(other->GetString(4), "text17");
  EXPECT_EQ(other->GetString(5), "text15");
  EXPECT_EQ(other->GetString(19), "text2");
}

TEST(EditorHelpers, MatchBraceFindsThePartnerOfTheSameKind) {
  Frame f;
  auto* edit = new wxStyledTextCtrl(f.frame, wxID_ANY);
  f.Fill(edit);
  // Offsets used below: "(" at 1 and 5, ")" at 7 and 16, "[" at 8, "]" at 10, and the quoted "("
  // at 14. The length is 19. The character at the caret is tried before the one in front of it: at
  // 8 the "[" wins over the ")" at 7.
  edit->SetText("f(a, (b)[c], \"(\") x");
  struct Case {
    int caret;
    int partner;  // -1: the caret stays
  };
  const Case cases[] = {
      {5, 7},    // "(" forward to its ")"
      {7, 5},    // ")" backward to its "("
      {8, 10},   // "[" pairs only with "]"
      {9, 10},   // not at a bracket: the character before the caret
      {16, 14},  // brackets inside quotes count like any other
      {1, -1},   // so the first "(" has no partner left
      {19, -1},  // no bracket at or before the caret
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    edit->SetSelection(c.caret, c.caret);
    EXPECT_EQ(c.partner >= 0, MatchBrace(edit));
    EXPECT_EQ(c.partner >= 0 ? c.partner : c.caret, edit->GetCurrentPos());
    // The caret moves without selecting the text in between.
    EXPECT_EQ(edit->GetSelectionStart(), edit->GetSelectionEnd());
  }
  // The depth goes 1, 2, 1 and never returns to 0, so the first "(" has no partner.
  edit->SetText("((a)");
  edit->SetSelection(0, 0);
  EXPECT_FALSE(MatchBrace(edit));  // unbalanced: nothing moves
  EXPECT_EQ(0, edit->GetCurrentPos());
  edit->SetText("x)");
  edit->SetSelection(2, 2);  // caret at the very end
  EXPECT_FALSE(MatchBrace(edit));
}

TEST(EditorHelpers, LinesWordsBracesAndSelections) {
  Frame f;
  auto* edit = new wxStyledTextCtrl(f.frame, wxID_ANY);
  f.Fill(edit);
  // Offsets used below: "select" starts at 1, "first_name" at 8, "x" at 19, "from" at 21 and
  // "names" at 26; the length is 32.
  edit->SetText("(select first_name\nx\nfrom names)");
  // The argument is a character position, not a line number: 19 lies on the second line. The line
  // ending is not returned.
  EXPECT_EQ(GetEditLineText(edit, 19), "x");
  EXPECT_EQ(GetEditLineText(edit, 0), "(select first_name");
  edit->GotoPos(0);
  EXPECT_TRUE(IsCaretAtBrace(edit));
  edit->GotoPos(2);
  EXPECT_FALSE(IsCaretAtBrace(edit));
  edit->GotoPos(edit->GetLength());
  EXPECT_TRUE(IsCaretAtBrace(edit));  // the one before the caret
  edit->SetSelection(0, 3);
  EXPECT_FALSE(IsCaretAtBrace(edit));
  EXPECT_EQ(GetRichEditSelText(edit), "(se");
  EXPECT_EQ(GetSelectionLength(edit), 3);

  SetRichEditTabStops(edit, edit->GetFont(), 8);
  EXPECT_EQ(edit->GetTabWidth(), 8);
  // The last argument picks the line here: 0 gives the first and 3 the third, each selected
  // without its line ending.
  SelectEditLine(3, edit, 0);
  EXPECT_EQ(GetRichEditSelText(edit), "(select first_name");
  SelectEditLine(3, edit, 3);
  EXPECT_EQ(GetRichEditSelText(edit), "from names)");

  // For this helper the underscore belongs to the word, unlike in the whole-word search further
  // down.
  edit->SetSelection(12, 12);  // inside "first_name"
  EXPECT_TRUE(SelectWordAtCaret(edit));
  EXPECT_EQ(GetRichEditSelText(edit), "first_name");
  edit->SetSelection(7, 7);  // on the blank after "select"
  EXPECT_TRUE(SelectWordAtCaret(edit));
  EXPECT_EQ(GetRichEditSelText(edit), " ");
  EXPECT_FALSE(SelectWordAtCaret(nullptr));

  // Whole words: "name" is one inside "first_name" and not inside "names".
  const int len = edit->GetLength();
  EXPECT_EQ(FindRichEditText(edit, "name", 0, len, false, true, false), 14);
  EXPECT_EQ(FindRichEditText(edit, "name", 15, len, false, true, false), -1);
  EXPECT_EQ(FindRichEditText(edit, "name", 15, len, false, false, false), 26);
  // The three flags are match case, whole word and backward, in that order.
  EXPECT_EQ(FindRichEditText(edit, "NAME", 0, len, true, false, false), -1);
  // Backward searching returns the last match in the range, 26; with whole words "names" drops out
  // and 14 remains.
  EXPECT_EQ(FindRichEditText(edit, "name", 0, len, false, false, true), 26);
  EXPECT_EQ(FindRichEditText(edit, "name", 0, len, false, true, true), 14);
}

TEST(EditorHelpers, SetOrAppendKeepsTheUsersPlace) {
  Frame f;
  auto* edit = new wxStyledTextCtrl(f.frame, wxID_ANY);
  f.Fill(edit);
  // Scintilla ignores edits to a read-only control, so the helper has to lift the flag for its own
  // change and set it again afterwards.
  edit->SetReadOnly(true);
  SetOrAppendText(true, "one\n", edit);
  SetOrAppendText(true, "two\n", edit);
  EXPECT_EQ(edit->GetText(), "one\ntwo\n");
  EXPECT_EQ(edit->GetCurrentPos(), edit->GetLength());  // the caret follows the end
  EXPECT_TRUE(edit->GetReadOnly());
  edit->SetSelection(0, 3);
  SetOrAppendText(true, "three\n", edit);
  EXPECT_EQ(edit->GetText(), "one\ntwo\nthree\n");
  EXPECT_EQ(GetRichEditSelText(edit), "one");  // the selection stays
  // Replacing keeps the selection by offset: 0 to 3 covered "one" and now covers "new".
  SetOrAppendText(false, "new", edit);
  EXPECT_EQ(edit->GetText(), "new");
  EXPECT_EQ(GetRichEditSelText(edit), "new");
  edit->GotoPos(0);
  SetOrAppendText(false, "again", edit);
  EXPECT_EQ(edit->GetCurrentPos(), 0);
}

TEST(StaticLinkControl, OpensAndTurnsVisitedOrShowsTheError) {
  Frame f;
  auto* link = new CStaticLink(f.frame, wxID_ANY, "Home page", "https://example.invalid/a b");
  f.Fill(link);
  std::vector<std::string> opened;
  bool fail = true;
  // Both hooks capture locals by reference, so they must be cleared before this test returns.
  SetLinkOpener([&](const std::string& url, std::string& error) {
    opened.push_back(url);
    if (fail) error = "xdg-open: no program";
    return !fail;
  });
  std::vector<wxString> boxes;
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    EXPECT_TRUE(r.style & wxICON_HAND);
    return wxOK;
  });
  EXPECT_TRUE(link->GetFont().GetUnderlined());
  EXPECT_EQ(link->GetForegroundColour(), wxColour(0, 0, 255));
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.SetEventObject(link);
  // ProcessEvent() runs the handler before it returns, so the message box is already recorded on
  // the next line.
  link->GetEventHandler()->ProcessEvent(up);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "xdg-open: no program");
  EXPECT_FALSE(link->m_bVisited);
  fail = false;
  // Only a successful open marks the link as visited and changes its colour; the opener is called
  // in both cases, hence two entries.
  EXPECT_TRUE(link->Open());
  EXPECT_TRUE(link->m_bVisited);
  EXPECT_EQ(link->GetForegroundColour(), wxColour(128, 0, 128));
  EXPECT_EQ(opened.size(), 2u);
  SetLinkOpener(nullptr);
  SetMessageBoxAnswerer(nullptr);

  // The desktop opener refuses links other than http, https and file.
  std::string error;
  EXPECT_FALSE(OpenLink("javascript:alert(1)", error));
  EXPECT_FALSE(error.empty());
}

TEST(OtherHelpers, TwipsModalStateAndTheme) {
  Frame f;
  wxBitmap bmp(10, 10);
  wxMemoryDC dc(bmp);
  const wxSize ppi = dc.GetPPI();
  // A twip is 1/1440 inch, so this is 1 by 0.5 inch for the position and 1 by 2 inches for the
  // size. At 96 dots per inch it becomes (96, 48, 96, 192).
  wxRect r(1440, 720, 1440, 2880);
  TwipsToPixels(dc, r);
  EXPECT_EQ(r, wxRect(ppi.x, ppi.y / 2, ppi.x, ppi.y * 2));

  auto* button = new wxButton(f.frame, wxID_ANY, "b");
  f.Fill(button);
  button->SetFocus();
  wxTheApp->Yield();
  // The same object goes through both calls: false enters the modal state and fills it, true
  // leaves again using what was saved.
  ModalStateSave saved;
  EnterOrLeaveModalState(button, saved, false);
  EXPECT_FALSE(button->IsEnabled());
  EnterOrLeaveModalState(button, saved, true);
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_TRUE(SetExplorerTheme(button, true));
  EXPECT_FALSE(SetExplorerTheme(nullptr, true));
}
