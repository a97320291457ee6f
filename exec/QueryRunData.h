#pragma once
// Everything of a query window that its worker threads touch: the four parameter blocks, the
// run's output texts and error list, the batch queue, the run flags, the DBMS flags and grid
// metrics the workers read, and the current statement. The window owns it through a shared
// pointer for its whole life and reads and writes these members through it; every worker
// holds a shared pointer too, so a window that closes while a worker still runs leaves the
// worker with its data and the worker touches no window (it only talks to the host, which
// drops messages to a window that is gone and answers -1 to requests).
//
// Rules: texts, the queue, the error list and the statement pointer change only under
// m_lock; the lock is never held across a driver call, a grid call or a sent request. Flags
// read across threads are atomic.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "connection/RecordsetOwner.h"
#include "exec/ExecBlocks.h"
#include "exec/ExecHost.h"
#include "exec/OutputFileNames.h"

class CRecordsetEx;
class CKVDatabase;

class QueryRunData : public std::enable_shared_from_this<QueryRunData>, public IRecordsetOwner {
 public:
  explicit QueryRunData(std::shared_ptr<IExecHost> host);
  ~QueryRunData();
  QueryRunData(const QueryRunData&) = delete;
  QueryRunData& operator=(const QueryRunData&) = delete;

  IExecHost& Host() const { return *m_host; }

  // The blocks back to their defaults, every back pointer to this run data (the two native-SQL
  // flags keep their values).
  void ResetExecParams();

  // Switches the window into an execute-and-save run with the export settings of `record`
  // (its first seven fields; the command line fills one, the export dialog's choices are put
  // into one). Null copies nothing. Returns true when results in text had to be switched on
  // for the run, which the window then switches off again at the run's end.
  bool SetExportOptions(const ExportOptions* record);

  // --- the window's lock (recursive, as the window's critical section is)
  mutable std::recursive_mutex m_lock;
  using Guard = std::lock_guard<std::recursive_mutex>;

  // --- parameter blocks
  QueryContext m_queryContext;
  BatchSplitParams m_splitParams;
  CancelParams m_cancelParams;
  ExportOptions m_exportOptions;

  // --- execute-and-save runs (exec/SaveResults.h)
  int m_nResultSetsSaved = 0;        // files saved so far in the run; under m_lock
  std::set<int> m_numericColumns;    // numeric columns of the last delimited file; under m_lock
  bool m_bAppendStartTime = false;   // output names carry the run's start time (command line)
  BatchStartTime m_batchStart;       // the run's start time
  std::atomic<bool> m_bTextModeForcedBySave{false};  // text mode switched on for this save run

  // --- output of the run (under m_lock)
  std::string m_strMessages;
  std::string m_strTextResults;
  int m_nErrorTagCount = 0;
  std::list<std::pair<std::string, int>> m_errorBatches;  // tagged error text, batch position
  std::deque<std::string> m_batchQueue;

  // Appends `text` to the messages (or, with `toTextResults`, the text results), after "\n\n"
  // when the target is not empty. Takes the lock.
  void AppendOutput(const std::string& text, bool toTextResults = false);
  // An execution error of the run: `text`, or "An unknown error has occurred." when null or
  // empty, into the text results in results-in-text mode, else into the messages.
  void ShowExecError(const std::string* text);
  void ClearBatchQueue();
  // Copies under the lock, for readers on other threads.
  std::string MessagesCopy() const;
  std::string TextResultsCopy() const;

  // --- the run's text and how it is split (written before the splitter starts)
  std::string m_strRunText;
  std::string m_strBatchSeparator = "GO";
  // MySQL definitions in text mode: the one column to write, without header (set by the
  // object explorer, emptied at run end); under m_lock.
  std::string m_strTextOutputColumn;
  bool m_bTextFromSelection = false;

  // --- run state
  std::atomic<bool> m_bExecuting{false};
  std::atomic<bool> m_bCanceled{false};
  std::atomic<bool> m_bCancelPending{false};
  std::atomic<bool> m_bFetching{false};
  std::atomic<bool> m_bInfoMessages{false};
  std::atomic<bool> m_bResultsInText{false};
  std::atomic<bool> m_bExecuteAndSave{false};
  std::atomic<bool> m_bTrimTrailingWsc{false};
  // The niceness the run's worker threads ask for (the window's thread priority).
  std::atomic<int> m_nThreadNiceness{0};
  std::atomic<bool> m_bRowLimit{false};
  std::atomic<int> m_nRowLimit{100};
  // Marks the run canceled and wakes the workers waiting for it (WaitForCancelAck).
  void SetCanceled();

  // --- connection facts the workers read (written on the UI thread while no batch runs)
  bool m_bDbmsFileMaker = false;
  bool m_bDbmsMySql = false;
  bool m_bUseSetParseOnly = false;
  bool m_bHasSQLRowCount = true;
  bool m_bMultipleResultSets = true;
  bool m_bHasSQLCancel = true;
  std::string m_strResourceWarning;

  // --- grid metrics (written by the grid-creation handler while the worker waits)
  std::atomic<int> m_nGridRowsPerPage{7};
  std::atomic<int> m_nGridColWidthLimit{7};
  std::atomic<int> m_nTwipsPerPixelX{15};
  std::atomic<bool> m_bHighDpi{false};

  // --- the connection and the current statement. The statement is shared: the cancel thread
  // takes a reference under the lock before it calls the driver, so the statement cannot
  // be freed under it; only the worker that runs it closes it.
  // Atomic for the same reason as a statement's pointer to it (LeaveConnection).
  std::atomic<CKVDatabase*> m_pDatabase{nullptr};
  std::unique_ptr<CKVDatabase> m_database2;  // per-batch second connection (FileMaker)
  std::shared_ptr<CRecordsetEx> m_pRecordset;  // under m_lock
  std::shared_ptr<CRecordsetEx> CurrentStatement() const;
  void SetCurrentStatement(std::shared_ptr<CRecordsetEx> statement);
  // Closes the current statement's cursor and forgets its handle (cancelling it first while
  // no result set is being fetched); the recordset stays and can be opened again. Called by
  // the worker that ran the statement, or on the UI thread while no worker runs.
  void CloseStatement();
  // Runs `call`, a driver call that executes something on the current statement (open,
  // prepare, direct execution, next result set), unless the run is already canceled; a cancel
  // that comes while it runs interrupts it in the driver. False when the call was skipped.
  // Either the cancel finds the call running, or the call finds the run canceled: a statement
  // is never cancelled in the driver while no call is running on it.
  bool RunCancellableCall(const std::function<void()>& call);
  // The cancel thread's step: cancels a call in progress in the driver (when `useDriverCancel`
  // and no result set is being fetched), then marks the run canceled.
  void CancelRunningCall(bool useDriverCancel);

  // The driver's binary literal affixes (set with the connection, while no run is active).
  BinaryLiteralAffixes m_binaryLiterals;

  // --- what the statement recordset needs of its owner
  bool IsExecuting() const override { return m_bExecuting.load(); }
  bool IsRunErrorShown() const override { return m_queryContext.bErrorShown.load(); }
  bool IsCancelPending() const override { return m_bCancelPending.load(); }
  bool TrimsMessageWhitespace() const override { return m_bTrimTrailingWsc.load(); }
  void EditMessageTarget(const std::function<void(std::string&)>& edit) override;
  void SetInfoMessagesAdded() override { m_bInfoMessages = true; }
  const BinaryLiteralAffixes& GetBinaryLiterals() const override { return m_binaryLiterals; }

  // --- threads of the run
  // Starts `body` on a new thread that keeps this run data alive; false when the thread could
  // not be created. Threads are never killed and never joined by the UI thread.
  bool StartThread(std::function<void()> body);
  // The window is closing: waits in the workers end at once and sent requests are the host's
  // business (-1). Set once, never cleared.
  void SetClosing();
  // What a closing window leaves to workers that still run (its connection, above all, which
  // their statements stand on): released when the last holder of the run data lets go, after
  // the statements.
  void LeaveToWorkers(std::shared_ptr<void> object);
  bool IsClosing() const { return m_bClosing.load(); }
  // Waits up to `timeout` for every thread started here to end; true when none runs.
  bool WaitForThreads(std::chrono::milliseconds timeout);
  // The window lets go of its connection while workers may still be inside the driver on it,
  // where any other call on it would wait for them: the connection (an object of its own now,
  // holding the handle) stays here, this run's statements point at it from now on, and it is
  // closed after them when the last holder of the run data lets go.
  void LeaveConnection(std::shared_ptr<CKVDatabase> connection);
  int RunningThreads() const { return m_nThreads.load(); }

  // Wakes waiters of m_bCanceled and of the thread count.
  std::condition_variable_any m_changed;

 private:
  std::shared_ptr<IExecHost> m_host;
  std::atomic<bool> m_bClosing{false};
  std::mutex m_callLock;  // orders a cancel against the start and end of a driver call
  bool m_bInCall = false;  // under m_callLock
  std::vector<std::shared_ptr<void>> m_leftToWorkers;  // under m_lock
  std::atomic<int> m_nThreads{0};
};
