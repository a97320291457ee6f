#pragma once
// The grid worker: runs one batch of a query window whose results go to grids, fetches every
// result set into a grid store of its own (or a row-count line for a statement without rows),
// and reports every failure as a tagged text in the window's messages. It also serves Parse.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/grid/GridStore.h"

class CDBException;
class CRecordsetEx;
class QueryRunData;
struct QueryContext;

// What the worker keeps for the grid being filled: the widest measured text per grid column
// (pixels) and its own reference to the grid's store; and the batch's error flag.
struct GridFillState {
  std::map<int, int> widths;
  std::shared_ptr<GridStore> grid;
  int error = 0;
};

// A grid failure that the fetch loop raises to end the batch. Its text has already been
// reported when the run's error text (QueryContext::strError) is not empty.
struct GridFailure {
  std::string text;
};

// Row requests of the fetch loop.
inline constexpr std::int64_t kFirstGridRows = 7001;
inline constexpr std::int64_t kSmallGridGrowth = 7001;
inline constexpr std::int64_t kLargeGridGrowth = 16001;
// Values of this many bytes or more show a reference in the grid instead of their text.
inline constexpr std::size_t kLongValueBytes = 43681;
inline constexpr const char* kLongValuePrefix = "(double-click to view the contents) | ";

// The body of the grid worker thread for the run data's QueryContext; posts
// WM_GRIDBATCHDONE with the batch's error flag as its last act.
void ExecuteBatchThread(QueryContext* ctx);
// Starts ExecuteBatchThread on its own thread; false when the thread could not be created.
bool StartGridBatchWorker(QueryRunData& data);

// True when the exception is a real error; false for an SQL_NO_DATA report without any text
// (the value is then emptied).
bool IsEmptyNoDataException(const CDBException* e, std::string& value);

// The fetch loop over every result set of the open statement.
void FetchResultsIntoGrids(QueryContext* ctx, GridFillState& fill);

// For a value of kLongValueBytes or more: true, with the text the grid shows for it (the
// prefix and a new unique key). The store keeps the whole value beside it.
bool StoreLongCellValue(std::string_view value, std::string& display);

// Marks the batch's grids as failed for good and reports `text` with the fatal-error frame.
void ReportFatalGridError(QueryContext* ctx, const std::string& text);

// --- headers and column widths
GridColumnKind ColumnKindForSqlType(int sqlType);
// Characters measured for a cell value / a column name (the name's count includes the two
// characters of the "xx" measured after it) of `length` characters.
int CellMeasureChars(int length, int limit, bool highDpi);
int HeaderMeasureChars(int length, int limit, bool highDpi);
// Width in twips of a measured width in pixels: pixels x 0.95 x twips per pixel, truncated.
int WidthTwips(int pixels, int twipsPerPixel);
// Characters (UTF-8 code points) of a text.
int CountChars(std::string_view text);

// Writes the header row, the first column widths and the column kinds of a new grid.
void WriteGridHeaders(QueryContext* ctx, GridStore& grid, CRecordsetEx& recordset,
                      GridFillState& fill);
// Applies the widest widths to the grid being filled and hands it over to the window.
void FinishGridColumns(QueryContext* ctx, GridFillState& fill);
