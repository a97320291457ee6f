// The explorer's Definition command and the schema property sheet in a real query window
// connected by the program's own connection code: the source of a view run in text and the
// window back in grid mode afterwards; the sheet of a table with its keys, rules, indexes and
// grants, of the connection without its password, of a column whose driver lacks column
// privileges; Esc hiding the sheet and enabling the main frame again.
#include "support/ExplorerWindowFixture.h"

namespace kvtest {
namespace {

// Adds nothing to the fixture and only gives the suite its name; the connection, the query window,
// the message box log and the cleanup list are used straight from the base class.
class SchemaProperties : public ExplorerWindowFixture {};

TEST_F(SchemaProperties, PostgreSqlViewDefinitionRunsInTextForOneRun) {
  if (!Open(kDrivers[1])) KV_REQUIRE_SERVER(std::string(), "PostgreSQL");
  // The single quote is there to test escaping. Inside the double-quoted identifier it needs none,
  // but in the literal of the generated query it must be doubled: _v'q becomes '_v''q'.
  const std::string v = prefix + "_v'q";
  Exec(db, "create view \"" + v + "\" as select 'kv view body' as marker");
  cleanup.push_back("drop view \"" + v + "\"");
  ASSERT_NE(NewWindow(), nullptr) << ::testing::PrintToString(boxes);
  ASSERT_TRUE(f->m_bCanShowObjectText);
  ASSERT_TRUE(Select({"Views", v}).IsOk());
  // Fixes the starting state, because the same check after the run would prove nothing if the
  // window had been in text mode all along.
  EXPECT_FALSE(f->m_bResultsInText);
  Command(explorercmd::kObjectDefinition);
  ASSERT_TRUE(WaitForRun());
  // rfind with position 0 tests for a prefix, so the number of lines in the caption is left open.
  EXPECT_EQ(f->Panes()->Caption().rfind("Number of lines of text: ", 0), 0u) << f->Panes()->Caption();
  EXPECT_EQ(f->m_pQryView->GetText().utf8_string(),
            "SELECT definition FROM pg_catalog.pg_views WHERE viewname = 'kv_sp_" + std::to_string(getpid()) +
                "_v''q' AND schemaname = 'public';\nGO");
  // The marker occurs only in the body of the view, so finding it shows that the definition itself
  // came back and not merely a column heading.
  EXPECT_NE(f->Panes()->Text()->GetText().utf8_string().find("kv view body"), std::string::npos)
      << f->Panes()->Text()->GetText().utf8_string();
  // The window is in grid mode again once the run is over.
  wxIdleEvent idle;
  // The idle event is handed to the view directly, so the two flags below can be read without
  // waiting for the event loop to become idle.
  view->GetEventHandler()->ProcessEvent(idle);
  EXPECT_FALSE(f->m_bResultsInText);
  EXPECT_FALSE(view->m_bTextModeForced);
}

TEST_F(SchemaProperties, PostgreSqlTableSheetShowsKeysIndexesAndGrants) {
  if (!Open(kDrivers[1])) KV_REQUIRE_SERVER(std::string(), "PostgreSQL");
  const std::string parent = prefix + "_parent", child = prefix + "_child";
  Exec(db, "create table " + parent + " (id int primary key)");
  // The two rules differ on purpose of the checks below: with cascade on delete and no action on
  // update, a page that swapped the rows would fail.
  Exec(db, "create table " + child + " (id int primary key, pid int references " + parent +
               " (id) on delete cascade on update no action)");
  // One ascending and one descending column, so that both sort texts of the index page are
  // covered.
  Exec(db, "create index " + prefix + "_two on " + child + " (pid, id desc)");
  // The child comes first because PostgreSQL refuses to drop a table that a foreign key still
  // references.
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

  // Each page is shown before its controls are read, since a page reads its data when it is shown.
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
  // SetSelection changes the combo box without sending an event, so the selection event is sent by
  // hand; without it the page would still describe the primary key.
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
  // The box log covers the whole walk through the pages, so an error reported by an earlier page
  // fails here too.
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
  // The page has left the tabs but its object still exists, so the pointer taken earlier stays
  // usable, and the page has given up its loaded state.
  EXPECT_FALSE(rel->IsLoaded());
}

TEST_F(SchemaProperties, ConnectionSheetNeverShowsThePassword) {
  if (!Open(kDrivers[2])) KV_REQUIRE_SERVER(std::string(), "MariaDB");
  // A precondition: if the connection string held no password, its absence from the sheet would
  // mean nothing.
  ASSERT_NE(connect.find("Password=kvpw"), std::string::npos);
  ASSERT_NE(NewWindow(), nullptr) << ::testing::PrintToString(boxes);
  view->HandleClickSelection(view->GetRootItem(), 0);
  Command(explorercmd::kConnectionString);
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_EQ(Sheet()->GetTitle(), "Connection Properties");
  EXPECT_EQ(PageTitles(), (std::vector<std::string>{"General", "Connection String"}));
  EXPECT_EQ(Sheet()->CurrentPage(), SchemaPage::ConnectionString);
  const std::string shown = Sheet()->m_pageConnectString->m_editConnect->GetValue().utf8_string();
  // Looks for a part that must be displayed, because an empty field would also pass the password
  // check that follows.
  EXPECT_NE(shown.find("kvtest"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("kvpw"), std::string::npos) << shown;
  EXPECT_EQ(Sheet()->m_pageGeneral->m_labels[0]->GetLabel(), "User ID:");
  EXPECT_EQ(Sheet()->m_pageGeneral->m_values[0]->GetValue().utf8_string(), f->m_strUserName);
  EXPECT_NE(Sheet()->m_pageGeneral->m_values[3]->GetValue().utf8_string().find(f->m_strDbmsName), std::string::npos);
}

TEST_F(SchemaProperties, SqliteColumnPermissionsReportTheDriverNotCapable) {
  // A plain assertion is enough here, as SQLite runs inside the process and needs no server.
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
  // Comparing the whole list demands exactly one message. The failure is reported, yet the sheet
  // stays open on the requested page with a placeholder row and both choices disabled.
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
  // One message from each showing, 1 + 1 = 2; a page that kept its first result would leave the
  // count at 1.
  EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
}  // namespace kvtest
