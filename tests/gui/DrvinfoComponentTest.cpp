// The driver-information component loaded into a running application: its calls show the
// program's data-source dialog and the sheet, and return when they are closed. (The keys and
// menu items that reach them are pressed in the input tests.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/DriverInfoCommand.h"
#include "platform/paths/UserFolders.h"
#include "support/DialogWatcher.h"
#include "support/DrvinfoObject.h"
#include "support/TestEnv.h"

using namespace kv::com;

using DrvinfoWindows = kvtest::DrvinfoObjectTest;

TEST_F(DrvinfoWindows, WithoutAConnectionStringTheDataSourceDialogAsksAndCancelMeansSuccess) {
  kvtest::DialogWatcher watcher([](wxDialog& d) { d.EndModal(wxID_CANCEL); });
  // Whatever the link says, a missing string always asks.
  Bstr link(DriverInfoReadmeLink(kv::paths::ProgramFolder()));
  EXPECT_EQ(info->Display1(nullptr, nullptr, 0, link.Get()), S_OK);
  EXPECT_EQ(watcher.titles, std::vector<std::string>{"Select Data Source"});
  IErrorInfo* error = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &error), S_FALSE);
}

TEST_F(DrvinfoWindows, TheSheetShowsTheConnectionsDriverAndTheCallReturnsWhenItIsClosed) {
  const std::string db = kvtest::MakeTempDir("drvinfo") + "/t.db";
  kvtest::DialogWatcher watcher([](wxDialog& d) { d.EndModal(wxID_CANCEL); });
  Bstr connect(kvtest::SqliteConnectString(db));
  Bstr link(DriverInfoReadmeLink(kv::paths::ProgramFolder()));
  EXPECT_EQ(info->Display1(connect.Get(), nullptr, 0, link.Get()), S_OK);
  EXPECT_EQ(watcher.titles, std::vector<std::string>{"ODBC Driver Information"});

  // The same object serves a second call, with the cursor library and a catalog.
  EXPECT_EQ(info->Display(connect.Get(), Bstr("main").Get(), 1), S_OK);
  EXPECT_EQ(watcher.titles.size(), 2u);
}
