// Open Files with Connection in the running program: Ctrl+Shift+O (and File > Open > Files with
// Connection) lists the remembered files with an existing, a missing and a too large file; the
// filter narrows the list, Open All opens the existing file connected to SQLite and asks about
// the others, the Delete key removes an entry for good (through the state file), the item
// menu offers what the selected row allows (Open File Location of a missing file says so, the
// Properties box copies its text with Ctrl+C), a click after Reset All selects only its row,
// and the question about a file with long unbroken lines stays on the screen; the file contents
// filter reads files as the editor does, and says so of a file whose bytes break its mark.
#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/StateFile.h"
#include "app/ui/KorvaneApp.h"
#include "common/ui/TaskDialog.h"
#include "platform/registry/Profile.h"
#include "querywin/FilesWithConnection.h"
#include "querywin/ui/CFStatusBar.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/FilesWithConnectionDlg.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowIds.h"
#include "support/ConnectTestHost.h"
#include "support/QueryWindowFixture.h"
#include "support/SqlFileForms.h"
#include "support/UiActions.h"

namespace {

using kvtest::Press;
using kvtest::PumpFor;

class FilesWithConnectionInput : public kvtest::QueryWindowFixture {
 protected:
  void SetUp() override {
    kvtest::QueryWindowFixture::SetUp();
    frame->SetSize(1400, 900);
    f = NewConnectedWindow();
    ASSERT_NE(f, nullptr);
    // Windows opened from the dialog connect through the program's own connection code.
    InstallQueryWindowConnector();
    SetConnectPrompts(std::make_shared<kvtest::ScriptedPrompts>());
    // The question about a file that cannot be opened: the test presses a button.
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      const TaskDialogConfig c = d.BuildConfig();
      problems.push_back(c.windowTitle + " | " + c.mainInstruction);
      d.ClickButton(problemAnswers.empty() ? TDID_CANCEL : problemAnswers.front());
      if (!problemAnswers.empty()) problemAnswers.erase(problemAnswers.begin());
    });
    dir = kvtest::MakeTempDir("fwc");
    existing = dir + "/existing.sql";
    missing = dir + "/missing.sql";
    large = dir + "/large.sql";
    std::ofstream(existing) << "select 42 as answer;\n";
    std::ofstream(large) << "x";
    ASSERT_EQ(0, ::truncate(large.c_str(), 0x0FFFFFFF));  // sparse: no disk is used
    app = KorvaneApp();
    ASSERT_NE(app, nullptr);
    saved = app->m_filesWithConnection;
    // Oldest first: the list shows the existing file first.
    app->m_filesWithConnection = {kv::fwc::JoinEntry({large, "SQLite - large", connect}),
                                  kv::fwc::JoinEntry({missing, "SQLite - missing", connect}),
                                  kv::fwc::JoinEntry({existing, "SQLite - t.db", connect})};
  }
  void TearDown() override {
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    app->m_filesWithConnection = saved;
    kvtest::QueryWindowFixture::TearDown();
  }
  std::vector<std::string> Rows(CFilesWithConnectionDlg* d) {
    std::vector<std::string> rows;
    for (long i = 0; i < d->m_list->GetItemCount(); ++i) rows.push_back(d->m_list->GetItemText(i, 0).utf8_string());
    return rows;
  }
  void ClickButton(wxButton* b) { kvtest::ClickWindow(b); }

  CChildFrame* f = nullptr;
  CKorvaneApp* app = nullptr;
  std::list<std::string> saved;
  std::string dir, existing, missing, large;
  std::vector<std::string> problems;
  std::vector<int> problemAnswers;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, FilesWithConnectionInput, testing::Values("SQLite"));

TEST_P(FilesWithConnectionInput, FilterOpenAllAndDeleteFromTheRealDialog) {
  const std::size_t windows = frame->m_childFrames.size();
  bool checked = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CFilesWithConnectionDlg*>(d);
    if (!dlg) return;
    EXPECT_EQ((std::vector<std::string>{existing, "[Not found] " + missing, large}), Rows(dlg));
    // The filter: typed, then Enter.
    dlg->m_cbFilter->SetFocus();
    kvtest::Settle();
    kvtest::Type("existing");
    Press(WXK_RETURN);
    kvtest::Settle();
    EXPECT_EQ(std::vector<std::string>{existing}, Rows(dlg));
    EXPECT_TRUE(dlg->m_filtered->IsShown());
    // The options toggle shows the boxes; the arrows walk them and Enter on one runs Find.
    if (!dlg->m_bOptionsShown) ClickButton(dlg->m_toggle);
    ASSERT_TRUE(dlg->m_lookAtFileNames->IsShownOnScreen());
    dlg->m_lookAtFileNames->SetFocus();
    kvtest::Settle();
    Press(WXK_DOWN);
    EXPECT_EQ(dlg->m_lookAtFileContents, wxWindow::FindFocus());
    // Emptying the filter brings every file back.
    dlg->m_cbFilter->SetValue("");
    kvtest::Settle();
    EXPECT_EQ(3u, Rows(dlg).size());
    // Sorting: the first click on a column sorts descending.
    dlg->OnColumnClick(0);
    EXPECT_EQ((std::vector<std::string>{"[Not found] " + missing, large, existing}), Rows(dlg));
    dlg->OnColumnClick(0);
    EXPECT_EQ((std::vector<std::string>{existing, large, "[Not found] " + missing}), Rows(dlg));
    // Open All: the too large file asks (No: go on), the missing one too (No: go on); the
    // dialog stays after going on past the last row.
    problemAnswers = {101, 101};  // Continue, Continue
    ClickButton(dlg->m_openAll);
    ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.size() == windows + 1 && problems.size() == 2; }));
    EXPECT_EQ("Open - Korvane (using ODBC) 6.1 | '" + large + "'\nThe file size is too large to open.", problems[0]);
    EXPECT_EQ("Open - Korvane (using ODBC) 6.1 | '" + missing + "'\nFile not found.", problems[1]);
    EXPECT_TRUE(dlg->IsShown());
    // The Delete key removes the missing file's entry after the question.
    dlg->m_list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    for (long i = 0; i < dlg->m_list->GetItemCount(); ++i)
      dlg->m_list->SetItemState(i, Rows(dlg)[static_cast<std::size_t>(i)] == "[Not found] " + missing ? wxLIST_STATE_SELECTED : 0,
                                wxLIST_STATE_SELECTED);
    answers = {wxYES};
    messages.clear();
    kvtest::PressKey(dlg->m_list, WXK_DELETE);
    EXPECT_EQ(1u, messages.size());
    EXPECT_EQ(2u, Rows(dlg).size());
    checked = true;
    dlg->EndModal(wxID_CANCEL);
  });
  kvtest::PressKey(f->m_pQryView, 'O', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return checked; }));
  // The new window holds the existing file, connected.
  CChildFrame* opened = frame->m_childFrames.back()->GetChildFrame();
  EXPECT_EQ(existing, opened->GetDocumentPath().utf8_string());
  EXPECT_TRUE(opened->IsConnectionOpen());
  // The deletion lasts: the state file written now holds the other two.
  const wxString stateFile = app->m_strStateFile;
  const int loaded = app->m_bStateFileLoaded;
  app->m_strStateFile = wxString::FromUTF8(dir + "/ooefs.dat");
  app->m_bStateFileLoaded = 1;
  wxString error;
  const bool written = app->SaveStateFile(error);
  app->m_strStateFile = stateFile;
  app->m_bStateFileLoaded = loaded;
  ASSERT_TRUE(written) << error;
  kv::StateData data;
  std::string readError;
  ASSERT_TRUE(kv::LoadStateFile(dir + "/ooefs.dat", data, readError)) << readError;
  std::string files;
  for (const std::string& e : data.filesWithConnection) files += e.substr(0, e.find(kv::fwc::kSeparator)) + ";";
  EXPECT_EQ(std::string::npos, files.find(missing)) << files;
  EXPECT_NE(std::string::npos, files.find(existing)) << files;
  EXPECT_NE(std::string::npos, files.find(large)) << files;
}

// The file contents box reads each file as the editor opens it: files with a byte-order mark
// (UTF-8, UTF-16 in both byte orders) and in Windows-1252 are matched by the text they hold.
TEST_P(FilesWithConnectionInput, TheContentsFilterReadsFilesWithEachMarkAndEncoding) {
  std::vector<std::string> expected;
  for (const kvtest::SqlFileForm& form : kvtest::SqlFileForms()) {
    const std::string path = dir + "/" + form.name;
    std::ofstream(path, std::ios::binary) << form.bytes("select 'h\xC3\xA9llo' as needle;\r\n");
    app->m_filesWithConnection.push_back(kv::fwc::JoinEntry({path, "SQLite - t.db", connect}));
    expected.insert(expected.begin(), path);  // the newest first
  }
  bool checked = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CFilesWithConnectionDlg*>(d);
    if (!dlg) return;
    if (!dlg->m_bOptionsShown) ClickButton(dlg->m_toggle);
    ASSERT_TRUE(dlg->m_lookAtFileContents->IsShownOnScreen());
    ASSERT_FALSE(dlg->m_lookAtFileContents->GetValue());
    kvtest::ClickWindow(dlg->m_lookAtFileContents);
    EXPECT_TRUE(dlg->m_lookAtFileContents->GetValue());
    dlg->m_cbFilter->SetFocus();
    kvtest::Settle();
    kvtest::Type("needle");
    Press(WXK_RETURN);
    kvtest::Settle();
    EXPECT_EQ(expected, Rows(dlg));
    checked = true;
    dlg->EndModal(wxID_CANCEL);
  });
  kvtest::PressKey(f->m_pQryView, 'O', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return checked; }));
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

// A remembered file whose bytes break the byte-order mark it begins with is read by the file
// contents box no more than by the editor: the filter stops and says why.
TEST_P(FilesWithConnectionInput, TheContentsFilterSaysWhenAFileBreaksItsMark) {
  const std::list<std::string> before = app->m_filesWithConnection;
  for (const kvtest::BrokenMarkForm& form : kvtest::BrokenMarkForms()) {
    SCOPED_TRACE(form.name);
    const std::string path = dir + "/" + form.name;
    std::ofstream(path, std::ios::binary) << form.bytes("select 'h\xC3\xA9llo' as needle;\r\n");
    app->m_filesWithConnection = before;
    app->m_filesWithConnection.push_back(kv::fwc::JoinEntry({path, "SQLite - t.db", connect}));
    messages.clear();
    bool checked = false;
    kvtest::WhenModal([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CFilesWithConnectionDlg*>(d);
      if (!dlg) return;
      if (!dlg->m_bOptionsShown) ClickButton(dlg->m_toggle);
      if (!dlg->m_lookAtFileContents->GetValue()) kvtest::ClickWindow(dlg->m_lookAtFileContents);
      dlg->m_cbFilter->SetFocus();
      kvtest::Settle();
      dlg->m_cbFilter->SelectAll();
      kvtest::Type("needle");
      Press(WXK_RETURN);
      kvtest::Settle();
      EXPECT_TRUE(Rows(dlg).empty()) << ::testing::PrintToString(Rows(dlg));
      checked = true;
      dlg->EndModal(wxID_CANCEL);
    });
    kvtest::PressKey(f->m_pQryView, 'O', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(kvtest::WaitFor([&] { return checked; }));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("'" + path + "'.\nThe file could not be read. The file begins with a " + form.declared +
                  " byte-order mark, but its text is not valid " + form.declared + ".",
              messages[0].utf8_string());
  }
}

TEST_P(FilesWithConnectionInput, OpeningTheOnlySelectedFileClosesTheDialogFromTheMenuBar) {
  const std::size_t windows = frame->m_childFrames.size();
  bool seen = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CFilesWithConnectionDlg*>(d);
    if (!dlg) return;
    seen = true;
    // The first row (the existing file) is selected: Enter on the list opens it.
    dlg->m_list->SetFocus();
    kvtest::Settle();
    Press(WXK_RETURN);
  });
  // File > Open > Files with Connection... from the menu bar.
  frame->SetFocus();
  kvtest::Settle();
  Press('f', wxMOD_ALT);
  PumpFor(200);
  Press('o');
  PumpFor(200);
  Press('w');
  ASSERT_TRUE(kvtest::WaitFor([&] { return seen && kvtest::ModalDialog() == nullptr; }));
  ASSERT_EQ(windows + 1, frame->m_childFrames.size());
  EXPECT_EQ(existing, frame->m_childFrames.back()->GetChildFrame()->GetDocumentPath().utf8_string());

  // The query window's toolbar button opens the dialog too; Esc closes it.
  frame->ActivateChildFrame(f);
  PumpFor(100);
  seen = false;
  kvtest::WhenModal([&](wxDialog* d) {
    seen = dynamic_cast<CFilesWithConnectionDlg*>(d) != nullptr;
    Press(WXK_ESCAPE);
  });
  ASSERT_TRUE(kvtest::ClickTool(f->m_wndToolBar, qwid::kFilesWithConnection));
  ASSERT_TRUE(kvtest::WaitFor([&] { return seen && kvtest::ModalDialog() == nullptr; }));
  EXPECT_EQ(windows + 1, frame->m_childFrames.size());
}

TEST_P(FilesWithConnectionInput, TheItemMenuFollowsTheSelectionAndADriverLibraryIsAskedFor) {
  // The dialog over the program's list, with the opening counted instead of done.
  struct Host : IFilesWithConnectionHost {
    std::list<std::string>* list = nullptr;
    std::list<std::string>& RememberedFiles() override { return *list; }
    bool OpenEntry(const OpenRequest& r, bool&) override {
      opened.push_back(r.path);
      return true;
    }
    void ForgetFolderLocation(const std::string&, const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    std::vector<std::string> InstalledDrivers() override { return {"SQLite3"}; }
    std::vector<std::string> opened;
  } host;
  host.list = &app->m_filesWithConnection;
  CFilesWithConnectionDlg dlg(frame, host);
  app->m_filesWithConnection.push_back(kv::fwc::JoinEntry({existing, "Stored library", "DRIVER=/tmp/lib.so;X=1"}));
  // Rebuild the list with the new entry on top.
  dlg.OnResetAll();
  ASSERT_EQ(4, dlg.RowCount());
  auto enabled = [&](wxMenu* m, int id) {
    wxMenuItem* item = m->FindItem(id);
    return item && item->IsEnabled();
  };
  auto select = [&](std::vector<long> rows) {
    for (long i = 0; i < dlg.RowCount(); ++i) dlg.m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long r : rows) dlg.m_list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  };
  // Row 2 is the missing file.
  ASSERT_EQ("[Not found] " + missing, dlg.m_list->GetItemText(2).utf8_string());
  select({2});
  std::unique_ptr<wxMenu> menu(dlg.MakeItemMenu(false));
  EXPECT_TRUE(enabled(menu.get(), kvid::WindowId(33127)));
  EXPECT_FALSE(enabled(menu.get(), kvid::WindowId(33146)));
  EXPECT_TRUE(enabled(menu.get(), kvid::WindowId(33170)));
  EXPECT_TRUE(enabled(menu.get(), kvid::WindowId(33173)));
  select({0, 1});
  menu.reset(dlg.MakeItemMenu(false));
  EXPECT_FALSE(enabled(menu.get(), kvid::WindowId(33170)));
  EXPECT_FALSE(enabled(menu.get(), kvid::WindowId(33173)));
  EXPECT_TRUE(enabled(menu.get(), kvid::WindowId(33148)));
  menu.reset(dlg.MakeItemMenu(true));
  EXPECT_EQ(nullptr, menu->FindItem(kvid::WindowId(33128)));  // the drop-down stops after Open File Location

  // The stored string that loads a library by path is asked for; No opens nothing.
  select({0});
  answers = {wxNO};
  messages.clear();
  dlg.OpenSelected(false, false, false, false);
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(wxNOT_FOUND, messages[0].Find("/tmp/lib.so"));
  EXPECT_TRUE(host.opened.empty());
  // Yes connects with it.
  answers = {wxYES};
  dlg.OpenSelected(false, false, false, false);
  EXPECT_EQ(std::vector<std::string>{existing}, host.opened);
  // A missing file offers a new query window on its connection in its place.
  select({2});
  host.opened.clear();
  problems.clear();
  problemAnswers = {33171};
  dlg.OpenSelected(false, false, false, false);
  ASSERT_EQ(1u, problems.size());
  EXPECT_EQ(std::vector<std::string>{""}, host.opened);
  // Properties of the existing file: its size and its connection string.
  select({1});
  messages.clear();
  dlg.OnProperties();
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(wxNOT_FOUND, messages[0].Find("Logical size: 21 bytes")) << messages[0];
}

namespace {

// A press of the mouse button held as a hand holds it, at a point of a window.
void HeldClick(wxWindow* window, const wxPoint& client, int button = wxMOUSE_BTN_LEFT) {
  kvtest::WaitOutDoubleClick();
  wxUIActionSimulator sim;
  sim.MouseMove(window->ClientToScreen(client));
  PumpFor(30);
  sim.MouseDown(button);
  PumpFor(150);
  sim.MouseUp(button);
  kvtest::LastClick() = std::chrono::steady_clock::now();
  PumpFor(60);
}

}  // namespace

// The item menu of a missing file offers Open File Location, which says that the file is not
// found (stop icon); the Properties box of a file copies its text with Ctrl+C, as it says.
TEST_P(FilesWithConnectionInput, LocationOfAMissingFileAndPropertiesCopiedWithCtrlC) {
  // The existing file's connection string one long unbroken line.
  const std::string longConnect = connect + ";Comment=" + std::string(400, 'x');
  app->m_filesWithConnection.back() = kv::fwc::JoinEntry({existing, "SQLite - t.db", longConnect});
  std::vector<MessageBoxRequest> boxes;
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return wxOK;
  });
  bool checked = false;
  std::string shown, copied;
  bool copyable = false, onScreen = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CFilesWithConnectionDlg*>(d);
    if (!dlg) return;
    ASSERT_EQ((std::vector<std::string>{existing, "[Not found] " + missing, large}), Rows(dlg));
    auto rowPoint = [&](long row) {
      wxRect r;
      dlg->m_list->GetItemRect(row, r);
      return wxPoint(r.x + 20, r.y + r.height / 2);
    };
    // The missing file: a click on its row, then "Open File &Location" from its menu.
    HeldClick(dlg->m_list, rowPoint(1));
    ASSERT_EQ(dlg->SelectedRows(), std::vector<long>{1});
    {
      kvtest::PopupMenuKeys keys("l");
      // A greyed item would leave the menu open: Esc closes it then.
      kvtest::Later(3000, [&boxes] {
        if (boxes.empty()) Press(WXK_ESCAPE);
      });
      HeldClick(dlg->m_list, rowPoint(1), wxMOUSE_BTN_RIGHT);
      ASSERT_TRUE(kvtest::WaitFor([&] { return keys.typed && !boxes.empty(); }, 10000));
    }
    EXPECT_EQ(boxes[0].text.utf8_string(), "'" + missing + "'\nFile not found.");
    EXPECT_TRUE(boxes[0].style & wxICON_STOP);

    // The existing file: "&Properties" from its menu shows the real box; Ctrl+C in it, then
    // Enter closes it.
    HeldClick(dlg->m_list, rowPoint(0));
    ASSERT_EQ(dlg->SelectedRows(), std::vector<long>{0});
    SetMessageBoxAnswerer(nullptr);
    auto inBox = std::make_shared<std::function<void(int)>>();
    *inBox = [&, next = std::weak_ptr<std::function<void(int)>>(inBox)](int triesLeft) {
      wxDialog* box = nullptr;
      for (wxWindow* w : wxTopLevelWindows)
        if (auto* b = dynamic_cast<wxDialog*>(w); b && b != dlg && b->IsModal() && b->IsShown()) box = b;
      if (box == nullptr) {
        if (triesLeft > 0)
          kvtest::Later(100, [next, triesLeft] {
            if (auto again = next.lock()) (*again)(triesLeft - 1);
          });
        else
          Press(WXK_ESCAPE);  // a box of the toolkit's own, which is no dialog of ours
        return;
      }
      if (auto* message = dynamic_cast<wxMessageDialogBase*>(box)) shown = message->GetMessage().utf8_string();
      const int display = wxDisplay::GetFromWindow(box);
      onScreen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea().Contains(box->GetScreenRect());
      kvtest::WaitFor([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && wxGetTopLevelParent(focus) == box;
      });
      Press('c', wxMOD_CONTROL);
      copied = kvtest::ReadClipboard("UTF8_STRING");
      Press(WXK_RETURN);
      kvtest::WaitFor([&] { return kvtest::ModalDialog() == dlg; }, 5000);
      if (kvtest::ModalDialog() != dlg && box->IsModal()) box->EndModal(wxID_OK);
      copyable = true;
    };
    kvtest::Later(100, [inBox] { (*inBox)(100); });
    {
      kvtest::PopupMenuKeys keys("p");
      HeldClick(dlg->m_list, rowPoint(0), wxMOUSE_BTN_RIGHT);
      ASSERT_TRUE(kvtest::WaitFor([&] { return keys.typed && copyable; }, 20000));
    }
    checked = true;
    dlg->EndModal(wxID_CANCEL);
  });
  kvtest::PressKey(f->m_pQryView, 'O', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return checked && kvtest::ModalDialog() == nullptr; }, 60000));
  // The text copied whole, as the box shows it wrapped within the screen: the connection
  // string unbroken.
  EXPECT_TRUE(onScreen);
  EXPECT_EQ(copied.rfind(existing + " - Properties\n\nLogical size: 21 bytes; Date modified: ", 0), 0u) << copied;
  EXPECT_NE(copied.find("SQLite - t.db - Connection String\n\n" + longConnect + "\n\n[Press Ctrl+C to copy.]"),
            std::string::npos)
      << copied;
  EXPECT_EQ(shown.find(longConnect), std::string::npos) << "shown in one line wider than the box";
  auto words = [](std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
  };
  EXPECT_EQ(words(copied), words(shown));
  EXPECT_EQ(boxes.size(), 1u);
}

// After Reset All refills the list (its first row selected), a click on another row makes that
// row the only selection, as it does when the dialog has just opened, so Delete removes only the
// clicked file.
TEST_P(FilesWithConnectionInput, AClickAfterResetAllReplacesTheSelection) {
  for (int i = 0; i < 4; ++i) {
    const std::string path = dir + "/more" + std::to_string(i) + ".sql";
    std::ofstream(path) << "select " << i << ";\n";
    app->m_filesWithConnection.push_back(kv::fwc::JoinEntry({path, "SQLite - more", connect}));
  }
  bool checked = false;
  std::vector<std::string> before, after, selectedAfterClick;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CFilesWithConnectionDlg*>(d);
    if (!dlg) return;
    before = Rows(dlg);
    ASSERT_GE(before.size(), 5u);
    kvtest::ClickWindow(dlg->m_resetAll);
    ASSERT_TRUE(kvtest::WaitFor([&] { return dlg->SelectedRows() == std::vector<long>{0}; }));
    wxRect row;
    ASSERT_TRUE(dlg->m_list->GetItemRect(4, row));
    kvtest::ClickPoint(dlg->m_list, wxPoint(row.x + 20, row.y + row.height / 2));
    for (long r : dlg->SelectedRows()) selectedAfterClick.push_back(Rows(dlg)[static_cast<std::size_t>(r)]);
    answers = {wxYES};
    messages.clear();
    Press(WXK_DELETE);
    after = Rows(dlg);
    checked = true;
    dlg->EndModal(wxID_CANCEL);
  });
  kvtest::PressKey(f->m_pQryView, 'O', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return checked && kvtest::ModalDialog() == nullptr; }));
  ASSERT_GE(before.size(), 5u);
  EXPECT_EQ(selectedAfterClick, std::vector<std::string>{before[4]});
  EXPECT_EQ(messages.size(), 1u);
  std::vector<std::string> expected = before;
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(after, expected);
}

namespace {

wxButton* ButtonLabelled(wxWindow* parent, const wxString& label) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabelText() == label) return b;
    if (wxButton* inner = ButtonLabelled(child, label)) return inner;
  }
  return nullptr;
}

// The shown texts of a window, and the screen rectangles they take.
void ShownTexts(wxWindow* parent, std::string& texts, std::vector<wxRect>& rects) {
  for (wxWindow* child : parent->GetChildren()) {
    if (!child->IsShown()) continue;
    if (auto* t = dynamic_cast<wxStaticText*>(child)) {
      texts += t->GetLabel().utf8_string();
      rects.push_back(t->GetScreenRect());
    }
    ShownTexts(child, texts, rects);
  }
}

}  // namespace

// The question about a missing file whose path and connection string are long unbroken lines:
// "Show item properties" clicked in the real dialog shows the connection string, and the dialog
// stays within the screen, its texts wrapped without losing a character, Cancel where a click
// reaches it; Ctrl+C copies its texts whole.
TEST_P(FilesWithConnectionInput, ProblemDialogWithLongLinesStaysOnTheScreen) {
  CKVTaskDialog::SetTestAnswerer(nullptr);
  kv::WriteProfileInt("General\\Files with Connections", "Show Item Props", 0);
  const std::string longMissing = dir + "/" + std::string(100, 'd') + "/" + std::string(100, 'm') + ".sql";
  const std::string longConnect = "DRIVER=SQLite3;Database=" + dir + "/" + std::string(400, 'c') + ".db";
  app->m_filesWithConnection.push_back(kv::fwc::JoinEntry({longMissing, "SQLite - long", longConnect}));

  // What the question showed, filled by a watch that looks for it while it is up. The watch may
  // still be looking when the test ends: it holds nothing of the test's own then.
  struct Seen {
    bool cancelled = false, expanded = false;
    wxRect area, dialog, cancel;
    std::string texts, copied;
    std::vector<wxRect> textRects;
    int triesLeft = 100;
  };
  auto seen = std::make_shared<Seen>();
  auto look = std::make_shared<std::function<void()>>();
  *look = [seen, again = std::weak_ptr<std::function<void()>>(look)] {
    const auto next = again.lock();
    if (!next || --seen->triesLeft < 0) return;
    wxDialog* problem = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->GetTitle().StartsWith("Open - ")) problem = d;
    if (problem == nullptr) {
      kvtest::Later(100, *next);
      return;
    }
    if (wxButton* show = ButtonLabelled(problem, "Show item properties")) {
      kvtest::ClickWindow(show);
      kvtest::PumpFor(200);
      seen->expanded = ButtonLabelled(problem, "Hide item properties") != nullptr;
    }
    // Its footer says "Press Ctrl+C to copy.": the keys copy what it shows, each line whole.
    Press('c', wxMOD_CONTROL);
    seen->copied = kvtest::ReadClipboard("UTF8_STRING");
    seen->area = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(problem)))).GetClientArea();
    seen->dialog = problem->GetScreenRect();
    ShownTexts(problem, seen->texts, seen->textRects);
    if (wxButton* cancel = ButtonLabelled(problem, "Cancel")) {
      seen->cancel = cancel->GetScreenRect();
      kvtest::ClickWindow(cancel);
    }
    seen->cancelled = !problem->IsModal();
    if (!seen->cancelled) problem->EndModal(wxID_CANCEL);
  };
  bool checked = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CFilesWithConnectionDlg*>(d);
    if (!dlg) return;
    const std::vector<std::string> rows = Rows(dlg);
    const auto at = std::find(rows.begin(), rows.end(), "[Not found] " + longMissing);
    ASSERT_NE(at, rows.end());
    const long row = static_cast<long>(at - rows.begin());
    dlg->m_list->EnsureVisible(row);
    kvtest::Settle();
    wxRect rect;
    ASSERT_TRUE(dlg->m_list->GetItemRect(row, rect));
    kvtest::ClickPoint(dlg->m_list, wxPoint(rect.x + 20, rect.y + rect.height / 2));
    ASSERT_EQ(dlg->SelectedRows(), std::vector<long>{row});
    kvtest::Later(100, *look);
    Press(WXK_RETURN);
    ASSERT_TRUE(kvtest::WaitFor([&] { return !seen->texts.empty(); }));
    EXPECT_TRUE(dlg->IsModal());
    checked = true;
    dlg->EndModal(wxID_CANCEL);
  });
  kvtest::PressKey(f->m_pQryView, 'O', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(kvtest::WaitFor([&] { return checked && kvtest::ModalDialog() == nullptr; }));
  EXPECT_TRUE(seen->expanded);
  auto shown = [](const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
  };
  EXPECT_TRUE(seen->area.Contains(seen->dialog)) << "dialog " << shown(seen->dialog) << " on " << shown(seen->area);
  EXPECT_TRUE(seen->area.Contains(seen->cancel)) << "Cancel " << shown(seen->cancel) << " on " << shown(seen->area);
  for (const wxRect& r : seen->textRects)
    EXPECT_TRUE(seen->dialog.Contains(r)) << "text " << shown(r) << " in " << shown(seen->dialog);
  EXPECT_TRUE(seen->cancelled) << "a click on Cancel did not end the dialog";
  std::string joined = seen->texts;
  joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
  EXPECT_NE(joined.find(longMissing), std::string::npos);
  EXPECT_NE(joined.find(longConnect), std::string::npos);
  EXPECT_NE(seen->copied.find("'" + longMissing + "'\n"), std::string::npos) << seen->copied;
  EXPECT_NE(seen->copied.find("SQLite - long - Connection String\n\n" + longConnect + "\n\nPress Ctrl+C to copy."),
            std::string::npos)
      << seen->copied;
}
