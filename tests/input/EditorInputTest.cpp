// The editor's commands reached as a user reaches them: real key presses and mouse clicks on
// the menu bar, the toolbar and the dialogs of a real query window (on an X server of its own).
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/print.h>
#include <wx/combobox.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainFrame.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "results/ui/MSHFlexGrid.h"
#include "results/ui/ResultPanes.h"
#include "support/MainFrameTest.h"
#include "support/PrintedPages.h"
#include "support/RealInput.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Printing.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/GoToDlg.h"
#include "querywin/ui/KVFindReplaceDialog.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/PrintPreviewPane.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "querywin/ui/TextFinder.h"

namespace {

using kvtest::Settle;
using kvtest::WaitFor;

class EditorInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
    kv::DeleteProfileSection("General\\Find");
    SetMessageBoxAnswerer([this](const MessageBoxRequest& request) {
      messages.push_back(request.text.utf8_string());
      return (request.style & wxYES_NO) ? wxNO : wxOK;
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->SetSize(0, 0, 1590, 1000);  // wide enough for every toolbar button
    frame->Show();
    frame->Raise();
    IQueryWindow* w = frame->NewQueryWindow({}, {});
    ASSERT_NE(w, nullptr);
    window = w->GetChildFrame();
    view = window->m_pQryView;
    ASSERT_TRUE(WaitFor([this] { return view->IsShownOnScreen(); }));
    Settle();
  }
  void TearDown() override {
    if (kvfind::SharedState().dialog) kvfind::SharedState().dialog->Destroy();
    kvfind::SharedState() = {};
    SetPrintJobAnswerer({});
    SetPrintSetupAnswerer(nullptr);
    kvtest::DestroyQuietly(frame);
    Settle();
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
      return (request.style & wxYES_NO) ? wxYES : wxOK;
    });
  }

  // The editor holds `text` and the keyboard focus.
  void Edit(const std::string& text) {
    view->LoadText(text, kv::sqltext::LineEnd::Lf);
    view->SetFocus();
    ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == view; }));
  }
  void Key(int key, int modifiers = wxMOD_NONE) { kvtest::Press(key, modifiers); }
  void Type(const char* text) { kvtest::Type(text); }
  void Click(wxWindow* w) {
    ASSERT_TRUE(WaitFor([w] { return w->IsShownOnScreen(); }));
    kvtest::ClickPoint(w, wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2));
  }
  void ClickTool(int id) { EXPECT_TRUE(kvtest::ClickTool(window->m_wndToolBar, id)) << "toolbar button " << id; }
  // Once a modal dialog is up, types `text` and Enter into it.
  static void TypeIntoModal(const char* text) {
    kvtest::WhenModal([text](wxDialog*) {
      wxUIActionSimulator sim;
      sim.Text(text);
      sim.Char(WXK_RETURN);
    });
  }

  std::string Text() const { return view->GetUtf8Text(); }
  std::string Selected() const { return view->GetUtf8Selection(); }

  CMainFrame* frame = nullptr;
  CChildFrame* window = nullptr;
  CQryView* view = nullptr;
  std::vector<std::string> messages;
};

TEST_F(EditorInputTest, TextCommandsByTheirKeys) {
  Edit("select a\nfrom t\n");
  Key('A', wxMOD_CONTROL);
  Key('U', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_EQ("SELECT A\nFROM T\n", Text());
  Key('U', wxMOD_CONTROL);
  EXPECT_EQ("select a\nfrom t\n", Text());
  Key('K', wxMOD_CONTROL);
  EXPECT_EQ("--select a\n--from t\n", Text());
  Key('K', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_EQ("select a\nfrom t\n", Text());
  Key(WXK_TAB);
  EXPECT_EQ("\tselect a\n\tfrom t\n", Text());
  Key(WXK_TAB, wxMOD_SHIFT);
  EXPECT_EQ("select a\nfrom t\n", Text());
  Key(WXK_NUMPAD_MULTIPLY, wxMOD_CONTROL);
  EXPECT_EQ("/*select a\nfrom t*/\n", Text());
  Key('Z', wxMOD_CONTROL);
  EXPECT_EQ("select a\nfrom t\n", Text());

  Edit("a        b (x)");
  Key('A', wxMOD_CONTROL);
  Key('B', wxMOD_CONTROL);
  EXPECT_EQ("a\t\tb (x)", Text());
  Key('B', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_EQ("a        b (x)", Text());
  // Without a selection Tab types a tab, and the selection commands do nothing.
  view->SetSelection(1, 1);
  Key('U', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_EQ("a        b (x)", Text());
  view->GotoPos(11);
  Key(']', wxMOD_CONTROL);
  EXPECT_EQ(13, view->GetCurrentPos());
}

TEST_F(EditorInputTest, TextCommandsFromTheEditMenu) {
  Edit("select a\nfrom t");
  Key('A', wxMOD_CONTROL);
  // Edit > Advanced > Make Selection Uppercase, by the menus' own letters.
  Key('E', wxMOD_ALT);
  Key('D');
  Key('U');
  EXPECT_EQ("SELECT A\nFROM T", Text());
  // Edit > Advanced > Comment Selection > Use '--' Style.
  Key('E', wxMOD_ALT);
  Key('D');
  Key('C');
  Key('-');
  EXPECT_EQ("--SELECT A\n--FROM T", Text());
  // Without a selection the item is greyed and its key does nothing.
  view->SetSelection(0, 0);
  Key('E', wxMOD_ALT);
  Key('D');
  Key('L');
  Key(WXK_ESCAPE);
  Key(WXK_ESCAPE);
  Key(WXK_ESCAPE);
  EXPECT_EQ("--SELECT A\n--FROM T", Text());
}

TEST_F(EditorInputTest, FindByCtrlFThenF3UntilTheEnd) {
  Edit("x ab ab ab");
  view->GotoPos(4);
  Key('F', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog && kvfind::SharedState().dialog->IsShown(); }));
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  // The word at the caret is proposed and wholly selected: typing replaces it.
  EXPECT_EQ("ab", dialog->FindWhat().utf8_string());
  ASSERT_TRUE(WaitFor([dialog] { return wxWindow::FindFocus() && wxGetTopLevelParent(wxWindow::FindFocus()) == dialog; }));
  Type("ab");
  ASSERT_TRUE(WaitFor([dialog] { return dialog->FindWhat() == "ab"; }));
  Key(WXK_RETURN);  // Find Next, the dialog's default button
  EXPECT_TRUE(WaitFor([this] { return view->GetSelectionStart() == 5; }));
  Click(dialog->FindNextButton());
  EXPECT_TRUE(WaitFor([this] { return view->GetSelectionStart() == 8; }));
  Key(WXK_ESCAPE);  // closes the dialog
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog == nullptr; }));
  view->SetFocus();
  ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == view; }));
  // The search began at the word proposed: after the last one it reports the end ...
  Key(WXK_F3);
  ASSERT_TRUE(WaitFor([this] { return !messages.empty(); }));
  EXPECT_EQ("Finished searching for: \n'ab'", messages[0]);
  EXPECT_EQ(8, view->GetSelectionStart());
  // ... and the next F3 starts again from there, wrapping to the first.
  Key(WXK_F3);
  EXPECT_TRUE(WaitFor([this] { return view->GetSelectionStart() == 2; }));
  Key(WXK_F3, wxMOD_SHIFT);  // upward from the first wraps to the last
  EXPECT_TRUE(WaitFor([this] { return view->GetSelectionStart() == 8; }));
  EXPECT_EQ(1u, messages.size());
}

TEST_F(EditorInputTest, ReplaceAllFromTheReplaceDialogIsOneUndo) {
  Edit("id idx id\nid");
  Key('H', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog && kvfind::SharedState().dialog->IsShown(); }));
  CKVFindReplaceDialog* dialog = kvfind::SharedState().dialog;
  EXPECT_FALSE(dialog->m_bFindOnly);
  ASSERT_TRUE(WaitFor([dialog] { return wxWindow::FindFocus() && wxGetTopLevelParent(wxWindow::FindFocus()) == dialog; }));
  Type("id");
  Click(dialog->ReplaceCombo());
  Type("key");
  Click(dialog->WholeWordBox());
  EXPECT_TRUE(dialog->WholeWord());
  Click(dialog->ReplaceAllButton());
  EXPECT_EQ("key idx key\nkey", Text());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ("3 occurrence(s) have been replaced.", messages.back());
  Click(dialog->FindWindow(wxID_CANCEL));
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog == nullptr; }));
  view->SetFocus();
  ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == view; }));
  Key('Z', wxMOD_CONTROL);
  EXPECT_EQ("id idx id\nid", Text());
  // The dialog was used: its texts head the histories.
  EXPECT_EQ("id", kv::GetProfileString("General\\Find", "Find_0", ""));
  EXPECT_EQ("key", kv::GetProfileString("General\\Find", "Replace_0", ""));
}

TEST_F(EditorInputTest, UndoKeysTakeBackNoMoreStepsThanTheUndoLimit) {
  Edit("");
  EXPECT_EQ(700, view->UndoLimit());
  EXPECT_EQ(3, SetEditorUndoLimit(3, view));
  // Each word is typed at the start of the text, so each is an undo step of its own.
  for (const char* word : {"d ", "c ", "b ", "a "}) {
    Key(WXK_HOME);
    Type(word);
  }
  ASSERT_EQ("a b c d ", Text());
  for (int i = 0; i < 4; ++i) Key('Z', wxMOD_CONTROL);
  EXPECT_EQ("d ", Text());  // the fourth Ctrl+Z finds the oldest step dropped
  Key('Y', wxMOD_CONTROL);
  EXPECT_EQ("c d ", Text());
  Key('Z', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_EQ("b c d ", Text());
  Key(WXK_BACK, wxMOD_ALT | wxMOD_SHIFT);
  EXPECT_EQ("a b c d ", Text());
  Key(WXK_BACK, wxMOD_ALT);
  EXPECT_EQ("b c d ", Text());

  // A step typed after an undo counts from there: three steps back again, no more.
  Key(WXK_END);
  Type("e");
  for (int i = 0; i < 4; ++i) Key('Z', wxMOD_CONTROL);
  EXPECT_EQ("d ", Text());
  // Opening a text empties the history.
  Edit("x");
  Key('Z', wxMOD_CONTROL);
  EXPECT_EQ("x", Text());
}

TEST_F(EditorInputTest, FindFromTheToolbarButton) {
  Edit("one two");
  ClickTool(qwid::kEditFind);
  ASSERT_TRUE(WaitFor([] { return kvfind::SharedState().dialog && kvfind::SharedState().dialog->IsShown(); }));
  EXPECT_TRUE(kvfind::SharedState().dialog->m_bFindOnly);
}

TEST_F(EditorInputTest, GoToLineByCtrlGAndTheEditMenu) {
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\n";
  Edit(text);
  Key('G', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([this] { return frame->m_dlgGoToLine && frame->m_dlgGoToLine->IsShown(); }));
  CGoToLineDlg* dlg = frame->m_dlgGoToLine.get();
  ASSERT_TRUE(WaitFor([dlg] { return wxWindow::FindFocus() == dlg->LineField(); }));
  Type("15");
  Key(WXK_RETURN);
  EXPECT_TRUE(WaitFor([this] { return Selected() == "line 15"; }));
  EXPECT_EQ("", dlg->LineField()->GetValue());
  Click(dlg->GoToButton());  // now "Next"
  EXPECT_TRUE(WaitFor([this] { return Selected() == "line 16"; }));
  Click(dlg->PreviousButton());
  Click(dlg->PreviousButton());
  EXPECT_TRUE(WaitFor([this] { return Selected() == "line 14"; }));
  Key(WXK_ESCAPE);
  ASSERT_TRUE(WaitFor([this] { return !frame->m_dlgGoToLine || !frame->m_dlgGoToLine->IsShown(); }));

  // Edit > Go to Line... opens it again.
  frame->Raise();
  view->SetFocus();
  ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == view; }));
  Key('E', wxMOD_ALT);
  Key('G');
  ASSERT_TRUE(WaitFor([this] { return frame->m_dlgGoToLine && frame->m_dlgGoToLine->IsShown(); }));
}

TEST_F(EditorInputTest, PrintPreviewAndPrintByKeysMenusAndToolbar) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "select " + std::to_string(i) + ";\n";
  Edit(text);
  std::vector<bool> prompts;
  SetPrintJobAnswerer([&prompts](wxPrintout&, bool prompt, wxPrintDialogData&) {
    prompts.push_back(prompt);
    return true;
  });
  Key('P', wxMOD_CONTROL);
  Key('P', wxMOD_CONTROL | wxMOD_SHIFT);
  ClickTool(qwid::kFilePrintDirect);
  EXPECT_EQ((std::vector<bool>{true, false, false}), prompts);

  // File > Print Preview: the preview takes the window's place; its Close button ends it.
  Key('F', wxMOD_ALT);
  Key('V');
  ASSERT_TRUE(WaitFor([this] { return window->PreviewWindow() != nullptr; }));
  EXPECT_EQ(CChildFrame::PreviewPane::Editor, window->PreviewedPane());
  ASSERT_TRUE(WaitFor([this] { return window->PreviewWindow()->PageCount() > 3; }));
  wxWindow* close = window->PreviewWindow()->ControlBar()->FindWindow(wxID_PREVIEW_CLOSE);
  ASSERT_NE(close, nullptr);
  Click(close);
  ASSERT_TRUE(WaitFor([this] { return !window->m_bPrintPreview && window->PreviewWindow() == nullptr; }));
  EXPECT_TRUE(view->IsShownOnScreen());

  // Print from the preview prints the editor and ends the preview.
  Key('F', wxMOD_ALT);
  Key('V');
  ASSERT_TRUE(WaitFor([this] { return window->PreviewWindow() != nullptr; }));
  Click(window->PreviewWindow()->ControlBar()->FindWindow(wxID_PREVIEW_PRINT));
  ASSERT_TRUE(WaitFor([&prompts] { return prompts.size() == 4; }));
  EXPECT_FALSE(window->m_bPrintPreview);

  // File > Print Setup...
  static int setups = 0;
  SetPrintSetupAnswerer([](wxPageSetupDialogData&) {
    ++setups;
    return true;
  });
  Key('F', wxMOD_ALT);
  Key('U');
  EXPECT_EQ(1, setups);
}

// A file of one line of 5 MB opened with Ctrl+O: the load is no edit (the editor gets no change
// notification, each of which would carry the whole text), and End, Home, Ctrl+End and typed keys
// on the line give the right text and the right line and column (characters, not bytes).
TEST_F(EditorInputTest, AFiveMegabyteLineOpensAndTakesHomeEndAndTyping) {
  std::string line = "select 'd\xC3\xA9j\xC3\xA0' as v from t where id in (";
  for (int i = 0; line.size() < (5u << 20); ++i) line += std::to_string(i) + ", ";
  line += "0)";
  const int chars = static_cast<int>(line.size()) - 2;  // two of the characters take two bytes
  const std::string path = kvtest::MakeTempDir("longline") + "/line.sql";
  { std::ofstream(path, std::ios::binary) << line; }

  std::vector<size_t> notified;
  view->Bind(wxEVT_STC_MODIFIED, [&notified](wxStyledTextEvent& e) {
    notified.push_back(e.GetText().length());
    e.Skip();
  });
  kvui::SetFileAnswerer([&path](const kvui::FileRequest&) { return wxString::FromUTF8(path); });
  view->SetFocus();
  Key('O', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return view->GetLength() == static_cast<int>(line.size()); }, 120000));
  kvui::SetFileAnswerer(nullptr);
  EXPECT_EQ(std::vector<size_t>{}, notified);
  EXPECT_EQ(wxString::FromUTF8(path), window->m_pDocument->GetPathName());
  EXPECT_FALSE(view->IsModified());

  auto pane = [this] { return window->m_pStatusBar->GetStatusText(4).utf8_string(); };
  auto col = [](int n) { return "Ln 1, Col " + std::to_string(n); };
  view->SetFocus();
  ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == view; }));
  Key(WXK_END);
  EXPECT_TRUE(WaitFor([&] { return pane() == col(chars + 1); }, 120000)) << pane();
  Type("x");
  EXPECT_TRUE(WaitFor([&] { return pane() == col(chars + 2); }, 120000)) << pane();
  Key(WXK_HOME);
  EXPECT_TRUE(WaitFor([&] { return pane() == col(1); }, 120000)) << pane();
  Type("y");
  EXPECT_TRUE(WaitFor([&] { return pane() == col(2); }, 120000)) << pane();
  Key(WXK_END, wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return pane() == col(chars + 3); }, 120000)) << pane();
  EXPECT_EQ("y" + line + "x", Text());
  EXPECT_EQ(2u, notified.size());  // the two typed characters, each on its own
  EXPECT_NE(std::string::npos, window->m_pDocument->GetTitle().Find("line.sql*"));
}

// A save of the file that was killed mid-write left its temporary file beside it: Ctrl+S of the
// file removes it, and only it.
TEST_F(EditorInputTest, CtrlSRemovesWhatAKilledSaveOfTheFileLeft) {
  const std::string folder = kvtest::MakeTempDir("leftover");
  const std::string path = folder + "/script.sql";
  { std::ofstream(path, std::ios::binary) << "select 1;\n"; }
  const std::vector<std::string> kept = {"notes.sql", "notes.sql.tmp.Q7xk2P", "script.sql.tmp.Q7xk2",
                                         "script.sql.tmp.Q7xk2Pz", "script.sql.tmp.Q7_k2P", "script.sql.Q7xk2P"};
  for (const std::string& name : kept) std::ofstream(folder + "/" + name, std::ios::binary) << "x";
  { std::ofstream(folder + "/script.sql.tmp.Q7xk2P", std::ios::binary) << std::string(4096, 's'); }

  IQueryWindow* w = frame->NewQueryWindow({}, wxString::FromUTF8(path));
  ASSERT_NE(w, nullptr);
  window = w->GetChildFrame();
  view = window->m_pQryView;
  ASSERT_TRUE(WaitFor([this] { return view->IsShownOnScreen(); }));
  view->SetFocus();
  ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == view; }));
  Key(WXK_END, wxMOD_CONTROL);
  Type("select 2;");
  Key('S', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&path] { return kvtest::ReadFileBytes(path) == "select 1;\nselect 2;"; }));

  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(folder)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = kept;
  expected.push_back("script.sql");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, left);
  EXPECT_TRUE(messages.empty());
}

// A selection made with the keys and printed with Ctrl+P: the pages carry exactly the selected
// characters, not the whole lines they lie on; with "All" chosen in the dialog, the whole text
// under the document's title.
TEST_F(EditorInputTest, PrintingASelectionPutsOnlyTheSelectedCharactersOnPaper) {
  Edit("select a, b\nfrom table_one\nwhere c = 1\n");
  Key(WXK_HOME, wxMOD_CONTROL);
  for (int i = 0; i < 7; ++i) Key(WXK_RIGHT);
  Key(WXK_DOWN, wxMOD_SHIFT);
  Key(WXK_DOWN, wxMOD_SHIFT);
  Key(WXK_HOME, wxMOD_SHIFT);
  for (int i = 0; i < 7; ++i) Key(WXK_RIGHT, wxMOD_SHIFT);
  ASSERT_EQ("a, b\nfrom table_one\nwhere c", Selected());

  const std::string folder = kvtest::MakeTempDir("printed");
  bool chooseSelection = true;
  bool offered = false;
  std::vector<std::vector<std::string>> pages;
  SetPrintJobAnswerer([&](wxPrintout& printout, bool, wxPrintDialogData& data) {
    offered = data.GetEnableSelection() && data.GetSelection();
    data.SetSelection(chooseSelection);  // the dialog's "Selection" or "All"
    pages = kvtest::PrintToText(printout, folder);
    return true;
  });
  Key('P', wxMOD_CONTROL);
  EXPECT_TRUE(offered);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"a, b", "from table_one", "where c"}}), pages);

  chooseSelection = false;
  Key('P', wxMOD_CONTROL);
  ASSERT_EQ(1u, pages.size());
  ASSERT_GE(pages[0].size(), 4u);  // and the footer with the date and the page number, when there is one
  EXPECT_EQ((std::vector<std::string>{window->m_pDocument->GetTitle().utf8_string(), "select a, b",
                                      "from table_one", "where c = 1"}),
            std::vector<std::string>(pages[0].begin(), pages[0].begin() + 4));
}

// Grids come from a run on SQLite: Go to Grid by Ctrl+D and by its toolbar button, and the Go To
// dialog on the rows of the grid shown.
TEST_F(EditorInputTest, GoToGridAndGridRowsOnARealRun) {
  InstallQueryWindowConnector();
  IQueryWindow* w = frame->NewQueryWindow(
      wxString::FromUTF8(kvtest::SqliteConnectString(kvtest::MakeTempDir("goto") + "/t.db")));
  SetQueryWindowConnector(nullptr);
  ASSERT_NE(w, nullptr);
  window = w->GetChildFrame();
  view = window->m_pQryView;
  ASSERT_TRUE(window->IsConnected());
  ASSERT_TRUE(WaitFor([this] { return view->IsShownOnScreen(); }));
  Edit("with recursive c(x) as (select 1 union all select x + 1 from c limit 500) select x from c\n"
       "GO\nselect 2 as b\nGO\nselect 3 as c\n");
  Key(WXK_F5);
  ASSERT_TRUE(WaitFor([this] {
    return !window->RunData()->m_bExecuting.load() && !window->Execution()->IsSplitting() &&
           window->Panes()->GridCount() == 3;
  }, 60000)) << "grids " << window->Panes()->GridCount() << " executing " << window->RunData()->m_bExecuting.load()
             << " messages " << messages.size() << (messages.empty() ? "" : messages.back());
  ResultPanes* panes = window->Panes();
  // Ctrl+D asks for the number in its own modal dialog; the keys are typed once it is up.
  TypeIntoModal("2");
  view->SetFocus();
  Key('D', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([panes] { return panes->CurrentGrid() == 2; }));
  // The toolbar button.
  TypeIntoModal("1");
  ClickTool(qwid::kGoToGrid);
  EXPECT_TRUE(WaitFor([panes] { return panes->CurrentGrid() == 1; }));

  // Go To on the grid of 500 rows: 600 lands on the last row, 250 on row 250.
  CMSHFlexGrid* grid = panes->ActiveGrid();
  ASSERT_NE(grid, nullptr);
  Click(grid);  // the result pane becomes the active one
  ASSERT_TRUE(WaitFor([this] { return window->ActivePane() == 2; }));
  Key('G', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([this] { return frame->m_dlgGoToLine && frame->m_dlgGoToLine->IsShown(); }));
  CGoToLineDlg* dlg = frame->m_dlgGoToLine.get();
  ASSERT_TRUE(WaitFor([dlg] { return wxWindow::FindFocus() == dlg->LineField(); }));
  Type("600");
  Key(WXK_RETURN);
  EXPECT_TRUE(WaitFor([grid] { return grid->GetCurrentRow() == 500; }));
  EXPECT_EQ("500", dlg->LineField()->GetValue());
  dlg->LineField()->SelectAll();
  Type("250");
  Key(WXK_RETURN);
  EXPECT_TRUE(WaitFor([grid] { return grid->GetCurrentRow() == 250; }));
  EXPECT_EQ(grid->GetColCount() - 1, grid->GetSelEndCol());
  Key(WXK_ESCAPE);
}
}  // namespace
