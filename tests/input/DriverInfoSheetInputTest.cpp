// The driver information sheet on real drivers, driven as a user drives it: keys pressed and
// buttons, headers, boxes and the link clicked under the display, inside the sheet's own
// modal loop; and the report it saves against the one built without windows.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "common/ErrorText.h"
#include "common/LinkOpener.h"
#include "common/ui/MessageBox.h"
#include "connection/KVDatabase.h"
#include "drvinfo/DriverInfoReport.h"
#include "drvinfo/ui/DriverInfoSheet.h"
#include "drvinfo/ui/DriverInfoSheetWindow.h"
#include "drvinfo/ui/InfoPage.h"
#include "platform/fs/AtomicFile.h"
#include "support/FileAccess.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

namespace {

// Runs `act` inside the modal loop of the sheet, once it is on the screen.
class SheetDriver : public wxEventFilter {
 public:
  // wxWidgets passes the application's events to a registered filter, so a driver has to be
  // constructed before ShowDriverInfoSheet is called. The destructor takes the filter out again
  // when the test's scope ends.
  explicit SheetDriver(std::function<void(CMyPropertySheet&)> act) : m_act(std::move(act)) {
    wxEvtHandler::AddFilter(this);
  }
  ~SheetDriver() override { wxEvtHandler::RemoveFilter(this); }
  // The filter only watches: Event_Skip lets the event go on to its normal handlers, so the sheet
  // still initializes itself. The cast lets the init events of other dialogs pass without running
  // the steps.
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_INIT_DIALOG) {
      if (auto* d = dynamic_cast<CMyPropertySheet*>(event.GetEventObject())) {
        ++shown;
        // The init event comes while the sheet is still being shown, before its modal loop runs.
        // Queued with CallAfter, the steps run inside that loop, where clicks are handled and
        // EndModal has a loop to end.
        wxTheApp->CallAfter([this, d] {
          kvtest::WaitFor([d] { return d->IsShownOnScreen(); });
          m_act(*d);
        });
      }
    }
    return Event_Skip;
  }
  // Counts the sheets that sent their init event. A test that expects 1 also notices a sheet that
  // never came up, whose steps would have been skipped silently.
  int shown = 0;

 private:
  // The tests pass lambdas that capture their locals by reference, so those locals are declared
  // before the driver and outlive it.
  std::function<void(CMyPropertySheet&)> m_act;
};

// Ties an open database to a scope, so it is closed even when a failed ASSERT returns from the
// test early. The constructor uses EXPECT because ASSERT returns from the function, which a
// constructor does not allow; after a failed open the test therefore runs on with a closed
// database.
struct Connection {
  CKVDatabase db;
  explicit Connection(const std::string& connect) {
    EXPECT_TRUE(db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
  }
  ~Connection() { SafeCloseDatabase(db); }
};

// The folder is made on the first call only. Later calls in the same process return the same path,
// so the tests share one database file.
std::string SqliteConnect() {
  static std::string path = kvtest::MakeTempDir("drvsheet") + "/info.db";
  return kvtest::SqliteConnectString(path);
}

// Returns the first page whose dynamic type is Page or derives from it, or null when the sheet has
// none. The pointer is good only while the sheet exists, so the tests copy what they need into
// locals before the sheet ends.
template <class Page>
Page* PageOf(CMyPropertySheet& sheet) {
  for (CInfoPage* page : sheet.Pages())
    if (auto* p = dynamic_cast<Page*>(page)) return p;
  return nullptr;
}

// Reads the rows in the order the list holds them, so calling it before and after a click on a
// header shows what the sort did.
std::vector<std::string> ListTexts(wxListCtrl* list, int column) {
  std::vector<std::string> texts;
  for (int i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(i, column).utf8_string());
  return texts;
}

// Compares neighbours without regard to case; equal neighbours pass in both directions. {"a", "B",
// "b"} is ascending, since the comparisons give a negative number and 0, but not descending, since
// the first pair already fails. A list of no or one entry passes either way, which is why callers
// check the size or a known entry as well.
bool SortedNoCase(const std::vector<std::string>& v, bool ascending) {
  for (size_t i = 1; i < v.size(); ++i) {
    int c = strcasecmp(v[i - 1].c_str(), v[i].c_str());
    if (ascending ? c > 0 : c < 0) return false;
  }
  return true;
}

class DriverInfoSheetGui : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers each message box at once and keeps its text. A real box would open a modal loop of
    // its own and hold up the steps running in the sheet.
    SetMessageBoxAnswerer([this](const MessageBoxRequest& request) {
      boxes.push_back(request.text.utf8_string());
      return wxOK;
    });
  }
  // The answerer from SetUp captures this fixture, and those set in the tests capture locals, so
  // none of them may stay installed after the test. Message boxes get a plain answerer that
  // captures nothing.
  void TearDown() override {
    SetReportPathAnswerer({});
    SetMessageBoxAnswerer([](const MessageBoxRequest&) { return wxOK; });
    SetLinkOpener({});
  }
  std::vector<std::string> boxes;
};

}  // namespace

TEST_F(DriverInfoSheetGui, EightPagesInOrderAndEscapeClosesIt) {
  Connection c(SqliteConnect());
  std::vector<std::string> captions;
  std::string notice;
  bool closedByEscape = false;
  SheetDriver driver([&](CMyPropertySheet& sheet) {
    wxBookCtrlBase* book = sheet.GetBookCtrl();
    for (size_t i = 0; i < book->GetPageCount(); ++i) captions.push_back(book->GetPageText(i).utf8_string());
    if (auto* status = dynamic_cast<wxStaticText*>(sheet.FindWindow(103))) notice = status->GetLabel().utf8_string();
    // wxWidgets' own label keeps the ampersand of the mnemonic. What the toolkit makes of it is
    // checked in the last test of the file.
    EXPECT_EQ(sheet.m_btnSaveAs->GetLabel(), "Save &As...");
    EXPECT_EQ(sheet.m_btnClose->GetLabel(), "Close");
    kvtest::PressKey(&sheet, WXK_ESCAPE);
    closedByEscape = !sheet.IsModal() || !sheet.IsShown();
    // If Escape did not work, the modal loop would go on and ShowDriverInfoSheet would not return.
    // Ending the sheet here turns that into a failed check on closedByEscape instead of a hanging
    // test.
    if (!closedByEscape) sheet.EndModal(wxID_CANCEL);
  });
  ShowDriverInfoSheet(nullptr, c.db, DriverInfoSheetOptions{});
  EXPECT_EQ(driver.shown, 1);
  EXPECT_TRUE(closedByEscape);
  EXPECT_EQ(captions, (std::vector<std::string>{"Driver Information", "Functions", "Supported SQL", "Data Types",
                                                "Identifiers", "Limits", "Misc. 1", "Misc. 2"}));
  EXPECT_EQ(notice, "Cursor library is not loaded");
  // The sheet borrows the caller's connection: closing the sheet must not close it.
  EXPECT_TRUE(c.db.IsOpen());
}

TEST_F(DriverInfoSheetGui, SaveAsClickedWritesTheHeadlessReportAndCloseEndsTheSheet) {
  Connection c(SqliteConnect());
  std::string folder = kvtest::MakeTempDir("sheetsave");
  std::string asked;
  // Takes the place of the file dialog: it records the name the sheet proposes and answers with a
  // path under the test's own folder.
  SetReportPathAnswerer([&](const std::string& defaultName) {
    asked = defaultName;
    return folder + "/" + defaultName + ".txt";
  });
  bool stayedOpen = false, closed = false;
  SheetDriver driver([&](CMyPropertySheet& sheet) {
    kvtest::ClickWindow(sheet.m_btnSaveAs);
    stayedOpen = sheet.IsShown();
    kvtest::ClickWindow(sheet.m_btnClose);
    closed = !sheet.IsShown();
    if (!closed) sheet.EndModal(wxID_CANCEL);
  });
  DriverInfoSheetOptions options;
  options.cursorLib = true;
  ShowDriverInfoSheet(nullptr, c.db, options);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  // The expected name and report are built after the sheet is gone, from the same connection, so
  // both sides rest on the same driver's answers. The second argument of BuildDriverInfoReport has
  // to match options.cursorLib.
  OdbcDriverInfoSource source(c.db);
  EXPECT_EQ(asked, drvinfo::DefaultReportName(source));
  std::string saved;
  ASSERT_TRUE(kv::fs::ReadWholeFile(folder + "/" + asked + ".txt", saved));
  EXPECT_EQ(saved, drvinfo::BuildDriverInfoReport(source, true));
  // Checked by itself, because the comparison above would also hold if both reports lacked the
  // line.
  EXPECT_NE(saved.find("\r\nCursor Library is Loaded\r\n"), std::string::npos);
}

// Alt+A where the report cannot be written: each cause in the box, the sheet still open and a
// report that was there as it was. A folder the user may not add to and a disk that takes no
// change name the folder and why (for a report that is there as for a new name); a name
// longer than the file system takes is named; a folder chosen for the report is said to be one.
TEST_F(DriverInfoSheetGui, AltAWhereTheReportCannotBeWrittenShowsTheCauseAndKeepsTheOldFile) {
  Connection c(SqliteConnect());
  kvtest::SmallDisk disk(256 * 1024, "sheetdisk");
  KV_REQUIRE_SMALL_DISK(disk);
  const std::string folder = kvtest::MakeTempDir("sheetro");
  const std::string locked = folder + "/report.txt";
  std::string error;
  // Both old reports have to be written while their folders still take files; the disk is made
  // read-only and the folder's mode changed only afterwards.
  ASSERT_TRUE(drvinfo::SaveReport(locked, "old\r\n", error));
  ASSERT_TRUE(drvinfo::SaveReport(disk.path() + "/report.txt", "old\r\n", error));
  ASSERT_TRUE(disk.SetReadOnly(true));
  const std::string dir = kvtest::MakeTempDir("sheetcause");
  std::filesystem::create_directory(dir + "/folder.txt");
  // 252 letters and the 4 characters of ".txt" make 256 bytes, one more than the 255 named in the
  // expected message.
  const std::string longName = std::string(252, 'r') + ".txt";
  // The expected text names the folder and not the report, because what fails is creating the
  // temporary file in that folder.
  auto tempText = [](const std::string& in, int err) {
    return "Cannot create a temporary file in \"" + in + "\": " + std::strerror(err);
  };
  struct Case {
    std::string path, why;
    // Root is not held back by a folder's mode bits, so the EACCES case needs them enforced. The
    // other cases fail for root as well.
    bool enforced = false;  // the folder's mode binds the test's root too
  };
  const std::vector<Case> cases = {
      {locked, tempText(folder, EACCES), true},
      {disk.path() + "/report.txt", tempText(disk.path(), EROFS)},
      {disk.path() + "/new.txt", tempText(disk.path(), EROFS)},
      {dir + "/" + longName,
       "The name of the file is too long: 256 bytes, where the file system takes at most 255."},
      {dir + "/folder.txt", "This is a folder, not a file: give the name of a file."},
  };
  // Shared by the steps and the answerer: the loop in the driver sets the index before each Alt+A,
  // and the answerer then returns that case's path.
  std::size_t next = 0;
  SetReportPathAnswerer([&](const std::string&) { return cases[next].path; });
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  std::vector<bool> stayedOpen;
  SheetDriver driver([&](CMyPropertySheet& sheet) {
    for (next = 0; next < cases.size(); ++next) {
      // Declared inside the loop so that the enforcement ends with its own case and the next one
      // runs with the usual rights.
      std::optional<kvtest::ScopedFilePermissionsEnforced> enforced;
      if (cases[next].enforced) enforced.emplace();
      kvtest::PressKey(&sheet, 'a', wxMOD_ALT);
      stayedOpen.push_back(sheet.IsShown());
    }
    // All cases run in one showing of the sheet, so each save after the first also shows that a
    // failed one does not stop the next attempt.
    sheet.EndModal(wxID_CANCEL);
  });
  ShowDriverInfoSheet(nullptr, c.db, DriverInfoSheetOptions{});
  // The mode is put back before the checks, since a failed ASSERT below returns from the test and
  // would leave a folder whose files cannot be removed.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(stayedOpen, std::vector<bool>(cases.size(), true));
  // One box for each case, in the order of the cases. Comparing the whole list also catches a
  // missing or an extra box.
  std::vector<std::string> expected;
  for (const Case& k : cases) expected.push_back("'" + k.path + "'\n" + k.why);
  EXPECT_EQ(boxes, expected);
  for (const std::string& kept : {locked, disk.path() + "/report.txt"}) {
    std::string text;
    ASSERT_TRUE(kv::fs::ReadWholeFile(kept, text));
    EXPECT_EQ(text, "old\r\n");
  }
  // Neither new.txt nor a temporary file may be left on the disk.
  EXPECT_EQ(disk.Names(), std::vector<std::string>{"report.txt"});
}

TEST_F(DriverInfoSheetGui, FunctionsSortByTheClickedHeaderAndTheLinkOpens) {
  Connection c(SqliteConnect());
  std::vector<std::string> opened;
  SetLinkOpener([&](const std::string& link, std::string&) {
    opened.push_back(link);
    return true;
  });
  std::vector<std::string> initial, afterFirst, afterSecond, api;
  SheetDriver driver([&](CMyPropertySheet& sheet) {
    auto* functions = PageOf<CFunctions>(sheet);
    ASSERT_NE(functions, nullptr);
    // Pages count from 0, so this is "Functions", the second caption. The list and the link must
    // be on the screen before they can be clicked.
    sheet.GetBookCtrl()->SetSelection(1);
    kvtest::WaitFor([&] { return functions->IsShownOnScreen(); });
    api = ListTexts(functions->m_listApi, 0);
    initial = ListTexts(functions->m_listScalar, 0);
    wxListCtrl* list = functions->m_listScalar;
    int nameWidth = list->GetColumnWidth(0);
    // The point lies 20 pixels beyond the first column: with a width of 150 the click lands at x =
    // 170, in the second header. Reading the width at run time keeps this right for other fonts.
    kvtest::ClickPoint(list, wxPoint(nameWidth + 20, 8));  // the "Category" header
    afterFirst = ListTexts(list, 1);
    kvtest::PumpFor(600);  // a second click, not a double click
    kvtest::ClickPoint(list, wxPoint(nameWidth + 20, 8));
    afterSecond = ListTexts(list, 1);
    kvtest::ClickWindow(functions->m_wndScalarLink);
    sheet.EndModal(wxID_CANCEL);
  });
  DriverInfoSheetOptions options;
  options.scalarFunctionsLink = "\"file:///opt/kv/readme.htm#Scalar_Functions\"";
  ShowDriverInfoSheet(nullptr, c.db, options);
  EXPECT_EQ(api.size(), 57u);
  EXPECT_TRUE(SortedNoCase(api, true));
  // The same count is expected before and after the first sort, so sorting may not lose or double
  // a row.
  EXPECT_EQ(initial.size(), 74u);
  EXPECT_TRUE(SortedNoCase(initial, true));
  EXPECT_EQ(afterFirst.size(), 74u);
  // The first click on the header gives descending order and the second ascending.
  EXPECT_TRUE(SortedNoCase(afterFirst, false)) << afterFirst.front();
  EXPECT_EQ(afterFirst.front(), "Time, Date, and Interval");
  EXPECT_TRUE(SortedNoCase(afterSecond, true));
  // The link was passed in quotes and must reach the opener without them.
  EXPECT_EQ(opened, std::vector<std::string>{"file:///opt/kv/readme.htm#Scalar_Functions"});
}

TEST_F(DriverInfoSheetGui, PagesShowTheDriversAnswersAndBoxesOnlyShowThem) {
  Connection c(SqliteConnect());
  std::string sqlType, dbmsName, firstType, selectedType;
  std::vector<std::string> types, odbcKeywords;
  // The starting values differ on purpose: if the steps never reach the check box, the comparison
  // at the end fails.
  bool checkBefore = false, checkAfter = true;
  SheetDriver driver([&](CMyPropertySheet& sheet) {
    if (auto* name = dynamic_cast<wxStaticText*>(PageOf<CDriverInfo>(sheet)->FindWindow(1003)))
      dbmsName = name->GetLabel().utf8_string();
    auto* dataTypes = PageOf<CDataTypes>(sheet);
    sheet.GetBookCtrl()->SetSelection(3);
    kvtest::WaitFor([&] { return dataTypes->IsShownOnScreen(); });
    for (unsigned i = 0; i < dataTypes->m_listTypes->GetCount(); ++i)
      types.push_back(dataTypes->m_listTypes->GetString(i).utf8_string());
    // Click the second type: its details follow.
    wxListBox* list = dataTypes->m_listTypes;
    // An estimate of the height of a row. With a character height of 17 a row is taken as 25, and
    // the click at y = 25 + 12 = 37 falls in the middle of the second row, which would span 25 to
    // 50.
    int rowHeight = list->GetCharHeight() + 8;
    // Read before the click: the page must already show the details of the first type when it
    // opens.
    firstType = static_cast<wxTextCtrl*>(dataTypes->m_editSqlType)->GetValue().utf8_string();
    kvtest::ClickPoint(list, wxPoint(20, rowHeight + rowHeight / 2));
    if (list->GetSelection() != wxNOT_FOUND) selectedType = list->GetString(list->GetSelection()).utf8_string();
    sqlType = static_cast<wxTextCtrl*>(dataTypes->m_editSqlType)->GetValue().utf8_string();

    auto* identifiers = PageOf<CIdentifiers>(sheet);
    // Page 4 is never selected here, so its list has to be filled without the page being shown.
    for (unsigned i = 0; i < identifiers->m_listOdbc->GetCount(); ++i)
      odbcKeywords.push_back(identifiers->m_listOdbc->GetString(i).utf8_string());

    auto* misc2 = PageOf<CMisc2>(sheet);
    sheet.GetBookCtrl()->SetSelection(7);
    kvtest::WaitFor([&] { return misc2->IsShownOnScreen(); });
    auto* next = dynamic_cast<wxCheckBox*>(misc2->FindWindow(1076));
    checkBefore = next->GetValue();
    // The box reports an answer of the driver, so a click must leave it as it was.
    kvtest::ClickWindow(next);
    checkAfter = next->GetValue();
    sheet.EndModal(wxID_CANCEL);
  });
  ShowDriverInfoSheet(nullptr, c.db, DriverInfoSheetOptions{});
  EXPECT_EQ(dbmsName, "SQLite");
  ASSERT_GE(types.size(), 2u);
  EXPECT_TRUE(SortedNoCase(types, true));
  EXPECT_EQ(selectedType, types[1]);
  // The details are asked again through DataTypesData on the same connection; texts[0] is the
  // entry that the SQL type field shows.
  OdbcDriverInfoSource source(c.db);
  drvinfo::DataTypesData data;
  data.LoadData(source);
  EXPECT_EQ(sqlType, data.DetailsOf(source, types[1]).texts[0].value);
  EXPECT_EQ(firstType, data.DetailsOf(source, types[0]).texts[0].value);
  EXPECT_EQ(odbcKeywords.size(), 236u);
  EXPECT_EQ(checkBefore, checkAfter);
}

TEST_F(DriverInfoSheetGui, AConnectionNeverOpenedShowsEmptyPagesAndReportsOnlyTheHeader) {
  CKVDatabase closed;
  // The sheet is built but never shown, so no driver is needed. Its pages must cope with a
  // database that is not open, and without a message box.
  CMyPropertySheet sheet(nullptr, closed, DriverInfoSheetOptions{});
  EXPECT_EQ(sheet.BuildReport(),
            "ODBC Driver Information\r\n-----------------------\r\n\r\nCursor Library is Not Loaded\r\n\r\n");
  EXPECT_EQ(PageOf<CFunctions>(sheet)->m_listApi->GetItemCount(), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DriverInfoSheetGui, TheInitialCatalogIsMadeCurrentBeforeThePagesLoad) {
  std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  Connection c(connect);
  std::string database;
  SheetDriver driver([&](CMyPropertySheet& sheet) {
    database = PageOf<CDriverInfo>(sheet)->Data().Value(121);
    sheet.EndModal(wxID_CANCEL);
  });
  DriverInfoSheetOptions options;
  options.initialCatalog = "mysql";
  ShowDriverInfoSheet(nullptr, c.db, options);
  EXPECT_EQ(database, "mysql");
  // A catalog the server refuses leaves the sheet on the connection's own.
  options.initialCatalog = "kv_no_such_catalog";
  // The driver is still registered, so the same steps run for this second sheet and set database
  // again. The value is "mysql" because the first showing left the connection on that catalog.
  ShowDriverInfoSheet(nullptr, c.db, options);
  EXPECT_EQ(database, "mysql");
}

namespace {

// A number the driver itself answers, asked on the connection's own handle.
std::uint32_t DriverAnswer(CKVDatabase& db, SQLUSMALLINT item, bool sixteenBits) {
  // SQLGetInfo writes 16 bits for some items and 32 for others, so the caller has to name the
  // width that belongs to the item. The buffers start at 0, which is what comes back if the call
  // fails.
  SQLUSMALLINT small = 0;
  SQLUINTEGER large = 0;
  SQLSMALLINT length = 0;
  if (sixteenBits) {
    SQLGetInfo(db.m_hdbc, item, &small, sizeof small, &length);
    return small;
  }
  SQLGetInfo(db.m_hdbc, item, &large, sizeof large, &length);
  return large;
}

// The label the toolkit shows on a button, and whether it took a stock label of its own.
std::string ShownButtonLabel(wxButton* button, bool& stock) {
  // The functions are looked up among the libraries already loaded, so the test needs no GTK
  // headers. If they are not found, stock is false and the label empty, and the comparison of the
  // labels fails.
  auto getLabel = reinterpret_cast<const char* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
  auto useStock = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_button_get_use_stock"));
  stock = useStock && useStock(button->GetHandle());
  const char* label = getLabel ? getLabel(button->GetHandle()) : nullptr;
  return label ? label : "";
}

}  // namespace

// Misc. 1 on every driver here shows the driver's own answers (none of them is without
// transactions, whose page the report tests cover), and the sheet's buttons show their own
// labels, not the toolkit's stock ones.
TEST_F(DriverInfoSheetGui, MiscOneShowsTheDriversOwnAnswersAndTheButtonsTheirLabels) {
  std::vector<std::pair<std::string, std::string>> drivers = {{"SQLite", SqliteConnect()}};
  for (const auto& [name, connect] : {std::pair<std::string, std::string>{"PostgreSQL", kvtest::PgConnectString()},
                                      {"MariaDB", kvtest::MariaDbConnectString()}}) {
    // SQLite is tested in any case, a server only when there is a connect string for it. Where
    // servers are required, a missing string is a failure and not a silent gap.
    if (!connect.empty()) drivers.emplace_back(name, connect);
    else if (kvtest::ServersRequired()) ADD_FAILURE() << name << " is required under CI";
  }
  for (const auto& [name, connect] : drivers) {
    SCOPED_TRACE(name);
    Connection c(connect);
    std::map<int, bool> shown;
    std::string capability, saveLabel, closeLabel;
    // Start as true, so the checks for false hold only if the steps really asked the buttons.
    bool saveStock = true, closeStock = true;
    SheetDriver driver([&](CMyPropertySheet& sheet) {
      saveLabel = ShownButtonLabel(sheet.m_btnSaveAs, saveStock);
      closeLabel = ShownButtonLabel(sheet.m_btnClose, closeStock);
      auto* misc1 = PageOf<CMisc1>(sheet);
      sheet.GetBookCtrl()->SetSelection(6);
      kvtest::WaitFor([&] { return misc1->IsShownOnScreen(); });
      if (auto* text = dynamic_cast<wxStaticText*>(misc1->FindWindow(1021))) capability = text->GetLabel().utf8_string();
      // A box that is not found is left out of the map, so it fails the comparison with expected
      // instead of passing for an unchecked one.
      for (int id : {1071, 1072, 1073, 1075, 1048, 1077, 1074, 1088, 1089, 1090, 1115, 1116, 1117})
        if (auto* box = dynamic_cast<wxCheckBox*>(misc1->FindWindow(id))) shown[id] = box->GetValue();
      sheet.EndModal(wxID_CANCEL);
    });
    ShowDriverInfoSheet(nullptr, c.db, DriverInfoSheetOptions{});
    ASSERT_EQ(driver.shown, 1);
    EXPECT_FALSE(saveStock);
    // GTK marks the mnemonic with an underscore where wxWidgets uses an ampersand.
    EXPECT_EQ(saveLabel, "Save _As...");
    EXPECT_FALSE(closeStock);
    EXPECT_EQ(closeLabel, "Close");

    const std::uint32_t txn = DriverAnswer(c.db, SQL_TXN_CAPABLE, true);
    ASSERT_NE(txn, 0u);
    const char* const capabilities[] = {"None", "DDL statements cause an error", "DDL and DML statements supported",
                                        "DDL statements cause a commit", "DDL statements are ignored"};
    // Guards the index below: the array has five texts, for the answers 0 to 4. An answer of 2,
    // for example, must show "DDL and DML statements supported".
    ASSERT_LT(txn, 5u);
    EXPECT_EQ(capability, capabilities[txn]);
    const std::uint32_t bookmarks = DriverAnswer(c.db, SQL_BOOKMARK_PERSISTENCE, false);
    const std::uint32_t locks = DriverAnswer(c.db, SQL_LOCK_TYPES, false);
    const std::uint32_t sensitivity = DriverAnswer(c.db, SQL_STATIC_SENSITIVITY, false);
    // Each check box stands for one bit of a driver's answer. If bookmarks holds only
    // SQL_BP_DELETE and SQL_BP_UPDATE, boxes 1072 and 1048 must be checked and the other five
    // bookmark boxes clear.
    const std::map<int, bool> expected = {
        {1071, (bookmarks & SQL_BP_CLOSE) != 0},     {1072, (bookmarks & SQL_BP_DELETE) != 0},
        {1073, (bookmarks & SQL_BP_DROP) != 0},      {1075, (bookmarks & SQL_BP_TRANSACTION) != 0},
        {1048, (bookmarks & SQL_BP_UPDATE) != 0},    {1077, (bookmarks & SQL_BP_OTHER_HSTMT) != 0},
        {1074, (bookmarks & SQL_BP_SCROLL) != 0},    {1088, (locks & SQL_LCK_NO_CHANGE) != 0},
        {1089, (locks & SQL_LCK_EXCLUSIVE) != 0},    {1090, (locks & SQL_LCK_UNLOCK) != 0},
        {1115, (sensitivity & SQL_SS_ADDITIONS) != 0}, {1116, (sensitivity & SQL_SS_DELETIONS) != 0},
        {1117, (sensitivity & SQL_SS_UPDATES) != 0}};
    EXPECT_EQ(shown, expected);
  }
}
