#pragma once
// A query window without a window, for driving the engine on real drivers where no window can
// be: the thread tests (built alone under ThreadSanitizer) and the engine's edge cases that need
// a hand inside the grid requests. It owns the run data, a connection and its statement
// recordset, answers the grid requests with grid stores and plays the UI side of a run in its
// plainest form (start a run, start each batch, take the next batch on completion, finish).
// What a query window does with a run is tested in the real window (tests/input), never here.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/BatchSplitter.h"
#include "exec/CancelThread.h"
#include "exec/ErrorTags.h"
#include "exec/GridExecutor.h"
#include "exec/QueryRunData.h"
#include "exec/TextExecutor.h"
#include "platform/grid/GridStore.h"
#include "support/ExecTestHost.h"

namespace kvtest {

class ExecTestWindow {
 public:
  explicit ExecTestWindow(const std::string& connect)
      : host(std::make_shared<ExecTestHost>()), data(std::make_shared<QueryRunData>(host)) {
    db = std::make_unique<CKVDatabase>();
    connected = db->OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    if (!connected) return;
    data->m_pDatabase = db.get();
    data->SetCurrentStatement(std::make_shared<CRecordsetEx>(db.get(), data.get()));
    // What the connection code finds out about the driver.
    SQLUSMALLINT has = SQL_FALSE;
    SQLGetFunctions(db->m_hdbc, SQL_API_SQLROWCOUNT, &has);
    data->m_bHasSQLRowCount = has == SQL_TRUE;
    has = SQL_FALSE;
    SQLGetFunctions(db->m_hdbc, SQL_API_SQLCANCEL, &has);
    data->m_bHasSQLCancel = has == SQL_TRUE;
    char yes[8] = {};
    SQLSMALLINT len = 0;
    SQLGetInfo(db->m_hdbc, SQL_MULT_RESULT_SETS, yes, sizeof yes, &len);
    data->m_bMultipleResultSets = yes[0] == 'Y';
    data->m_nGridRowsPerPage = 10;
    data->m_nGridColWidthLimit = 70;
    data->m_nTwipsPerPixelX = 15;
    Wire();
  }

  ~ExecTestWindow() {
    // A run still going is canceled and left to end on its own data, as a closing window does.
    if (data->m_bExecuting.load()) {
      Cancel();
      host->RunUntil([this] { return completed; }, std::chrono::seconds(30));
    }
    host->SetClosing();
    data->SetClosing();
    data->WaitForThreads(std::chrono::seconds(30));
    data->SetCurrentStatement(nullptr);
    if (db) SafeCloseDatabase(*db);
  }

  // --- what a test sets
  bool stopOnError = false;  // "Do Not Exec Continuosly"
  bool resultsInText = false;  // batches run on the text worker
  // Replaces the row-request handler (for failures); the default sets the store's rows.
  std::function<long(std::int64_t rows, int memoryStop)> setRowsHook;
  // Called by the default row-request handler before it answers (the worker waits meanwhile).
  std::function<void(std::int64_t rows)> onSetRows;

  // --- what a run leaves
  bool completed = false;
  bool hadError = false;
  bool wasCanceled = false;
  std::string status;
  std::vector<std::shared_ptr<GridStore>> created;     // every grid the workers asked for
  std::vector<std::shared_ptr<GridStore>> registered;  // the grids handed over, in order
  bool gridsHidden = false;
  int gridRowsAtDone = 0;  // the filled-rows counter when the last batch reported

  // Runs `text` to its end (split at separator lines when the separator is set). `whileRunning`
  // is called on the UI side while the run goes on, for cancels and the like.
  bool Execute(const std::string& text, bool parseOnly = false,
               const std::function<void()>& whileRunning = {}) {
    ExecuteQueryBatch(text, parseOnly);
    // The splitter reports after the first batch started, so it may report after the run
    // has completed; the run is over when both happened.
    return host->RunUntil([&] {
      if (!completed && whileRunning) whileRunning();
      return completed && !splitting;
    });
  }

  // The UI side of Esc.
  void Cancel() {
    if (splitting) {
      data->m_bCancelPending = true;
      data->SetCanceled();
    } else if (data->m_bExecuting.load() && !data->m_bCancelPending.load()) {
      if (StartCancelThread(*data)) data->m_bCancelPending = true;
    }
  }

  std::string Messages() const { return data->MessagesCopy(); }
  std::string TextResults() const { return data->TextResultsCopy(); }
  int GridRowsCounter() const {
    QueryRunData::Guard guard(data->m_lock);
    return data->m_queryContext.nGridRows;
  }

  std::shared_ptr<ExecTestHost> host;
  std::shared_ptr<QueryRunData> data;
  std::unique_ptr<CKVDatabase> db;
  bool connected = false;
  bool splitting = false;

 private:
  void Wire() {
    host->onBatchSplitDone = [this](int error) {
      if (error || data->m_bCanceled.load()) OnGridBatchDone(error);
      splitting = false;
    };
    host->onGridBatchDone = [this](int error) { OnGridBatchDone(error); };
    host->onTextBatchDone = [this](int error) { OnGridBatchDone(error); };
    host->onNextBatch = [this](const std::string& batch) {
      return StartBatchThread(batch, data->m_splitParams.bParseOnly) ? 0L : -1L;
    };
    host->onCreateResultGrid = [this](int columns) {
      auto grid = std::make_shared<GridStore>(columns);
      {
        QueryRunData::Guard guard(data->m_lock);
        data->m_queryContext.pGrid = grid;
      }
      created.push_back(grid);
      return 0L;
    };
    host->onSetGridRows = [this](std::int64_t rows, int memoryStop) {
      if (setRowsHook) return setRowsHook(rows, memoryStop);
      if (onSetRows) onSetRows(rows);
      std::shared_ptr<GridStore> grid;
      {
        QueryRunData::Guard guard(data->m_lock);
        grid = data->m_queryContext.pGrid;
      }
      if (grid) grid->SetRowCount(std::clamp<std::int64_t>(rows, 2, 0x7FFFFFFE));
      return 0L;
    };
    host->onResultGridFilled = [this](int filled, GridStore* grid) {
      if (filled == 1) {
        for (auto& g : registered)
          if (g.get() == grid) return 0L;
        for (auto& g : created)
          if (g.get() == grid) registered.push_back(g);
      }
      return 0L;
    };
    host->onClearAllResultGrids = [this] {
      for (auto& g : registered) g->Clear();
    };
    host->onHideResultGrids = [this] { gridsHidden = true; };
  }

  void ExecuteQueryBatch(const std::string& text, bool parseOnly) {
    completed = hadError = wasCanceled = gridsHidden = false;
    status.clear();
    created.clear();
    registered.clear();
    host->ClearLog();
    {
      QueryRunData::Guard guard(data->m_lock);
      data->m_strMessages.clear();
      data->m_strTextResults.clear();
      data->m_errorBatches.clear();
      data->m_nErrorTagCount = 0;
      data->m_queryContext.strError.clear();
    }
    data->m_queryContext.bFatalGridError = false;
    data->m_queryContext.bMemoryStop = false;
    data->m_queryContext.bErrorShown = false;
    data->m_bExecuting = true;
    data->m_bCanceled = false;
    data->m_bCancelPending = false;
    data->m_bFetching = false;
    data->m_bInfoMessages = false;
    data->m_bResultsInText = resultsInText;
    data->m_strRunText = text.empty() ? " " : text;
    m_searchFrom = 0;
    if (data->m_strBatchSeparator.empty()) {
      StartBatchThread(data->m_strRunText, parseOnly);
      return;
    }
    splitting = true;
    data->m_splitParams.bParseOnly = parseOnly;
    data->m_splitParams.bNativeSql = false;
    if (!StartBatchSplitter(*data)) {
      splitting = false;
      data->ShowExecError(nullptr);
      OnGridBatchDone(1);
    }
  }

  bool StartBatchThread(const std::string& batch, bool parseOnly) {
    data->CloseStatement();
    const std::string text = Trim(batch);
    LocateBatchInEditor(text);
    if (text.empty()) {
      OnGridBatchDone(0);
      return true;
    }
    QueryContext& q = data->m_queryContext;
    q.strBatch = text;
    q.bParseOnly = parseOnly;
    q.bNativeSql = false;
    {
      QueryRunData::Guard guard(data->m_lock);
      q.pGrid.reset();
      q.strError.clear();
      q.nGridRows = 0;
    }
    q.bFatalGridError = false;
    q.bMemoryStop = false;
    q.bErrorShown = false;
    q.bGridFilled = 0;
    if (resultsInText ? StartTextBatchWorker(*data) : StartGridBatchWorker(*data)) return true;
    {
      QueryRunData::Guard guard(data->m_lock);
      std::string error = kUnknownErrorText;
      if (!data->m_strMessages.empty()) data->m_strMessages += "\n\n";
      data->m_strMessages += TagErrorText(error, data.get(), q.nBatchStart);
    }
    OnGridBatchDone(1);
    return false;
  }

  // The batch's position: where its first line stands in the run text, searched forward from
  // the end of the previous batch.
  void LocateBatchInEditor(const std::string& batch) {
    std::string line = batch.substr(0, batch.find_first_of("\r\n"));
    line = TrimRight(line);
    const std::size_t at = data->m_strRunText.find(line, m_searchFrom);
    if (at != std::string::npos) {
      data->m_queryContext.nBatchStart = static_cast<int>(at);
      m_searchFrom = at + batch.size();
    } else {
      data->m_queryContext.nBatchStart = static_cast<int>(m_searchFrom);
    }
  }

  bool PopNextBatch(std::string& batch) {
    QueryRunData::Guard guard(data->m_lock);
    if (data->m_bCanceled.load() || data->m_strBatchSeparator.empty() ||
        data->m_batchQueue.empty())
      return false;
    batch = std::move(data->m_batchQueue.front());
    data->m_batchQueue.pop_front();
    return true;
  }

  std::string ErrorTextCopy() const {
    QueryRunData::Guard guard(data->m_lock);
    return data->m_queryContext.strError;
  }

  void OnGridBatchDone(int error) {
    if (error) hadError = true;
    gridRowsAtDone = GridRowsCounter();
    bool continues = false;
    std::string next;
    if (PopNextBatch(next)) {
      next = Trim(next);
      QueryContext& q = data->m_queryContext;
      if (q.bParseOnly) {
        if (!data->m_bCanceled.load()) continues = StartBatchThread(next, true);
      } else if (data->m_bCanceled.load() || q.bAdoxDefinition.load()) {
      } else if (!ErrorTextCopy().empty()) {
        if (q.bFatalGridError.load()) gridsHidden = true;
      } else if (hadError && stopOnError) {
      } else {
        continues = StartBatchThread(next, false);
      }
    }
    if (continues || completed) return;

    completed = true;
    data->ClearBatchQueue();
    data->CloseStatement();
    wasCanceled = data->m_bCanceled.load();
    if (wasCanceled) {
      status = "Query batch canceled";
      data->AppendOutput("Query canceled by user.", resultsInText);
    } else if (hadError) {
      status = "Query batch completed with errors";
    } else {
      status = data->m_bInfoMessages.load() ? "Query batch completed with messages"
                                            : "Query batch completed";
      QueryRunData::Guard guard(data->m_lock);
      if (registered.empty() && data->m_strMessages.empty())
        data->m_strMessages = "The command(s) completed successfully.";
    }
    data->m_bExecuting = false;
    data->m_bCancelPending = false;
    data->m_bCanceled = false;
    data->m_bFetching = false;
    data->m_bRowLimit = false;
    {
      QueryRunData::Guard guard(data->m_lock);
      data->m_queryContext.pGrid.reset();
      data->m_queryContext.nGridRows = 0;
    }
  }

  std::size_t m_searchFrom = 0;
};

}  // namespace kvtest
