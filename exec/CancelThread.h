#pragma once
// The worker side of cancelling a run: a short-lived thread that cancels the running statement
// in the driver, marks the run canceled and reports back to the window.
struct CancelParams;
class QueryRunData;

// Cancels the window's current statement while it executes (SQLCancel; only when the driver
// supports it), then marks the run canceled, then posts WM_CANCELDONE. The statement is neither closed nor freed
// here: the worker that runs it notices the canceled flag and closes it itself.
void CancelThreadProc(CancelParams* params);
// Starts CancelThreadProc on its own thread; false when the thread could not be created.
bool StartCancelThread(QueryRunData& data);
