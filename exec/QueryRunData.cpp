/*
 * Holds the state a query run shares between its window and its worker threads, and keeps it
 * consistent. Two locks divide the work: m_lock covers the texts, the queue and the statement
 * pointer, while m_callLock orders a cancel against the start and end of a driver call. Where both
 * are needed, m_callLock is taken first. StartThread counts a worker in, and the worker counts
 * itself out and signals m_changed, on which WaitForThreads sleeps.
 */
#include "exec/QueryRunData.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "common/ErrorText.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"

QueryRunData::QueryRunData(std::shared_ptr<IExecHost> host) : m_host(std::move(host)) {
  ResetExecParams();
}

QueryRunData::~QueryRunData() {
  // Statements go before the connections they stand on.
  m_pRecordset.reset();
  m_database2.reset();
  // Must come after the statement reset, since LeaveConnection may have parked the statement's
  // connection here. Left to implicit destruction, this later-declared member would go before
  // m_pRecordset.
  m_leftToWorkers.clear();
}

void QueryRunData::LeaveToWorkers(std::shared_ptr<void> object) {
  Guard guard(m_lock);
  m_leftToWorkers.push_back(std::move(object));
}

void QueryRunData::LeaveConnection(std::shared_ptr<CKVDatabase> connection) {
  if (!connection) return;
  CKVDatabase* db = connection.get();
  // The raw pointers stay valid because moving the shared pointer below does not move the
  // connection object itself.
  m_pDatabase = db;
  if (std::shared_ptr<CRecordsetEx> statement = CurrentStatement()) statement->m_pDatabase = db;
  LeaveToWorkers(std::move(connection));
}

void QueryRunData::ResetExecParams() {
  QueryContext& q = m_queryContext;
  {
    Guard guard(m_lock);
    q.strError.clear();
    q.pGrid.reset();
    q.nGridRows = 0;
  }
  q.strBatch.clear();
  q.bFatalGridError = false;
  q.bParseOnly = false;
  q.pFrame = this;
  q.nBatchStart = 0;
  q.bGridFilled = 0;
  q.bAdoxDefinition = false;
  q.bMemoryStop = false;
  q.bErrorShown = false;

  m_splitParams.bParseOnly = false;
  m_splitParams.pFrame = this;
  m_cancelParams.pFrame = this;

  ExportOptions& e = m_exportOptions;
  e.nFormat = 1;
  e.strPath.clear();
  e.strQualifier = "\"";
  e.strDelimiter = ",";
  e.bColumnNames = true;
  e.bPublishExcel = false;
  e.bPublishHtml = false;
  e.strBatch.clear();
  e.pFrame = this;
  e.strLastTextFile.clear();
  e.strLastHtmlFile.clear();
  e.nColumns = -1;
  e.nLines = -1;
  e.nBatchStart = 0;
}

bool QueryRunData::SetExportOptions(const ExportOptions* record) {
  {
    Guard guard(m_lock);
    m_nResultSetsSaved = 0;
    m_numericColumns.clear();
  }
  m_bExecuteAndSave = true;
  ExportOptions& e = m_exportOptions;
  if (record != nullptr) {
    e.nFormat = record->nFormat;
    e.strPath = record->strPath;
    e.strQualifier = record->strQualifier;
    e.strDelimiter = record->strDelimiter;
    e.bColumnNames = record->bColumnNames;
    e.bPublishExcel = record->bPublishExcel;
    e.bPublishHtml = record->bPublishHtml;
  }
  e.strLastTextFile.clear();
  e.nColumns = e.nLines = -1;
  e.strLastHtmlFile.clear();
  // Execute-and-save runs always use the results-in-text machinery.
  if (m_bResultsInText.load()) return false;
  m_bResultsInText = true;
  return true;
}

void QueryRunData::AppendOutput(const std::string& text, bool toTextResults) {
  Guard guard(m_lock);
  std::string& target = toTextResults ? m_strTextResults : m_strMessages;
  if (!target.empty()) target += "\n\n";
  target += text;
}

void QueryRunData::ShowExecError(const std::string* text) {
  // On Linux a failed call leaves no per-thread error text worth showing here.
  std::string shown = (text != nullptr && !text->empty()) ? *text : kUnknownErrorText;
  AppendOutput(shown, m_bResultsInText.load());
}

void QueryRunData::ClearBatchQueue() {
  Guard guard(m_lock);
  m_batchQueue.clear();
}

std::string QueryRunData::MessagesCopy() const {
  Guard guard(m_lock);
  return m_strMessages;
}

std::string QueryRunData::TextResultsCopy() const {
  Guard guard(m_lock);
  return m_strTextResults;
}

// The flag is atomic, yet it is set under m_lock so that a waiter which has just tested it cannot
// fall asleep between the change and the notification.
void QueryRunData::SetCanceled() {
  {
    Guard guard(m_lock);
    m_bCanceled = true;
  }
  m_changed.notify_all();
}

std::shared_ptr<CRecordsetEx> QueryRunData::CurrentStatement() const {
  Guard guard(m_lock);
  return m_pRecordset;
}

void QueryRunData::SetCurrentStatement(std::shared_ptr<CRecordsetEx> statement) {
  std::shared_ptr<CRecordsetEx> old;
  {
    Guard guard(m_lock);
    old = std::move(m_pRecordset);
    m_pRecordset = std::move(statement);
  }
  // `old` is released here, outside the lock: freeing a statement calls the driver.
}

// Cancel and Close have separate try blocks, so a failed cancel still lets the cursor be closed.
// The local reference keeps the statement alive throughout.
void QueryRunData::CloseStatement() {
  std::shared_ptr<CRecordsetEx> statement = CurrentStatement();
  if (!statement || !statement->IsOpen()) return;
  try {
    if (!m_bFetching.load()) statement->Cancel();
  } catch (...) {
  }
  try {
    statement->Close();
  } catch (...) {
  }
}

bool QueryRunData::RunCancellableCall(const std::function<void()>& call) {
  {
    // Testing the cancel flag and announcing the call form one step under m_callLock. The lock is
    // then released, because holding it during the call would keep CancelRunningCall out until the
    // call had ended.
    std::lock_guard<std::mutex> guard(m_callLock);
    if (m_bCanceled.load()) return false;
    m_bInCall = true;
  }
  try {
    call();
  } catch (...) {
    // A throwing call must also clear the flag, or a later cancel would reach the driver with no
    // call running. The exception goes on to the caller.
    std::lock_guard<std::mutex> guard(m_callLock);
    m_bInCall = false;
    throw;
  }
  std::lock_guard<std::mutex> guard(m_callLock);
  m_bInCall = false;
  return true;
}

void QueryRunData::CancelRunningCall(bool useDriverCancel) {
  // Held until the run is marked canceled, so no new call can start in between. A call that
  // finishes meanwhile waits here for the driver's cancel to return.
  std::lock_guard<std::mutex> guard(m_callLock);
  try {
    if (useDriverCancel && m_bInCall && !m_bFetching.load()) {
      // A reference taken under the window's lock: the worker may replace or close the
      // statement meanwhile, but cannot free it under this call.
      std::shared_ptr<CRecordsetEx> statement = CurrentStatement();
      if (statement && statement->IsOpen()) statement->Cancel();
    }
  } catch (...) {
  }
  SetCanceled();
}

void QueryRunData::EditMessageTarget(const std::function<void(std::string&)>& edit) {
  Guard guard(m_lock);
  edit(m_bResultsInText.load() ? m_strTextResults : m_strMessages);
}

bool QueryRunData::StartThread(std::function<void()> body) {
  std::shared_ptr<QueryRunData> self = shared_from_this();
  // Counted before the thread exists, so WaitForThreads cannot see zero while one is starting. A
  // failed start takes the count back.
  m_nThreads.fetch_add(1);
  try {
    std::thread([self, body = std::move(body)]() mutable {
      // Best effort: without the right to raise a thread's priority the thread runs at normal.
      if (const int nice = self->m_nThreadNiceness.load(); nice != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
      body();
      body = nullptr;  // whatever it captured goes before the count says the thread is done
      {
        Guard guard(self->m_lock);
        self->m_nThreads.fetch_sub(1);
      }
      // The captured self still holds the run data here, so m_changed outlives this notification
      // even when the window has already let go.
      self->m_changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    m_nThreads.fetch_sub(1);
    return false;
  }
  return true;
}

void QueryRunData::SetClosing() {
  {
    Guard guard(m_lock);
    m_bClosing = true;
  }
  m_changed.notify_all();
}

bool QueryRunData::WaitForThreads(std::chrono::milliseconds timeout) {
  std::unique_lock<std::recursive_mutex> lock(m_lock);
  // The wait releases one level of the recursive lock, which ending threads need to lower the
  // count. A caller already holding m_lock would block them until the timeout.
  return m_changed.wait_for(lock, timeout, [this] { return m_nThreads.load() == 0; });
}
