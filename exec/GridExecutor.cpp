/*
 * Runs one batch on a worker thread and copies its result sets into grids that the UI thread
 * creates and sizes. ExecuteBatchThread opens the batch, FetchResultsIntoGrids walks the result
 * sets, and HandleResultSet stores rows whole, asking the host for more grid rows as it goes.
 * Failures travel up as exceptions and become message text in the worker, whose closing steps run
 * in all cases and end with the done message. Texts, counters and the grid pointer shared with the
 * UI thread are guarded by the frame's lock; the cancel flag is polled between steps.
 */
#include "exec/GridExecutor.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/ErrorText.h"
#include "common/FileHelpers.h"
#include "common/ResourceGuard.h"
#include "common/StringHelpers.h"
#include "connection/KVDBException.h"
#include "connection/KVDatabase.h"
#include "connection/RecordsetEx.h"
#include "exec/ErrorTags.h"
#include "exec/QueryRunData.h"
#include "exec/WorkerSupport.h"

namespace {

using Guard = QueryRunData::Guard;

bool Canceled(const QueryRunData* frame) { return frame->m_bCanceled.load(); }

// A tagged error line in the messages; sets the batch's error flag.
void ReportBatchError(QueryContext* ctx, std::string text, GridFillState& fill) {
  QueryRunData* frame = ctx->pFrame;
  Guard guard(frame->m_lock);
  if (!frame->m_strMessages.empty()) frame->m_strMessages += "\n\n";
  frame->m_strMessages += TagErrorText(text, frame, ctx->nBatchStart);
  fill.error = 1;
}

void AppendMessageLine(QueryRunData* frame, const std::string& line) {
  Guard guard(frame->m_lock);
  if (!frame->m_strMessages.empty()) frame->m_strMessages += "\n\n";
  frame->m_strMessages += line;
}

// The counter includes the header row: a grid with 5 result rows has the value 6.
void SetGridRowsCounter(QueryContext* ctx, int rows) {
  Guard guard(ctx->pFrame->m_lock);
  ctx->nGridRows = rows;
}

// The copied reference keeps the grid alive in the worker even when the context's pointer is reset
// meanwhile.
std::shared_ptr<GridStore> GridBeingFilled(QueryContext* ctx) {
  Guard guard(ctx->pFrame->m_lock);
  return ctx->pGrid;
}

std::string ErrorTextCopy(QueryContext* ctx) {
  Guard guard(ctx->pFrame->m_lock);
  return ctx->strError;
}

// Carries the recorded text out of nested calls. The worker reports it only when strError is
// empty, so an error already reported is not shown twice.
[[noreturn]] void RaiseErrorText(QueryContext* ctx) { throw GridFailure{ErrorTextCopy(ctx)}; }

// A failed grid request: the handler has reported it; clear the grids when it was fatal.
[[noreturn]] void FailGridRequest(QueryContext* ctx) {
  if (ctx->bFatalGridError.load()) ctx->pFrame->Host().ClearAllResultGrids();
  RaiseErrorText(ctx);
}

// The format must take exactly one long long. Text beyond 95 characters is cut off.
std::string Format(const char* format, long long value) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The grid finishing steps share one pattern: finish when 0 < rows < one page.
void FinishWhenShort(QueryContext* ctx, GridFillState& fill, std::int64_t rows) {
  if (rows > 0 && rows < ctx->pFrame->m_nGridRowsPerPage.load()) FinishGridColumns(ctx, fill);
}

// Everything the loop keeps for one result set.
struct SetState {
  // Result rows stored whole, without the header row.
  std::int64_t written = 0;
  // Rows the grid has room for, header row included.
  std::int64_t capacity = 0;
};

// The memory stop set by the run's timer: keep the `rows` read whole, warn, end the batch. The
// row being read when the stop comes is dropped: part of a row is no row of the result.
void MemoryStopCheck(QueryContext* ctx, GridFillState& fill, GridStore& grid, std::int64_t rows) {
  if (!ctx->bMemoryStop.load()) return;
  QueryRunData* frame = ctx->pFrame;
  grid.AbandonRow();
  frame->Host().SendSetGridRows(rows + 1, 1);
  FinishWhenShort(ctx, fill, rows);
  {
    Guard guard(frame->m_lock);
    // Taken back before raising, so that one stop ends one batch. The cleanup that follows must
    // not run into it again.
    ctx->bMemoryStop = false;
  }
  RaiseErrorText(ctx);
}

// A cell the store could not take (memory): the grids are given up for the run.
[[noreturn]] void FailCellWrite(QueryContext* ctx, const std::string& reason) {
  QueryRunData* frame = ctx->pFrame;
  IExecHost& host = frame->Host();
  // The grids are hidden before anything is reported. An error text that already exists is kept,
  // as it names the earlier cause.
  host.HideResultGrids();
  if (ErrorTextCopy(ctx).empty()) {
    ReportFatalGridError(ctx, reason.empty() ? std::string(kUnknownErrorText) : reason);
    host.SendShowResults();
  }
  if (ctx->bFatalGridError.load()) host.ClearAllResultGrids();
  RaiseErrorText(ctx);
}

// Handles the current result set. Returns false when the whole loop must end (a canceled run
// at a statement without result columns).
bool HandleResultSet(QueryContext* ctx, GridFillState& fill, CRecordsetEx& rs, bool first) {
  QueryRunData* frame = ctx->pFrame;
  IExecHost& host = frame->Host();
  const short columns = rs.GetODBCFieldCount();

  // A statement such as an update has no columns: it leaves a row count line in the messages and
  // no grid. The loop then goes on to the next result unless the run was canceled.
  if (columns <= 0) {
    WriteRowCountLine(frame, rs, false);
    return !Canceled(frame);
  }

  // The first result set is taken as already standing on its first row, which is why it is tested
  // with IsBOF below. A later one needs this step to reach its first row.
  if (!first) rs.MoveNext();
  if (first) frame->m_bFetching = true;

  // The extra column is column 0, which holds the row numbers. A negative answer also comes from a
  // window that is gone.
  if (host.SendCreateResultGrid(columns + 1) < 0) RaiseErrorText(ctx);
  // The UI thread's handler is expected to have put the new grid into the context by the time the
  // request returns.
  std::shared_ptr<GridStore> grid = GridBeingFilled(ctx);
  if (!grid) throw GridFailure{};
  fill.grid = grid;
  WriteGridHeaders(ctx, *grid, rs, fill);

  SetState set;
  const bool limited = frame->m_bRowLimit.load();
  const int limit = frame->m_nRowLimit.load();
  // A row limit of 0 shows the result as empty although the statement was asked for one row.
  const bool empty = (first ? rs.IsBOF() : rs.IsEOF()) || (limited && limit == 0);
  if (empty) {
    // An empty result is shown as the header and one blank row, hence the count of 2. HasRows, not
    // `written`, later selects the "0 row(s)" message.
    grid->SetHasRows(0);
    set.written = 1;
    SetGridRowsCounter(ctx, 2);
    FinishGridColumns(ctx, fill);
  } else if (!Canceled(frame)) {
    if (host.SendSetGridRows(kFirstGridRows, 0) == -1) FailGridRequest(ctx);
    // Read back from the grid, because the count it has may differ from the count requested.
    set.capacity = grid->RowCount();
    if (Canceled(frame)) SetGridRowsCounter(ctx, 1);

    const int pageRows = frame->m_nGridRowsPerPage.load();
    const int widthLimit = frame->m_nGridColWidthLimit.load();
    const bool highDpi = frame->m_bHighDpi.load();
    std::string value, display;
    std::vector<int> rowWidths;
    while (!Canceled(frame) && !rs.IsEOF()) {
      // One grid row is the header: a capacity of 101 is full at 100 written rows. Larger steps
      // for large grids save requests to the UI thread.
      if (set.written >= set.capacity - 1) {
        set.capacity += set.written >= kLargeGridGrowth ? kLargeGridGrowth : kSmallGridGrowth;
        if (host.SendSetGridRows(set.capacity, 0) == -1) FailGridRequest(ctx);
        set.capacity = grid->RowCount();
      }
      // A row goes into the grid, and into its count, only once every value of it is read: a
      // cancel, a memory stop or a failed read in the middle of a row drops what was read of
      // it, so the grid never shows, nor counts, a row that is not in the result as it stands.
      const std::int64_t r = set.written + 1;
      // Column widths come from the first page alone, so later rows skip the measuring.
      const bool measured = r <= pageRows;
      // Widths are gathered per row and merged after EndRow, so that a dropped row does not widen
      // a column. Index 0, the row number column, stays unused.
      if (measured) rowWidths.assign(static_cast<std::size_t>(columns) + 1, 0);
      bool whole = true;
      grid->BeginRow();
      for (short c = 0; c < columns; ++c) {
        // Tested before and after the read, since the stop may come while a long value is being
        // fetched.
        MemoryStopCheck(ctx, fill, *grid, set.written);
        try {
          rs.GetFieldValue(c, value);
        } catch (const CDBException& e) {
          // True here means a real error, despite the name. The part row is dropped and the grid
          // cut to the whole rows plus header before the exception goes on to the worker.
          if (IsEmptyNoDataException(&e, value)) {
            grid->AbandonRow();
            host.SendSetGridRows(set.written + 1, 0);
            FinishWhenShort(ctx, fill, set.written);
            throw;
          }
          // an empty SQL_NO_DATA report: the value is empty
        }
        if (Canceled(frame)) {
          whole = false;
          break;
        }
        MemoryStopCheck(ctx, fill, *grid, set.written);
        // A long value is stored together with a short display text, and it is that text which is
        // measured and shown.
        const bool isLong = StoreLongCellValue(value, display);
        try {
          if (isLong)
            grid->AppendCell(value, display);
          else
            grid->AppendCell(value);
        } catch (const std::bad_alloc&) {
          // The open row is dropped first, as the failure path may clear the grids.
          grid->AbandonRow();
          FailCellWrite(ctx, kMemoryExceptionText);
        } catch (const std::length_error& e) {
          grid->AbandonRow();
          FailCellWrite(ctx, e.what());
        }
        if (measured) {
          const std::string_view shown = isLong ? std::string_view(display) : value;
          const int n = CellMeasureChars(CountChars(shown), widthLimit, highDpi);
          rowWidths[static_cast<std::size_t>(c) + 1] = host.MeasureGridText(shown, n);
        }
      }
      if (!whole) {
        grid->AbandonRow();
        break;
      }
      grid->EndRow();
      set.written = r;
      // The counter is an int while rows are counted in 64 bits, so it stops at the largest int.
      SetGridRowsCounter(ctx, static_cast<int>(std::min<std::int64_t>(r + 1, 0x7FFFFFFF)));
      if (measured) {
        for (int c = 1; c <= columns; ++c) {
          int& widest = fill.widths[c];
          widest = std::max(widest, rowWidths[static_cast<std::size_t>(c)]);
        }
      }
      // The first page is complete, so its widths are applied now, while the remaining rows are
      // still being fetched.
      if (r == pageRows) FinishGridColumns(ctx, fill);
      // Goes back to the loop test, which ends the loop without another call to the driver.
      if (Canceled(frame)) continue;
      // The limit is applied to the first result set only; later ones are read to their end.
      if (first && limited && r == limit) {
        SetGridRowsCounter(ctx, limit + 1);
        break;
      }
      try {
        rs.MoveNext();
      } catch (const CDBException&) {
        // The rows read so far are kept and counted in the messages when the window accepts the
        // new size. The error itself is reported by the worker.
        if (host.SendSetGridRows(r + 1, 0) == 0 && !Canceled(frame))
          AppendMessageLine(frame, Format("[%lld row(s) returned (application specific)]", r));
        FinishWhenShort(ctx, fill, r);
        throw;
      }
    }
    // Gives back the spare rows: 250 written rows leave 251 with the header.
    if (host.SendSetGridRows(set.written + 1, 0) == -1) FailGridRequest(ctx);
    FinishWhenShort(ctx, fill, set.written);
  }

  // A canceled run gets its final counter but no "returned" line, as the number would not be that
  // of the whole result.
  if (Canceled(frame) && grid->HasRows() != 0) {
    SetGridRowsCounter(ctx, static_cast<int>(std::min<std::int64_t>(set.written + 1, 0x7FFFFFFF)));
  } else if (grid->HasRows() == 0) {
    AppendMessageLine(frame, "[0 row(s) returned (application specific)]");
  } else {
    AppendMessageLine(frame,
                      Format("[%lld row(s) returned (application specific)]", set.written));
  }
  fill.grid.reset();
  return true;
}

}  // namespace

// --- the fetch loop

void FetchResultsIntoGrids(QueryContext* ctx, GridFillState& fill) {
  QueryRunData* frame = ctx->pFrame;
  if (Canceled(frame)) return;
  std::shared_ptr<CRecordsetEx> rs = frame->CurrentStatement();
  if (!rs) return;
  SetGridRowsCounter(ctx, 0);
  ctx->bGridFilled = 0;
  // A false result means that the run was canceled at a statement without columns, so no further
  // result set is asked for.
  if (!HandleResultSet(ctx, fill, *rs, true)) return;
  auto nextResultSet = [&] {
    bool more = false;
    // Moving to the next result set can block in the driver, so it goes through the wrapper that a
    // cancel can reach.
    frame->RunCancellableCall([&] { more = rs->FlushResultSet(); });
    return more;
  };
  while (!Canceled(frame) && frame->m_bMultipleResultSets && nextResultSet()) {
    {
      Guard guard(frame->m_lock);
      // The finished grid is let go before the next set starts. Otherwise the closing steps could
      // resize or finish the old grid if the next one is not created.
      ctx->pGrid.reset();
      ctx->nGridRows = 0;
    }
    ctx->bGridFilled = 0;
    // Must come before HandleResultSet, which relies on the field count and names of the new set.
    rs->DescribeColumns();
    if (!HandleResultSet(ctx, fill, *rs, false)) return;
  }
}

// Returns false for a short value and also when no key could be made; the caller then stores the
// value without a display text.
bool StoreLongCellValue(std::string_view value, std::string& display) {
  if (value.size() < kLongValueBytes) return false;
  try {
    std::string key;
    CreateGuidName(key);
    display = kLongValuePrefix + key;
  } catch (...) {
    return false;
  }
  return true;
}

void ReportFatalGridError(QueryContext* ctx, const std::string& text) {
  QueryRunData* frame = ctx->pFrame;
  const std::string snapshot = GetMemoryUsageSnapshot();  // taken before locking
  Guard guard(frame->m_lock);
  // The flag and the text are set under one lock. The non-empty strError also keeps the worker
  // from reporting the same failure again.
  ctx->bFatalGridError = true;
  ctx->strError = text + "\r\n\r\n[Application specific] Fatal error.";
  if (!snapshot.empty()) ctx->strError += "\r\n" + snapshot;
  ctx->strError += "\r\n\r\n" + frame->m_strResourceWarning;
  std::string copy = ctx->strError;
  if (!frame->m_strMessages.empty()) frame->m_strMessages += "\n\n";
  frame->m_strMessages += TagErrorText(copy, frame, ctx->nBatchStart);
}

// Returns true when the exception must be treated as an error. False is left for SQL_NO_DATA with
// both texts blank, and the value is then cleared, so that the cell is stored as empty.
bool IsEmptyNoDataException(const CDBException* e, std::string& value) {
  if (e == nullptr || e->m_nRetCode != SQL_NO_DATA) return true;
  std::string text = Trim(e->m_strError);
  if (text.empty()) text = Trim(e->m_strStateNativeOrigin);
  if (!text.empty()) return true;
  value.clear();
  return false;
}

// --- the worker

void ExecuteBatchThread(QueryContext* ctx) {
  QueryRunData* frame = ctx->pFrame;
  IExecHost& host = frame->Host();
  GridFillState fill;
  bool parseOnlySet = false;

  try {
    frame->CloseStatement();
    if (frame->m_bDbmsFileMaker) ReopenSecondConnection(frame);
    NormalizeBatchLineEnds(ctx->strBatch);

    if (ctx->bParseOnly) {
      // The flag is handed in as an argument so that its setting survives an exception, and
      // EndParseOnly below can still undo the mode.
      CheckBatchSyntax(frame, ctx->strBatch, parseOnlySet);
    } else {
      frame->m_bFetching = false;
      int maxRows = 0;
      if (frame->m_bRowLimit.load()) {
        // A maxRows of 0 is what OpenBatch gets when no limit is set, so a limit of 0 asks for one
        // row instead and HandleResultSet shows none. MySQL gets -1, and the fetch loop counts the
        // rows.
        if (frame->m_bDbmsMySql)
          maxRows = -1;
        else if (frame->m_nRowLimit.load() == 0)
          maxRows = 1;
        else
          maxRows = frame->m_nRowLimit.load();
      }
      std::shared_ptr<CRecordsetEx> rs = frame->CurrentStatement();
      if (!rs) throw std::runtime_error(kNotConnectedText);
      if (OpenBatch(frame, *rs, ctx->strBatch, maxRows)) FetchResultsIntoGrids(ctx, fill);
    }
  } catch (const CDBException& e) {
    // Waits before looking at the cancel flag, because the statement may fail from a cancel that
    // is still being acknowledged.
    WaitForCancelAck(frame);
    if (!Canceled(frame)) {
      std::string error = e.m_strError, state = e.m_strStateNativeOrigin;
      TidyDBErrorText(error, state);
      // An error that merely echoes a pending cancel turns the run into a canceled one and is not
      // shown as a failure.
      if (frame->m_bCancelPending.load() && IsCancelEcho(state))
        frame->SetCanceled();
      else
        ReportBatchError(ctx, FormatDBErrorMessage(error, state), fill);
    }
  } catch (const std::bad_alloc&) {
    if (!Canceled(frame)) ReportBatchError(ctx, kMemoryExceptionText, fill);
  } catch (const GridFailure& failure) {
    if (!Canceled(frame)) {
      // The error flag is set even if the text was already reported, so that the done message
      // still says the batch failed.
      fill.error = 1;
      if (ErrorTextCopy(ctx).empty()) ReportBatchError(ctx, failure.text, fill);
    }
  } catch (const std::exception& e) {
    if (!Canceled(frame)) ReportBatchError(ctx, e.what(), fill);
  } catch (...) {
    if (!Canceled(frame)) ReportBatchError(ctx, kUnknownErrorText, fill);
  }

  // The end of the batch runs whatever happened above; each step swallows its own failures.
  if (parseOnlySet) EndParseOnly(frame);
  try {
    if (Canceled(frame) || fill.error) {
      int rows;
      std::shared_ptr<GridStore> grid;
      bool noError;
      {
        Guard guard(frame->m_lock);
        rows = ctx->nGridRows;
        grid = ctx->pGrid;
        noError = ctx->strError.empty();
      }
      // Cuts spare rows left by an interrupted fetch. A count of 1 is the header alone, and a
      // recorded grid error leaves the size untouched.
      if (grid && rows > 1 && noError) host.SendSetGridRows(rows, 0);
    }
  } catch (...) {
  }
  try {
    // Covers results that ended before their widths were applied, such as a canceled fetch.
    if (ctx->bGridFilled.load() == 0) FinishGridColumns(ctx, fill);
  } catch (...) {
  }
  fill.grid.reset();
  WaitForCancelAck(frame);
  try {
    if (ctx->bFatalGridError.load()) host.ClearAllResultGrids();
  } catch (...) {
  }
  frame->CloseStatement();
  if (frame->m_bDbmsFileMaker) CloseSecondConnection(frame);
  // Comes last, so the statement and the second connection are already closed when the window
  // learns that the batch is over.
  host.PostGridBatchDone(fill.error);
}

// The thread holds a plain pointer into `data`, which must therefore outlive the worker.
bool StartGridBatchWorker(QueryRunData& data) {
  QueryContext* ctx = &data.m_queryContext;
  return data.StartThread([ctx] { ExecuteBatchThread(ctx); });
}

// --- headers and widths

GridColumnKind ColumnKindForSqlType(int sqlType) {
  switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIT:
      return GridColumnKind::Integer;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_REAL:
    case SQL_BIGINT:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return GridColumnKind::Numeric;
    case 9:
    case 10:
    case 11:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
      return GridColumnKind::DateTime;
    default:
      return GridColumnKind::Text;
  }
}

// With a limit of 50, a length of 5 gives 6, 7 stays 7 (8 at high DPI) and 60 gives 50. The added
// character is slack for short texts.
int CellMeasureChars(int length, int limit, bool highDpi) {
  if (length > limit) return limit;
  return (length < 7 || highDpi) ? length + 1 : length;
}

int HeaderMeasureChars(int length, int limit, bool highDpi) {
  int n;
  if (length > limit)
    n = limit;
  else
    n = (length < 7 && highDpi) ? length + 1 : length;
  // Room for two more characters, matching the "xx" that WriteGridHeaders appends. A 5-character
  // name gives 7, or 8 at high DPI.
  return n + 2;
}

int WidthTwips(int pixels, int twipsPerPixel) {
  // The measure is that of the grid's own font with its padding: the whole of it is needed.
  return pixels * twipsPerPixel;
}

// Counts the bytes that are not UTF-8 continuation bytes, so a two-byte letter counts once.
int CountChars(std::string_view text) {
  int n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

void WriteGridHeaders(QueryContext* ctx, GridStore& grid, CRecordsetEx& recordset,
                      GridFillState& fill) {
  QueryRunData* frame = ctx->pFrame;
  IExecHost& host = frame->Host();
  const int limit = frame->m_nGridColWidthLimit.load();
  const bool highDpi = frame->m_bHighDpi.load();
  const int twips = frame->m_nTwipsPerPixelX.load();
  // The map is reused between result sets; widths of the previous set must not reach this one.
  fill.widths.clear();

  // Asking for 4 characters of a 3-character text adds the width of one more X.
  const int rowNumberPx = host.MeasureGridText("XXX", highDpi ? 4 : 3);
  fill.widths[0] = rowNumberPx;
  grid.SetColWidthTwips(0, WidthTwips(rowNumberPx, twips));

  const short columns = recordset.GetODBCFieldCount();
  for (int c = 1; c <= columns; ++c) {
    CODBCFieldInfo info;
    recordset.GetODBCFieldInfo(static_cast<short>(c - 1), info);
    grid.SetColumnHeader(c, info.m_strName, info.m_nSQLType, ColumnKindForSqlType(info.m_nSQLType));
    const std::string measured = info.m_strName + "xx";
    const int px =
        host.MeasureGridText(measured, HeaderMeasureChars(CountChars(info.m_strName), limit, highDpi));
    // The header width is the starting value that the fetch loop raises when a cell of the first
    // page is wider.
    fill.widths[c] = px;
    grid.SetColWidthTwips(c, WidthTwips(px, twips));
    // Columns after a cancel get no entry in the map, and FinishGridColumns passes over them.
    if (Canceled(frame)) break;
  }
}

void FinishGridColumns(QueryContext* ctx, GridFillState& fill) {
  QueryRunData* frame = ctx->pFrame;
  if (frame == nullptr) return;
  std::shared_ptr<GridStore> grid = GridBeingFilled(ctx);
  if (!grid) return;
  IExecHost& host = frame->Host();
  // The calls with 0 and 1 bracket the width changes for the window. The local reference keeps the
  // grid alive while its plain pointer is in use.
  host.SendResultGridFilled(0, grid.get());
  const int twips = frame->m_nTwipsPerPixelX.load();
  for (int col = 0; col < grid->ColCount(); ++col) {
    auto it = fill.widths.find(col);
    if (it != fill.widths.end()) grid->SetColWidthTwips(col, WidthTwips(it->second, twips));
  }
  host.SendResultGridFilled(1, grid.get());
  // Set after the widths are in place; it keeps the end of the batch from finishing the same grid
  // twice.
  ctx->bGridFilled = 1;
}
