// The driver-information component loaded into a running application: its calls show the
// program's data-source dialog and the sheet, and return when they are closed. (The keys and
// menu items that reach them are pressed in the input tests.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "connection/DriverInfoCommand.h"
#include "platform/paths/UserFolders.h"
#include "support/DrvinfoObject.h"
#include "support/TestEnv.h"
#include "support/UiActions.h"

using namespace kv::com;

namespace {

// Closes every modal dialog that comes up while it lives, as Cancel does, noting its title.
class CancelDialogs {
 public:
  CancelDialogs() { Next(m_titles); }
  ~CancelDialogs() { m_titles.reset(); }
  const std::vector<std::string>& titles() const { return *m_titles; }

 private:
  using Titles = std::shared_ptr<std::vector<std::string>>;
  static void Next(const Titles& titles) {
    std::weak_ptr<std::vector<std::string>> alive = titles;
    kvtest::WhenModal([alive](wxDialog* d) {
      Titles titles = alive.lock();
      if (!titles) return;
      titles->push_back(d->GetTitle().utf8_string());
      d->EndModal(wxID_CANCEL);
      Next(titles);
    });
  }
  Titles m_titles = std::make_shared<std::vector<std::string>>();
};

}  // namespace

using DrvinfoWindows = kvtest::DrvinfoObjectTest;

TEST_F(DrvinfoWindows, WithoutAConnectionStringTheDataSourceDialogAsksAndCancelMeansSuccess) {
  CancelDialogs watcher;
  // Whatever the link says, a missing string always asks.
  Bstr link(DriverInfoReadmeLink(kv::paths::ProgramFolder()));
  EXPECT_EQ(info->Display1(nullptr, nullptr, 0, link.Get()), S_OK);
  EXPECT_EQ(watcher.titles(), std::vector<std::string>{"Select Data Source"});
  IErrorInfo* error = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &error), S_FALSE);
}

TEST_F(DrvinfoWindows, TheSheetShowsTheConnectionsDriverAndTheCallReturnsWhenItIsClosed) {
  const std::string db = kvtest::MakeTempDir("drvinfo") + "/t.db";
  CancelDialogs watcher;
  Bstr connect(kvtest::SqliteConnectString(db));
  Bstr link(DriverInfoReadmeLink(kv::paths::ProgramFolder()));
  EXPECT_EQ(info->Display1(connect.Get(), nullptr, 0, link.Get()), S_OK);
  EXPECT_EQ(watcher.titles(), std::vector<std::string>{"ODBC Driver Information"});

  // The same object serves a second call, with the cursor library and a catalog.
  EXPECT_EQ(info->Display(connect.Get(), Bstr("main").Get(), 1), S_OK);
  EXPECT_EQ(watcher.titles().size(), 2u);
}
