// A query window connected by the main frame through the connection code: the record gets
// the DBMS flags and quotes, the runs get the connection, the caption names the connection,
// and after connecting and reconnecting no password is in the settings store, the state
// file or the log.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "common/AppLog.h"
#include "common/ConnectString.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/ConnectSession.h"
#include "connection/ui/ConnectionStringDlg.h"
#include "platform/paths/UserFolders.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "connection/KVDatabase.h"
#include "explorer/ui/SchemaView.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QueryWindowIds.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "resources/CommandIds.h"
#include "support/ConnectTestHost.h"
#include "support/MainFrameTest.h"
#include "support/RealInput.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

using kvtest::Pump;

// Every file below the test's private home, read whole.
std::string EveryFileBelow(const std::string& folder) {
  std::string all;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) all += kvtest::ReadFileBytes(e.path().string()) + "\n";
  return all;
}

class QueryWindowConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    // The program's connector, with the dialogs answered by the test.
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxOK;
    });
    CKVTaskDialog::SetTestAnswerer([this](CKVTaskDialog& d) {
      boxes.push_back("task");
      d.ClickButton(TDID_CANCEL);
    });
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Pump();
  }
  void TearDown() override {
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVDatabase::SetConnectScopeFactory(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
      w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
      w->GetChildFrame()->RequestClose();
    }
    Pump();
    frame->Destroy();
    Pump();
    SetLogWriter(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) {
      return (request.style & wxYES_NO) ? wxYES : wxOK;
    });
  }

  CMainFrame* frame = nullptr;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(QueryWindowConnect, SilentConnectFallsBackToThePromptAndNoPasswordIsStored) {
  std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  std::string log;
  // A braced wrong password: the silent attempt fails and the prompt asks without it.
  std::string wrong = SetConnectStringValue(connect, "Password", "wr;ong}pw");
  prompts->edit = [](const std::string& shown) -> std::optional<std::string> {
    return SetConnectStringValue(shown, "PWD", "kvpw");
  };
  frame->m_bNextConnectNoPrompt = true;
  IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(wrong));
  Pump();
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  CChildFrame* f = w->GetChildFrame();
  ASSERT_EQ(prompts->edited.size(), 1u);
  EXPECT_FALSE(GetPasswordValue(prompts->edited[0]).has_value());
  EXPECT_FALSE(frame->m_bNextConnectNoPrompt);  // used once
  EXPECT_TRUE(f->IsConnected());
  EXPECT_TRUE(f->m_bDbmsMySql);
  EXPECT_EQ(f->m_strQuotePrefix, "`");
  EXPECT_EQ(f->m_strDatabase, "kvtest");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_EQ(f->GetConnectString().utf8_string().find("kvpw"), std::string::npos);
  EXPECT_EQ(f->GetTitle().utf8_string().find("kvpw"), std::string::npos);

  // Reconnecting with the stored string keeps the window working.
  std::string stored = f->m_strConnect;
  ASSERT_TRUE(f->Connect(stored.c_str(), nullptr, true, false, false));
  EXPECT_TRUE(f->IsConnected());
  EXPECT_TRUE(f->m_bDbmsMySql);
  EXPECT_EQ(f->Connection()->m_info.m_strConnectNoPwd.find("kvpw"), std::string::npos);

  // What the program keeps on disk holds no password, braced or not: the state file with the
  // file remembered for this connection, and the settings store.
  KorvaneApp()->SetStateFilePaths();
  wxString error;
  ASSERT_TRUE(KorvaneApp()->LoadStateFile(error));
  KorvaneApp()->m_bStateFileLoaded = 1;
  std::string sqlFile = kvtest::MakeTempDir("sql") + "/q.sql";
  std::ofstream(sqlFile) << "select 1";
  frame->RememberFileConnection(w, wxString::FromUTF8(sqlFile));
  ASSERT_TRUE(KorvaneApp()->SaveStateFile(error)) << error.utf8_string();
  std::string state = kvtest::ReadFileBytes(KorvaneApp()->m_strStateFile.utf8_string());
  EXPECT_NE(state.find("q.sql"), std::string::npos);
  EXPECT_NE(state.find("kvtest"), std::string::npos);
  std::string disk = EveryFileBelow(kvtest::TempHome());
  EXPECT_EQ(disk.find("kvpw"), std::string::npos);
  EXPECT_EQ(disk.find("wr;ong"), std::string::npos);
  EXPECT_EQ(disk.find("ong}pw"), std::string::npos);
  KorvaneApp()->m_filesWithConnection.clear();
  KorvaneApp()->m_bStateFileLoaded = 0;
}

namespace {

// Types the string into the connection-string dialog and presses OK, inside its modal loop.
class TypeAndConnect : public wxEventFilter {
 public:
  explicit TypeAndConnect(std::string text) : m_text(std::move(text)) { wxEvtHandler::AddFilter(this); }
  ~TypeAndConnect() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_INIT_DIALOG)
      if (auto* d = dynamic_cast<CConnectConnectionStringDlg*>(event.GetEventObject()))
        wxTheApp->CallAfter([this, d] {
          d->m_edit->SetValue(wxString::FromUTF8(m_text));
          d->OnClickedOk();
        });
    return Event_Skip;
  }

 private:
  std::string m_text;
};

}  // namespace

TEST_F(QueryWindowConnect, ConnectionStringDialogOpensAConnectedWindow) {
  std::string db = kvtest::MakeTempDir("cs") + "/typed.db";
  TypeAndConnect typing(kvtest::SqliteConnectString(db));
  IQueryWindow* w = frame->ShowConnectionStringDialog({});
  Pump();
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  CChildFrame* f = w->GetChildFrame();
  EXPECT_TRUE(f->IsConnected());
  EXPECT_EQ(f->m_strDbmsName, "SQLite");
  EXPECT_EQ(f->m_strQuotePrefix, "\"");
  EXPECT_TRUE(prompts->shown.empty());  // a working string connects silently
  EXPECT_FALSE(KorvaneApp()->m_bConnectNoPrompt);
  EXPECT_FALSE(KorvaneApp()->m_strOdbcVersion.empty());  // shown by the About box
}

// A window that connects shows its database in the object explorer: the root names the
// connection and its tables folder lists the database's table.
TEST_F(QueryWindowConnect, ConnectedWindowShowsItsTablesInTheExplorer) {
  std::string path = kvtest::MakeTempDir("ex") + "/shown.db";
  {
    CKVDatabase db;
    ASSERT_TRUE(db.OpenEx(kvtest::SqliteConnectString(path).c_str()));
    db.ExecuteSQL("create table shown_table (id integer primary key, label text)");
    SafeCloseDatabase(db);
  }
  IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(kvtest::SqliteConnectString(path)));
  Pump();
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  CChildFrame* f = w->GetChildFrame();
  ASSERT_TRUE(f->IsConnected());
  CSchemaView* view = GetObjectExplorer(*f);
  ASSERT_NE(view, nullptr);
  wxTreeItemId root = view->GetRootItem();
  ASSERT_TRUE(root.IsOk());
  EXPECT_GT(view->GetChildrenCount(root, false), 0u);
  // Open every folder below the root and look for the table.
  bool found = false;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId folder = view->GetFirstChild(root, cookie); folder.IsOk() && !found;
       folder = view->GetNextChild(root, cookie)) {
    view->Expand(folder);
    Pump();
    wxTreeItemIdValue inner;
    for (wxTreeItemId item = view->GetFirstChild(folder, inner); item.IsOk(); item = view->GetNextChild(folder, inner))
      if (view->GetItemText(item).utf8_string().find("shown_table") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found);
}

// "Query with Current Connection" and "File with Current Connection" open new windows on the
// active window's own connection, silently, and the file lands in the new window.
TEST_F(QueryWindowConnect, NewWindowsReuseTheActiveWindowsConnection) {
  const std::string db = kvtest::MakeTempDir("cur") + "/current.db";
  IQueryWindow* first = frame->NewQueryWindow(wxString::FromUTF8(kvtest::SqliteConnectString(db)));
  Pump();
  ASSERT_NE(first, nullptr) << ::testing::PrintToString(boxes);
  frame->ActivateChildFrame(first);
  Pump();

  wxCommandEvent query(wxEVT_MENU, kvid::kNewQueryWithCurrentConnection);
  frame->ProcessWindowEvent(query);
  Pump();
  ASSERT_EQ(frame->m_childFrames.size(), 2u);
  CChildFrame* second = frame->m_childFrames[1]->GetChildFrame();
  EXPECT_TRUE(second->IsConnected());
  EXPECT_EQ(second->m_strDbmsName, "SQLite");
  EXPECT_NE(second->m_strConnect.find("current.db"), std::string::npos);
  EXPECT_TRUE(prompts->shown.empty());
  EXPECT_FALSE(frame->m_bNextConnectNoPrompt);

  const std::string sqlFile = kvtest::MakeTempDir("cursql") + "/with.sql";
  std::ofstream(sqlFile) << "select 42";
  kvui::SetFileAnswerer([&](const kvui::FileRequest&) { return wxString::FromUTF8(sqlFile); });
  frame->ActivateChildFrame(first);
  Pump();
  wxCommandEvent open(wxEVT_MENU, kvid::kFileOpenWithCurrentConnection);
  frame->ProcessWindowEvent(open);
  Pump();
  kvui::SetFileAnswerer(nullptr);
  ASSERT_EQ(frame->m_childFrames.size(), 3u);
  CChildFrame* third = frame->m_childFrames[2]->GetChildFrame();
  EXPECT_TRUE(third->IsConnected());
  EXPECT_EQ(third->m_pQryView->GetText(), "select 42");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// Files dropped on a connected window's views open, in order, in new windows on its connection.
TEST_F(QueryWindowConnect, DroppedFilesOpenOnTheWindowsConnection) {
  const std::string folder = kvtest::MakeTempDir("drop");
  IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(kvtest::SqliteConnectString(folder + "/d.db")));
  Pump();
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  std::ofstream(folder + "/one.sql") << "select 1";
  std::ofstream(folder + "/two.sql") << "select 2";
  wxArrayString files;
  files.Add(wxString::FromUTF8(folder + "/one.sql"));
  files.Add(wxString::FromUTF8(folder + "/two.sql"));
  w->GetChildFrame()->OpenDroppedFiles(files);
  Pump();
  ASSERT_EQ(frame->m_childFrames.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    CChildFrame* f = frame->m_childFrames[i]->GetChildFrame();
    EXPECT_TRUE(f->IsConnected());
    EXPECT_EQ(f->m_pQryView->GetText(), i == 1 ? "select 1" : "select 2");
  }
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

namespace {

bool WaitForRun(CChildFrame* f) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (f->RunData()->m_bExecuting.load() || f->Execution()->IsSplitting()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Pump();
  return true;
}

// Runs the editor's text by clicking the window's Execute button (on a main frame large
// enough to show the whole toolbar).
bool ClickExecute(CChildFrame* f, const std::string& sql) {
  if (wxWindow* top = wxGetTopLevelParent(f); top && top->GetSize().x < 1200) top->SetSize(1400, 1000);
  f->m_pQryView->SetText(wxString::FromUTF8(sql));
  if (!kvtest::ClickTool(f->m_wndToolBar, qwid::kExecute)) return false;
  return WaitForRun(f);
}

}  // namespace

// A batch of two statements fails on MariaDB (the connection does not allow several at once);
// the window stays usable: the catalog is read again, the next batch runs.
TEST_F(QueryWindowConnect, MariaDbWindowOutlivesAFailedBatchOfTwoStatements) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(connect));
  Pump();
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  CChildFrame* f = w->GetChildFrame();
  ASSERT_TRUE(f->IsConnected());
  kvtest::Watchdog dog("a failed batch of two statements on MariaDB", std::chrono::seconds(90));
  ASSERT_TRUE(ClickExecute(f, "select 1;\nselect 2;"));
  EXPECT_EQ(f->Execution()->StatusText(), "Query batch completed with errors");
  EXPECT_NE(f->RunData()->MessagesCopy().find("1064"), std::string::npos) << f->RunData()->MessagesCopy();
  // The same window goes on: a database switch by USE and a query.
  ASSERT_TRUE(ClickExecute(f, "use mysql"));
  EXPECT_EQ(f->m_strDatabase, "mysql");
  ASSERT_TRUE(ClickExecute(f, "select 6*7 as n"));
  EXPECT_EQ(f->Execution()->StatusText(), "Query batch completed") << f->RunData()->MessagesCopy();
}

// Windows on MariaDB are named like every other window, and keep the name when the batch
// moves them to another database.
TEST_F(QueryWindowConnect, MariaDbWindowsAreNumberedAndKeepTheirNames) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) {
    IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(connect));
    Pump();
    ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
    const std::string title = w->GetDocumentTitle().utf8_string();
    const std::size_t at = title.find("Untitled_");
    ASSERT_NE(at, std::string::npos) << title;
    names.push_back(title.substr(at, title.find(' ', at) - at));
  }
  EXPECT_NE(names[0], names[1]);
  CChildFrame* f = frame->m_childFrames[1]->GetChildFrame();
  kvtest::Watchdog dog("a USE on MariaDB", std::chrono::seconds(90));
  ASSERT_TRUE(ClickExecute(f, "use mysql"));
  const std::string title = f->GetDocumentTitle().utf8_string();
  EXPECT_NE(title.find(names[1]), std::string::npos) << title;
  EXPECT_NE(title.find("mysql"), std::string::npos) << title;
}

// A file handed to the running program by a second start of it opens beside a window whose
// connection has a password, on that connection, without asking. Through the real start-up,
// its instance server and a real second start of the program.
TEST_F(QueryWindowConnect, FileHandedToTheProgramOpensOnAPasswordConnection) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  kv::WriteProfileInt("Customize\\Application Startup", "Startup Item", 3);
  CKorvaneApp* app = KorvaneApp();
  ASSERT_TRUE(app->InitInstance(wxArrayString()));
  CMainFrame* main = app->GetMainFrame();
  ASSERT_NE(main, nullptr);
  main->Show();
  Pump();
  IQueryWindow* w = main->NewQueryWindow(wxString::FromUTF8(connect));
  Pump();
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  const std::string path = kvtest::MakeTempDir("handed") + "/handed.sql";
  std::ofstream(path) << "select 1";

  std::atomic<int> second{-1};
  std::thread start([&] {
    const std::string program = kv::paths::ProgramFolder() + "/KVODBC61";
    second = std::system(("'" + program + "' '" + path + "' >/dev/null 2>&1").c_str());
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((second.load() == -1 || main->m_childFrames.size() < 2) && std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  start.join();
  EXPECT_EQ(second.load(), 0);
  ASSERT_EQ(main->m_childFrames.size(), 2u) << ::testing::PrintToString(boxes);
  CChildFrame* opened = main->m_childFrames[1]->GetChildFrame();
  EXPECT_TRUE(opened->IsConnected());
  EXPECT_EQ(opened->m_pQryView->GetText(), "select 1");
  EXPECT_TRUE(prompts->shown.empty()) << ::testing::PrintToString(prompts->shown);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  // Still nothing of the password on disk.
  EXPECT_EQ(EveryFileBelow(kvtest::TempHome()).find("kvpw"), std::string::npos);

  for (IQueryWindow* q : std::vector<IQueryWindow*>(main->m_childFrames))
    q->GetChildFrame()->m_pDocument->View()->SetSavePoint();
  main->Close();
  Pump();
  app->ExitInstance();
}
