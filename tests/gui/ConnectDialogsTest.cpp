// The program's own connection dialogs: the attribute dialog with its masked password, the
// data-source dialog over the driver manager's lists, and a connect answered through them.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "connection/ui/ConnectDialogs.h"
#include "support/ConnectTestHost.h"
#include "support/TestEnv.h"

namespace {

// Answers every dialog of this class that is shown modally, from inside its own loop.
template <class Dialog>
class DialogAnswerer : public wxEventFilter {
 public:
  explicit DialogAnswerer(std::function<void(Dialog&)> answer) : m_answer(std::move(answer)) {
    wxEvtHandler::AddFilter(this);
  }
  ~DialogAnswerer() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_INIT_DIALOG) {
      if (auto* d = dynamic_cast<Dialog*>(event.GetEventObject())) {
        ++shown;
        wxTheApp->CallAfter([this, d] { m_answer(*d); });
      }
    }
    return Event_Skip;
  }
  int shown = 0;

 private:
  std::function<void(Dialog&)> m_answer;
};

}  // namespace

TEST(ConnectAttributesDialog, RowsOfTheStringWithAMaskedPasswordToFillIn) {
  CConnectAttributesDlg dlg(nullptr, "DRIVER={SQLite3};Database=/tmp/x y.db;UID=u");
  ASSERT_EQ(dlg.m_keys.size(), 5u);  // DRIVER, Database, UID, PWD and an empty row
  EXPECT_EQ(dlg.m_keys[3]->GetValue(), "PWD");
  EXPECT_TRUE(dlg.m_values[3]->HasFlag(wxTE_PASSWORD));
  EXPECT_FALSE(dlg.m_values[1]->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(dlg.GetTitle(), "Connect - SQLite3");
  EXPECT_EQ(dlg.GetConnectString(), "DRIVER={SQLite3};Database=/tmp/x y.db;UID=u");
  dlg.m_values[3]->SetValue("p;w}");
  dlg.m_keys[4]->SetValue("Timeout");
  dlg.m_values[4]->SetValue("5");
  std::string s = dlg.GetConnectString();
  EXPECT_EQ(s, "DRIVER={SQLite3};Database=/tmp/x y.db;UID=u;PWD={p;w}}};Timeout=5");
  EXPECT_EQ(*GetPasswordValue(s), "p;w}");
}

TEST(ConnectAttributesDialog, APasswordInTheStringStaysMasked) {
  CConnectAttributesDlg dlg(nullptr, "DSN=x;Password={a;b}");
  ASSERT_EQ(dlg.m_keys.size(), 4u);  // DSN, Password, UID and an empty row
  EXPECT_EQ(dlg.m_keys[1]->GetValue(), "Password");
  EXPECT_TRUE(dlg.m_values[1]->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(dlg.GetConnectString(), "DSN=x;Password={a;b}");
}

TEST(DataSourceDialog, ListsDataSourcesAndDriversOfTheDriverManager) {
  std::string db = kvtest::MakeTempDir("dsn") + "/gui.db";
  kvtest::WriteDataSource(kvtest::SqliteConnectString(db), "KvGuiSource");
  CDataSourceDlg dlg(nullptr);
  EXPECT_EQ(dlg.GetConnectString(), "");
  ASSERT_TRUE(dlg.Select(CDataSourceDlg::kUserPage, "KvGuiSource"));
  EXPECT_EQ(dlg.GetConnectString(), "DSN=KvGuiSource");
  ASSERT_TRUE(dlg.Select(CDataSourceDlg::kDriverPage, "SQLite3"));
  EXPECT_EQ(dlg.GetConnectString(), "DRIVER={SQLite3}");
  EXPECT_FALSE(dlg.Select(CDataSourceDlg::kUserPage, "NoSuchSource"));
  dlg.Select(CDataSourceDlg::kFilePage, "/tmp/a;b.dsn");
  EXPECT_EQ(dlg.GetConnectString(), "FILEDSN={/tmp/a;b.dsn}");
}

TEST(ConnectDialogs, ConnectThroughTheDataSourceAndAttributeDialogs) {
  std::string db = kvtest::MakeTempDir("dsn") + "/gui.db";
  InstallConnectDialogs();
  kvtest::TestHost host;
  ConnectSession session(host);

  // The data-source dialog picks the SQLite driver; its attribute dialog gets the file.
  {
    DialogAnswerer<CDataSourceDlg> sources([](CDataSourceDlg& d) {
      EXPECT_TRUE(d.Select(CDataSourceDlg::kDriverPage, "SQLite3"));
      d.EndModal(wxID_OK);
    });
    DialogAnswerer<CConnectAttributesDlg> attributes([&](CConnectAttributesDlg& a) {
      // The empty last row takes the attribute (and a new empty row follows it).
      wxTextCtrl* key = a.m_keys.back();
      wxTextCtrl* value = a.m_values.back();
      key->SetValue("Database");
      value->SetValue(wxString::FromUTF8(db));
      a.EndModal(wxID_OK);
    });
    ASSERT_TRUE(session.Connect(nullptr, nullptr, false, false, false)) << ::testing::PrintToString(host.boxes);
    EXPECT_EQ(sources.shown, 1);
    EXPECT_EQ(attributes.shown, 1);
    EXPECT_EQ(session.m_info.m_strDbmsName, "SQLite");
    EXPECT_TRUE(IsDsnLessConnectString(session.m_info.m_strConnect));
  }

  // Cancelling the attribute dialog of a requested driver leaves the window disconnected.
  host.requested = "DRIVER={SQLite3}";
  ConnectSession second(host);
  DialogAnswerer<CConnectAttributesDlg> cancel([](CConnectAttributesDlg& a) { a.EndModal(wxID_CANCEL); });
  EXPECT_FALSE(second.Connect("DRIVER={SQLite3}", nullptr, false, false, false));
  EXPECT_TRUE(host.boxes.empty());
  SetConnectPrompts(nullptr);
}

// A data source's own attributes: only what the user changes goes into the string; a key typed
// into the last row adds the next one, and a password key masks its value.
TEST(ConnectAttributesDialog, ADataSourcesAttributesAndRowsTheUserAdds) {
  const std::string ini = kvtest::MakeTempDir("odbcini") + "/odbc.ini";
  std::ofstream(ini) << "[KvGuiRows]\nDriver=SQLite3\nDatabase=/tmp/rows.db\nTimeout=5\n";
  setenv("ODBCINI", ini.c_str(), 1);
  CConnectAttributesDlg dlg(nullptr, "DSN=KvGuiRows");
  ASSERT_EQ(dlg.m_keys.size(), 7u);  // DSN, Driver, Database, Timeout, UID, PWD and an empty row
  EXPECT_EQ(dlg.m_keys[2]->GetValue(), "Database");
  EXPECT_EQ(dlg.m_values[2]->GetValue(), "/tmp/rows.db");
  EXPECT_EQ(dlg.GetConnectString(), "DSN=KvGuiRows");
  // A changed value and a renamed key go in; the rest stays with the data source.
  dlg.m_values[3]->SetValue("9");
  dlg.m_keys[2]->SetValue("Db");
  EXPECT_EQ(dlg.GetConnectString(), "DSN=KvGuiRows;Db=/tmp/rows.db;Timeout=9");
  // The last row: a key adds the next row; a password key masks the value.
  wxTextCtrl* key = dlg.m_keys.back();
  key->SetValue("Password");
  ASSERT_EQ(dlg.m_keys.size(), 8u);
  EXPECT_TRUE(dlg.m_masked[6]);
  EXPECT_TRUE(dlg.m_values[6]->HasFlag(wxTE_PASSWORD));
  dlg.m_values[6]->SetValue("p;w");
  key->SetValue("Pass");
  EXPECT_FALSE(dlg.m_values[6]->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(dlg.m_values[6]->GetValue(), "p;w");
  EXPECT_EQ(dlg.m_keys.size(), 8u);
  unsetenv("ODBCINI");
}
