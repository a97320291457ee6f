// Tools > Options and Query > Current Connection Options reached as a user reaches them: the
// menus opened by their keys, the values typed into the dialogs and OK clicked. A refused value
// names its fault and keeps the dialog open; accepted values are stored under their names and
// the open query windows take them; a window's own connection options change that window only.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/OptionSettings.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionDialogs.h"
#include "common/ui/CommandState.h"
#include "common/ui/MessageBox.h"
#include "connection/ConnectSession.h"
#include "connection/ui/CurrentConnOptionsDlg.h"
#include "exec/QueryRunData.h"
#include "explorer/SchemaItems.h"
#include "explorer/ui/SchemaView.h"
#include "platform/registry/Profile.h"
#include "platform/registry/RegistryStore.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "resources/CommandIds.h"
#include "results/ui/ResultPanes.h"
#include "support/MainFrameTest.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::Settle;

// Each test gets a fresh main frame and an emptied option store, then drives the dialogs through
// key presses and mouse clicks. Message boxes never wait for a person: the installed answerer
// notes each request in `boxes` and replies at once, so a test can compare texts and styles
// afterwards.
class OptionCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings store itself: the dialogs write there and the windows read there.
    kv::SetAppProfile(nullptr);
    // Each test starts from no stored options, also when the tests share a process.
    kv::DeleteProfileSection("Options");
    // The recent-list options are cleared by a call of their own. A "Max Items" of 5 left by
    // RecentListSizeIsCheckedAndStored would otherwise break the 16 that the same test expects
    // when it is repeated in one process.
    kv::DeleteProfileSection(kvopt::kRecentLists);
    // Installed before the frame is created, so boxes raised during start-up are recorded too.
    // Without a scripted entry in `answers`, a Yes/No question gets Yes and other boxes get OK.
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return kvtest::NextAnswer(answers, (r.style & wxYES_NO) ? wxYES : wxOK);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Settle(10);
  }
  // The frame goes first, while questions raised by its closing can still be answered. The
  // answerer is then removed because its lambda captures this fixture, which is about to be
  // destroyed.
  void TearDown() override {
    kvtest::DestroyQuietly(frame);
    Settle(10);
    SetMessageBoxAnswerer(nullptr);
  }

  // Opens a query window and connects it to a SQLite file in a temporary folder. Null means that
  // either the window or the connection failed, so callers must check before using the result.
  CChildFrame* ConnectedWindow() {
    IQueryWindow* w = frame->NewQueryWindow({}, {}, {}, true);
    Settle(5);
    if (w == nullptr) return nullptr;
    CChildFrame* f = w->GetChildFrame();
    const std::string connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("opt") + "/t.db");
    if (!f->Connect(connect.c_str(), nullptr, false, false, false)) return nullptr;
    Settle(5);
    return f;
  }
  CChildFrame* DisconnectedWindow() {
    IQueryWindow* w = frame->NewQueryWindow({}, {}, {}, true);
    Settle(5);
    return w ? w->GetChildFrame() : nullptr;
  }

  // Tools (Alt+T), its last item "&Options" (End, then Right opens it), then the item's
  // mnemonic; `answer` runs in the dialog once it is up. The title of the dialog shown.
  std::string ChooseOption(wxWindow* focus, char mnemonic, std::function<void(wxDialog*)> answer) {
    // The title doubles as the sign that the dialog has been up: it is filled inside the modal
    // handler and stays empty if no dialog came, which then fails the caller's title comparison.
    std::string title;
    // The handler is registered before the first key, since the menu command may enter the
    // dialog's modal loop before the key call returns. The lambda holds references to locals of
    // this function, so the function waits for the dialog to be gone before returning.
    kvtest::WhenModal([&](wxDialog* d) {
      title = d->GetTitle().utf8_string();
      answer(d);
    });
    kvtest::PressKey(focus, 't', wxMOD_ALT);
    kvtest::Press(WXK_END);
    kvtest::Press(WXK_RIGHT);
    kvtest::Press(mnemonic);
    // An empty title or a dialog still open keeps this waiting, for 20 seconds at most. Testing
    // only for "no modal dialog" would succeed at once, before the dialog had even opened.
    kvtest::WaitFor([&] { return !title.empty() && kvtest::ModalDialog() == nullptr; }, 20000);
    Settle();
    return title;
  }

  // Query (Alt+Q), then "Current Connection &Options..." (O).
  std::string ChooseCurrentConnectionOptions(CChildFrame* f, std::function<void(wxDialog*)> answer) {
    std::string title;
    kvtest::WhenModal([&](wxDialog* d) {
      title = d->GetTitle().utf8_string();
      answer(d);
    });
    // The keys go to this window's own editor, so that with two windows open the command acts on
    // `f` and not on the one opened last.
    kvtest::PressKey(f->m_pQryView, 'q', wxMOD_ALT);
    kvtest::Press('o');
    kvtest::WaitFor([&] { return !title.empty() && kvtest::ModalDialog() == nullptr; }, 20000);
    Settle();
    return title;
  }

  // The fallback of -99 is a value that no test here stores, so reading it back means the name is
  // absent from the section. A real default such as 4 could not be told from a stored 4.
  static int StoredInt(const char* section, const char* name) { return kv::GetProfileInt(section, name, -99); }

  CMainFrame* frame = nullptr;
  // Requests in the order they were raised. Tests that check several refusals copy or clear this
  // between clicks on OK.
  std::vector<MessageBoxRequest> boxes;
  // Scripted replies, used up in order, for tests that need something other than the default Yes
  // or OK.
  std::vector<int> answers;
};

// Finds a dialog's control by id and checks its type. A missing control and one of another class
// both give null and a failure naming the id. EXPECT is used because gtest's ASSERT macros work
// only in functions returning void.
template <class T>
T* Control(wxDialog* d, int id) {
  T* c = dynamic_cast<T*>(d->FindWindow(id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

// Replaces an edit's text by typing.
void TypeInto(wxTextCtrl* edit, const char* text) {
  kvtest::FocusForInput(edit);
  edit->SelectAll();
  // With an empty text there is nothing to type over the selection, so Delete is what clears the
  // field.
  if (*text)
    kvtest::Type(text);
  else
    kvtest::Press(WXK_DELETE);
}

// The click goes through the dialog's own checks, so the dialog may still be open afterwards.
// Tests rely on this to click OK several times in one session of the dialog.
void ClickOk(wxDialog* d) { kvtest::ClickWindow(d->FindWindow(wxID_OK)); }

// Three clicks on OK in one dialog: tab size 65 is out of range, an empty undo limit is missing,
// and 8 with 50 is accepted. Two windows are open to show that the values reach both, not just the
// one the menu was opened from.
TEST_F(OptionCommands, EditorTabSizeAndWrapReachEveryOpenEditorAndAreStored) {
  CChildFrame* a = DisconnectedWindow();
  CChildFrame* b = DisconnectedWindow();
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->m_pQryView->GetTabWidth(), 4);

  std::vector<std::string> refused;
  bool stayedOpen = false, focusBack = false;
  const std::string title = ChooseOption(b->m_pQryView, 'e', [&](wxDialog* d) {
    auto* tab = Control<wxTextCtrl>(d, optid::kTabSize);
    auto* undo = Control<wxTextCtrl>(d, optid::kMaxUndoLimit);
    EXPECT_EQ(tab->GetValue(), "4");
    EXPECT_EQ(undo->GetValue(), "700");
    // 65 is refused with the range text, the focus back in the tab size.
    TypeInto(tab, "65");
    ClickOk(d);
    stayedOpen = d->IsModal();
    focusBack = wxWindow::FindFocus() == tab;
    // The texts are taken out while the dialog is still up, with " (i)" added if the box had the
    // information icon, so one string comparison checks both text and style. Clearing `boxes`
    // afterwards keeps this refusal from being counted again in the next round.
    for (const auto& box : boxes) refused.push_back(box.text.utf8_string() + (box.style & wxICON_INFORMATION ? " (i)" : ""));
    boxes.clear();
    // The tab size is made valid in the same round, so the refusal that follows can only come from
    // the empty undo limit.
    TypeInto(undo, "");
    TypeInto(tab, "8");
    ClickOk(d);
    for (const auto& box : boxes) refused.push_back(box.text.utf8_string());
    boxes.clear();
    // The tab size is not typed again: the refused OK left the 8 in its field, and that is the
    // value expected in the editors and the store.
    TypeInto(undo, "50");
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kWordWrap));
    ClickOk(d);
  });
  EXPECT_EQ(title, "Editor");
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(focusBack);
  EXPECT_EQ(refused, (std::vector<std::string>{"Please enter a number between 1 and 64. (i)",
                                               "Maximum undo limit is a required field. The default value is 700."}));
  for (CChildFrame* f : {a, b}) {
    // Both the window's own member and the width set in the editor control are checked, since one
    // could change without the other.
    EXPECT_EQ(f->m_pQryView->m_nTabSize, 8);
    EXPECT_EQ(f->m_pQryView->GetTabWidth(), 8);
    EXPECT_EQ(f->m_pQryView->GetWrapMode(), wxSTC_WRAP_WORD);
    EXPECT_EQ(f->m_pQryView->UndoLimit(), 50);
  }
  EXPECT_EQ(StoredInt(kvopt::kEditor, "Tab Size"), 8);
  EXPECT_EQ(StoredInt(kvopt::kEditor, "Max Undo Limit"), 50);
  EXPECT_EQ(StoredInt(kvopt::kEditor, "WrapWord"), 1);
  // This value was not touched in the dialog, so finding it shows that an accepted OK writes
  // unchanged settings as well.
  EXPECT_EQ(StoredInt(kvopt::kEditor, "Default Editor"), 0);
  // A window opened later starts with them.
  CChildFrame* c = DisconnectedWindow();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->m_pQryView->GetTabWidth(), 8);
  EXPECT_EQ(c->m_pQryView->UndoLimit(), 50);
}

// Escape after typing 9 must leave no trace. The stored tab size is compared with the -99
// fallback, so even writing the old value back would fail the test.
TEST_F(OptionCommands, CancelStoresNothing) {
  const std::string title = ChooseOption(frame, 'r', [&](wxDialog* d) {
    TypeInto(Control<wxTextCtrl>(d, optid::kTabSize), "9");
    kvtest::PressKey(d->FindWindow(optid::kTabSize), WXK_ESCAPE);
  });
  EXPECT_EQ(title, "Results");
  EXPECT_EQ(StoredInt(kvopt::kResultsText, "Tab Size"), -99);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OptionCommands, ResultsOptionsReachTheOpenWindows) {
  CChildFrame* f = ConnectedWindow();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->m_nPageFileLimit, 92);
  const std::string title = ChooseOption(f->m_pQryView, 'r', [&](wxDialog* d) {
    // Automatic widths only while a click sorts.
    auto* autoAdjust = Control<wxCheckBox>(d, optid::kAutoAdjustColWidth);
    EXPECT_TRUE(autoAdjust->IsEnabled());
    // The radio buttons are switched away and back, so the automatic width box is seen both greyed
    // and enabled. The test ends on sorting, which gives "Sort Column" 1 and "Select Column" 0 in
    // the store.
    kvtest::ClickWindow(Control<wxRadioButton>(d, optid::kSelectColumn));
    EXPECT_FALSE(autoAdjust->IsEnabled());
    kvtest::ClickWindow(Control<wxRadioButton>(d, optid::kSortColumn));
    EXPECT_TRUE(autoAdjust->IsEnabled());
    // This has to follow the return to sorting, as a click on a disabled check box would change
    // nothing.
    kvtest::ClickWindow(autoAdjust);
    // The clicks toggle, so the outcome depends on the starting state: memory checking and
    // trimming begin ticked and end at 0, while the beep begins off and ends on. With the memory
    // check off, the window's limit is expected to go from 92 to 93.
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kCheckMemoryUsage));
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kTrimTrailingWsc));
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kBeep));
    TypeInto(Control<wxTextCtrl>(d, optid::kTabSize), "2");
    ClickOk(d);
  });
  EXPECT_EQ(title, "Results");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(f->m_nPageFileLimit, 93);
  EXPECT_TRUE(f->m_bAutoAdjustColWidth);
  EXPECT_FALSE(f->m_bTrimTrailingWsc);
  // The run data keeps its own atomic copy of the trim setting, which must follow the window's
  // member or the next run would use the old choice.
  EXPECT_FALSE(f->RunData()->m_bTrimTrailingWsc.load());
  EXPECT_TRUE(f->m_bBeep);
  EXPECT_EQ(f->Panes()->Text()->GetTabWidth(), 2);
  EXPECT_EQ(StoredInt(kvopt::kResultsGrid, "Check Memory Usage"), 0);
  EXPECT_EQ(StoredInt(kvopt::kResultsGrid, "Sort Column"), 1);
  EXPECT_EQ(StoredInt(kvopt::kResultsGrid, "Select Column"), 0);
  EXPECT_EQ(StoredInt(kvopt::kResultsText, "Tab Size"), 2);
  EXPECT_EQ(StoredInt(kvopt::kResultsGeneral, "Trim Trailing WSC"), 0);
}

TEST_F(OptionCommands, ExplorerOptionsHideOnlyConnectedWindowsExplorersAndRestyleTheTrees) {
  CChildFrame* connected = ConnectedWindow();
  CChildFrame* disconnected = DisconnectedWindow();
  ASSERT_TRUE(connected && disconnected);
  ASSERT_TRUE(connected->m_bObjectExplorerVisible);
  // The visibility is noted beforehand instead of assumed, so the later comparison proves only
  // that the Hide option left the unconnected window alone.
  const bool disconnectedVisible = disconnected->m_bObjectExplorerVisible;
  CSchemaView* tree = GetObjectExplorer(*connected);
  ASSERT_NE(tree, nullptr);

  const std::string title = ChooseOption(connected->m_pQryView, 'j', [&](wxDialog* d) {
    EXPECT_TRUE(Control<wxRadioButton>(d, optid::kFullRowSelect)->GetValue());
    // The two radio buttons exclude each other, so choosing lines also gives up full-row
    // selection. Afterwards the tree has neither wxTR_NO_LINES nor wxTR_FULL_ROW_HIGHLIGHT, and
    // the store holds 1 and 0.
    kvtest::ClickWindow(Control<wxRadioButton>(d, optid::kShowLines));
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kHide));
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kIncludeColNames));
    ClickOk(d);
  });
  EXPECT_EQ(title, "Object Explorer");
  EXPECT_FALSE(connected->m_bObjectExplorerVisible);
  EXPECT_EQ(disconnected->m_bObjectExplorerVisible, disconnectedVisible);
  EXPECT_FALSE(tree->HasFlag(wxTR_NO_LINES));
  EXPECT_FALSE(tree->HasFlag(wxTR_FULL_ROW_HIGHLIGHT));
  EXPECT_FALSE(tree->m_bIncludeColNamesInSql);
  EXPECT_EQ(StoredInt(kvopt::kObjectExplorer, "Show Lines"), 1);
  EXPECT_EQ(StoredInt(kvopt::kObjectExplorer, "Full Row Select"), 0);
  EXPECT_EQ(StoredInt(kvopt::kObjectExplorer, "Hide"), 1);

  // Back: full-row selection, the explorer shown again.
  ChooseOption(connected->m_pQryView, 'j', [&](wxDialog* d) {
    EXPECT_TRUE(Control<wxRadioButton>(d, optid::kShowLines)->GetValue());
    kvtest::ClickWindow(Control<wxRadioButton>(d, optid::kFullRowSelect));
    // The click only reverses the box, so it shows the explorer again because the first dialog
    // left Hide ticked and this one opened with that state.
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kHide));
    ClickOk(d);
  });
  EXPECT_TRUE(connected->m_bObjectExplorerVisible);
  EXPECT_TRUE(tree->HasFlag(wxTR_NO_LINES));
  EXPECT_TRUE(tree->HasFlag(wxTR_FULL_ROW_HIGHLIGHT));
  EXPECT_EQ(StoredInt(kvopt::kObjectExplorer, "Full Row Select"), 1);
}

// "Include the schema and table name when copying columns" and "Expand all items when
// printing", changed in the dialog, reach an explorer that is already open: its next Copy of a
// column follows the one, and the other greys its print commands while a batch holds the
// connection (printing would first open every node through it).
TEST_F(OptionCommands, ExplorerCopyAndPrintOptionsReachAnOpenExplorerAtOnce) {
  const std::string path = kvtest::MakeTempDir("opt") + "/cols.db";
  {
    // The table is made over a separate connection that is closed before the window connects, so
    // the explorer finds it already there when it first reads the database.
    CKVDatabase db;
    ASSERT_TRUE(db.OpenEx(kvtest::SqliteConnectString(path).c_str()));
    db.ExecuteSQL("create table people (name text, age integer)");
    SafeCloseDatabase(db);
  }
  IQueryWindow* w = frame->NewQueryWindow({}, {}, {}, true);
  Settle(5);
  ASSERT_NE(w, nullptr);
  CChildFrame* f = w->GetChildFrame();
  ASSERT_TRUE(f->Connect(kvtest::SqliteConnectString(path).c_str(), nullptr, false, false, false));
  Settle(5);
  CSchemaView* tree = GetObjectExplorer(*f);
  ASSERT_NE(tree, nullptr);
  wxTreeItemId tables;
  wxTreeItemIdValue cookie;
  // The folder is found by its kind and not by its label or position among the root's children.
  // The same cookie has to be passed to both calls, since wxTreeCtrl keeps its place in the
  // iteration there.
  for (wxTreeItemId c = tree->GetFirstChild(tree->GetRootItem(), cookie); c.IsOk();
       c = tree->GetNextChild(tree->GetRootItem(), cookie))
    if (UnsortedFolderKind(tree->KindOf(c)) == kKindTablesFolder) tables = c;
  ASSERT_TRUE(tables.IsOk());
  tree->Expand(tables);
  // Expanding can leave inserts pending, so the label search must wait for them or it might miss
  // "people".
  ASSERT_TRUE(kvtest::WaitFor([&] { return !tree->HasPendingInserts(); }));
  const wxTreeItemId people = tree->FindItemByLabel(tables, "people");
  ASSERT_TRUE(people.IsOk());
  tree->Expand(people);
  // The first child is taken as the column `name`, the first one in the create statement. The last
  // check on the copied text confirms this.
  const wxTreeItemId name = tree->GetFirstChild(people, cookie);
  ASSERT_TRUE(name.IsOk());
  auto copyColumn = [&] {
    // The clipboard is seeded with a marker so that text left by an earlier copy cannot pass for
    // the new one. The wait ends as soon as the marker is replaced, or after 5 seconds, in which
    // case "none" is returned.
    kvtest::PutTextOnClipboard("none");
    kvtest::ClickPoint(tree, kvtest::TreeItemPoint(tree, name));
    EXPECT_EQ(tree->GetCaret(), name);
    kvtest::Press('C', wxMOD_CONTROL);
    kvtest::WaitFor([] { return kvtest::ReadClipboard("UTF8_STRING") != "none"; }, 5000);
    return kvtest::ReadClipboard("UTF8_STRING");
  };
  const std::string withTable = copyColumn();
  EXPECT_NE(withTable.find("people"), std::string::npos) << withTable;
  // The flag is set by hand to stand for a running batch and cleared right after the query, so
  // later steps do not find the window busy. With "Expand All" still off, printing stays available
  // even now.
  f->m_bExecuting = true;
  EXPECT_TRUE(kvcmd::QueryCommand(tree, qwid::kFilePrintDirect).enabled);
  f->m_bExecuting = false;

  ChooseOption(f->m_pQryView, 'j', [&](wxDialog* d) {
    EXPECT_TRUE(Control<wxCheckBox>(d, optid::kIncludeSchemaAndTn)->GetValue());
    EXPECT_FALSE(Control<wxCheckBox>(d, optid::kExpandAll)->GetValue());
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kIncludeSchemaAndTn));
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kExpandAll));
    ClickOk(d);
  });
  EXPECT_EQ(StoredInt(kvopt::kObjectExplorer, "Include Schema and TN when Copy Cols"), 0);
  EXPECT_EQ(StoredInt(kvopt::kObjectExplorer, "Expand All"), 1);
  const std::string alone = copyColumn();
  EXPECT_EQ(alone.find("people"), std::string::npos) << alone;
  EXPECT_NE(alone.find("name"), std::string::npos) << alone;
  f->m_bExecuting = true;
  EXPECT_FALSE(kvcmd::QueryCommand(tree, qwid::kFilePrintDirect).enabled);
  EXPECT_FALSE(kvcmd::QueryCommand(tree, qwid::kFilePrintPreview).enabled);
  f->m_bExecuting = false;
}

// One click turns the open-connections display from 0 to 1, the other turns the disconnect prompt
// off. "Explorer Theme" is not touched, yet it must be stored as 1 with the rest.
TEST_F(OptionCommands, EnvironmentTakesTheMainFramesOptions) {
  ASSERT_EQ(frame->m_bDisplayOpenConnections, 0);
  const std::string title = ChooseOption(frame, 'v', [&](wxDialog* d) {
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kDisplayOpenConnections));
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kDisplayDisconnectPrompt));
    ClickOk(d);
  });
  EXPECT_EQ(title, "Environment");
  EXPECT_EQ(frame->m_bDisplayOpenConnections, 1);
  EXPECT_EQ(frame->m_bDisplayDisconnectPrompt, 0);
  EXPECT_EQ(StoredInt(kvopt::kEnvConnections, "Display OC in CM"), 1);
  EXPECT_EQ(StoredInt(kvopt::kEnvConnections, "Display Disconnect Prompt"), 0);
  EXPECT_EQ(StoredInt(kvopt::kEnvOther, "Explorer Theme"), 1);
}

TEST_F(OptionCommands, NewConnectionsRefusesABadSeparatorAndAnEmptyOneSwitchesSplittingOffForNewWindows) {
  std::vector<std::string> texts;
  bool isolationEnabledAfterClick = false, isolationDisabledAfterReset = false;
  const std::string title = ChooseOption(frame, 'n', [&](wxDialog* d) {
    auto* separator = Control<wxTextCtrl>(d, optid::kBatchSeparator);
    auto* timeout = Control<wxTextCtrl>(d, optid::kLoginTimeout);
    EXPECT_EQ(separator->GetValue(), "GO");
    EXPECT_EQ(timeout->GetValue(), "70");
    EXPECT_FALSE(Control<wxChoice>(d, optid::kIsolationLevel)->IsEnabled());
    // Auto-commit starts ticked, so this click unticks it and frees the isolation level. Reset All
    // then ticks it again and greys the level, which is why both states are noted at once.
    kvtest::ClickWindow(Control<wxCheckBox>(d, optid::kAutoCommit));
    isolationEnabledAfterClick = Control<wxChoice>(d, optid::kIsolationLevel)->IsEnabled();
    kvtest::ClickWindow(d->FindWindow(optid::kResetAll));
    isolationDisabledAfterReset = !Control<wxChoice>(d, optid::kIsolationLevel)->IsEnabled();
    EXPECT_TRUE(Control<wxCheckBox>(d, optid::kDisplayDbmsNameVersion)->GetValue());
    // One above the largest 32-bit signed value, 2147483647, so it tests the upper limit exactly.
    // The time-out is corrected before the bad separator is tried, so each click on OK yields one
    // message.
    TypeInto(timeout, "2147483648");
    ClickOk(d);
    TypeInto(timeout, "30");
    TypeInto(separator, "G O");
    ClickOk(d);
    for (const auto& box : boxes) texts.push_back(box.text.utf8_string());
    // Empty is accepted, unlike "G O". It is stored as "<NULL>", which keeps a deliberate lack of
    // separator apart from a setting never stored; a window connected later reads it as an empty
    // string.
    TypeInto(separator, "");
    ClickOk(d);
  });
  EXPECT_EQ(title, "New Connections - Options");
  EXPECT_TRUE(isolationEnabledAfterClick);
  EXPECT_TRUE(isolationDisabledAfterReset);
  EXPECT_EQ(texts, (std::vector<std::string>{"Please enter a number between 0 and 2147483647.",
                                             "Invalid Query batch separator."}));
  EXPECT_EQ(kv::GetProfileString(kvopt::kNewConnections, "Batch Separator", "?"), "<NULL>");
  EXPECT_EQ(StoredInt(kvopt::kNewConnections, "Login Time-Out"), 30);
  EXPECT_EQ(StoredInt(kvopt::kNewConnections, "Display DBMS Name Version"), 1);
  // A window connected from now on does not split its SQL.
  CChildFrame* f = ConnectedWindow();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->m_strBatchSeparator, "");
  EXPECT_EQ(f->m_nLoginTimeout, 30);
}

TEST_F(OptionCommands, RecentListSizeIsCheckedAndStored) {
  std::vector<std::string> texts;
  const std::string title = ChooseOption(frame, 'u', [&](wxDialog* d) {
    auto* items = Control<wxTextCtrl>(d, optid::kMaxItems);
    EXPECT_EQ(items->GetValue(), "16");
    // Zero is just below the range of 1 to 16, and the empty field gets the other message, which
    // names the default. Only the final 5 may reach the store.
    TypeInto(items, "0");
    ClickOk(d);
    TypeInto(items, "");
    ClickOk(d);
    for (const auto& box : boxes) texts.push_back(box.text.utf8_string());
    TypeInto(items, "5");
    ClickOk(d);
  });
  EXPECT_EQ(title, "Recently Used Lists");
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Please enter a number between 1 and 16.",
                       "Number of items to display in recently used lists is a required field. The default value is 16."}));
  EXPECT_EQ(StoredInt(kvopt::kRecentLists, "Max Items"), 5);
}

TEST_F(OptionCommands, CurrentConnectionOptionsChangeThatWindowAndItsConnectionOnly) {
  CChildFrame* f = ConnectedWindow();
  CChildFrame* other = ConnectedWindow();
  ASSERT_TRUE(f && other);
  ASSERT_EQ(f->m_strBatchSeparator, "GO");
  ASSERT_TRUE(f->m_bStopOnError);
  std::vector<std::string> texts;
  const std::string title = ChooseCurrentConnectionOptions(f, [&](wxDialog* d) {
    auto* timeout = Control<wxTextCtrl>(d, CCurrentConnOptionsDlg::kQueryTimeoutId);
    auto* separator = Control<wxTextCtrl>(d, CCurrentConnOptionsDlg::kBatchSeparatorId);
    EXPECT_EQ(timeout->GetValue(), "0");
    EXPECT_EQ(separator->GetValue(), "GO");
    EXPECT_EQ(Control<wxChoice>(d, CCurrentConnOptionsDlg::kPriorityId)->GetStringSelection(), "Normal");
    // Three refusals in a row, each with a single bad field: too large, empty, then a separator
    // with a space in it. Their texts are copied before the accepted OK, and their order is part
    // of the check.
    TypeInto(timeout, "2147483648");
    ClickOk(d);
    TypeInto(timeout, "");
    ClickOk(d);
    TypeInto(timeout, "30");
    TypeInto(separator, "G O");
    ClickOk(d);
    for (const auto& box : boxes) texts.push_back(box.text.utf8_string());
    TypeInto(separator, "XX");
    kvtest::ClickWindow(Control<wxCheckBox>(d, CCurrentConnOptionsDlg::kStopOnErrorId));
    ClickOk(d);
  });
  EXPECT_EQ(title, "Current Connection Options");
  EXPECT_EQ(texts, (std::vector<std::string>{"Please enter a number between 0 and 2147483647.",
                                             "Query Time-out is a required field. The default value is Zero.",
                                             "Invalid Query batch separator."}));
  EXPECT_EQ(f->m_nQueryTimeout, 30);
  // The time-out must reach the open database connection as well as the window, and likewise the
  // separator must reach the run data, because the next execution works from those copies.
  EXPECT_EQ(f->Connection()->m_database.m_dwQueryTimeout, 30);
  EXPECT_EQ(f->m_strBatchSeparator, "XX");
  EXPECT_EQ(f->RunData()->m_strBatchSeparator, "XX");
  EXPECT_FALSE(f->m_bStopOnError);
  // The other window and the stored options are as they were.
  EXPECT_EQ(other->m_nQueryTimeout, 0);
  EXPECT_EQ(other->m_strBatchSeparator, "GO");
  EXPECT_TRUE(other->m_bStopOnError);
  // Getting the fallback "?" back shows that nothing was written for new connections, not even the
  // same "GO".
  EXPECT_EQ(kv::GetProfileString(kvopt::kNewConnections, "Batch Separator", "?"), "?");

  // The window splits its SQL at its new separator.
  f->m_pQryView->SetText("select 1\nXX\nselect 2\n");
  kvtest::PressKey(f->m_pQryView, WXK_F5);
  // Two grids mean two batches were run, one on each side of the XX line. The wait also requires
  // the run to have ended, so a count read midway is not taken for the result.
  ASSERT_TRUE(kvtest::WaitFor([&] { return !f->m_bExecuting && f->Panes()->GridCount() == 2; }, 30000))
      << f->Panes()->GridCount();
}

TEST_F(OptionCommands, CurrentConnectionOptionsFromTheEditorsMenuWithQuotesAndPriority) {
  CChildFrame* f = ConnectedWindow();
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(f->m_strIdentifierQuoteChar.empty());
  ASSERT_TRUE(f->m_bUseQuotedIdentifiers);
  // The first choice of the lowest priority is refused and the second confirmed, in the order in
  // which the dialog asks.
  answers = {wxNO, wxYES};
  std::string firstPick, secondPick;
  std::string title;
  kvtest::WhenModal([&](wxDialog* d) {
    title = d->GetTitle().utf8_string();
    auto* priority = Control<wxChoice>(d, CCurrentConnOptionsDlg::kPriorityId);
    auto* quoted = Control<wxCheckBox>(d, CCurrentConnOptionsDlg::kQuotedIdentifiersId);
    EXPECT_TRUE(quoted->IsEnabled());
    // Lowest, answered No: back to Normal; then Yes keeps it.
    for (std::string* pick : {&firstPick, &secondPick}) {
      // Index 5 is "Lowest". SetSelection does not send an event in wxWidgets, so the choice event
      // is built and processed by hand; without it the dialog would never ask its question.
      priority->SetSelection(5);
      wxCommandEvent chosen(wxEVT_CHOICE, priority->GetId());
      chosen.SetEventObject(priority);
      priority->ProcessWindowEvent(chosen);
      *pick = priority->GetStringSelection().utf8_string();
    }
    kvtest::ClickWindow(quoted);
    ClickOk(d);
  });
  kvtest::ChooseFromContextMenu(f->m_pQryView, wxPoint(20, 20), "o");
  kvtest::WaitFor([&] { return !title.empty() && kvtest::ModalDialog() == nullptr; }, 20000);
  Settle();
  EXPECT_EQ(title, "Current Connection Options");
  EXPECT_EQ(firstPick, "Normal");
  EXPECT_EQ(secondPick, "Lowest");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text.utf8_string(), kvconn::kThreadPriorityWarning);
  EXPECT_EQ(f->m_nThreadPriority, -2);
  EXPECT_FALSE(f->m_bUseQuotedIdentifiers);
}

TEST_F(OptionCommands, TransactSqlQuotedIdentifiersAreSentAtOkAndAFailureKeepsTheDialogOpen) {
  CChildFrame* f = ConnectedWindow();
  ASSERT_NE(f, nullptr);
  // The window taken for a server of the Transact-SQL family: SQLite refuses the statement.
  f->Connection()->m_info.m_bTransactSqlFamily = true;
  const std::string quote = f->m_strIdentifierQuoteChar;
  ASSERT_FALSE(quote.empty());

  // Without a quote character the choice cannot change and nothing is sent.
  f->m_strIdentifierQuoteChar.clear();
  // Starts as true so that the check below fails if the dialog never opened and the lambda never
  // ran. `stayedOpen` further down starts as false for the same reason.
  bool enabled = true;
  ChooseCurrentConnectionOptions(f, [&](wxDialog* d) {
    enabled = Control<wxCheckBox>(d, CCurrentConnOptionsDlg::kQuotedIdentifiersId)->IsEnabled();
    ClickOk(d);
  });
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(boxes.empty());

  f->m_strIdentifierQuoteChar = quote;
  bool stayedOpen = false;
  ChooseCurrentConnectionOptions(f, [&](wxDialog* d) {
    // The separator is changed together with the quoting choice, so the failing statement also
    // proves that OK applies nothing by halves: "GO" must still be in place afterwards.
    TypeInto(Control<wxTextCtrl>(d, CCurrentConnOptionsDlg::kBatchSeparatorId), "XX");
    kvtest::ClickWindow(Control<wxCheckBox>(d, CCurrentConnOptionsDlg::kQuotedIdentifiersId));
    ClickOk(d);
    stayedOpen = d->IsModal();
    // The dialog is still modal after the failed OK, so Escape is needed to end it; otherwise the
    // helper would wait out its 20 seconds.
    kvtest::PressKey(d->FindWindow(CCurrentConnOptionsDlg::kBatchSeparatorId), WXK_ESCAPE);
  });
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.Find("SET"), wxNOT_FOUND) << boxes[0].text;
  EXPECT_TRUE(boxes[0].style & wxICON_STOP);
  // Nothing changed, and the connection still answers.
  EXPECT_EQ(f->m_strBatchSeparator, "GO");
  EXPECT_TRUE(f->m_bUseQuotedIdentifiers);
  f->m_pQryView->SetText("select 1");
  kvtest::PressKey(f->m_pQryView, WXK_F5);
  EXPECT_TRUE(kvtest::WaitFor([&] { return !f->m_bExecuting && f->Panes()->GridCount() == 1; }, 30000));
}

TEST_F(OptionCommands, CurrentConnectionOptionsStandGreyedWithoutAConnection) {
  CChildFrame* f = DisconnectedWindow();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(kvcmd::QueryCommand(f, qwid::kCurrentConnectionOptions).enabled);
  // The Tools options concern stored settings and not a connection, so they stay available in the
  // very window where the connection options are greyed.
  for (int id : {kvid::kOptionsEnvironment, kvid::kOptionsNewConnections, kvid::kOptionsObjectExplorer,
                 kvid::kOptionsEditor, kvid::kOptionsResults, kvid::kOptionsRecentlyUsedLists})
    EXPECT_TRUE(kvcmd::QueryCommand(f, id).enabled) << id;
}

}  // namespace

namespace {

// The settings folder cannot be written while this lives: a read-only bind mount over it where
// the test may mount (root ignores the folder's mode bits), else a file standing in its place.
class UnwritableSettingsFolder {
 public:
  explicit UnwritableSettingsFolder(std::string folder) : folder_(std::move(folder)) {
    // Done in two steps because Linux ignores the read-only flag on the call that creates a bind
    // mount. The folder is first bound onto itself, then that mount alone is remounted read-only,
    // leaving the file system beneath it as it was.
    if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
      mounted_ = true;
      if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
        reason_ = std::strerror(EROFS);
        return;
      }
      ::umount(folder_.c_str());
      // Reset after the unmount so that the destructor does not unmount a second time and the
      // fallback below starts from a clean state.
      mounted_ = false;
    }
    // With a plain file under the folder's name, opening a path below it fails with ENOTDIR, even
    // for root. The real folder waits under ".away" with its contents untouched.
    if (std::rename(folder_.c_str(), (folder_ + ".away").c_str()) == 0) {
      moved_ = true;
      std::ofstream(folder_) << "not a folder";
      reason_ = std::strerror(ENOTDIR);
    }
  }
  ~UnwritableSettingsFolder() {
    if (mounted_) ::umount(folder_.c_str());
    if (moved_) {
      // The placeholder file has to go first, because a directory cannot be renamed over a regular
      // file.
      std::remove(folder_.c_str());
      std::rename((folder_ + ".away").c_str(), folder_.c_str());
    }
  }
  // A reason is recorded only once one of the two methods has worked, so an empty one means that
  // the folder can still be written.
  bool ok() const { return !reason_.empty(); }
  // What the system says of a write there.
  const std::string& reason() const { return reason_; }

 private:
  std::string folder_;
  std::string reason_;
  bool mounted_ = false;
  bool moved_ = false;
};

}  // namespace

// Options changed while the settings cannot be written: the user is told which file could not
// be written and why, and the values hold for the rest of the session (the open editors, the
// dialog opened again, a window opened later); the file keeps what it had.
TEST_F(OptionCommands, UnwritableSettingsAreReportedAndTheValuesLastTheSession) {
  // Writing once while the folder is still writable makes sure that the file exists with known
  // contents, whose bytes are then kept for the comparison at the end.
  ASSERT_TRUE(kv::WriteProfileInt(kvopt::kEditor, "Tab Size", 4));
  const std::string file = kv::ProfileStore().FilePath();
  const std::string before = kvtest::ReadFileBytes(file);
  CChildFrame* a = DisconnectedWindow();
  ASSERT_NE(a, nullptr);
  {
    // The folder is the file's path up to its last slash. The enclosing block ends before the
    // final comparison, so the real file is back in place when it is read and when the fixture is
    // torn down.
    UnwritableSettingsFolder unwritable(file.substr(0, file.rfind('/')));
    ASSERT_TRUE(unwritable.ok());

    ChooseOption(a->m_pQryView, 'e', [&](wxDialog* d) {
      TypeInto(Control<wxTextCtrl>(d, optid::kTabSize), "8");
      ClickOk(d);
    });
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = boxes[0].text.utf8_string();
    // Searching backwards from position 0 matches only at the start, so this checks that the
    // message begins with the file's name and an empty line. The system's reason may follow
    // anywhere after it.
    EXPECT_EQ(text.rfind("The settings could not be written to '" + file + "'.\n\n", 0), 0u) << text;
    EXPECT_NE(text.find(unwritable.reason()), std::string::npos) << text;
    EXPECT_NE(text.find("The new values apply until the program ends."), std::string::npos) << text;
    EXPECT_TRUE(boxes[0].style & wxICON_ERROR);
    EXPECT_EQ(a->m_pQryView->GetTabWidth(), 8);

    // The same session: the dialog shows the value, a new window takes it, and so do the other
    // option commands (each says again that it could not write).
    boxes.clear();
    std::string shown;
    ChooseOption(a->m_pQryView, 'n', [&](wxDialog* d) {
      TypeInto(Control<wxTextCtrl>(d, optid::kLoginTimeout), "33");
      ClickOk(d);
    });
    ChooseOption(a->m_pQryView, 'e', [&](wxDialog* d) {
      shown = Control<wxTextCtrl>(d, optid::kTabSize)->GetValue().utf8_string();
      kvtest::PressKey(d->FindWindow(optid::kTabSize), WXK_ESCAPE);
    });
    EXPECT_EQ(shown, "8");
    // Two dialogs were opened since the list was cleared, but only the New Connections one was
    // accepted. The editor dialog was left by Escape and wrote nothing, so one report is expected.
    EXPECT_EQ(boxes.size(), 1u);
    CChildFrame* later = DisconnectedWindow();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->m_pQryView->GetTabWidth(), 8);
    // The value is read back as 33 although the file could not take it, so reads during the
    // session must see the new values and not what is on disk.
    EXPECT_EQ(StoredInt(kvopt::kNewConnections, "Login Time-Out"), 33);
  }
  EXPECT_EQ(kvtest::ReadFileBytes(file), before);
}
