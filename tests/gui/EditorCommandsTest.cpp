// The SQL editor's text commands, find and replace, Go To and printing in a real query window:
// edits with their undo steps on LF and CRLF documents, the shared find dialog, Replace All with
// wrap and selection scope, Go To clamping, and print preview pages rendered without a printer.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/radiobut.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Printing.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/EditorPrintout.h"
#include "querywin/ui/GoToDlg.h"
#include "querywin/ui/KVFindReplaceDialog.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/PrintPreviewPane.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "querywin/ui/TextFinder.h"
#include "support/MainFrameTest.h"
#include "support/TestEnv.h"

namespace {

using kvtest::Pump;

// Gives each test a main frame with one empty query window, settings held in memory and message
// boxes that answer themselves. The helpers send events straight to the view, so commands run
// without real keys or menus and have finished when the helper returns. Tests that open another
// window must point window and view at it, since the helpers work on those members.
class EditorTest : public ::testing::Test {
 protected:
  // The profile and the message box hook are installed before the frame exists, so that nothing it
  // does on creation reaches stored settings or waits for a user. A failed ASSERT here skips the
  // test body, but TearDown() still runs.
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    // Find histories and options start afresh in every test.
    kv::DeleteProfileSection("General\\Find");
    // Questions are answered No, everything else OK, and each text is kept in messages for the
    // tests to compare.
    SetMessageBoxAnswerer([this](const MessageBoxRequest& request) {
      messages.push_back(request.text.utf8_string());
      return (request.style & wxYES_NO) ? wxNO : wxOK;
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
    IQueryWindow* w = frame->NewQueryWindow({}, {});
    Pump();
    ASSERT_NE(w, nullptr);
    window = w->GetChildFrame();
    view = window->m_pQryView;
  }
  // The find dialog and its shared state outlive a single window, so they are cleared first;
  // otherwise the next test would start with a stale dialog pointer or search text. The printing
  // hooks go too, because tests install lambdas that refer to their own locals.
  void TearDown() override {
    if (kvfind::SharedState().dialog) kvfind::SharedState().dialog->Destroy();
    kvfind::SharedState() = {};
    SetPrintJobAnswerer({});
    SetPrintSetupAnswerer(nullptr);
    kvtest::DestroyQuietly(frame);
    Pump();
    // The hook set in SetUp() captures this and must not outlive the fixture. It is replaced only
    // after the frame is gone, so that questions asked while closing are still answered by it.
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
      return (request.style & wxYES_NO) ? wxYES : wxOK;
    });
  }

  void Load(const std::string& text, kv::sqltext::LineEnd end = kv::sqltext::LineEnd::Lf) {
    view->LoadText(text, end);
    Pump();
  }
  std::string Text() const { return view->GetUtf8Text(); }
  std::string Selected() const { return view->GetUtf8Selection(); }
  // ProcessWindowEvent() runs the handler at once; the Pump() afterwards handles what the command
  // queued, such as focus changes or a dialog being shown.
  void Command(int id) {
    wxCommandEvent cmd(wxEVT_MENU, id);
    cmd.SetEventObject(view);
    view->ProcessWindowEvent(cmd);
    Pump();
  }
  // Asks the view's own update handler, as a menu does before it opens. The answer is in the event
  // on return, so no pumping is needed.
  bool Enabled(int id) {
    wxUpdateUIEvent e(id);
    e.SetEventObject(view);
    view->ProcessWindowEvent(e);
    return e.GetEnabled();
  }
  void Click(wxButton* button) {
    // An event sent by hand would reach the handler even when the button is disabled, so this is
    // checked first. The ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(button->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    Pump();
  }
  // Counts by undoing everything, so the text is back at its loaded state afterwards; compare an
  // edited text before calling this. The limit of 10000 ends the loop if undoing never runs out.
  // Exact counts depend on Load() leaving no undo steps of its own.
  int UndoSteps() {
    int steps = 0;
    while (view->CanUndo() && steps < 10000) {
      view->Undo();
      ++steps;
    }
    return steps;
  }

  CMainFrame* frame = nullptr;
  CChildFrame* window = nullptr;
  CQryView* view = nullptr;
  std::vector<std::string> messages;
};

TEST_F(EditorTest, TextCommandsEditTheSelectionWithTheirUndoStepsOnLfAndCrlf) {
  // Line commands take one undo step per line they change: commenting "x", "--y" and "  z" takes
  // 2, as the middle line already has its dashes. Block comments, case changes and tab conversions
  // take one step in all. An indent level is one tab or four blanks, and tabify turns eight blanks
  // into two tabs.
  struct Case {
    int command;
    const char* before;  // the selection runs from the first "[" to the "]"
    const char* after;
    int undoSteps;
  } cases[] = {
      {qwid::kIncreaseIndent, "a\n[b\nc\nd]\ne", "a\n\tb\n\tc\n\td\ne", 3},
      {qwid::kDecreaseIndent, "[\tb\n    c]\n", "b\nc\n", 2},
      {qwid::kCommentDashes, "[x\n--y\n  z]", "--x\n--y\n--  z", 2},
      {qwid::kUncommentSelection, "[--x\n  --y]", "x\n  y", 2},
      {qwid::kCommentBlock, "s [1 + 2] e", "s /*1 + 2*/ e", 1},
      {qwid::kUncommentSelection, "[ /* k */ ]", "  k  ", 1},
      {qwid::kMakeUppercase, "[select é]\nx", "SELECT É\nx", 1},
      {qwid::kMakeLowercase, "[SELECT É]", "select é", 1},
      {qwid::kTabifySelection, "[a        b]", "a\t\tb", 1},
      {qwid::kUntabifySelection, "[\tb]", "    b", 1},
  };
  for (bool crlf : {false, true}) {
    for (const Case& c : cases) {
      std::string text = c.before, after = c.after;
      if (crlf) {
        // Line ends are expanded before the brackets are located, so the offsets count the added
        // "\r". In the first case the selection is 2 to 7 with LF and 3 to 10 with CRLF.
        for (std::string* s : {&text, &after}) {
          std::string out;
          for (char ch : *s) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
          *s = out;
        }
      }
      SCOPED_TRACE(text + (crlf ? " (CRLF)" : " (LF)"));
      const int a = static_cast<int>(text.find('['));
      // The "[" is removed before the "]" is searched for, so that b is already an offset in the
      // final text. Both are byte offsets, which is what the editor's positions are in UTF-8, so
      // the two-byte "é" needs no special care.
      text.erase(a, 1);
      const int b = static_cast<int>(text.find(']'));
      text.erase(b, 1);
      Load(text, crlf ? kv::sqltext::LineEnd::CrLf : kv::sqltext::LineEnd::Lf);
      view->SetSelection(a, a);
      EXPECT_FALSE(Enabled(c.command));  // nothing selected: greyed
      view->SetSelection(a, b);
      EXPECT_TRUE(Enabled(c.command));
      Command(c.command);
      EXPECT_EQ(after, Text());
      EXPECT_TRUE(view->IsModified());
      // Must follow the comparison with after, since it undoes the command; the next line then
      // checks that undoing gives back the loaded text.
      EXPECT_EQ(c.undoSteps, UndoSteps());
      EXPECT_EQ(text, Text());
    }
  }
}

TEST_F(EditorTest, MatchBraceIsOfferedNextToABracketAndMovesTheCaret) {
  Load("(a (b) c)");
  view->SetSelection(2, 2);  // a blank after and a letter before the caret
  EXPECT_FALSE(Enabled(qwid::kMatchBrace));
  view->SetSelection(0, 0);
  EXPECT_TRUE(Enabled(qwid::kMatchBrace));
  Command(qwid::kMatchBrace);
  // The caret lands in front of the partner, at 8, and not behind it. From 9, the end of the text,
  // the ")" before the caret is used and leads back to 0.
  EXPECT_EQ(8, view->GetCurrentPos());
  EXPECT_EQ(view->GetSelectionStart(), view->GetSelectionEnd());
  view->SetSelection(9, 9);
  Command(qwid::kMatchBrace);
  EXPECT_EQ(0, view->GetCurrentPos());
}

TEST_F(EditorTest, FindNextCyclesThroughTheTextAndReportsTheEnd) {
  Load("x ab ab ab");
  // "ab" stands at 2, 5 and 8, and the caret is just behind the first one.
  view->SetSelection(4, 4);
  frame->m_bDisplayInfoMessages = 1;
  frame->m_strFindWhat = "ab";  // the remembered find of an earlier run
  EXPECT_TRUE(Enabled(qwid::kEditFindNext));
  std::vector<int> hits;
  for (int i = 0; i < 4; ++i) {
    Command(qwid::kEditFindNext);
    hits.push_back(view->GetSelectionStart());
  }
  // The third search wraps to 2. The fourth comes round to where the cycle began, so it reports
  // the end and leaves the selection at 2.
  EXPECT_EQ((std::vector<int>{5, 8, 2, 2}), hits);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ("Finished searching for: \n'ab'", messages[0]);
  EXPECT_EQ(1, kv::GetProfileInt("General\\Find", "Direction", -1));  // F3 without a dialog: down
}

TEST_F(EditorTest, WithoutInfoMessagesAMissBeepsIntoTheStatusBar) {
  Load("select 1");
  frame->m_bDisplayInfoMessages = 0;
  // Set directly, so that the search runs without the dialog ever being opened.
  kvfind::SharedState().findWhat = "zz";
  Command(qwid::kEditFindPrevious);
  EXPECT_TRUE(messages.empty());
  // The status bar text is on one line, while the message box has a line break before the quoted
  // text.
  EXPECT_EQ("Finished searching for: 'zz'", frame->m_strMainStatusText.utf8_string());
  // Direction is stored as 0 for up and 1 for down.
  EXPECT_EQ(0, kv::GetProfileInt("General\\Find", "Direction", -1));
}

TEST_F(EditorTest, CtrlFProposesTheWordAtTheCaretAndKeepsItsHistory) {
  Load("select col_1 from col_1");
  // Position 9 is inside the first "col_1", which covers 7 to 12. The underscore and the digit
  // count as part of the word.
  view->SetSelection(9, 9);
  Command(qwid::kEditFind);
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->m_bFindOnly);
  EXPECT_EQ("col_1", dialog->FindWhat().utf8_string());
  EXPECT_EQ("col_1", Selected());
  Click(dialog->FindNextButton());  // past the word proposed, to the next one
  EXPECT_EQ(18, view->GetSelectionStart());
  EXPECT_EQ("col_1", Selected());
  dialog->Close();
  Pump();
  // Closing destroys the dialog and clears the shared pointer, so the next command creates a new
  // one.
  EXPECT_EQ(nullptr, kvfind::SharedState().dialog);
  // Used, so its history and options were written.
  EXPECT_EQ("col_1", kv::GetProfileString("General\\Find", "Find_0", ""));
  EXPECT_EQ(1, kv::GetProfileInt("General\\Find", "Direction", -1));

  // A selection over two lines proposes the remembered text and preselects the selection scope.
  Load("a\nb\nc");
  view->SetSelection(0, 3);
  frame->m_strFindWhat = "remembered";
  Command(qwid::kEditReplace);
  dialog = kvfind::SharedState().dialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ("remembered", dialog->FindWhat().utf8_string());
  EXPECT_TRUE(dialog->SelectionScope());
  // With the selection as scope, stepping from match to match is not offered; only Replace All is.
  EXPECT_FALSE(dialog->FindNextButton()->IsEnabled());
  EXPECT_FALSE(dialog->ReplaceButton()->IsEnabled());
  EXPECT_TRUE(dialog->ReplaceAllButton()->IsEnabled());
}

TEST_F(EditorTest, ReplaceAllWrapsReportsItsCountAndUndoesInOneStep) {
  Load("a a a");
  view->SetSelection(2, 2);  // the caret at the second one
  Command(qwid::kEditReplace);
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  ASSERT_NE(dialog, nullptr);
  dialog->FindCombo()->SetValue("a");
  dialog->ReplaceCombo()->SetValue("bb");
  Click(dialog->ReplaceAllButton());
  // The match before the caret is replaced as well: the search starts at the second "a" and wraps
  // round to the first.
  EXPECT_EQ("bb bb bb", Text());
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ("3 occurrence(s) have been replaced.", messages[0]);
  EXPECT_EQ(1, UndoSteps());
  EXPECT_EQ("a a a", Text());

  // Nothing to replace: the not-found report, the text untouched.
  dialog->FindCombo()->SetValue("zz");
  Click(dialog->ReplaceAllButton());
  EXPECT_EQ("Finished searching for: \n'zz'", messages.back());
  // UndoSteps() above has undone everything, so this shows that the failed Replace All recorded no
  // edit.
  EXPECT_FALSE(view->CanUndo());
}

TEST_F(EditorTest, ReplaceAllInTheSelectionReplacesOnlyThere) {
  Load("id\nid id\nid\nid");
  // The selection covers "id id\nid". "ID" finds all three because matching case is off.
  view->SetSelection(3, 11);  // lines 2 and 3
  Command(qwid::kEditReplace);
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->SelectionScope());
  dialog->FindCombo()->SetValue("ID");
  dialog->ReplaceCombo()->SetValue("key");
  Click(dialog->ReplaceAllButton());
  EXPECT_EQ("id\nkey key\nkey\nid", Text());
  // The selection grows with the text: three replacements, each one character longer, move its end
  // from 11 to 14.
  EXPECT_EQ("key key\nkey", Selected());
  EXPECT_EQ("3 occurrence(s) have been replaced.", messages.back());
  EXPECT_EQ(1, UndoSteps());
}

TEST_F(EditorTest, ReplacingMoreThanTheUndoLimitKeepsEveryReplacementUndoable) {
  std::string text;
  for (int i = 0; i < 800; ++i) text += "x\n";
  Load(text);
  frame->m_bDisplayInfoMessages = 0;
  Command(qwid::kEditReplace);
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  dialog->FindCombo()->SetValue("x");
  dialog->ReplaceCombo()->SetValue("y");
  // The report is read as Replace All returns: the status is cleared when the dialog loses the
  // focus, which on a display shared with other test programs may happen at any moment.
  wxButton* replaceAll = dialog->ReplaceAllButton();
  wxCommandEvent click(wxEVT_BUTTON, replaceAll->GetId());
  click.SetEventObject(replaceAll);
  replaceAll->ProcessWindowEvent(click);
  EXPECT_EQ("800 occurrence(s) have been replaced", frame->m_strMainStatusText.utf8_string());
  Pump();
  EXPECT_EQ(std::string::npos, Text().find('x'));
  // Each of the 800 lines needs one replacement, and the limit is raised to exactly that, both in
  // the stored option and in the open editor. With a lower limit the early replacements could not
  // be undone.
  EXPECT_EQ(800, kv::AppProfile().GetInt("Options\\Editor", "Max Undo Limit", 0));
  EXPECT_EQ(800, view->UndoLimit());
  EXPECT_EQ(1, UndoSteps());
  EXPECT_EQ(text, Text());
}

TEST_F(EditorTest, ReplaceReplacesTheMatchSelectedAndMovesOn) {
  Load("Ab ab");
  Command(qwid::kEditReplace);
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  dialog->FindCombo()->SetValue("ab");
  dialog->ReplaceCombo()->SetValue("c");
  // With case matched, "Ab" at 0 is passed over and the first hit is "ab" at 3.
  dialog->MatchCaseBox()->SetValue(true);
  // Nothing that matches is selected yet, so the first click only finds; replacing takes a second
  // click. The user thus sees each match before it changes.
  Click(dialog->ReplaceButton());  // selects the first match
  EXPECT_EQ("ab", Selected());
  EXPECT_EQ(3, view->GetSelectionStart());
  Click(dialog->ReplaceButton());  // replaces it; no other match
  EXPECT_EQ("Ab c", Text());
}

TEST_F(EditorTest, CloseFindDialogHidesItAfterFindNextAndCtrlFBringsItBack) {
  Load("one two one");
  frame->m_bCloseFindDialog = 1;
  Command(qwid::kEditFind);
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  dialog->FindCombo()->SetValue("two");
  Click(dialog->FindNextButton());
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ("two", Selected());
  Command(qwid::kEditFind);
  // The same pointer shows that the dialog was hidden and not destroyed.
  EXPECT_EQ(dialog, kvfind::SharedState().dialog);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ("two", dialog->FindWhat().utf8_string());
}

TEST_F(EditorTest, AFindInFilesHitIsSelectedAndF3GoesOnWithItsSearch) {
  Load("select id\nfrom t\n-- ID here\nwhere id = 1\n");
  // Wrapping is switched on only so that the check below can see the jump switch it off.
  view->SetWrapMode(wxSTC_WRAP_WORD);
  CQryView::FindInFilesSearch search{"id", true, true, false};
  CQryView::FoundHit hit = view->GoToLineAndFind(2, search);
  EXPECT_TRUE(hit.found);
  EXPECT_EQ(4, hit.line);  // line 3 has "ID" in another case
  EXPECT_EQ("id", Selected());
  EXPECT_EQ(wxSTC_WRAP_NONE, view->GetWrapMode());
  // The options of the file search are stored as the find options, which is how the next F3 comes
  // to use them.
  EXPECT_EQ(1, kv::GetProfileInt("General\\Find", "Match Case", 0));
  Command(qwid::kEditFindNext);  // wraps to the first line
  EXPECT_EQ(7, view->GetSelectionStart());

  // A run that listed file names only selects the first occurrence.
  search.fileNamesOnly = true;
  // The line passed in, 4, is ignored in this mode, and the search runs from the start of the
  // text.
  hit = view->GoToLineAndFind(4, search);
  EXPECT_EQ(1, hit.line);
  // No occurrence: nothing selected.
  search.findWhat = "zz";
  view->SetSelection(0, 0);
  EXPECT_FALSE(view->GoToLineAndFind(1, search).found);
  EXPECT_EQ("", Selected());
}

class GoToTest : public EditorTest {
 protected:
  // Sends the command to the main frame, which owns the dialog; the pointer returned is only
  // borrowed and is null if no dialog was made.
  CGoToLineDlg* Open() {
    wxCommandEvent cmd(wxEVT_MENU, kvid::kGoToLine);
    frame->ProcessWindowEvent(cmd);
    Pump();
    // The dialog fills itself when it becomes active; that happens once, here, before the
    // steps below (which pump no events, so no late activation refills the field).
    Pump();
    wxMilliSleep(50);
    Pump();
    return frame->m_dlgGoToLine.get();
  }
  // Calls the handler directly and pumps no events, so the field can be read exactly as the
  // handler left it.
  void Go(CGoToLineDlg* dlg, const char* field) {
    dlg->LineField()->SetValue(field);
    dlg->OnGoTo();
  }
  // The editor counts lines from 0 and the dialog from 1.
  int Line() const { return view->LineFromPosition(view->GetSelectionStart()) + 1; }
};

TEST_F(GoToTest, ClampsAndStepsThroughTheEditorLines) {
  std::string text;
  // The last line has no line end; with one, the editor would have an eleventh, empty line and the
  // clamping values below would be wrong.
  for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + (i < 10 ? "\n" : "");
  Load(text);
  // The dialog works on the active pane, so the editor has to be made active before it is opened.
  window->ActivateEditorPane();
  CGoToLineDlg* dlg = Open();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ("1", dlg->LineField()->GetValue());
  struct Case {
    const char* field;
    int line;
    const char* after;
  } cases[] = {{"0", 1, "1"}, {"99999", 10, "10"}, {"-5", 10, "10"}, {"4", 4, ""}, {"7abc", 7, ""}, {"abc", 1, "1"}};
  for (const Case& c : cases) {
    Go(dlg, c.field);
    EXPECT_EQ(c.line, Line()) << c.field;
    EXPECT_EQ(c.after, dlg->LineField()->GetValue()) << c.field;
  }
  Go(dlg, "4");
  EXPECT_EQ("line 4", Selected());
  EXPECT_EQ("Ln 4, Col 7", window->m_strLineColText);
  // An empty field turns the buttons into Next and Previous.
  EXPECT_EQ("&Next", dlg->GoToButton()->GetLabel());
  EXPECT_TRUE(dlg->PreviousButton()->IsEnabled());
  dlg->OnGoTo();
  EXPECT_EQ(5, Line());
  dlg->OnPrevious();
  dlg->OnPrevious();
  EXPECT_EQ(3, Line());
  Go(dlg, "10");
  dlg->OnGoTo();  // Next on the last line stays there and shows it
  EXPECT_EQ(10, Line());
  EXPECT_EQ("10", dlg->LineField()->GetValue());
  Go(dlg, "1");
  dlg->OnPrevious();  // line 0 is taken as 1
  EXPECT_EQ(1, Line());
  EXPECT_EQ("1", dlg->LineField()->GetValue());

  // Closing the last query window takes the dialog with it.
  wxWeakRef<CGoToLineDlg> alive(dlg);
  // Marks the text as unmodified, so that closing the window has no changes to ask about.
  window->m_pDocument->View()->SetSavePoint();
  window->Close();
  Pump();
  // The weak reference turns null once the dialog is deleted. A deletion that is still queued
  // counts as well.
  EXPECT_TRUE(!alive || alive->IsBeingDeleted());
}

TEST_F(GoToTest, NothingToGoToWithTheExplorerActive) {
  Load("a\nb");
  window->ActivateObjectExplorerPane();
  CGoToLineDlg* dlg = Open();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ("", dlg->LineField()->GetValue());
  EXPECT_FALSE(dlg->LineField()->IsEnabled());
  EXPECT_FALSE(dlg->GoToButton()->IsEnabled());
}

TEST_F(GoToTest, GoToGridRefusesAnEmptyField) {
  CGoToGridDlg dlg(window, 0);
  EXPECT_EQ("1", dlg.GridField()->GetValue());
  // Blanks alone count as empty.
  dlg.GridField()->SetValue("  ");
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  dlg.ProcessWindowEvent(ok);
  EXPECT_EQ("Grid number is a required field.", messages.back());
  dlg.GridField()->SetValue("9999999999");
  dlg.ProcessWindowEvent(ok);
  // 9999999999 does not fit in a 32-bit int and is cut to the largest value, not wrapped to some
  // other number.
  EXPECT_EQ(2147483647, dlg.m_nGrid);
}

// Prints every page of a printout into a memory device of A4 paper at 72 dots per inch.
struct RenderedPages {
  // The starts are text positions. Entry p - 1 of each vector belongs to page p.
  int pages = 0;
  std::vector<int> starts;
  std::vector<wxString> headers, footersLeft, footersRight;
};

// Stands in for the print framework: it sets the device and all sizes first, because
// OnPreparePrinting() divides the text into pages from them. At 72 dots per inch, 210 by 297 mm is
// about 595 by 842 pixels.
RenderedPages Render(CEditorPrintout& printout) {
  const wxSize paper(595, 842);
  wxBitmap bitmap(paper);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  printout.SetDC(&dc);
  printout.SetPPIScreen(96, 96);
  printout.SetPPIPrinter(72, 72);
  printout.SetPageSizePixels(paper.x, paper.y);
  printout.SetPageSizeMM(210, 297);
  printout.SetPaperRectPixels(wxRect(wxPoint(0, 0), paper));
  printout.OnPreparePrinting();
  RenderedPages out;
  out.pages = printout.PageCount();
  out.starts = printout.PageStarts();
  for (int p = 1; p <= out.pages; ++p) {
    dc.Clear();
    EXPECT_TRUE(printout.OnPrintPage(p));
    // The printout keeps only the texts of the page drawn last, so they are collected before the
    // next page is drawn.
    out.headers.push_back(printout.LastHeader());
    out.footersLeft.push_back(printout.LastFooterLeft());
    out.footersRight.push_back(printout.LastFooterRight());
  }
  // The device is a local of this function and the printout lives on, so it must not keep the
  // pointer.
  printout.SetDC(nullptr);
  return out;
}

class PrintTest : public EditorTest {
 protected:
  std::string LongScript(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "select " + std::to_string(i) + " as line_number;\n";
    return text;
  }
};

TEST_F(PrintTest, PreviewOfALongScriptHasEveryLineOnPagesWithHeaderAndFooter) {
  const std::string dir = kvtest::MakeTempDir("print");
  const std::string path = dir + "/long.sql";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the query window opens it.
  std::ofstream(path) << LongScript(300);
  IQueryWindow* w = frame->NewQueryWindow({}, wxString::FromUTF8(path));
  Pump();
  ASSERT_NE(w, nullptr);
  // The fixture's members still refer to the first, empty window.
  window = w->GetChildFrame();
  view = window->m_pQryView;
  frame->m_strClearTypeFace = "DejaVu Sans Mono";

  wxCommandEvent cmd(wxEVT_MENU, qwid::kFilePrintPreview);
  view->ProcessWindowEvent(cmd);
  Pump();
  ASSERT_TRUE(window->m_bPrintPreview);
  EXPECT_EQ(CChildFrame::PreviewPane::Editor, window->PreviewedPane());
  ASSERT_NE(window->PreviewWindow(), nullptr);
  {
    // The preview lays out its pages when it draws the first one.
    wxBitmap bitmap(800, 1000);
    wxMemoryDC dc(bitmap);
    window->PreviewWindow()->Preview()->PaintPage(window->PreviewWindow()->Canvas(), dc);
  }
  EXPECT_GT(window->PreviewWindow()->PageCount(), 3);

  // The same pages drawn into a memory device: they start at the text's start, follow each
  // other and reach its end; each has the path above it and the date and number below it.
  auto* printout = static_cast<CEditorPrintout*>(window->PreviewWindow()->Preview()->GetPrintout());
  const RenderedPages r = Render(*printout);
  ASSERT_GT(r.pages, 3);
  EXPECT_EQ(0, r.starts.front());
  // Strictly rising starts mean that no page is empty and none repeats another.
  for (size_t i = 1; i < r.starts.size(); ++i) EXPECT_GT(r.starts[i], r.starts[i - 1]);
  // Together with the start at 0 this shows that the text is covered to its very end.
  EXPECT_EQ(view->GetLength(), printout->PrintEnd());
  for (int p = 0; p < r.pages; ++p) {
    EXPECT_EQ(wxString::FromUTF8(path), r.headers[p]);
    EXPECT_FALSE(r.footersLeft[p].empty());
    EXPECT_EQ(wxString::Format("%d", p + 1), r.footersRight[p]);
  }

  // Print Preview again ends the preview; the editor is back.
  wxCommandEvent again(wxEVT_MENU, qwid::kFilePrintPreview);
  window->ProcessWindowEvent(again);
  Pump();
  EXPECT_FALSE(window->m_bPrintPreview);
  EXPECT_EQ(CChildFrame::PreviewPane::None, window->PreviewedPane());
  EXPECT_TRUE(view->IsShownOnScreen());
}

TEST_F(PrintTest, UntitledPagesCarryTheTitleAndNoFooterWithoutAPreferredFace) {
  Load(LongScript(5));
  // The preview test sets a face and gets footers; here it is cleared, and both footer parts are
  // expected to be empty while the header stays.
  frame->m_strClearTypeFace.clear();
  const wxString title = window->m_pDocument->GetTitle();
  CEditorPrintout printout(view, 0, 0, title, true, false);
  const RenderedPages r = Render(printout);
  ASSERT_EQ(1, r.pages);
  EXPECT_EQ(title, r.headers[0]);
  EXPECT_TRUE(r.footersLeft[0].empty());
  EXPECT_TRUE(r.footersRight[0].empty());
}

TEST_F(PrintTest, PrintOffersASelectionThatIsNotBlankAndPrintsOnlyIt) {
  Load(LongScript(200));
  struct Job {
    bool prompt = false;
    bool offered = false;
    RenderedPages pages;
    bool selectionJob = false;
    int end = 0;
  } job;
  // Takes the place of the print dialog and the printer. The pages are rendered inside the
  // callback, where the printout is at hand; only plain results are kept for the checks.
  SetPrintJobAnswerer([&job](wxPrintout& p, bool prompt, wxPrintDialogData& data) {
    job.prompt = prompt;
    // Offered means both that the choice is enabled and that it is already made.
    job.offered = data.GetEnableSelection() && data.GetSelection();
    auto& printout = static_cast<CEditorPrintout&>(p);
    job.pages = Render(printout);
    job.selectionJob = printout.IsSelectionJob();
    job.end = printout.PrintEnd();
    return true;
  });

  // Blanks only: the selection is not offered, the whole text prints.
  view->SetSelection(view->PositionFromLine(3) - 1, view->PositionFromLine(3));
  Command(qwid::kFilePrint);
  EXPECT_TRUE(job.prompt);
  EXPECT_FALSE(job.offered);
  EXPECT_FALSE(job.selectionJob);
  EXPECT_EQ(view->GetLength(), job.end);

  // A real selection: offered and chosen; only it prints, without header or footer.
  const int from = view->PositionFromLine(10), to = view->PositionFromLine(120);
  view->SetSelection(from, to);
  Command(qwid::kFilePrintDirect);
  EXPECT_FALSE(job.prompt);
  EXPECT_TRUE(job.offered);
  EXPECT_TRUE(job.selectionJob);
  ASSERT_GT(job.pages.pages, 1);
  EXPECT_EQ(from, job.pages.starts.front());
  EXPECT_EQ(to, job.end);
  for (const wxString& h : job.pages.headers) EXPECT_TRUE(h.empty());
}

TEST_F(PrintTest, PrintSetupIsKeptForTheSessionsPrints) {
  SetPrintSetupAnswerer([](wxPageSetupDialogData& data) {
    data.GetPrintData().SetOrientation(wxLANDSCAPE);
    return true;
  });
  wxCommandEvent setup(wxEVT_MENU, kvid::kFilePrintSetup);
  frame->ProcessWindowEvent(setup);
  Pump();
  // The setup is stored in data shared by all windows, not in the query window.
  EXPECT_EQ(wxLANDSCAPE, SharedPageSetupData().GetPrintData().GetOrientation());
  Load(LongScript(3));
  wxPrintDialogData seen;
  SetPrintJobAnswerer([&seen](wxPrintout&, bool, wxPrintDialogData& data) {
    // Copied, because data belongs to the caller and is read only after the command has returned.
    seen = data;
    return true;
  });
  Command(qwid::kFilePrint);
  EXPECT_EQ(wxLANDSCAPE, seen.GetPrintData().GetOrientation());
  // The shared setup outlives this test, so the orientation is set to portrait again for those
  // that follow.
  SharedPageSetupData().GetPrintData().SetOrientation(wxPORTRAIT);
}

}  // namespace
