#pragma once
// The UI-thread side of running a query window's SQL: starting a run and its batches, the
// completions that decide whether the run goes on or ends, the cancel request, and the
// one-second timer that shows the execution time and progress and stops a fill when memory
// runs short. The query window owns one and forwards its commands and the engine's messages
// to it; what it needs of the window and of the lower pane it asks through two interfaces.
#include <sql.h>
#include <sqlext.h>

#include <wx/event.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "common/ResourceGuard.h"
#include "exec/ExecWindowHost.h"
#include "exec/QueryRunData.h"

// The lower pane of the window: the grid requests of the workers and the pane operations
// a run uses.
class IRunPanes {
 public:
  virtual ~IRunPanes() = default;
  virtual long OnCreateResultGrid(int columns) = 0;
  virtual long OnSetGridRows(std::int64_t rows, int memoryStop) = 0;
  virtual long OnResultGridFilled(int filled, GridStore* grid) = 0;
  virtual long OnShowResults() = 0;
  virtual void ClearAllResultGrids() = 0;
  virtual void HideResultGrids() = 0;
  virtual void ClearResults(bool destroy) = 0;
  virtual void DestroyResultGrids() = 0;
  virtual void ShowCurrentResultsGrid() = 0;
  virtual void ShowMessagesPane() = 0;
  virtual void RefreshMessagesText() = 0;
  virtual bool SelectErrorText() = 0;
  virtual int GridCount() const = 0;
  virtual const std::string& Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual bool CaptionIsMessages() const = 0;
  virtual bool MemoryStopShown() const = 0;
  virtual void SetMemoryStopShown(bool shown) = 0;
  virtual void ClearMessagesShown() = 0;
  virtual void SetPageFileLimit(int limit) = 0;
  // The caption of the grid shown (or of grid 1), with its rows now; empty when that grid
  // is not shown.
  virtual std::string CurrentGridCaption() const = 0;
  // Results in text: the run's text (given over) replaces the view's text and is shown; returns
  // the view's line count.
  virtual int ShowTextResults(std::string text) { return 0; }
  // Lines of the text the view shows.
  virtual int TextLineCount() const { return 0; }
};

// What a run needs of its query window (all on the UI thread).
class IRunWindow {
 public:
  virtual ~IRunWindow() = default;
  virtual std::string EditorText() = 0;
  virtual void EditorSelection(int& start, int& end) = 0;
  virtual std::string EditorSelectedText() = 0;
  // Position of `text` in the editor, searched forwards and case-sensitively from `from`;
  // -1 when it is not there.
  virtual int FindInEditor(const std::string& text, int from) = 0;
  // Status pane 0 (also its tip), the execution-time pane, the result-info pane.
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetExecTimeText(const std::string& text) = 0;
  virtual void SetResultInfoText(const std::string& text) = 0;
  virtual void SetMainStatus(const std::string& text) = 0;
  virtual void ShowStopMessage(const std::string& text) = 0;
  virtual bool IsOutputVisible() const = 0;
  virtual void ShowOutputRow() = 0;
  virtual bool IsInPrintPreview() const { return false; }
  virtual void RefreshDocumentTitle() {}
  virtual void EnableCatalogCombo(bool enable) {}
  virtual void SetLowMemory() {}
  // The end of a run: a beep when the user asked for one.
  virtual void Beep() {}
  // The page-file usage in percent above which a fill stops ("Check Memory Usage").
  virtual int PageFileLimit() const { return PageFileLimitForRun(true); }
  // The run started, a cancel was asked for, or the run ended.
  virtual void RunStateChanged() {}
  // An unattended run keeps its text results for the summary it logs when it ends.
  virtual bool KeepsTextForSummary() const { return false; }
  // A batch of the run ended and the next one is about to start: the window follows the
  // database the batch may have moved the connection to and, when `trackSetOptions`, the
  // options its SET statements chose. Returns the error text when the new database cannot
  // be shown.
  virtual std::string FollowBatch(const std::string& batch, bool trackSetOptions) { return {}; }
  // The same at the run's end: the database after the run's text, and the SET options of
  // `setOptionsSql` unless it is empty.
  virtual std::string FollowRun(const std::string& runText, const std::string& setOptionsSql) { return {}; }
  // The run has ended (after every step of its end); the window may close itself.
  virtual void OnRunFinished() {}
  // The server has not answered the run's cancel within the time it is given (once per
  // cancel), or the user asks to cancel again after that (`byUser`). The window offers a way
  // out; it must not replace the run from inside this call.
  virtual void CancelUnanswered(bool byUser) { (void)byUser; }
  // The run whose cancel went unanswered has ended after all: what became of the connection,
  // for the run's output (the window checks it; the workers are out of the driver now).
  virtual std::string ConnectionAfterUnansweredCancel() { return {}; }
};

class QueryExecution : public wxEvtHandler, public IExecWindow {
 public:
  // The timer's period and id.
  static constexpr int kTimerId = 1;
  static constexpr int kTimerMs = 1000;

  QueryExecution(std::shared_ptr<QueryRunData> data, std::shared_ptr<ExecWindowHost> host,
                 IRunWindow& window, IRunPanes& panes);
  ~QueryExecution() override;

  QueryRunData& Data() { return *m_data; }

  // --- commands
  void ExecuteQueryBatch(bool parseOnly, bool nativeSql);
  bool CanExecute() const;
  void CancelQueryBatch();
  bool CanCancelQuery() const;
  // The cancel has waited past CancelAnswerTime without the run ending: the server does not
  // answer it (a stopped or unreachable server keeps the worker inside the driver).
  bool IsCancelUnanswered() const { return m_bCancelUnanswered; }
  // How long a server has to answer a cancel before the window says it does not (10 s; tests
  // shorten it).
  static std::chrono::milliseconds CancelAnswerTime();
  static void SetCancelAnswerTime(std::chrono::milliseconds time);

  // --- steps of a run
  bool StartBatchThread(const std::string& batch, bool parseOnly, bool nativeSql);
  void LocateBatchInEditor(const std::string& batch);
  std::string GetQueryText();
  void ShowExecError(const std::string* text);
  bool PopNextBatch(std::string& batch);
  bool StartNextBatch(const std::string& batch, bool parseOnly, bool nativeSql, int error);
  void AppendErrorMessage(const std::string& text);

  // --- timer and progress
  void StartExecTimer(bool start);
  void StopExecTimer();
  bool IsTimerRunning() const { return m_timer.IsRunning(); }
  void UpdateExecTime(const std::string* text);
  void SetMsAccuracy(bool on);
  void OnTimerTick();
  void UpdateResultInfoPane();
  static std::string FormatExecTime(std::uint32_t elapsedMs, bool ms, std::string* msPart);

  // --- closing: no message or request reaches the window from now on; waits up to
  // `wait` for the workers and leaves any still running with their own data.
  bool Shutdown(std::chrono::milliseconds wait);

  // --- IExecWindow
  void OnBatchSplitDone(int error) override;
  void OnGridBatchDone(int error, long lParam) override;
  void OnTextBatchDone(int error, long lParam) override { OnGridBatchDone(error, lParam); }
  void OnSaveBatchDone(int error, long lParam) override { OnGridBatchDone(error, lParam); }
  void OnCancelDone() override;
  long OnCreateResultGrid(int columns) override { return m_panes.OnCreateResultGrid(columns); }
  long OnSetGridRows(std::int64_t rows, int memoryStop) override {
    return m_panes.OnSetGridRows(rows, memoryStop);
  }
  long OnResultGridFilled(int filled, GridStore* grid) override {
    return m_panes.OnResultGridFilled(filled, grid);
  }
  long OnNextBatch(const std::string& batch) override;
  long OnShowResults() override { return m_panes.OnShowResults(); }
  void ClearAllResultGrids() override { m_panes.ClearAllResultGrids(); }
  void HideResultGrids() override { m_panes.HideResultGrids(); }

  // --- state of the window's run
  const std::string& StatusText() const { return m_strStatusText; }
  const std::string& ExecTime() const { return m_strExecTime; }
  bool RunCompleted() const { return m_bRunCompleted; }
  // The splitter has not reported yet (a new run waits for it).
  bool IsSplitting() const { return m_bSplitterRunning; }
  bool IsPublishing() const { return m_bPublishing; }
  bool m_bStopOnError = false;  // "Do Not Exec Continuosly"
  bool m_bMsAccuracy = true;
  bool m_bConnected = true;     // the connection handle exists and the window is connected
  bool m_bClosing = false;
  // Retrieve Native SQL runs in text mode; its end switches text mode off again.
  bool m_bTextModeForcedByNativeSql = false;

 private:
  void SetStatus(const std::string& text);
  // Status pane 0 at the start of a run: what the run does, and the file a save run writes.
  std::string RunStatusText(bool parseOnly, bool nativeSql) const;
  void OnTimer(wxTimerEvent&);

  std::shared_ptr<QueryRunData> m_data;
  std::shared_ptr<ExecWindowHost> m_host;
  IRunWindow& m_window;
  IRunPanes& m_panes;
  wxTimer m_timer;
  std::chrono::steady_clock::time_point m_start;
  std::uint32_t m_startTick = 0;

  bool m_bRunCompleted = false;
  bool m_bRunHadError = false;
  bool m_bSplittingBatches = false;  // splitting, no batch handed over yet
  bool m_bSplitterRunning = false;   // until the splitter's report
  bool m_bPublishing = false;        // the publisher of a save run is running
  bool m_bBatchHandedOver = false;   // the splitter's first batch was started
  std::chrono::steady_clock::time_point m_cancelAsked;  // when the pending cancel was asked for
  bool m_bCancelUnanswered = false;
  // The first database a batch of this run moved to that the window could not show; the
  // run's end reports it.
  std::string m_strDatabaseError;
  int m_nSelectionStart = 0;
  std::string m_strStatusText;
  std::string m_strStatusTextSaved;
  std::string m_strExecTime;
  std::string m_strExecTimeMs = ".000";
};
