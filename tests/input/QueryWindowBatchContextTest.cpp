// What a run of several batches leaves in the window between them and at its end, in real query
// windows connected through the program's own connection code and run with the real F5 and Esc:
// the database shown follows each batch while the run goes on and stays after a later batch
// fails; the session's quoted identifiers follow the batches that ran; and Esc while the saved
// files are published cancels the run.
#include <gtest/gtest.h>

#include <wx/stc/stc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/LinkOpener.h"
#include "common/ui/CommandState.h"
#include "connection/ConnectSession.h"
#include "exec/ExecBlocks.h"
#include "querywin/ui/CatalogComboBox.h"
#include "support/ExplorerWindowFixture.h"
#include "support/UiActions.h"

namespace {

using kvtest::Press;

class QueryWindowBatchContext : public kvtest::ExplorerWindowFixture {
 protected:
  void TearDown() override {
    kvtest::ExplorerWindowFixture::TearDown();
    // After the window's workers have ended: one may have been in the opener.
    SetLinkOpener(nullptr);
  }
  bool OpenWindow(const kvlive::DriverCase& driver) {
    if (!Open(driver) || NewWindow() == nullptr) return false;
    f->m_strBatchSeparator = "GO";
    return true;
  }
  // The editor's text, run with F5 pressed in the editor.
  void PressF5(const std::string& sql) {
    f->m_pQryView->SetText(wxString::FromUTF8(sql));
    kvtest::FocusForInput(f->m_pQryView);
    Press(WXK_F5);
  }
  std::string Shown() const { return f->m_wndCatalogCombo->GetStringSelection().utf8_string(); }
  std::string Title() const { return f->GetDocumentTitle().utf8_string(); }
};

// Runs a step when it goes out of scope, also when an assertion ends the test early.
template <class F>
struct AtExit {
  F step;
  ~AtExit() { step(); }
};
template <class F>
AtExit(F) -> AtExit<F>;

std::string FirstValue(CKVDatabase& db, const std::string& sql) {
  std::vector<std::string> values = kvlive::Column0(db, sql, 1);
  return values.empty() ? std::string() : values[0];
}

}  // namespace

// A batch waits on a lock the test holds, so the window can be looked at between the batch
// that ran USE and the one that runs USE again; the run then ends in a failing batch.
TEST_F(QueryWindowBatchContext, DatabaseFollowsEachBatchAndOutlivesALaterFailure) {
  if (!OpenWindow(kvlive::kDrivers[2])) KV_REQUIRE_SERVER(std::string(), "MariaDB");
  ASSERT_EQ(f->m_strDatabase, "kvtest");
  ASSERT_TRUE(f->m_bCatalogBarInUse);
  kvlive::Exec(db, "do get_lock('kv_batch_context', 0)");
  bool locked = true;
  auto unlock = [&] {
    if (locked) kvlive::Exec(db, "do release_lock('kv_batch_context')");
    locked = false;
  };
  AtExit unlockAtExit{unlock};
  kvtest::Watchdog dog("a run waiting on a lock", std::chrono::seconds(120));
  PressF5(
      "use mysql\nGO\nselect get_lock('kv_batch_context', 60) as waited\nGO\n"
      "use information_schema\nGO\nselect * from kv_no_such_table");
  // The second batch waits on the server.
  const bool waiting = kvtest::WaitFor([&] {
    return FirstValue(db, "select count(*) from information_schema.processlist where state = 'User lock'") == "1";
  }, 60000);
  EXPECT_TRUE(waiting);
  kvtest::PumpFor(50);
  EXPECT_TRUE(f->RunData()->m_bExecuting.load());
  EXPECT_EQ(f->m_strDatabase, "mysql");
  EXPECT_EQ(Shown(), "mysql");
  EXPECT_NE(Title().find("mysql"), std::string::npos) << Title();
  // It shows the database but takes no choice while the run goes on.
  EXPECT_FALSE(f->m_wndCatalogCombo->IsEnabled());
  unlock();

  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(f->Execution()->StatusText(), "Query batch completed with errors");
  EXPECT_EQ(f->m_strDatabase, "information_schema");
  EXPECT_EQ(Shown(), "information_schema");
  EXPECT_TRUE(f->m_wndCatalogCombo->IsEnabled());
  // The server agrees with what the window shows: the next run is in that database.
  PressF5("select database() as d");
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(f->Execution()->StatusText(), "Query batch completed") << f->RunData()->MessagesCopy();
  EXPECT_EQ(f->m_strDatabase, "information_schema");
}

// Quoted identifiers follow the SET statements of the session's batches (a Transact-SQL
// server's; SQLite stands in, the switch being read from the text of a batch that succeeded).
TEST_F(QueryWindowBatchContext, QuotedIdentifiersFollowTheBatchesThatRan) {
  ASSERT_TRUE(OpenWindow(kvlive::kDrivers[0]));
  ConnectionInfo& info = f->Connection()->m_info;
  info.m_bTransactSqlFamily = true;
  struct Case {
    const char* sql;
    bool quotedAfter;
  } cases[] = {
      // A later batch that fails does not lose the switch of an earlier one.
      {"select 'set quoted_identifier off' as t\nGO\nselect 'set quoted_identifier on' as t from kv_no_such_table",
       false},
      // The last batch switches after the first: on it is.
      {"select 'set quoted_identifier off' as t\nGO\nselect 'set quoted_identifier on' as t", true},
      // One batch that fails switches nothing.
      {"select 'set quoted_identifier off' as t from kv_no_such_table", true},
  };
  for (const Case& c : cases) {
    SetIdentifierQuotes(info, true);
    f->m_bUseQuotedIdentifiers = true;
    PressF5(c.sql);
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(f->m_bUseQuotedIdentifiers, c.quotedAfter) << c.sql;
    EXPECT_EQ(info.m_bUseQuotedIdentifiers, c.quotedAfter) << c.sql;
  }
  info.m_bTransactSqlFamily = false;
}

// Publishing is held open by the test's link opener (the browser a published page goes to)
// until Esc has been tried: Cancel is offered while the window publishes, Esc cancels the run,
// and what the opener then says is not taken for a published file.
TEST_F(QueryWindowBatchContext, EscWhilePublishingCancelsTheRun) {
  ASSERT_TRUE(OpenWindow(kvlive::kDrivers[0]));
  // The opener runs on the publishing worker, which may outlive a failed test's scope.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false, released = false;
  };
  auto gate = std::make_shared<Gate>();
  SetLinkOpener([gate](const std::string&, std::string&) {
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->opened = true;
    gate->changed.notify_all();
    gate->changed.wait_for(lock, std::chrono::seconds(60), [&] { return gate->released; });
    return true;
  });
  auto release = [gate] {
    std::lock_guard<std::mutex> lock(gate->mutex);
    gate->released = true;
    gate->changed.notify_all();
  };
  AtExit releaseAtExit{release};
  const std::string path = kvtest::MakeTempDir("publish") + "/p.htm";
  ExportOptions choices;
  choices.nFormat = 2;
  choices.bPublishHtml = true;
  choices.strPath = path;
  f->m_pQryView->SetText("select 1 as a");
  f->ExecuteAndSave(choices);
  const bool publishing = kvtest::WaitFor([&] {
    std::lock_guard<std::mutex> lock(gate->mutex);
    return gate->opened;
  }, 60000);
  EXPECT_TRUE(publishing);
  EXPECT_TRUE(f->Execution()->IsPublishing());
  const std::string status = "Executing query batch and publishing '" + path + "' ...";
  EXPECT_EQ(f->Execution()->StatusText(), status);

  EXPECT_TRUE(kvcmd::QueryCommand(f->m_pQryView, qwid::kCancelQuery).enabled);
  kvtest::FocusForInput(f->m_pQryView);
  Press(WXK_ESCAPE);
  kvtest::PumpFor(50);
  EXPECT_TRUE(f->RunData()->m_bCancelPending.load());
  EXPECT_EQ(f->Execution()->StatusText(), "Attempting to cancel query batch...");
  release();

  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(f->Execution()->StatusText(), "Query batch canceled");
  const std::string text = f->Panes()->Text()->GetText().utf8_string();
  EXPECT_EQ(text.find("Published '" + path + "' successfully."), std::string::npos) << text;
  EXPECT_NE(text.find("Query canceled by user."), std::string::npos) << text;
}
