#pragma once
// Steps shared by the workers that write into the window's text results (the text executor,
// the save thread and the publisher): line ends of a batch, the per-batch second connection,
// row-count lines and the reporting of whatever ended a batch.
#include <string>

class CRecordsetEx;
class QueryRunData;

inline constexpr const char* kNotConnectedText = "The query window is not connected.";

// "\r\n" and lone "\r" become "\n".
void NormalizeBatchLineEnds(std::string& text);

// The second connection of a batch (FileMaker data sources): closed and opened again with the
// main connection's string, and the window's statement made on it. Errors of the close are
// swallowed; those of the open are raised.
void ReopenSecondConnection(QueryRunData* frame);
// Forgets the statement on the second connection and closes it; never raises.
void CloseSecondConnection(QueryRunData* frame) noexcept;

// Opens the batch on the window's statement as a cancellable call (OpenQuery with the row
// limit). True when it opened; false when the run was canceled before. A statement handle the
// connection refused (a lost connection refuses it) raises the connection's diagnostics: a
// batch that never ran is an error of the batch, not a batch without results.
bool OpenBatch(QueryRunData* frame, CRecordsetEx& rs, const std::string& batch, int maxRows);

// Checks the batch's syntax without running it: with "set parseonly" (m_bUseSetParseOnly) the
// batch runs behind "set parseonly on" on the connection, and `parseOnlySet` turns true before
// anything can fail, so that the caller ends it with EndParseOnly whatever happens; otherwise
// the window's statement prepares the batch.
void CheckBatchSyntax(QueryRunData* frame, std::string& batch, bool& parseOnlySet);
// "set parseonly off" on the connection (when there is one); failures are swallowed.
void EndParseOnly(QueryRunData* frame) noexcept;

// For a statement without result columns on a driver with SQLRowCount: "[n row(s) affected]"
// into the text results (after "\n\n" when they are not empty) unless the run is canceled or
// the count is -1.
void WriteRowCountLine(QueryRunData* frame, CRecordsetEx& rs, bool toTextResults);

// Call inside a catch block: reports the exception being handled as one tagged text in the
// text results, unless the run is canceled; a database error that echoes a pending cancel
// marks the run canceled instead. Sets `error` to 1 when something was reported.
void ReportWorkerException(QueryRunData* frame, int batchStart, int& error) noexcept;

// A tagged error text in the text results; sets `error` to 1.
void ReportTextError(QueryRunData* frame, std::string text, int batchStart, int& error);
