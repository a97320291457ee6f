// The main frame's connection menus and Help pages reached by real keys: the installed drivers
// of a test odbcinst.ini under File > New, a driver that opens a connected window and leaves
// its "DSN-less" entry in the recent list, that entry opened again from File, a recent file
// that is gone (the window's title kept), the readme by F1 and the resource links of Help >
// Resources and their organizer.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ConnectionBookkeeping.h"
#include "app/RecentLists.h"
#include "app/ResourceLinks.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ResourceDialogs.h"
#include "common/LinkOpener.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TaskDialog.h"
#include "connection/KVDatabase.h"
#include "platform/registry/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "querywin/ui/ChildFrameConnection.h"
#include "querywin/ui/KorvaneDoc.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QryView.h"
#include "resources/CommandIds.h"
#include "support/ConnectTestHost.h"
#include "support/SqlFileForms.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

using kvtest::PumpFor;
using kvtest::Settle;

// The labels of the submenu that holds the item `id` (or that the item leads to).
std::vector<std::string> LabelsOfMenuWith(wxMenuBar* bar, int id) {
  wxMenu* menu = nullptr;
  std::vector<std::string> labels;
  if (!bar->FindItem(id, &menu) || !menu) return labels;
  for (wxMenuItem* item : menu->GetMenuItems())
    if (!item->IsSeparator()) labels.push_back(item->GetItemLabel().utf8_string());
  return labels;
}

class ConnectionMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProfileRegistryKey("Marlowen");
    kv::SetProfileName("Korvane (using ODBC) 6.1");
    kv::DeleteProfileSection("Recently Used Lists");
    InstallQueryWindowConnector();
    prompts = std::make_shared<kvtest::ScriptedPrompts>();
    SetConnectPrompts(prompts);
    SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text.utf8_string());
      return wxNO;
    });
    CKVTaskDialog::SetTestAnswerer([](CKVTaskDialog& d) { d.ClickButton(TDID_CANCEL); });
    SetLinkOpener([this](const std::string& link, std::string&) {
      opened.push_back(link);
      return true;
    });
  }
  void TearDown() override {
    if (frame) {
      for (IQueryWindow* w : std::vector<IQueryWindow*>(frame->m_childFrames)) {
        w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
        w->GetChildFrame()->RequestClose();
      }
      Settle();
      frame->Destroy();
      Settle();
    }
    SetLinkOpener(nullptr);
    SetQueryWindowConnector(nullptr);
    SetConnectPrompts(nullptr);
    CKVDatabase::SetConnectScopeFactory(nullptr);
    CKVTaskDialog::SetTestAnswerer(nullptr);
    SetMessageBoxAnswerer(nullptr);
  }

  // The main frame, with the recent lists of a first start.
  void MakeFrame() {
    if (CKorvaneApp* app = KorvaneApp()) app->CreateRecentLists();
    frame = new CMainFrame();
    ASSERT_TRUE(frame->Create());
    frame->Show();
    Settle();
  }

  // Opens the menu bar's menu by its mnemonic (with the focus in the frame), then types the
  // mnemonics and keys of the items, as a user does.
  void MenuKeys(char menu, const std::vector<int>& keys) {
    kvtest::PressKey(frame, menu, wxMOD_ALT);
    PumpFor(150);
    for (int key : keys) {
      kvtest::Press(key);
      PumpFor(120);
    }
  }

  CMainFrame* frame = nullptr;
  std::shared_ptr<kvtest::ScriptedPrompts> prompts;
  std::vector<std::string> boxes;
  std::vector<std::string> opened;
};

}  // namespace

TEST_F(ConnectionMenus, DriversOfTheDriverManagerOpenAConnectedWindowAndItsRecentLoginOpensAgain) {
  // unixODBC reads where odbcinst.ini lies once per process: set before anything asks it.
  const std::string dir = kvtest::MakeTempDir("odbcinst");
  {
    std::ofstream ini(dir + "/odbcinst.ini");
    for (const char* name : {"sqlite3 lower", "Zeta Driver", "SQLite3", "Alpha...Beta"}) {
      ini << "[" << name << "]\nDescription=" << name << "\n";
      ini << "Driver=" << (std::string(name) == "SQLite3" ? "libsqlite3odbc.so" : "/nonexistent/driver.so") << "\n\n";
    }
  }
  setenv("ODBCSYSINI", dir.c_str(), 1);
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  MakeFrame();

  // Byte order (capitals first), the name kept whole, the same texts under File > Open.
  const std::vector<std::string> expected = {"Alpha...Beta...", "SQLite3...", "Zeta Driver...", "sqlite3 lower..."};
  EXPECT_EQ(LabelsOfMenuWith(frame->GetMenuBar(), kvid::kNewDriverFirst), expected);
  EXPECT_EQ(LabelsOfMenuWith(frame->GetMenuBar(), kvid::kOpenDriverFirst), expected);
  EXPECT_EQ(frame->GetDriverConnectString(kvid::kNewDriverFirst), "DRIVER={Alpha...Beta}");
  EXPECT_EQ(frame->GetDriverConnectString(kvid::kOpenDriverFirst), "");
  EXPECT_EQ(LabelsOfMenuWith(frame->GetMenuBar(), kvid::kRecentDsnLessFirst), std::vector<std::string>{"(Empty)"});

  // The driver's dialog gets "DRIVER={SQLite3}" and the user completes it.
  const std::string db = kvtest::MakeTempDir("driverdb") + "/d.db";
  prompts->edit = [db](const std::string& shown) -> std::optional<std::string> { return shown + ";Database=" + db; };
  // File > New > Query with New Connection > "DSN-less" Logins > the second driver.
  MenuKeys('f', {'n', 'c', 'g', WXK_DOWN, WXK_RETURN});
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.size() == 1; }, 20000)) << prompts->shown.size();
  ASSERT_EQ(prompts->edited, std::vector<std::string>{"DRIVER={SQLite3}"});
  CChildFrame* f = frame->m_childFrames[0]->GetChildFrame();
  EXPECT_TRUE(f->IsConnected());
  EXPECT_TRUE(frame->m_strRequestedConnect.empty());

  // The new recent "DSN-less" login names the driver; the menu shows its display part.
  CKorvaneApp* app = KorvaneApp();
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(app->m_recentDsnLessLogins->Count(), 1);
  const std::string entry = app->m_recentDsnLessLogins->Entry(0);
  const std::string caption = f->GetConnectionCaption(false).utf8_string();
  EXPECT_EQ(entry, caption + " | SQLite3 | ..." + kv::kDsnLessSeparator + f->m_strConnectNoPwd);
  EXPECT_NE(entry.find("Database=" + db), std::string::npos);
  EXPECT_EQ(LabelsOfMenuWith(frame->GetMenuBar(), kvid::kRecentDsnLessFirst),
            std::vector<std::string>{"&1 " + caption + " | SQLite3 | ..."});

  // File > Recent "DSN-less" Logins > 1 opens the same connection again, silently.
  prompts->edit = nullptr;
  frame->m_childFrames[0]->GetChildFrame()->m_pDocument->View()->SetSavePoint();
  MenuKeys('f', {'g', '1'});
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.size() == 2; }, 20000)) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(frame->m_childFrames[1]->GetChildFrame()->IsConnected());
  EXPECT_EQ(prompts->edited.size(), 1u);
  EXPECT_EQ(app->m_recentDsnLessLogins->Count(), 1);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ConnectionMenus, FirstStartListsTheDefaultLinksSortedAndOnlyPlainLinksAreOpened) {
  kv::DeleteProfileEntry("General", "SQLURLs");
  MakeFrame();
  std::vector<unsigned char> stored;
  ASSERT_TRUE(kv::GetProfileBinary("General", "SQLURLs", stored));
  EXPECT_EQ(std::string(stored.begin(), stored.end()), kv::DefaultResourceLinksText());
  const std::vector<std::string> labels = LabelsOfMenuWith(frame->GetMenuBar(), kvid::kHelpOrganizeResources);
  EXPECT_EQ(labels, (std::vector<std::string>{"&Organize...", "&Archives", "Microsoft ODBC Driver for SQL Server",
                                              "ODBC Scalar Functions", "Oracle Data Access Components (ODAC)",
                                              "SQL in 10 Minutes"}));

  // F1 opens the readme beside the program; Help > Resources > the first link opens it.
  kvtest::PressKey(frame, WXK_F1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], kv::ReadmeUrl(KorvaneApp()->GetModuleFolder().utf8_string()));
  MenuKeys('h', {'u', WXK_DOWN, WXK_DOWN, WXK_RETURN});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "https://learn.microsoft.com/sql/connect/odbc/microsoft-odbc-driver-for-sql-server");

  // Links stored by hand: a quote or another scheme is refused with a reason, nothing starts.
  ASSERT_TRUE(kv::StoreResourceLinksText("A quoted|https://x.example/\" --new-window \"y\nB script|javascript:alert(1)\n"));
  MenuKeys('h', {'u', WXK_DOWN, WXK_DOWN, WXK_RETURN});  // read again as Help opens
  MenuKeys('h', {'u', WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN});
  EXPECT_EQ(opened.size(), 2u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("only http, https and file links"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("javascript:alert(1)"), std::string::npos) << boxes[1];
}

TEST_F(ConnectionMenus, ARecentFileThatIsGoneLeavesTheListWhenTheUserAgrees) {
  const std::string dir = kvtest::MakeTempDir("recent");
  const std::string kept = dir + "/kept.sql";
  std::ofstream(kept) << "select 1";
  const std::string gone = dir + "/gone & lost.sql";
  const std::string section = "Recently Used Lists\\Recent File List";
  kv::WriteProfileString(section, "File1", kv::EscapeRecentEntry(gone));
  kv::WriteProfileString(section, "File2", kv::EscapeRecentEntry(kept));
  MakeFrame();
  EXPECT_EQ(LabelsOfMenuWith(frame->GetMenuBar(), kvid::kRecentFileFirst),
            (std::vector<std::string>{"&1 " + dir + "/gone && lost.sql", "&2 " + kept}));

  std::vector<std::string> questions;
  SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    if (!(r.style & wxYES_NO)) return wxOK;
    questions.push_back(r.text.utf8_string());
    return wxYES;
  });
  // File > Recent Files > 1: the file cannot be opened; the user agrees to forget it.
  MenuKeys('f', {'f', '1'});
  ASSERT_TRUE(kvtest::WaitFor([&] { return !questions.empty(); }, 10000));
  Settle();
  EXPECT_EQ(questions[0], "'" + gone + "'\nThe file could not be opened.\n\n"
                          "Do you want to remove the file from the Recent Files list?");
  EXPECT_EQ(LabelsOfMenuWith(frame->GetMenuBar(), kvid::kRecentFileFirst), std::vector<std::string>{"&1 " + kept});
  KorvaneApp()->WriteAllRecentLists();
  EXPECT_EQ(kv::GetProfileString(section, "File1"), kv::EscapeRecentEntry(kept));
  EXPECT_EQ(kv::GetProfileString(section, "File2", "none"), "none");
}

// An open that fails leaves the window's title as it was: File > Recent Files on a file that is
// gone, and File > Open of a file whose bytes break its byte-order mark. The Window menu names
// the window by that title, and Save proposes the document's own name.
TEST_F(ConnectionMenus, AFailedOpenLeavesTheWindowTitleAsItWas) {
  const std::string dir = kvtest::MakeTempDir("failedopen");
  const std::string gone = dir + "/gone.sql";
  kv::WriteProfileString("Recently Used Lists\\Recent File List", "File1", kv::EscapeRecentEntry(gone));
  const kvtest::BrokenMarkForm broken = kvtest::BrokenMarkForms().front();
  const std::string refused = dir + "/" + broken.name;
  std::ofstream(refused, std::ios::binary) << broken.bytes("select 'h\xC3\xA9llo';\n");
  MakeFrame();
  IQueryWindow* w = frame->NewQueryWindow(wxString::FromUTF8(kvtest::SqliteConnectString(dir + "/x.db")));
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  Settle();
  CChildFrame* f = w->GetChildFrame();
  const std::string title = f->GetDocumentTitle().utf8_string();
  ASSERT_NE(title.find(" - Untitled_"), std::string::npos) << title;
  ASSERT_EQ(title.rfind(" - (New Query)"), title.size() - 14) << title;
  const std::string name = title.substr(title.find("Untitled_"), title.rfind(" - (") - title.find("Untitled_"));
  auto titleKept = [&](const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(f->GetDocumentTitle().utf8_string(), title);
    EXPECT_EQ(f->GetTitle().utf8_string(), title);
    const std::vector<std::string> items = LabelsOfMenuWith(frame->GetMenuBar(), kvid::kWindowItemFirst);
    EXPECT_NE(std::find(items.begin(), items.end(), "&1 " + title), items.end()) << ::testing::PrintToString(items);
  };

  // File > Recent Files > 1: the file is gone; it stays on the list.
  MenuKeys('f', {'f', '1'});
  ASSERT_TRUE(kvtest::WaitFor([&] { return boxes.size() >= 2; }, 10000)) << ::testing::PrintToString(boxes);
  Settle();
  EXPECT_EQ(boxes[0], "'" + gone + "'\nCannot open file. File not found.");
  titleKept("after Recent Files");

  // File > Open (Ctrl+O) of the file the editor refuses.
  std::vector<std::string> proposed;
  kvui::SetFileAnswerer([&](const kvui::FileRequest& r) {
    proposed.push_back(r.fileName.utf8_string());
    return r.save ? wxString() : wxString::FromUTF8(refused);
  });
  boxes.clear();
  kvtest::PressKey(f->m_pQryView, 'o', wxMOD_CONTROL);
  ASSERT_TRUE(kvtest::WaitFor([&] { return !boxes.empty(); }, 10000));
  Settle();
  EXPECT_NE(boxes[0].find("byte-order mark"), std::string::npos) << boxes[0];
  titleKept("after File > Open");

  // Save (Ctrl+S) proposes the document's name, and its cancel keeps the title.
  proposed.clear();
  kvtest::PressKey(f->m_pQryView, 's', wxMOD_CONTROL);
  ASSERT_TRUE(kvtest::WaitFor([&] { return !proposed.empty(); }, 10000));
  Settle();
  kvui::SetFileAnswerer(nullptr);
  EXPECT_EQ(proposed[0], name + ".sql");
  titleKept("after a canceled Save");
}

TEST_F(ConnectionMenus, OrganizeAddsALinkThatHelpListsAtOnceAndRefusesANameTakenInAnotherCase) {
  ASSERT_TRUE(kv::StoreResourceLinksText("Beta|https://b.example\n"));
  MakeFrame();

  // The link dialog: a name the list holds in another case is refused, then a new one taken.
  struct LinkDialogTyping : wxEventFilter {
    LinkDialogTyping() { wxEvtHandler::AddFilter(this); }
    ~LinkDialogTyping() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
      if (event.GetEventType() == wxEVT_INIT_DIALOG)
        if (auto* d = dynamic_cast<CResourceLinkDlg*>(event.GetEventObject()))
          wxTheApp->CallAfter([this, d] {
            kvtest::ClickWindow(d->NameEdit());
            kvtest::Type("BETA");
            kvtest::ClickWindow(d->UrlEdit());
            kvtest::Type("https://a.example");
            kvtest::ClickWindow(d->FindWindow(wxID_OK));
            d->NameEdit()->SelectAll();
            kvtest::ClickWindow(d->NameEdit());
            kvtest::Press('a', wxMOD_CONTROL);
            kvtest::Type("Alpha");
            kvtest::ClickWindow(d->FindWindow(wxID_OK));
            done = true;
          });
      return Event_Skip;
    }
    bool done = false;
  } typing;
  bool organized = false;
  kvtest::WhenModal([&](wxDialog* d) {
    if (auto* organizer = dynamic_cast<COrganizeResourcesDlg*>(d)) {
      kvtest::ClickWindow(organizer->FindWindow(1034));  // "&Add..."
      kvtest::WaitFor([&] { return typing.done; }, 15000);
      PumpFor(200);
      kvtest::ClickWindow(organizer->FindWindow(wxID_OK));
    }
    if (d->IsModal()) d->EndModal(wxID_CANCEL);
    organized = true;
  });
  // Help > Resources > Organize...
  MenuKeys('h', {'u', 'o'});
  ASSERT_TRUE(kvtest::WaitFor([&] { return organized; }, 30000));
  Settle();
  EXPECT_EQ(boxes, std::vector<std::string>{"The name you have entered already exists."});
  std::vector<unsigned char> stored;
  ASSERT_TRUE(kv::GetProfileBinary("General", "SQLURLs", stored));
  EXPECT_EQ(std::string(stored.begin(), stored.end()), "Beta|https://b.example\nAlpha|https://a.example\n");
  // The menu lists the links sorted, whatever order the organizer kept.
  EXPECT_EQ(LabelsOfMenuWith(frame->GetMenuBar(), kvid::kHelpOrganizeResources),
            (std::vector<std::string>{"&Organize...", "&Archives", "Alpha", "Beta"}));
}

// A click on a column header of Organize Resources sorts the rows, and the selected row stays
// selected wherever it goes, so that Remove and Properties stay at hand: Remove takes that row.
TEST_F(ConnectionMenus, SortingTheOrganizedLinksKeepsTheSelectedRow) {
  ASSERT_TRUE(kv::StoreResourceLinksText("Beta|https://b.example\nAlpha|https://a.example\nGamma|https://g.example\n"));
  MakeFrame();
  struct Seen {
    std::vector<std::string> rows;
    std::string selected;
    bool remove = false, properties = false;
  };
  std::vector<Seen> seen;
  bool organized = false;
  kvtest::WhenModal([&](wxDialog* d) {
    auto* organizer = dynamic_cast<COrganizeResourcesDlg*>(d);
    wxListCtrl* list = organizer ? organizer->List() : nullptr;
    if (list) {
      auto look = [&] {
        Seen s;
        for (long i = 0; i < list->GetItemCount(); ++i) s.rows.push_back(list->GetItemText(i).utf8_string());
        const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (row >= 0) s.selected = list->GetItemText(row).utf8_string();
        s.remove = organizer->FindWindow(1035)->IsEnabled();
        s.properties = organizer->FindWindow(1036)->IsEnabled();
        seen.push_back(s);
      };
      // The "Name" header: the list's child at its top, above its rows.
      wxWindow* header = nullptr;
      for (wxWindow* child : list->GetChildren())
        if (child->IsShown() && child->GetPosition().y == 0 && child->GetSize().y < list->GetClientSize().y / 2)
          header = child;
      EXPECT_NE(header, nullptr);
      // The second row, chosen with the Down key, then the header clicked twice, the button
      // held as a hand holds it.
      kvtest::PressKey(list, WXK_DOWN);
      PumpFor(100);
      look();
      for (int click = 0; click < 2 && header; ++click) {
        kvtest::WaitOutDoubleClick();
        wxUIActionSimulator sim;
        sim.MouseMove(header->ClientToScreen(wxPoint(list->GetColumnWidth(0) / 2, header->GetClientSize().y / 2)));
        PumpFor(30);
        sim.MouseDown();
        PumpFor(150);
        sim.MouseUp();
        kvtest::LastClick() = std::chrono::steady_clock::now();
        PumpFor(150);
        look();
      }
      kvtest::ClickWindow(organizer->FindWindow(1035));  // "&Remove"
      PumpFor(100);
      look();
      kvtest::ClickWindow(organizer->FindWindow(wxID_OK));
      PumpFor(100);
    }
    if (d->IsModal()) d->EndModal(wxID_CANCEL);
    organized = true;
  });
  // Help > Resources > Organize...
  MenuKeys('h', {'u', 'o'});
  ASSERT_TRUE(kvtest::WaitFor([&] { return organized; }, 30000));
  Settle();
  ASSERT_EQ(seen.size(), 4u);
  const std::vector<std::string> sorted = {"Alpha", "Beta", "Gamma"};
  EXPECT_EQ(seen[0].rows, sorted);
  EXPECT_EQ(seen[1].rows, (std::vector<std::string>{"Gamma", "Beta", "Alpha"})) << "descending at the first click";
  EXPECT_EQ(seen[2].rows, sorted);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].selected, "Beta");
    EXPECT_TRUE(seen[i].remove);
    EXPECT_TRUE(seen[i].properties);
  }
  EXPECT_EQ(seen[3].rows, (std::vector<std::string>{"Alpha", "Gamma"}));
  std::vector<unsigned char> stored;
  ASSERT_TRUE(kv::GetProfileBinary("General", "SQLURLs", stored));
  EXPECT_EQ(std::string(stored.begin(), stored.end()), "Alpha|https://a.example\nGamma|https://g.example\n");
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(ConnectionMenus, ADataSourceConnectionIsListedAndOpensAgainFromRecentDataSources) {
  const std::string db = kvtest::MakeTempDir("dsn") + "/d.db";
  kvtest::WriteDataSource(kvtest::SqliteConnectString(db), "KvRecentDsn");
  MakeFrame();
  IQueryWindow* w = frame->NewQueryWindow("DSN=KvRecentDsn");
  ASSERT_NE(w, nullptr) << ::testing::PrintToString(boxes);
  Settle();
  CKorvaneApp* app = KorvaneApp();
  ASSERT_EQ(app->m_recentDataSources->Count(), 1);
  EXPECT_EQ(app->m_recentDataSources->Entry(0), w->GetChildFrame()->m_strCaptionDsn);
  EXPECT_EQ(LabelsOfMenuWith(frame->GetMenuBar(), kvid::kRecentDataSourceFirst),
            std::vector<std::string>{"&1 KvRecentDsn"});

  // File > Recent Data Sources > 1.
  w->GetChildFrame()->m_pDocument->View()->SetSavePoint();
  MenuKeys('f', {'d', '1'});
  ASSERT_TRUE(kvtest::WaitFor([&] { return frame->m_childFrames.size() == 2; }, 20000)) << ::testing::PrintToString(boxes);
  CChildFrame* again = frame->m_childFrames[1]->GetChildFrame();
  EXPECT_TRUE(again->IsConnected());
  EXPECT_EQ(again->m_strDsn, "KvRecentDsn");
  EXPECT_EQ(app->m_recentDataSources->Count(), 1);
}
