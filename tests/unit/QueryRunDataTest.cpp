// The run data's blocks: their defaults, the reset, and switching into an execute-and-save run.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <atomic>
#include <future>
#include <memory>

#include "exec/QueryRunData.h"
#include "support/ExecTestHost.h"

// Fills fields in each block with values other than their defaults, so that a field the reset
// misses shows up. The native SQL flag exists in two blocks, and both copies have to survive.
TEST(QueryRunData, ResetGivesTheDefaultsAndKeepsTheNativeSqlFlags) {
  auto data = std::make_shared<QueryRunData>(std::make_shared<kvtest::ExecTestHost>());
  // Each block points back at the run data that owns it.
  EXPECT_EQ(data->m_queryContext.pFrame, data.get());
  EXPECT_EQ(data->m_splitParams.pFrame, data.get());
  EXPECT_EQ(data->m_cancelParams.pFrame, data.get());
  EXPECT_EQ(data->m_exportOptions.pFrame, data.get());

  data->m_queryContext.strBatch = "x";
  data->m_queryContext.bNativeSql = true;
  data->m_queryContext.nGridRows = 9;
  data->m_queryContext.bGridFilled = 1;
  data->m_splitParams.bParseOnly = true;
  data->m_splitParams.bNativeSql = true;
  data->m_exportOptions.nFormat = 2;
  data->m_exportOptions.strDelimiter = ";";
  data->m_exportOptions.nLines = 7;
  data->ResetExecParams();

  const QueryContext& q = data->m_queryContext;
  EXPECT_EQ(q.strBatch, "");
  EXPECT_EQ(q.nGridRows, 0);
  EXPECT_EQ(q.bGridFilled.load(), 0);
  EXPECT_TRUE(q.bNativeSql);
  EXPECT_FALSE(data->m_splitParams.bParseOnly);
  EXPECT_TRUE(data->m_splitParams.bNativeSql);
  const ExportOptions& e = data->m_exportOptions;
  EXPECT_EQ(e.nFormat, 1);
  EXPECT_EQ(e.strQualifier, "\"");
  EXPECT_EQ(e.strDelimiter, ",");
  EXPECT_TRUE(e.bColumnNames);
  EXPECT_FALSE(e.bPublishExcel);
  EXPECT_EQ(e.nColumns, -1);
  EXPECT_EQ(e.nLines, -1);
}

TEST(QueryRunData, ExportOptionsFromARecordSwitchTextModeOnlyWhenOff) {
  auto data = std::make_shared<QueryRunData>(std::make_shared<kvtest::ExecTestHost>());
  ExportOptions record;
  record.nFormat = 2;
  record.strPath = "/tmp/out.htm";
  record.strQualifier = "'";
  record.strDelimiter = "|";
  record.bColumnNames = false;
  record.bPublishHtml = true;
  record.strBatch = "not copied";
  // Leftovers of an earlier run: the last file, the column count, the numeric columns and the
  // saved result sets must not leak into the new one.
  data->m_exportOptions.strLastTextFile = "/tmp/old.csv";
  data->m_exportOptions.nColumns = 4;
  data->m_numericColumns = {2, 3};
  data->m_nResultSetsSaved = 5;

  // True means that this call turned text results on, which were off until now.
  EXPECT_TRUE(data->SetExportOptions(&record));
  const ExportOptions& e = data->m_exportOptions;
  EXPECT_TRUE(data->m_bExecuteAndSave.load());
  EXPECT_TRUE(data->m_bResultsInText.load());
  EXPECT_EQ(e.nFormat, 2);
  EXPECT_EQ(e.strPath, "/tmp/out.htm");
  EXPECT_EQ(e.strQualifier, "'");  // copied even though HTML ignores it
  EXPECT_EQ(e.strDelimiter, "|");
  EXPECT_FALSE(e.bColumnNames);
  EXPECT_TRUE(e.bPublishHtml);
  // The batch text belongs to the run and is not taken from the record.
  EXPECT_EQ(e.strBatch, "");
  EXPECT_EQ(e.strLastTextFile, "");
  EXPECT_EQ(e.nColumns, -1);
  EXPECT_TRUE(data->m_numericColumns.empty());
  EXPECT_EQ(data->m_nResultSetsSaved, 0);

  // Results in text already on: it is not forced, so it stays on after the run.
  EXPECT_FALSE(data->SetExportOptions(nullptr));
  // A null record leaves the export options as they were; e is a reference, so it sees the state
  // after the second call.
  EXPECT_EQ(e.strPath, "/tmp/out.htm");
}

TEST(QueryRunData, WhatAClosingWindowLeavesLivesAsLongAsItsWorkers) {
  auto data = std::make_shared<QueryRunData>(std::make_shared<kvtest::ExecTestHost>());
  // Shared with the deleter below, which runs on another thread once the last owner lets go.
  auto released = std::make_shared<std::atomic<bool>>(false);
  std::promise<void> go;
  std::shared_future<void> goSignal = go.get_future().share();
  std::promise<void> ended;
  std::future<void> endedSignal = ended.get_future();
  // The worker blocks until go is set, which fixes the order of the steps below without sleeping.
  ASSERT_TRUE(data->StartThread([goSignal] { goSignal.wait(); }));

  // The window closes while its worker still runs, and leaves it its connection.
  data->SetClosing();
  // A wait of zero only asks, and the blocked worker makes the answer false.
  EXPECT_FALSE(data->WaitForThreads(std::chrono::milliseconds(0)));
  // The deleter stands in for closing a connection. It sets released before ended, so once
  // endedSignal is ready the flag can be read as true.
  data->LeaveToWorkers(std::shared_ptr<void>(new int(1), [released, &ended](void* p) {
    delete static_cast<int*>(p);
    released->store(true);
    ended.set_value();
  }));
  // A weak pointer can tell whether the run data still exists without keeping it alive itself.
  std::weak_ptr<QueryRunData> left = data;
  data.reset();
  EXPECT_FALSE(released->load());
  EXPECT_FALSE(left.expired());

  go.set_value();  // the worker ends: the run data and what was left to it go with it
  endedSignal.wait();
  EXPECT_TRUE(released->load());
}

TEST(QueryRunData, WorkersRunAtTheWindowsThreadPriority) {
  auto data = std::make_shared<QueryRunData>(std::make_shared<kvtest::ExecTestHost>());
  // A lower priority needs no privilege; a worker of the normal priority keeps its niceness.
  const int base = getpriority(PRIO_PROCESS, 0);
  for (int wanted : {5, 0}) {
    // Set before StartThread, as the thread started next is the one to run at it.
    data->m_nThreadNiceness = wanted;
    std::promise<int> seen;
    ASSERT_TRUE(data->StartThread([&seen] {
      // On Linux niceness belongs to the thread, so the worker asks by its own thread id; the
      // process id would give the main thread's value.
      seen.set_value(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))));
    }));
    // A higher niceness is a lower priority, and going back down needs privilege. With a base of 0
    // a wish for 5 gives 5; with a base of 10 it stays 10. A wish for 0 leaves the base. The get
    // also waits for the worker, which uses seen by reference.
    EXPECT_EQ(seen.get_future().get(), wanted == 0 ? base : std::max(wanted, base)) << wanted;
  }
  ASSERT_TRUE(data->WaitForThreads(std::chrono::seconds(10)));
}
