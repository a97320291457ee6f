// The explorer's Definition command and the schema property sheet in a real query window
// connected by the program's own connection code: the source of a view run in text and the
// window back in grid mode afterwards; the sheet of a table with its keys, rules, indexes and
// grants, of the connection without its password, of a column whose driver lacks column
// privileges; Esc hiding the sheet and enabling the main frame again.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/stattext.h>

#include <chrono>
#include <thread>

#include "app/ui/MainFrame.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "exec/QueryRunData.h"
#include "exec/ui/QueryExecution.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/ui/SchemaProperties.h"
#include "explorer/ui/SchemaView.h"
#include "live/OdbcLiveCases.h"
#include "platform/registry/Profile.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/ChildFrameExplorer.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QryView.h"
#include "resources/CommandIds.h"
#include "results/ui/ResultPanes.h"

#include <wx/stc/stc.h>
#include "support/ConnectTestHost.h"

using namespace kvlive;

namespace {

void Pump() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
  }
}

class SchemaProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetAppProfile(std::make_shared<kv::MemoryProfile>());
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
    prefix = UniqueName("sp");
  }
  void TearDown() override {
    if (frame != nullptr) {
      if (frame->m_pSchemaPropertiesSheet != nullptr) frame->m_pSchemaPropertiesSheet->OnClose();
      for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
        w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
        if (std::shared_ptr<QueryRunData> data = w->GetChildFrame()->RunData())
          EXPECT_TRUE(data->WaitForThreads(std::chrono::seconds(60)));
        w->GetChildFrame()->RequestClose();
      }
      Pump();
      frame->Destroy();
      Pump();
    }
    if (db.IsOpen()) {
      for (const std::string& sql : cleanup) {
        try {
          Exec(db, sql);
        } catch (...) {
        }
      }
      SafeCloseDatabase(db);
    }
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer([](const MessageBoxRequest& request) { return (request.style & wxYES_NO) ? wxYES : wxOK; });
  }

  // Connects the test's own database and a query window through the program's connect code.
  bool Open(const DriverCase& d) {
    connect = d.connect();
    if (connect.empty()) return false;
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return false;
    return true;
  }
  CChildFrame* NewWindow() {
    IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(connect));
    Pump();
    if (w == nullptr) return nullptr;
    f = w->GetChildFrame();
    view = GetObjectExplorer(*f);
    return f->IsConnected() ? f : nullptr;
  }

  // Selects a node below the root by the labels of its path (each matched at its start).
  wxTreeItemId Select(std::initializer_list<std::string> path) {
    wxTreeItemId item = view->GetRootItem();
    for (const std::string& label : path) {
      if (!view->IsExpanded(item)) view->Expand(item);
      Pump();
      wxTreeItemId found;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = view->GetFirstChild(item, cookie); c.IsOk(); c = view->GetNextChild(item, cookie))
        if (view->GetItemText(c).utf8_string().rfind(label, 0) == 0) found = c;
      if (!found.IsOk()) return found;
      item = found;
    }
    view->HandleClickSelection(item, 0);
    view->SetFocus();
    return item;
  }
  void Command(int command) {
    wxCommandEvent e(wxEVT_MENU, kvid::WindowId(command));
    view->GetEventHandler()->ProcessEvent(e);
    Pump();
  }
  bool WaitForRun() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (f->RunData()->m_bExecuting.load() || f->Execution()->IsSplitting()) {
      if (std::chrono::steady_clock::now() > end) return false;
      wxTheApp->Yield(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Pump();
    return true;
  }
  CSchemaPropertiesSheet* Sheet() const { return frame->m_pSchemaPropertiesSheet; }
  std::vector<std::string> PageTitles() const {
    std::vector<std::string> titles;
    wxBookCtrlBase* book = Sheet()->GetBookCtrl();
    for (size_t i = 0; i < book->GetPageCount(); ++i) titles.push_back(book->GetPageText(i).utf8_string());
    return titles;
  }
  void ShowPage(SchemaPage page) {
    const int index = Sheet()->PageIndex(page);
    ASSERT_GE(index, 0);
    Sheet()->GetBookCtrl()->SetSelection(static_cast<size_t>(index));
    Pump();
  }
  static std::vector<std::string> Row(wxListCtrl* list, long row) {
    std::vector<std::string> cells;
    for (int c = 0; c < list->GetColumnCount(); ++c) cells.push_back(list->GetItemText(row, c).utf8_string());
    return cells;
  }

  CMainFrame* frame = nullptr;
  CChildFrame* f = nullptr;
  CSchemaView* view = nullptr;
  CKVDatabase db;
  std::string connect, prefix;
  std::vector<std::string> cleanup;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
};

TEST_F(SchemaProperties, PostgreSqlViewDefinitionRunsInTextForOneRun) {
  if (!Open(kDrivers[1])) KV_REQUIRE_SERVER(std::string(), "PostgreSQL");
  const std::string v = prefix + "_v'q";
  Exec(db, "create view \"" + v + "\" as select 'kv view body' as marker");
  cleanup.push_back("drop view \"" + v + "\"");
  ASSERT_NE(NewWindow(), nullptr) << ::testing::PrintToString(boxes);
  ASSERT_TRUE(f->m_bCanShowObjectText);
  ASSERT_TRUE(Select({"Views", v}).IsOk());
  EXPECT_FALSE(f->m_bResultsInText);
  Command(explorercmd::kObjectDefinition);
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(f->Panes()->Caption().rfind("Number of lines of text: ", 0), 0u) << f->Panes()->Caption();
  EXPECT_EQ(f->m_pQryView->GetText().utf8_string(),
            "SELECT definition FROM pg_catalog.pg_views WHERE viewname = 'kv_sp_" + std::to_string(getpid()) +
                "_v''q' AND schemaname = 'public';\r\nGO");
  EXPECT_NE(f->Panes()->Text()->GetText().utf8_string().find("kv view body"), std::string::npos)
      << f->Panes()->Text()->GetText().utf8_string();
  // The window is in grid mode again once the run is over.
  wxIdleEvent idle;
  view->GetEventHandler()->ProcessEvent(idle);
  EXPECT_FALSE(f->m_bResultsInText);
  EXPECT_FALSE(view->m_bTextModeForced);
}

TEST_F(SchemaProperties, PostgreSqlTableSheetShowsKeysIndexesAndGrants) {
  if (!Open(kDrivers[1])) KV_REQUIRE_SERVER(std::string(), "PostgreSQL");
  const std::string parent = prefix + "_parent", child = prefix + "_child";
  Exec(db, "create table " + parent + " (id int primary key)");
  Exec(db, "create table " + child + " (id int primary key, pid int references " + parent +
               " (id) on delete cascade on update no action)");
  Exec(db, "create index " + prefix + "_two on " + child + " (pid, id desc)");
  cleanup = {"drop table " + child, "drop table " + parent};
  ASSERT_NE(NewWindow(), nullptr) << ::testing::PrintToString(boxes);
  ASSERT_TRUE(Select({"Tables", child}).IsOk());

  Command(explorercmd::kProperties);
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_TRUE(Sheet()->IsShown());
  EXPECT_FALSE(frame->IsEnabled());
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General", "Relationships", "Indexes", "Permissions"}));
  EXPECT_EQ(Sheet()->GetTitle().utf8_string(), "\"public\".\"" + child + "\" - Object Properties");
  EXPECT_EQ(Sheet()->m_pageGeneral->m_labels[1]->GetLabel(), "Type:");
  EXPECT_EQ(Sheet()->m_pageGeneral->m_values[1]->GetValue(), "TABLE");
  EXPECT_EQ(Sheet()->m_pageGeneral->m_values[3]->GetValue(), "public");
  EXPECT_FALSE(Sheet()->m_pageGeneral->m_values[5]->IsShown());

  ShowPage(SchemaPage::Relationships);
  CRelationshipsPage* rel = Sheet()->m_pageRelationships;
  ASSERT_EQ(rel->m_comboName->GetCount(), 1u);
  ASSERT_EQ(rel->m_list->GetItemCount(), 6);
  EXPECT_EQ(Row(rel->m_list, 0), (std::vector<std::string>{"FK column name ", "\"public\".\"" + child + "\".\"pid\""}));
  EXPECT_EQ(Row(rel->m_list, 3), (std::vector<std::string>{"Update rule ", "SQL_NO_ACTION"}));
  EXPECT_EQ(Row(rel->m_list, 4), (std::vector<std::string>{"Delete rule ", "SQL_CASCADE"}));

  ShowPage(SchemaPage::Indexes);
  CIndexesKeysPage* idx = Sheet()->m_pageIndexes;
  ASSERT_EQ(idx->m_comboName->GetCount(), 2u);
  EXPECT_EQ(idx->m_comboName->GetString(0).utf8_string(), child + "_pkey");
  EXPECT_EQ(idx->m_editIsPrimaryKey->GetValue(), "Yes");
  idx->m_comboName->SetSelection(1);
  wxCommandEvent pick(wxEVT_COMBOBOX, idx->m_comboName->GetId());
  pick.SetEventObject(idx->m_comboName);
  idx->m_comboName->GetEventHandler()->ProcessEvent(pick);
  EXPECT_EQ(idx->m_editIsPrimaryKey->GetValue(), "No");
  ASSERT_EQ(idx->m_list->GetItemCount(), 2);
  EXPECT_EQ(Row(idx->m_list, 0), (std::vector<std::string>{"pid", "Asc"}));
  EXPECT_EQ(Row(idx->m_list, 1), (std::vector<std::string>{"id", "Desc"}));

  ShowPage(SchemaPage::TablePermissions);
  CTablePermPage* perm = Sheet()->m_pageTablePerm;
  // "This user" is the default: the connection's user alone, with every privilege.
  EXPECT_TRUE(perm->m_radioThisUser->GetValue());
  EXPECT_EQ(perm->m_radioThisUser->GetLabel(), "&This user (" + wxString::FromUTF8(f->m_strUserName) + ")");
  ASSERT_EQ(perm->m_list->GetItemCount(), 1);
  EXPECT_EQ(Row(perm->m_list, 0),
            (std::vector<std::string>{f->m_strUserName, "YES", "YES", "YES", "YES", "YES"}));
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

  // Esc hides the sheet: the main frame takes input again, General alone stays.
  wxKeyEvent esc(wxEVT_CHAR_HOOK);
  esc.m_keyCode = WXK_ESCAPE;
  esc.SetEventObject(perm->m_list);
  perm->m_list->GetEventHandler()->ProcessEvent(esc);
  Pump();
  EXPECT_FALSE(Sheet()->IsShown());
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General"}));
  EXPECT_FALSE(rel->IsLoaded());
}

TEST_F(SchemaProperties, ConnectionSheetNeverShowsThePassword) {
  if (!Open(kDrivers[2])) KV_REQUIRE_SERVER(std::string(), "MariaDB");
  ASSERT_NE(connect.find("Password=kvpw"), std::string::npos);
  ASSERT_NE(NewWindow(), nullptr) << ::testing::PrintToString(boxes);
  view->HandleClickSelection(view->GetRootItem(), 0);
  Command(explorercmd::kConnectionString);
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_EQ(Sheet()->GetTitle(), "Connection Properties");
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General", "Connection String"}));
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::ConnectionString);
  const std::string shown = Sheet()->m_pageConnectString->m_editConnect->GetValue().utf8_string();
  EXPECT_NE(shown.find("kvtest"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("kvpw"), std::string::npos) << shown;
  EXPECT_EQ(Sheet()->m_pageGeneral->m_labels[0]->GetLabel(), "User ID:");
  EXPECT_EQ(Sheet()->m_pageGeneral->m_values[0]->GetValue().utf8_string(), f->m_strUserName);
  EXPECT_NE(Sheet()->m_pageGeneral->m_values[3]->GetValue().utf8_string().find(f->m_strDbmsName), std::string::npos);
}

TEST_F(SchemaProperties, SqliteColumnPermissionsReportTheDriverNotCapable) {
  ASSERT_TRUE(Open(kDrivers[0]));
  const std::string t = prefix + "_t";
  Exec(db, "create table " + t + " (a int, b text)");
  cleanup.push_back("drop table " + t);
  ASSERT_NE(NewWindow(), nullptr) << ::testing::PrintToString(boxes);
  ASSERT_TRUE(Select({"Tables", t, "b"}).IsOk());
  Command(explorercmd::kColumnPermissions);
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General", "Permissions"}));
  EXPECT_EQ(Sheet()->m_pageGeneral->m_values[0]->GetValue().utf8_string(), "\"" + t + "\".\"b\"");
  EXPECT_TRUE(Sheet()->IsShown());
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::ColumnPermissions);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Driver is not capable of performing requested operation."}));
  CColumnPermPage* perm = Sheet()->m_pageColumnPerm;
  ASSERT_EQ(perm->m_list->GetItemCount(), 1);
  EXPECT_EQ(perm->m_list->GetItemText(0).utf8_string(), "<Exception occurred> ");
  EXPECT_FALSE(perm->m_radioAllUsers->IsEnabled());
  EXPECT_FALSE(perm->m_radioThisUser->IsEnabled());

  // Shown again, the page reads again (and fails again): nothing is kept between showings.
  Sheet()->OnClose();
  EXPECT_TRUE(perm->m_radioAllUsers->IsEnabled());
  Command(explorercmd::kColumnPermissions);
  EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
