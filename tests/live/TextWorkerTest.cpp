// The results-in-text worker on real drivers at an edge a query window reaches only through
// the object explorer: a definition request for a file database says why it cannot be served.
// Text and save runs as a user starts them are tested in the real window
// (tests/input/TextAndSaveInputTest.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exec/TextExecutor.h"
#include "support/ExecTestWindow.h"
#include "support/TestEnv.h"

using kvtest::ExecTestWindow;

namespace {

class TextWorker : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "SQLite") {
      connect = kvtest::SqliteConnectString(kvtest::MakeTempDir("txt") + "/t.db");
    } else {
      connect = kvtest::PgConnectString();
      KV_REQUIRE_SERVER(connect, "PostgreSQL");
    }
    w = std::make_unique<ExecTestWindow>(connect);
    ASSERT_TRUE(w->connected);
  }

  // Runs one batch through the text worker; returns the batch's error flag.
  int RunText(const std::string& batch, bool definition = false) {
    QueryRunData& d = *w->data;
    d.m_bResultsInText = true;
    d.m_bCanceled = false;
    d.m_bExecuting = true;
    d.m_queryContext.strBatch = batch;
    d.m_queryContext.bNativeSql = false;
    d.m_queryContext.bParseOnly = false;
    d.m_queryContext.bAdoxDefinition = definition;
    d.m_queryContext.nBatchStart = 5;
    // The completion may come after this function gave up on it: it writes to shared state,
    // never to this frame.
    auto error = std::make_shared<int>(-1);
    w->host->onTextBatchDone = [error](int e) { *error = e; };
    EXPECT_TRUE(StartTextBatchWorker(d));
    EXPECT_TRUE(w->host->RunUntil([error] { return *error != -1; }));
    d.m_bExecuting = false;
    return *error;
  }

  std::string connect;
  std::unique_ptr<ExecTestWindow> w;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, TextWorker, testing::Values("SQLite", "PostgreSQL"));

TEST_P(TextWorker, ADefinitionRequestForAFileDatabaseSaysWhyItCannotBeServed) {
  ASSERT_EQ(0, RunText("select 1 as one"));
  ASSERT_EQ(1, RunText("Q1 // Using ADOX::Views", true));
  EXPECT_EQ(w->data->TextResultsCopy(), std::string("one\n---\n1\n\n<eb1>") + kDefinitionsUnavailableText + "</eb1>");
  ASSERT_EQ(1u, w->data->m_errorBatches.size());
  EXPECT_EQ(5, w->data->m_errorBatches.front().second);
}
