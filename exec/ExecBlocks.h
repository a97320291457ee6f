#pragma once
// The parameter blocks that a query window hands to its worker threads. They live in the
// window's run data (QueryRunData) as long as the window does and the workers receive their
// addresses, never copies. A worker keeps the run data alive through a shared pointer, so a
// block outlives a window that closes while its worker still runs.
//
// Fields that both sides touch while a worker runs are either atomic or guarded by the run
// data's lock (QueryRunData::m_lock), as noted on each; the rest are written before a worker
// starts or after its completion arrived.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class GridStore;
class QueryRunData;

// Numbers of the ten thread messages (WM_USER + 0x1001 onwards), kept for the window's
// dispatch and for logs; IExecHost carries them as typed calls.
enum ExecMessage : unsigned {
  WM_BATCHSPLITDONE = 0x1401,
  WM_GRIDBATCHDONE = 0x1402,
  WM_TEXTBATCHDONE = 0x1403,
  WM_SAVEBATCHDONE = 0x1404,
  WM_CANCELDONE = 0x1405,
  WM_CREATERESULTGRID = 0x1406,
  WM_SETGRIDROWS = 0x1407,
  WM_RESULTGRIDFILLED = 0x1408,
  WM_NEXTBATCH = 0x1409,
  WM_SHOWRESULTS = 0x140A,
};

// The batch a grid or text worker runs, and the state of the grid being filled.
struct QueryContext {
  std::string strBatch;
  std::string strError;  // text of a fatal grid failure; under the lock
  std::atomic<bool> bFatalGridError{false};
  bool bParseOnly = false;
  bool bNativeSql = false;
  QueryRunData* pFrame = nullptr;
  std::shared_ptr<GridStore> pGrid;  // the grid being filled; under the lock
  int nBatchStart = 0;               // editor position of the batch's first line
  int nGridRows = 0;                 // rows of the grid being filled + 1; under the lock
  std::atomic<int> bGridFilled{0};
  std::atomic<bool> bAdoxDefinition{false};
  std::atomic<bool> bMemoryStop{false};  // set by the timer under the lock
  std::atomic<bool> bErrorShown{false};
};

// The batch splitter's block.
struct BatchSplitParams {
  bool bParseOnly = false;
  bool bNativeSql = false;
  QueryRunData* pFrame = nullptr;
};

// The cancel thread's block.
struct CancelParams {
  QueryRunData* pFrame = nullptr;
};

// The export settings of an execute-and-save run (the command line fills a record of the same
// type, of which the first seven fields count).
struct ExportOptions {
  int nFormat = 1;  // 1 delimited text, 2 HTML
  std::string strPath;
  std::string strQualifier = "\"";
  std::string strDelimiter = ",";
  bool bColumnNames = true;
  bool bPublishExcel = false;
  bool bPublishHtml = false;
  std::string strBatch;
  QueryRunData* pFrame = nullptr;
  std::string strLastTextFile;
  std::string strLastHtmlFile;
  int nColumns = -1;
  int nLines = -1;
  int nBatchStart = 0;
};
