// The driver-information component loaded into a running application: its calls show the
// program's data-source dialog and the sheet, and return when they are closed. (The keys and
// menu items that reach them are pressed in the input tests.)
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "connection/DriverInfoCommand.h"
#include "platform/paths/UserFolders.h"
#include "support/DrvinfoObject.h"
#include "support/TestEnv.h"

using namespace kv::com;

namespace {

void Settle(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
}

// Watches for dialogs that a call shows modally (the component's own copies of the window
// classes included) and answers each from inside its loop. A dialog left open by a failed
// answer is closed after a while, so that no test ever waits for a user.
class DialogWatcher : public wxEventFilter {
 public:
  using Answer = std::function<void(wxDialog&)>;
  explicit DialogWatcher(Answer answer) : m_answer(std::move(answer)) { wxEvtHandler::AddFilter(this); }
  ~DialogWatcher() override { wxEvtHandler::RemoveFilter(this); }

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_INIT_DIALOG) {
      if (auto* d = dynamic_cast<wxDialog*>(event.GetEventObject())) {
        titles.push_back(d->GetTitle().utf8_string());
        wxWindowID id = d->GetId();
        wxTheApp->CallAfter([this, d, id] {
          Settle();
          m_answer(*d);
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (wxWindow::FindWindowById(id) == d && d->IsModal() && std::chrono::steady_clock::now() < end)
            Settle(1);
          if (wxWindow::FindWindowById(id) == d && d->IsModal()) {
            ADD_FAILURE() << "dialog left open: " << d->GetTitle().utf8_string();
            d->EndModal(wxID_CANCEL);
          }
        });
      }
    }
    return Event_Skip;
  }

  std::vector<std::string> titles;

 private:
  Answer m_answer;
};

using DrvinfoWindows = kvtest::DrvinfoObjectTest;

}  // namespace

TEST_F(DrvinfoWindows, WithoutAConnectionStringTheDataSourceDialogAsksAndCancelMeansSuccess) {
  DialogWatcher watcher([](wxDialog& d) { d.EndModal(wxID_CANCEL); });
  // Whatever the link says, a missing string always asks.
  Bstr link(DriverInfoReadmeLink(kv::paths::ProgramFolder()));
  EXPECT_EQ(info->Display1(nullptr, nullptr, 0, link.Get()), S_OK);
  EXPECT_EQ(watcher.titles, std::vector<std::string>{"Select Data Source"});
  IErrorInfo* error = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &error), S_FALSE);
}

TEST_F(DrvinfoWindows, TheSheetShowsTheConnectionsDriverAndTheCallReturnsWhenItIsClosed) {
  const std::string db = kvtest::MakeTempDir("drvinfo") + "/t.db";
  DialogWatcher watcher([](wxDialog& d) { d.EndModal(wxID_CANCEL); });
  Bstr connect(kvtest::SqliteConnectString(db));
  Bstr link(DriverInfoReadmeLink(kv::paths::ProgramFolder()));
  EXPECT_EQ(info->Display1(connect.Get(), nullptr, 0, link.Get()), S_OK);
  EXPECT_EQ(watcher.titles, std::vector<std::string>{"ODBC Driver Information"});

  // The same object serves a second call, with the cursor library and a catalog.
  EXPECT_EQ(info->Display(connect.Get(), Bstr("main").Get(), 1), S_OK);
  EXPECT_EQ(watcher.titles.size(), 2u);
}
