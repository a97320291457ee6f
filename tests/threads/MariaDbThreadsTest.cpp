// A batch of several statements on MariaDB run by a worker, then the connection used by the
// thread that plays the UI: the driver must have let go of its connection lock. Under
// ThreadSanitizer (scripts/tsan) the worker's statement, the cancel lock and the driver's lock
// are also taken in one order only.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "support/ExecTestWindow.h"
#include "support/TestEnv.h"

namespace {

// Runs `call` on a thread of its own; a call that does not return within the bound means the
// driver's lock was never released, and nothing could end this process cleanly any more.
template <class F>
void WithinBound(const char* what, F call) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([done, call] {
    call();
    done->set_value();
  }).detach();
  if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fprintf(stderr, "%s did not return: the connection is locked for good\n", what);
    std::fflush(stderr);
    std::_Exit(1);
  }
}

}  // namespace

TEST(MariaDbThreads, AFailedBatchOfSeveralStatementsLeavesTheConnectionFree) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  for (const char* text : {"select 1;\nselect 2;", "select 1; selec 2", "\x01\x02 garbage;\xff\xfe;"}) {
    SCOPED_TRACE(text);
    kvtest::ExecTestWindow w(connect);
    ASSERT_TRUE(w.connected);
    ASSERT_TRUE(w.Execute(text));
    EXPECT_TRUE(w.hadError) << w.Messages();
    EXPECT_NE(w.Messages().find("[ma-"), std::string::npos) << w.Messages();
    // What the UI does after a batch: the current database, a statement of its own.
    std::string catalog;
    WithinBound("the current catalog", [&] { catalog = w.db->GetCurrentCatalog(); });
    EXPECT_EQ(catalog, "kvtest");
    WithinBound("a statement of the UI thread", [&] { w.db->ExecuteSQL("select 3"); });
    // The window's own statement, freed on this thread, and the next batch.
    WithinBound("freeing the worker's statement", [&] {
      w.data->SetCurrentStatement(std::make_shared<CRecordsetEx>(w.db.get(), w.data.get()));
    });
    ASSERT_TRUE(w.Execute("select 4 as n"));
    EXPECT_FALSE(w.hadError) << w.Messages();
  }
}

TEST(MariaDbThreads, SeveralStatementsRunWhenTheConnectionAllowsThem) {
  const std::string connect = kvtest::MariaDbConnectString();
  KV_REQUIRE_SERVER(connect, "MariaDB");
  // OPTION=67108864: the client may send several statements at once.
  kvtest::ExecTestWindow w(connect + ";OPTION=67108864");
  ASSERT_TRUE(w.connected);
  ASSERT_TRUE(w.Execute("select 1 as a;\nselect 2 as b;"));
  EXPECT_FALSE(w.hadError) << w.Messages();
  ASSERT_EQ(w.registered.size(), 2u) << w.Messages();
  EXPECT_EQ(w.registered[1]->CellText(1, 1), "2");
  std::string catalog;
  WithinBound("the current catalog", [&] { catalog = w.db->GetCurrentCatalog(); });
  EXPECT_EQ(catalog, "kvtest");
  // A procedure body is one statement that the server cannot prepare: it still runs.
  ASSERT_TRUE(w.Execute("drop procedure if exists kv_threads_p"));
  ASSERT_TRUE(w.Execute("create procedure kv_threads_p() begin select 1; select 2; end"));
  EXPECT_FALSE(w.hadError) << w.Messages();
  ASSERT_TRUE(w.Execute("drop procedure kv_threads_p"));
  EXPECT_FALSE(w.hadError) << w.Messages();
}
