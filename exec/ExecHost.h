#pragma once
// What the workers of a run need of their query window: the ten thread messages, the few
// grid operations they ask the window for, and text measuring for column widths. The query
// window implements it; headless tests implement it with a recording host.
//
// Posted calls queue the message for the UI thread and return at once; a message to a window
// that is gone is dropped. Sent calls run the window's handler on the UI thread while the
// worker waits, and return its result; they return -1 at once when the window is closing, so
// a worker never waits on a window that will not answer.
#include <cstdint>
#include <string>
#include <string_view>

class GridStore;

class IExecHost {
 public:
  virtual ~IExecHost() = default;

  // --- posted (the worker's last act for a batch or a split)
  virtual void PostBatchSplitDone(int error) = 0;           // WM_BATCHSPLITDONE, lParam -1
  virtual void PostGridBatchDone(int error) = 0;            // WM_GRIDBATCHDONE, lParam -1
  virtual void PostTextBatchDone(int error) = 0;            // WM_TEXTBATCHDONE, lParam 0
  virtual void PostSaveBatchDone(int error, long lParam) = 0;  // WM_SAVEBATCHDONE
  virtual void PostCancelDone() = 0;                        // WM_CANCELDONE

  // --- sent
  // A grid of `columns` columns (result columns + 1) for the next result set: 0 when created
  // (the handler then leaves its store in QueryContext::pGrid), -1 when refused.
  virtual long SendCreateResultGrid(int columns) = 0;
  // The grid being filled gets `rows` rows, header row included; `memoryStop` 1 when the
  // page-file stop is already set. 0 done, -1 failed (the reason is in QueryContext::strError).
  virtual long SendSetGridRows(std::int64_t rows, int memoryStop) = 0;
  // 0: the grid's widths are about to be set (redraw off); 1: the grid is complete (redraw on,
  // registered, and shown when it is the run's first).
  virtual long SendResultGridFilled(int filled, GridStore* grid) = 0;
  // The first batch of a split run: 0 when its worker started (or it was empty), else -1.
  virtual long SendNextBatch(const std::string& batch) = 0;
  // Show the messages after a failed or stopped step.
  virtual long SendShowResults() = 0;
  // Empty every result grid of the window / hide them all.
  virtual void ClearAllResultGrids() = 0;
  virtual void HideResultGrids() = 0;

  // --- any thread
  // Width in pixels of the first `chars` characters of a UTF-8 text in the grid's font; when
  // `chars` is one more than the text's characters, one more character's width is added.
  virtual int MeasureGridText(std::string_view text, int chars) = 0;
};
