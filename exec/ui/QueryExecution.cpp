/*
 * This code drives a run from the window's side. ExecuteQueryBatch resets the shared QueryRunData
 * and starts either one batch worker or the splitter, whose first batch arrives in OnNextBatch.
 * Every worker's end comes to OnGridBatchDone, which starts the next queued batch, starts
 * publishing, or finishes the run exactly once. Data shared with the workers is read and written
 * under m_lock or through atomics, while the plain m_b members here belong to the window's side. A
 * timer meanwhile updates the clock, watches memory and notices a cancel that gets no answer.
 */
#include "exec/ui/QueryExecution.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

#include "common/ErrorText.h"
#include "common/ResourceGuard.h"
#include "common/StringHelpers.h"
#include "exec/BatchSplitter.h"
#include "exec/CancelThread.h"
#include "exec/ErrorTags.h"
#include "exec/ExcelPublisher.h"
#include "exec/GridExecutor.h"
#include "exec/SaveResults.h"
#include "exec/SaveRunSteps.h"
#include "exec/TextExecutor.h"

namespace {
constexpr const char* kPleaseWait = "Please wait...";

// Calls into the window or panes go through here where the run's bookkeeping must go on: an
// exception from a repaint must not leave the run half finished. The failure itself is dropped.
template <class F>
void Guarded(F fn) {
  try {
    fn();
  } catch (...) {
  }
}

std::atomic<long long> g_cancelAnswerMs{10000};

constexpr const char* kCancelingText = "Attempting to cancel query batch...";
constexpr const char* kCancelUnansweredText =
    "The server does not answer the attempt to cancel the query batch.";

// The count is cut to 32 bits and wraps after about 49.7 days. Elapsed time stays right because
// the subtraction is unsigned: a start at 4294967000 and a reading of 704 give 1000 ms.
std::uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

QueryExecution::QueryExecution(std::shared_ptr<QueryRunData> data,
                               std::shared_ptr<ExecWindowHost> host, IRunWindow& window,
                               IRunPanes& panes)
    : m_data(std::move(data)), m_host(std::move(host)), m_window(window), m_panes(panes),
      m_timer(this, kTimerId) {
  Bind(wxEVT_TIMER, &QueryExecution::OnTimer, this, kTimerId);
  m_host->Attach(this);
}

QueryExecution::~QueryExecution() {
  // The timer stops and the host lets go of this object before its members are destroyed, so
  // neither calls into it afterwards.
  m_timer.Stop();
  m_host->Detach();
}

std::chrono::milliseconds QueryExecution::CancelAnswerTime() {
  return std::chrono::milliseconds(g_cancelAnswerMs.load());
}

void QueryExecution::SetCancelAnswerTime(std::chrono::milliseconds time) { g_cancelAnswerMs = time.count(); }

// --- commands

bool QueryExecution::CanExecute() const {
  // The splitter is tested as well as the run, since a run can end while the splitter has not yet
  // reported back.
  return !m_data->m_bExecuting.load() && !m_bSplitterRunning && m_bConnected && !m_bClosing;
}

bool QueryExecution::CanCancelQuery() const {
  // Publishing is canceled too: the files are whole by then, and what a cancel ends is the wait
  // for the desktop's program that opens the last one. A cancel the server does not answer may
  // be asked for again: the window then offers its way out once more.
  return m_bConnected && m_data->m_bExecuting.load() &&
         (!m_data->m_bCancelPending.load() || m_bCancelUnanswered);
}

void QueryExecution::SetStatus(const std::string& text) {
  // Stored before the window is told, so the text is kept even when showing it fails; the batch
  // steps save it and put it back.
  m_strStatusText = text;
  Guarded([&] { m_window.SetStatusText(text); });
}

std::string QueryExecution::GetQueryText() {
  int start = 0, end = 0;
  m_window.EditorSelection(start, end);
  // Equal ends mean no selection, so the whole text runs and positions count from 0. A selection
  // made backwards has its start after its end, hence the min below.
  if (start == end) {
    m_nSelectionStart = 0;
    m_data->m_bTextFromSelection = false;
    return m_window.EditorText();
  }
  m_nSelectionStart = std::min(start, end);
  m_data->m_bTextFromSelection = true;
  return m_window.EditorSelectedText();
}

void QueryExecution::ExecuteQueryBatch(bool parseOnly, bool nativeSql) {
  if (m_data->m_bExecuting.load() || m_bSplitterRunning || m_bClosing) return;
  std::string fatal;
  try {
    bool earlyTimer = false;
    std::string warning;
    // The clock has two ways to start. With a separator and enough memory it is only reset here,
    // and runs from the moment OnNextBatch brings the first batch. Without a separator, or when
    // memory is short, it starts early, before the text is fetched.
    if (!m_data->m_strBatchSeparator.empty() && CheckMemoryUsage(warning)) {
      StartExecTimer(false);
    } else {
      earlyTimer = true;
      m_window.SetMainStatus(kPleaseWait);
    }
    SetStatus(RunStatusText(parseOnly, nativeSql));
    m_panes.ClearResults(earlyTimer);
    m_bRunCompleted = false;
    m_data->m_bInfoMessages = false;
    StopExecTimer();
    {
      // The lock is taken in short blocks around the shared fields and is not held while the panes
      // and the window are called.
      QueryRunData::Guard guard(m_data->m_lock);
      m_data->m_errorBatches.clear();
      m_data->m_nErrorTagCount = 0;
      m_data->m_queryContext.strError.clear();
    }
    m_data->m_queryContext.bFatalGridError = false;
    m_data->m_queryContext.bMemoryStop = false;
    m_data->m_queryContext.bErrorShown = false;
    m_panes.SetMemoryStopShown(false);
    if (earlyTimer) StartExecTimer(true);
    if (!m_window.IsOutputVisible()) m_window.ShowOutputRow();
    m_panes.SetPageFileLimit(m_window.PageFileLimit());
    m_panes.SetCaption(m_data->m_bExecuteAndSave.load()  ? "Number of result sets saved: 0"
                       : m_data->m_bResultsInText.load() ? "Number of lines of text: 1"
                                                         : "Results grid #0 of 0; 0 row(s); 0 col(s)");
    {
      QueryRunData::Guard guard(m_data->m_lock);
      m_data->m_nResultSetsSaved = 0;
    }
    m_bPublishing = false;
    {
      QueryRunData::Guard guard(m_data->m_lock);
      m_data->m_strMessages.clear();
      m_data->m_strTextResults.clear();
    }
    m_panes.ClearMessagesShown();
    // From here CanExecute refuses a second run. The cancel flags are cleared next, so that a
    // cancel of the previous run cannot end this one.
    m_data->m_bExecuting = true;
    m_data->m_bCancelPending = false;
    m_bCancelUnanswered = false;
    m_data->m_bCanceled = false;
    m_data->m_bFetching = false;
    m_bRunHadError = false;
    m_strDatabaseError.clear();
    m_window.EnableCatalogCombo(false);
    Guarded([&] { m_window.RunStateChanged(); });

    // Checked again after the old results were cleared, which may have freed memory. If it is
    // still short, the run ends through OnGridBatchDone like any other, with the warning as its
    // output.
    warning.clear();
    if (!CheckMemoryUsage(warning)) {
      if (!earlyTimer) StartExecTimer(true);
      m_data->AppendOutput(warning, m_data->m_bResultsInText.load());
      OnGridBatchDone(1, -1);
      m_window.SetMainStatus("");
      return;
    }
    m_data->m_strRunText = GetQueryText();
    // A single space keeps the run text non-empty. Without a separator StartBatchThread trims it
    // to nothing and ends the run without error and without a worker.
    if (m_data->m_strRunText.empty()) m_data->m_strRunText = " ";
    m_window.RefreshDocumentTitle();

    if (m_data->m_strBatchSeparator.empty()) {
      StartBatchThread(m_data->m_strRunText, parseOnly, nativeSql);
    } else {
      // The run's own status is put aside while the splitter works, and OnNextBatch shows it
      // again.
      m_strStatusTextSaved = m_strStatusText;
      SetStatus("Cleaning up...");
      // Set before the splitter starts, so its callbacks find them in place. The first sends a
      // cancel to the splitter instead of a statement, the second blocks a new run until the
      // splitter reports, and the third tells who ends the run.
      m_bSplittingBatches = true;
      m_bSplitterRunning = true;
      m_bBatchHandedOver = false;
      m_data->m_splitParams.bParseOnly = parseOnly;
      m_data->m_splitParams.bNativeSql = nativeSql;
      m_data->m_splitParams.pFrame = m_data.get();
      if (!StartBatchSplitter(*m_data)) {
        wxBusyCursor wait;
        m_window.SetMainStatus(kPleaseWait);
        // No callback will come from a splitter that did not start, so its flags are taken back
        // here and the run is ended by hand.
        m_bSplittingBatches = false;
        m_bSplitterRunning = false;
        m_panes.DestroyResultGrids();
        if (!earlyTimer) StartExecTimer(true);
        ShowExecError(nullptr);
        OnGridBatchDone(1, -1);
      }
    }
  } catch (const std::exception& e) {
    // An exception with an empty text still needs a message; long ones are cut to 520 characters.
    fatal = *e.what() ? std::string(e.what()).substr(0, 520) : "Fatal error.";
  } catch (...) {
    fatal = GetLastErrorMessage();
    if (fatal.empty()) fatal = "Fatal error.";
  }
  Guarded([&] { m_window.SetMainStatus(""); });
  if (!fatal.empty()) m_window.ShowStopMessage(fatal);
}

std::string QueryExecution::RunStatusText(bool parseOnly, bool nativeSql) const {
  if (parseOnly) return "Parsing query batch...";
  if (nativeSql) return "Retrieving native SQL...";
  // Asked after parse-only and native SQL, so those two name what they do even in a save run.
  if (m_data->m_bExecuteAndSave.load()) {
    // The file named is the one the user will open: the workbook when it is published.
    const ExportOptions& o = m_data->m_exportOptions;
    if (o.nFormat == 2 && o.bPublishHtml) return "Executing query batch and publishing '" + o.strPath + "' ...";
    if (o.nFormat == 1 && o.bPublishExcel)
      return "Executing query batch and publishing '" + WorkbookPathFor(o.strPath) + "' ...";
    return "Executing query batch and saving '" + o.strPath + "' ...";
  }
  return "Executing query batch...";
}

// False means that a worker could not be started; the error has then been written and
// OnGridBatchDone called. An empty batch counts as started, although it needs no worker.
bool QueryExecution::StartBatchThread(const std::string& batch, bool parseOnly, bool nativeSql) {
  std::optional<wxBusyCursor> wait;
  if (batch.size() > 25000) {
    wait.emplace();
    m_window.SetMainStatus(kPleaseWait);
  }
  bool started = true;
  if (!nativeSql) m_data->CloseStatement();
  const std::string text = Trim(batch);
  // Done before the empty test, because the batch's start position is what error tags refer to,
  // also for a worker that fails to start.
  LocateBatchInEditor(text);
  if (text.empty()) {
    // An empty batch is finished at once without error. Since OnGridBatchDone takes the next one
    // from the queue, empty batches between separators are passed over.
    OnGridBatchDone(0, -1);
  } else {
    QueryContext& q = m_data->m_queryContext;
    q.strBatch = text;
    q.bParseOnly = parseOnly;
    q.bNativeSql = nativeSql;
    q.pFrame = m_data.get();
    {
      // A worker fills these three, so they are emptied under the lock before the new one starts.
      // The previous batch's strError would otherwise stop the run after this batch.
      QueryRunData::Guard guard(m_data->m_lock);
      q.pGrid.reset();
      q.strError.clear();
      q.nGridRows = 0;
    }
    q.bFatalGridError = false;
    q.bMemoryStop = false;
    q.bErrorShown = false;
    q.bGridFilled = 0;
    // The save run is tested first, because it can have text mode switched on too and would
    // otherwise go to the text worker.
    if (m_data->m_bExecuteAndSave.load()) {
      // A save run hands the batch to the save worker through the export settings.
      ExportOptions& o = m_data->m_exportOptions;
      o.strBatch = text;
      o.nBatchStart = q.nBatchStart;
      o.pFrame = m_data.get();
      started = StartSaveBatchWorker(*m_data);
    } else if (m_data->m_bResultsInText.load()) {
      started = StartTextBatchWorker(*m_data);
    } else {
      started = StartGridBatchWorker(*m_data);
    }
    if (!started) {
      // The worker left no completion, so its error is written here, tagged with the batch's
      // start, and the run goes on or ends through OnGridBatchDone.
      std::string error = GetLastErrorMessage();
      if (error.empty()) error = kUnknownErrorText;
      {
        QueryRunData::Guard guard(m_data->m_lock);
        std::string& target =
            m_data->m_bResultsInText.load() ? m_data->m_strTextResults : m_data->m_strMessages;
        if (!target.empty()) target += "\n\n";
        target += TagErrorText(error, m_data.get(), q.nBatchStart);
      }
      OnGridBatchDone(1, -1);
    }
  }
  Guarded([&] { m_window.SetMainStatus(""); });
  return started;
}

void QueryExecution::LocateBatchInEditor(const std::string& batch) {
  // Every line end counts, whatever the editor holds.
  std::string line = TrimRight(batch.substr(0, batch.find_first_of("\r\n")));
  // Only the first line is searched for, since the editor's line ends may differ from the batch's.
  // The search begins after the previous batch, so a repeated statement is matched with its own
  // place.
  const int found = line.empty() ? -1 : m_window.FindInEditor(line, m_nSelectionStart);
  if (found >= 0) {
    m_data->m_queryContext.nBatchStart = found;
    // The next search skips this batch, the separator and one more character: a batch of 16 found
    // at 40 with a separator of 2 moves the start to 40 + 16 + 2 + 1 = 59.
    m_nSelectionStart = found + static_cast<int>(batch.size()) +
                        static_cast<int>(m_data->m_strBatchSeparator.size()) + 1;
  } else {
    // Not found: errors refer to where the search began, and that start is kept for the next
    // batch.
    m_data->m_queryContext.nBatchStart = m_nSelectionStart;
  }
}

void QueryExecution::ShowExecError(const std::string* text) { m_data->ShowExecError(text); }

void QueryExecution::AppendErrorMessage(const std::string& text) {
  QueryRunData::Guard guard(m_data->m_lock);
  // Text mode has one stream for results and errors; grid mode keeps errors with the messages.
  std::string& target =
      m_data->m_bResultsInText.load() ? m_data->m_strTextResults : m_data->m_strMessages;
  if (!target.empty()) target += "\n\n";
  std::string copy = text;
  target += TagErrorText(copy, m_data.get(), m_data->m_queryContext.nBatchStart);
}

// --- completions

void QueryExecution::OnBatchSplitDone(int error) {
  // Once the first batch runs, its worker's completion ends the run; ending it here as well
  // would finish the run under a worker that still runs.
  if (!m_bBatchHandedOver && (error || m_data->m_bCanceled.load())) {
    Guarded([&] { m_panes.DestroyResultGrids(); });
    OnGridBatchDone(error, -1);
  } else if (error) {
    // A splitter that fails after the handover just marks the run. Queued batches then stop if
    // m_bStopOnError is set, and the final status speaks of errors.
    m_bRunHadError = true;
  }
  // Cleared after the run may have been finished above, so a new run is not accepted before that
  // is over.
  m_bSplittingBatches = false;
  m_bSplitterRunning = false;
}

long QueryExecution::OnNextBatch(const std::string& batch) {
  // From here on a cancel goes to the batch's statement, not only to the splitter.
  m_bSplittingBatches = false;
  // OnBatchSplitDone reads this: from now on the worker's completion ends the run. Later batches
  // do not come through here but are taken from the queue by OnGridBatchDone.
  m_bBatchHandedOver = true;
  Guarded([&] { m_panes.DestroyResultGrids(); });
  SetStatus(m_strStatusTextSaved);
  m_strStatusTextSaved.clear();
  // The clock starts here, so the time spent until the first batch was found is not counted.
  StartExecTimer(true);
  return StartBatchThread(std::string(batch), m_data->m_splitParams.bParseOnly,
                          m_data->m_splitParams.bNativeSql)
             ? 0
             : -1;
}

bool QueryExecution::PopNextBatch(std::string& batch) {
  std::string warning;
  // Memory is checked before the queue is touched. When it is short and nothing was waiting, the
  // run simply ends and no warning is written.
  if (!CheckMemoryUsage(warning)) {
    // The batches left unrun make the run one with errors, and the reason is told: a run that
    // stopped short is no completed run.
    bool unrun;
    {
      QueryRunData::Guard guard(m_data->m_lock);
      unrun = !m_data->m_bCanceled.load() && !m_data->m_strBatchSeparator.empty() &&
              !m_data->m_batchQueue.empty();
    }
    if (unrun) {
      m_bRunHadError = true;
      m_data->AppendOutput(warning.empty() ? std::string(kUnknownErrorText) : warning,
                           m_data->m_bResultsInText.load());
    }
    return false;
  }
  batch.clear();
  QueryRunData::Guard guard(m_data->m_lock);
  if (m_data->m_bCanceled.load() || m_data->m_strBatchSeparator.empty() ||
      m_data->m_batchQueue.empty())
    return false;
  // Test, move and pop happen under one lock, so the queue cannot change between them.
  batch = std::move(m_data->m_batchQueue.front());
  m_data->m_batchQueue.pop_front();
  return true;
}

bool QueryExecution::StartNextBatch(const std::string& batch, bool parseOnly, bool nativeSql,
                                    int error) {
  Guarded([&] { m_panes.ShowCurrentResultsGrid(); });
  // The batch just finished may have switched the database or the session's options; the
  // next one, and what the window generates meanwhile, must see that now, not at the run's
  // end (which a later failing batch may never reach in order). The worker is done with the
  // connection here, so the window may ask it.
  const QueryContext& q = m_data->m_queryContext;
  const bool save = m_data->m_bExecuteAndSave.load();
  if (save || !(q.bParseOnly || q.bNativeSql)) {
    // Copied now, because StartBatchThread below overwrites strBatch with the next batch. A save
    // run takes it from the export settings.
    const std::string finished = save ? m_data->m_exportOptions.strBatch : q.strBatch;
    std::string failure;
    Guarded([&] { failure = m_window.FollowBatch(finished, error == 0 && !nativeSql); });
    // The first failure is kept and told when the run finishes; later ones do not replace it.
    if (m_strDatabaseError.empty()) m_strDatabaseError = failure;
  }
  return StartBatchThread(batch, parseOnly, nativeSql);
}

// Called when a worker or the publisher ends, and directly when a batch was empty or could not
// start. It may therefore be entered again from within itself, through StartNextBatch. The second
// argument is not used.
void QueryExecution::OnGridBatchDone(int error, long) {
  std::optional<wxBusyCursor> wait;
  {
    QueryRunData::Guard guard(m_data->m_lock);
    if (!m_data->m_queryContext.strError.empty()) wait.emplace();
  }
  // While the window closes nothing more is started or shown.
  if (m_bClosing) return;
  QueryContext& q = m_data->m_queryContext;
  bool continues = false;
  // Remembered over the whole run: one failed batch makes the final status one with errors, even
  // when later batches succeed.
  if (error == 1) m_bRunHadError = true;
  if (!m_panes.MemoryStopShown()) {
    std::string next;
    // The batch is taken from the queue before it is decided whether it runs. If it does not, it
    // is dropped, and ClearBatchQueue below drops the others.
    if (PopNextBatch(next)) {
      next = Trim(next);
      const bool canceled = m_data->m_bCanceled.load();
      // A syntax check goes on after a faulty batch, so one run reports the errors of every batch;
      // a cancel is what ends it early.
      if (q.bParseOnly) {
        if (!canceled) continues = StartNextBatch(next, q.bParseOnly, q.bNativeSql, error);
      } else if (canceled || q.bAdoxDefinition.load()) {
      } else if (std::string e = [&] {
                   QueryRunData::Guard guard(m_data->m_lock);
                   return q.strError;
                 }();
                 !m_data->m_bResultsInText.load() && !e.empty()) {
        if (q.bFatalGridError.load()) Guarded([&] { m_panes.HideResultGrids(); });
      } else if (m_bRunHadError && m_bStopOnError) {
      } else {
        continues = StartNextBatch(next, q.bParseOnly, q.bNativeSql, error);
      }
    }
  }
  // The saved files of an error-free save run are published before the run ends; the
  // publisher's completion comes back here.
  if (!continues && !m_bRunCompleted &&
      ShouldPublishSavedFiles(*m_data, m_bRunHadError, continues, m_panes.MemoryStopShown())) {
    // The run's first words named the file its name was given for; what is published is the
    // run's last file, whose name the run made (a second result set's, a time-stamped one).
    SetStatus(PublishingStatusText(m_data->m_exportOptions));
    if (StartPublishWorker(*m_data)) {
      m_bPublishing = true;
      continues = true;
    } else {
      // A publisher that does not start turns the run into one with errors, and since `continues`
      // stays false it is finished right below.
      m_bRunHadError = true;
      std::string text = GetLastErrorMessage();
      AppendErrorMessage(text.empty() ? std::string(kUnknownErrorText) : text);
    }
  }
  // The gate that lets the finishing part run once per run: a further completion, or the outer
  // call after a nested one has finished, returns here.
  if (continues || m_bRunCompleted) return;

  // Finishing the run.
  m_bRunCompleted = true;
  m_data->ClearBatchQueue();
  if (!q.bNativeSql && !m_data->m_bUseSetParseOnly && !q.bAdoxDefinition.load())
    m_data->CloseStatement();

  const bool canceled = m_data->m_bCanceled.load();
  const bool textMode = m_data->m_bResultsInText.load();
  // The database and SET options after the run. With batches, the earlier ones were followed
  // as they ended; the options follow the last batch only, which ran after them.
  const bool saveRun = m_data->m_bExecuteAndSave.load();
  if (saveRun || !(q.bParseOnly || q.bNativeSql || q.bAdoxDefinition.load())) {
    std::string setOptionsSql;
    // After an error the options text stays empty. Without a separator the whole run text was one
    // batch and is used; otherwise it is the last batch.
    if (!m_bRunHadError)
      setOptionsSql = m_data->m_strBatchSeparator.empty()
                          ? m_data->m_strRunText
                          : (saveRun ? m_data->m_exportOptions.strBatch : q.strBatch);
    std::string failure;
    Guarded([&] { failure = m_window.FollowRun(m_data->m_strRunText, setOptionsSql); });
    // A failure from FollowRun comes before one kept from an earlier batch. It is written only
    // when the run had no error so far, and it must be settled before the status is chosen below.
    if (failure.empty()) failure = m_strDatabaseError;
    if (!failure.empty() && !m_bRunHadError) {
      m_bRunHadError = true;
      m_data->AppendOutput(failure, textMode);
    }
  }
  m_strDatabaseError.clear();
  // The cancel is asked about first, so a canceled run is called canceled even if a batch had
  // failed before.
  if (canceled) {
    m_strStatusText = "Query batch canceled";
    m_data->AppendOutput("Query canceled by user.", textMode);
    if (m_bCancelUnanswered) {
      // The server answered after all, or the connection to it ended: the user is told which.
      std::string outcome;
      Guarded([&] { outcome = m_window.ConnectionAfterUnansweredCancel(); });
      if (!outcome.empty()) m_data->AppendOutput(outcome, textMode);
    }
  } else if (m_bRunHadError) {
    m_strStatusText = m_panes.MemoryStopShown()
                          ? "Memory exception occurred. Pending results and/or unexecuted "
                            "batches, if any, have been ignored."
                          : "Query batch completed with errors";
  } else {
    m_strStatusText = m_data->m_bInfoMessages.load() ? "Query batch completed with messages"
                                                     : "Query batch completed";
    // The lock lasts to the end of this branch. The success line is written only where nothing
    // else was: a run that produced text, messages or a grid needs none.
    QueryRunData::Guard guard(m_data->m_lock);
    if (textMode) {
      if (m_data->m_strTextResults.empty())
        m_data->m_strTextResults = "The command(s) completed successfully.";
    } else if (m_panes.GridCount() == 0 && m_data->m_strMessages.empty()) {
      m_data->m_strMessages = "The command(s) completed successfully.";
    }
  }

  if (!textMode) {
    Guarded([&] {
      // After a fatal grid error the grids are hidden instead of brought forward, and the messages
      // pane is then chosen on its own terms: no grid, or an error outside print preview.
      if (q.bFatalGridError.load())
        m_panes.HideResultGrids();
      else
        m_panes.ShowCurrentResultsGrid();
    });
    Guarded([&] {
      if (m_panes.CaptionIsMessages())
        m_panes.RefreshMessagesText();
      else if (m_panes.GridCount() == 0 || (m_bRunHadError && !m_window.IsInPrintPreview()))
        m_panes.ShowMessagesPane();
    });
  } else {
    // Results in text: the run's text goes into the view; a save run counts its files.
    Guarded([&] {
      // The text moves into the view unless the summary still needs it: a text that took the
      // memory there was has no room for a copy of itself.
      const bool keep = m_window.KeepsTextForSummary();
      std::string text;
      {
        QueryRunData::Guard guard(m_data->m_lock);
        if (keep)
          text = m_data->m_strTextResults;
        else
          text.swap(m_data->m_strTextResults);
      }
      // Without text the view is not touched and the caption counts 0 lines. Otherwise the count
      // is the one ShowTextResults returns.
      int lines = 0;
      if (!text.empty()) lines = m_panes.ShowTextResults(std::move(text));
      char caption[64];
      if (m_data->m_bExecuteAndSave.load()) {
        QueryRunData::Guard guard(m_data->m_lock);
        std::snprintf(caption, sizeof caption, "Number of result sets saved: %d",
                      m_data->m_nResultSetsSaved);
      } else {
        std::snprintf(caption, sizeof caption, "Number of lines of text: %d", lines);
      }
      m_panes.SetCaption(caption);
    });
  }
  // Retrieve Native SQL switched text mode on for its run only.
  if (m_bTextModeForcedByNativeSql) {
    // Reset only now: the parts above still had to treat the run as one in text mode.
    m_data->m_bResultsInText = false;
    m_bTextModeForcedByNativeSql = false;
  }
  // A save run ends here: the next run is an ordinary one again.
  if (m_data->m_bExecuteAndSave.load()) {
    m_data->m_bExecuteAndSave = false;
    m_data->m_exportOptions.strPath.clear();
    // Text mode is taken back only if the save run had switched it on; a user who works in text
    // mode keeps it.
    if (m_data->m_bResultsInText.load() && m_data->m_bTextModeForcedBySave.load()) {
      m_data->m_bResultsInText = false;
      m_data->m_bTextModeForcedBySave = false;
    }
  }
  m_bPublishing = false;
  Guarded([&] {
    std::string e;
    {
      QueryRunData::Guard guard(m_data->m_lock);
      e = q.strError;
    }
    // Tested before bErrorShown is cleared below, since that flag tells whether the error has been
    // shown already.
    if (!e.empty() && !q.bErrorShown.load()) m_panes.SelectErrorText();
  });

  m_bSplittingBatches = false;
  // The flag falls after the output is complete, so no new run can clear the results while they
  // are being shown. The cancel flags and the row limit go with it, leaving nothing for the next
  // run to inherit.
  m_data->m_bExecuting = false;
  m_data->m_bCancelPending = false;
  m_bCancelUnanswered = false;
  {
    QueryRunData::Guard guard(m_data->m_lock);
    q.pGrid.reset();
    q.nGridRows = 0;
  }
  m_strStatusTextSaved.clear();
  m_data->m_bCanceled = false;
  m_data->m_bFetching = false;
  m_bRunHadError = false;
  m_data->m_bRowLimit = false;
  q.bAdoxDefinition = false;
  q.bMemoryStop = false;
  m_panes.SetMemoryStopShown(false);
  q.bErrorShown = false;
  m_window.EnableCatalogCombo(true);
  // The window is told after the state is reset, so that CanExecute already answers true when it
  // updates its buttons.
  Guarded([&] { m_window.SetStatusText(m_strStatusText); });
  Guarded([&] { m_window.RunStateChanged(); });
  // One last reading while the start tick is still this run's, then the timer stops and the shown
  // time stays.
  UpdateExecTime(nullptr);
  StopExecTimer();
  Guarded([&] { m_window.Beep(); });
  // Last of all, when nothing in this method touches the run any more.
  Guarded([&] { m_window.OnRunFinished(); });
}

// --- cancel

void QueryExecution::CancelQueryBatch() {
  // An earlier cancel had no answer: no second cancel is sent, and the window is told with true
  // that the user asked again. The timer passes false for its own first notice.
  if (m_bCancelUnanswered && m_data->m_bExecuting.load()) {
    Guarded([&] { m_window.CancelUnanswered(true); });
    return;
  }
  // While batches are split there is no statement to cancel, so the canceled flag is set directly
  // and no cancel thread is needed. OnBatchSplitDone then ends the run.
  if (m_bSplittingBatches) {
    Guarded([&] { SetStatus(kCancelingText); });
    m_cancelAsked = std::chrono::steady_clock::now();
    m_data->m_bCancelPending = true;
    m_data->SetCanceled();
    Guarded([&] { m_window.RunStateChanged(); });
    return;
  }
  if (CanCancelQuery()) {
    Guarded([&] { SetStatus(kCancelingText); });
    // Thread priorities are left to the system; the cancel thread only calls the driver.
    // The request is pending before the driver can answer the cancel, so a worker that gets
    // the driver's error at once waits for the cancel instead of reporting the error.
    m_cancelAsked = std::chrono::steady_clock::now();
    m_data->m_bCancelPending = true;
    // Without a thread no cancel was sent. Taking the request back lets CanCancelQuery allow
    // another try and keeps the timer from waiting for an answer.
    if (!StartCancelThread(*m_data)) m_data->m_bCancelPending = false;
    Guarded([&] { m_window.RunStateChanged(); });
  }
}

// Nothing is left to do here: the run ends when the worker's own completion reaches
// OnGridBatchDone.
void QueryExecution::OnCancelDone() {}

// --- timer and progress

void QueryExecution::StartExecTimer(bool start) {
  // With false the clock is only set to zero and left standing; with true it also starts to run.
  m_timer.Stop();
  if (start) {
    m_startTick = TickCount();
    m_timer.Start(kTimerMs);
  }
  if (!m_bMsAccuracy) m_strExecTimeMs = ".000";
  m_strExecTime = m_bMsAccuracy ? "Exec time: 00:00:00.000" : "Exec time: 00:00:00";
  Guarded([&] { m_window.SetExecTimeText(m_strExecTime); });
}

void QueryExecution::StopExecTimer() { m_timer.Stop(); }

// For 93784250 ms the whole seconds are 93784: 1 day, then 26 % 24 = 2 hours, 3 minutes and 4
// seconds, so "Exec time: 1 day(s) 02:03:04", with ".250" added when milliseconds are wanted. Days
// appear only when there are some.
std::string QueryExecution::FormatExecTime(std::uint32_t elapsedMs, bool ms, std::string* msPart) {
  const double seconds = static_cast<double>(elapsedMs) / 1000.0;
  const auto whole = static_cast<std::uint32_t>(seconds);
  const unsigned days = whole / 86400, hours = (whole / 3600) % 24, minutes = (whole / 60) % 60,
                 secs = whole % 60;
  char text[96];
  if (days > 0)
    std::snprintf(text, sizeof text, "Exec time: %u day(s) %02u:%02u:%02u", days, hours, minutes,
                  secs);
  else
    std::snprintf(text, sizeof text, "Exec time: %02u:%02u:%02u", hours, minutes, secs);
  std::string result = text;
  if (ms) {
    char fraction[32];
    // The rest is at most 0.999, so "%.3f" starts with "0" and dropping one character leaves the
    // point and three digits. The part is handed out so it can be put back later.
    std::snprintf(fraction, sizeof fraction, "%.3f", seconds - whole);
    const std::string part = std::string(fraction).substr(1);  // ".250"
    if (msPart) *msPart = part;
    result += part;
  }
  return result;
}

// A null text means that the time is measured now; a given text is shown as it is.
void QueryExecution::UpdateExecTime(const std::string* text) {
  if (text)
    m_strExecTime = *text;
  else
    m_strExecTime = FormatExecTime(TickCount() - m_startTick, m_bMsAccuracy, &m_strExecTimeMs);
  Guarded([&] { m_window.SetExecTimeText(m_strExecTime); });
}

void QueryExecution::SetMsAccuracy(bool on) {
  m_bMsAccuracy = on;
  // During a run the time is measured again in the new form. Afterwards the start tick says
  // nothing about the finished run, so its text is edited instead.
  if (m_data->m_bExecuting.load()) {
    UpdateExecTime(nullptr);
    return;
  }
  std::string text = m_strExecTime;
  if (on) {
    // Turning it off cuts "00:00:05.250" to "00:00:05", and turning it on again adds the kept
    // ".250". A run timed wholly without milliseconds gets ".000".
    if (!text.empty() && text.find('.') == std::string::npos) text += m_strExecTimeMs;
  } else {
    text = text.substr(0, text.find('.'));
  }
  UpdateExecTime(&text);
}

void QueryExecution::OnTimer(wxTimerEvent&) { OnTimerTick(); }

void QueryExecution::OnTimerTick() {
  if (!m_data->m_bExecuting.load()) return;
  UpdateExecTime(nullptr);
  // A cancel that has not ended the run in the time a server takes to answer one: the worker
  // is held inside the driver by a server that does not answer. The window is told once.
  if (m_data->m_bCancelPending.load() && !m_bCancelUnanswered && !m_bClosing &&
      std::chrono::steady_clock::now() - m_cancelAsked >= CancelAnswerTime()) {
    // Set before the window is told, so the notice comes once. It also makes CanCancelQuery true
    // again while the cancel is pending.
    m_bCancelUnanswered = true;
    Guarded([&] { SetStatus(kCancelUnansweredText); });
    Guarded([&] { m_window.RunStateChanged(); });
    Guarded([&] { m_window.CancelUnanswered(false); });
  }
  Guarded([&] { UpdateResultInfoPane(); });
  Guarded([&] {
    QueryContext& q = m_data->m_queryContext;
    // The memory watch is for a grid being filled: text mode, a stop already made and a run
    // without grids are left out, as is a batch that has failed or has no grid yet.
    if (m_data->m_bResultsInText.load() || q.bMemoryStop.load() || m_panes.GridCount() == 0)
      return;
    {
      QueryRunData::Guard guard(m_data->m_lock);
      if (!q.pGrid || !q.strError.empty()) return;
    }
    const int limit = m_window.PageFileLimit();
    if (PageFileUsageExceeds(GetPageFileUsage(), limit)) {
      QueryRunData::Guard guard(m_data->m_lock);
      // Set under the lock; the following ticks then return early and SetLowMemory is not called
      // again for this batch.
      q.bMemoryStop = true;
      m_window.SetLowMemory();
    }
  });
  Guarded([&] {
    // Text results are refreshed on every tick. In grid mode this happens only while the messages
    // are in view and no error is shown.
    if (m_data->m_bResultsInText.load() ||
        (m_panes.CaptionIsMessages() && !m_data->m_queryContext.bErrorShown.load()))
      m_panes.RefreshMessagesText();
  });
}

void QueryExecution::UpdateResultInfoPane() {
  if (!m_window.IsOutputVisible()) {
    m_window.SetResultInfoText("");
    return;
  }
  // The caption's own words tell which kind of count it holds, so a changed caption text in
  // ExecuteQueryBatch or OnGridBatchDone must be changed here too. Being a reference, it is not
  // read after SetCaption; the last line asks again.
  const std::string& caption = m_panes.Caption();
  if (caption.find("Number of lines of text:") != std::string::npos) {
    m_panes.SetCaption("Number of lines of text: " + std::to_string(m_panes.TextLineCount()));
  } else if (caption.find("Number of result sets saved:") != std::string::npos) {
    int saved;
    {
      QueryRunData::Guard guard(m_data->m_lock);
      saved = m_data->m_nResultSetsSaved;
    }
    m_panes.SetCaption("Number of result sets saved: " + std::to_string(saved));
  } else if (caption.find("Results grid #") != std::string::npos) {
    const std::string now = m_panes.CurrentGridCaption();
    // With no caption from the current grid the old one stays.
    if (!now.empty()) m_panes.SetCaption(now);
  }
  if (!m_panes.Caption().empty()) m_window.SetResultInfoText(m_panes.Caption());
}

// --- closing

bool QueryExecution::Shutdown(std::chrono::milliseconds wait) {
  // The order matters. m_bClosing comes first, so completions still on their way start nothing.
  // The cancel goes out next, then the channel and the data are told of the closing, and the host
  // is detached before the wait, so no worker can reach this object.
  m_bClosing = true;
  m_timer.Stop();
  if (m_data->m_bExecuting.load() && !m_data->m_bCancelPending.load()) {
    m_data->m_bCancelPending = true;
    // As in CancelQueryBatch, a cancel thread that does not start leaves no request pending. A
    // cancel already under way is not sent twice.
    if (!StartCancelThread(*m_data)) m_data->m_bCancelPending = false;
  }
  m_host->Channel()->BeginClosing();
  m_data->SetClosing();
  m_host->Detach();
  // The wait is limited, so the caller must look at the result: the destructor is not to assume
  // that the threads have ended.
  return m_data->WaitForThreads(wait);
}
