// The query window's record: defaults, settings read at construction, close rules, state tests
// and the folder memory of file dialogs.
#include <gtest/gtest.h>

#include <filesystem>

#include "querywin/ChildFrameRecord.h"
#include "querywin/CloseRules.h"
#include "querywin/ComboTypeAhead.h"
#include "querywin/FolderMemory.h"
#include "support/TestEnv.h"

// With an empty profile each field falls back to its built-in default. The next test stores other
// values for several of the same fields, so the two together show which setting drives which
// field.
TEST(QueryWindowRecord, DefaultsWithoutSettings) {
  kv::MemoryProfile p;
  ChildFrameRecord r(p);
  EXPECT_TRUE(r.m_bAutoCommit);
  EXPECT_TRUE(r.m_bAutoCommitConfigured);
  EXPECT_TRUE(r.m_bStopOnError);
  EXPECT_TRUE(r.m_bUseQuotedIdentifiers);
  EXPECT_EQ(r.m_strExecTime, "Exec time: 00:00:00.000");
  EXPECT_EQ(r.m_strBatchSeparator, "");
  EXPECT_EQ(r.m_nLoginTimeout, 70);
  EXPECT_EQ(r.m_nIsolationLevel, 0);
  EXPECT_EQ(r.m_nPageFileLimit, 92);
  EXPECT_EQ(r.m_nRowLimit, 100);
  EXPECT_FALSE(r.m_bRowLimit);
  EXPECT_TRUE(r.m_bObjectExplorerVisible);
  EXPECT_TRUE(r.m_bOutputVisible);
  EXPECT_EQ(r.m_strResultCaption, "Results grid #0 of 0; 0 row(s); 0 col(s)");
  EXPECT_EQ(r.m_strLineColText, "Ln 1, Col 1");
  EXPECT_FALSE(r.IsConnected());
}

TEST(QueryWindowRecord, SettingsReadAtConstruction) {
  // A negative time-out is refused and gives the default of 70, but 0 is a value of its own and is
  // kept.
  struct Case { int loginTimeout; int expected; } cases[] = {{-5, 70}, {0, 0}, {30, 30}};
  for (const auto& c : cases) {
    // A fresh profile for each pass, filled before the record is made, because the constructor is
    // what reads the settings.
    kv::MemoryProfile p;
    p.WriteInt("Options\\New Connections", "Login Time-Out", c.loginTimeout);
    // Turning this off drops the ".000" from the execution time text.
    p.WriteInt("Options\\Results\\General", "Ms Accuracy", 0);
    // Turning this off moves the page file limit from 92 to 93.
    p.WriteInt("Options\\Results\\Grid", "Check Memory Usage", 0);
    p.WriteInt("Options\\New Connections\\Transactions", "Auto Commit", 0);
    p.WriteString("Options\\New Connections", "Batch Separator", "GO");
    ChildFrameRecord r(p);
    EXPECT_EQ(r.m_nLoginTimeout, c.expected);
    EXPECT_EQ(r.m_strExecTime, "Exec time: 00:00:00");
    EXPECT_EQ(r.m_nPageFileLimit, 93);
    EXPECT_FALSE(r.m_bAutoCommit);
    EXPECT_EQ(r.m_strBatchSeparator, "GO");
  }
}

// One record is changed step by step, so each check rests on the flags set before it and the order
// of the lines matters.
TEST(QueryWindowRecord, StateTests) {
  kv::MemoryProfile p;
  ChildFrameRecord r(p);
  r.m_bHasConnectionHandle = true;
  EXPECT_TRUE(r.IsConnectedAndIdle());
  r.m_bAutoCommit = false;
  // Three things are needed for a pending transaction here: auto commit off, a transaction open,
  // and something run in it.
  r.m_bTransactionsSupported = r.m_bTransactionOpen = true;
  EXPECT_FALSE(r.HasPendingTransaction());  // nothing ran in it yet
  r.m_bTransactionDirty = true;
  EXPECT_TRUE(r.HasPendingTransaction());
  // While a batch runs the transaction does not count as pending, though its flags are still set;
  // what the window offers instead is to cancel.
  r.m_bExecuting = true;
  EXPECT_FALSE(r.HasPendingTransaction());
  EXPECT_TRUE(r.CanCancelQuery());
  // A cancel already under way cannot be asked for again.
  r.m_bCancelPending = true;
  EXPECT_FALSE(r.CanCancelQuery());
  // Being disconnected outweighs the connection handle, which is still marked as present.
  r.m_bDisconnected = true;
  EXPECT_FALSE(r.IsConnected());
  // The status is recognised with more text following the words.
  r.m_strStatusText = "QUERY BATCH CANCELED by user";
  EXPECT_TRUE(r.HasCanceledStatus());
  EXPECT_FALSE(r.HasFindInFilesResults());
  r.m_bFindInFilesRunning = true;
  EXPECT_TRUE(r.HasFindInFilesResults());
}

TEST(CloseRules, PromptsAndDecisions) {
  using namespace kv::closerules;
  struct Case {
    const char* what;
    // Filled by position in the order given below; flags left out at the end are false.
    State s;
    Prompt prompt;
    bool proceed;
  };
  // connected, executing, find in files, cancel pending, canceled, unanswered, leave
  const Case cases[] = {
      {"idle connected", {true}, Prompt::None, true},
      {"disconnected, even while a run is marked", {false, true}, Prompt::None, true},
      {"running (publishing too)", {true, true}, Prompt::AskCancelRun, false},
      {"cancel pending", {true, true, false, true}, Prompt::CancelInProgress, false},
      {"cancel the server does not answer", {true, true, false, true, false, true},
       Prompt::AskLeaveWithoutWaiting, false},
      {"that cancel, left without waiting", {true, true, false, true, false, true, true},
       Prompt::AskLeaveWithoutWaiting, true},
      {"find in files", {true, false, true}, Prompt::AskStopFindInFiles, false},
      {"find in files told to stop", {true, false, true, false, true}, Prompt::None, false},
      {"find in files in a disconnected window", {false, false, true}, Prompt::AskStopFindInFiles,
       true},
      {"canceled flag still set", {true, false, false, false, true}, Prompt::None, false},
  };
  // The prompt and the decision are checked apart because neither follows from the other: a
  // disconnected window with a search running asks and may still close, while a search already
  // told to stop asks nothing and yet holds the window open.
  for (const auto& c : cases) {
    EXPECT_EQ(PromptFor(c.s), c.prompt) << c.what;
    EXPECT_EQ(MayProceed(c.s), c.proceed) << c.what;
  }
  // Only the question is looked for, so the text around it may change.
  EXPECT_NE(PromptText(Prompt::AskCancelRun).find("Do you want to cancel the query batch?"),
            std::string::npos);
}

TEST(FolderMemory, RemembersPerConnectionAndForgetsGoneFolders) {
  kv::MemoryProfile p;
  std::list<std::string> entries;
  kv::FolderMemory fm(entries);
  const std::string a = kvtest::MakeTempDir("fa");
  const std::string b = kvtest::MakeTempDir("fb");
  // The two captions differ in quotes and brackets only, so a connection keeps its folder when its
  // caption is punctuated another way.
  const std::string keyA = kv::FolderMemory::KeyFromCaption("\"SRV\".\"A\" (sa)");
  EXPECT_EQ(keyA, kv::FolderMemory::KeyFromCaption("'SRV'.'A' [sa]"));  // same letters and digits
  fm.Remember(keyA, a + "/one.sql", p);
  fm.Remember(keyA, a + "/two.sql", p);  // same folder: one entry
  EXPECT_EQ(fm.Entries().size(), 1u);
  fm.Remember("other", b + "/x.sql", p);
  // Besides the entry for its connection, Remember stores the folder as the general last one,
  // whichever connection used it.
  EXPECT_EQ(p.GetString("General", "File Open Initial Dir", ""), b);
  EXPECT_EQ(fm.Lookup(keyA, "caption"), a);
  EXPECT_EQ(fm.InitialFolder("", keyA, "caption", p, "/default"), a);
  // The open document's own folder comes first, then the connection's, then the general last
  // folder, then the given default.
  EXPECT_EQ(fm.InitialFolder(b + "/doc.sql", keyA, "caption", p, "/default"), b);
  // With the folder gone from disk, the next InitialFolder has to skip A's entry, fall through to
  // b and drop the entry from the list.
  std::filesystem::remove_all(a);
  EXPECT_EQ(fm.InitialFolder("", keyA, "caption", p, "/default"), b);  // general last folder
  EXPECT_EQ(fm.Entries().size(), 1u);                                 // A's entry dropped
  kv::MemoryProfile empty;
  // An empty profile and unknown keys leave only the default.
  EXPECT_EQ(fm.InitialFolder("", "none", "none", empty, "/default"), "/default");
}

TEST(ComboTypeAhead, WrapsRound) {
  const std::vector<std::string> items = {"master", "Model", "msdb", "<Refresh>"};
  // The search starts after the given index and ignores case, so from 0 it finds "Model" at 1 and
  // not "master" again.
  EXPECT_EQ(kv::NextItemStartingWith(items, 0, 'm'), 1);
  EXPECT_EQ(kv::NextItemStartingWith(items, 1, 'm'), 2);
  // From 2 it passes "<Refresh>", wraps round and lands on "master" at 0.
  EXPECT_EQ(kv::NextItemStartingWith(items, 2, 'M'), 0);
  // With nothing selected, -1, the search begins at the first item.
  EXPECT_EQ(kv::NextItemStartingWith(items, -1, '<'), 3);
  // No item matches after a full round, and the result is -1.
  EXPECT_EQ(kv::NextItemStartingWith(items, 0, 'z'), -1);
}
