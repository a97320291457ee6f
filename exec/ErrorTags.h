#pragma once
// The error tag that wraps every error text of a run's output, and the wait that every worker
// makes before it reports, while a requested cancel is being carried out.
#include <string>

class QueryRunData;

// Trims `text` in place (and makes it "An unknown error has occurred." when it is then empty)
// and returns it as "<ebN>text</ebN>", N being the run's next tag number, with every "\n"
// turned into "\r" and then every "\r\r" into "\r". The tagged text and `batchStart` are added
// to the run's error list. The caller holds the run's lock. Without run data the result is
// the bare fallback text.
std::string TagErrorText(std::string& text, QueryRunData* frame, int batchStart);

// Returns at once when no cancel is pending; otherwise when the run has been marked canceled
// (or the window is closing).
void WaitForCancelAck(QueryRunData* frame);

// True when a tidied state text ("State: X; Native: ...") reports one of the states with
// which drivers answer a statement that was cancelled: S1010 and HY010 (function sequence
// error), HY008 and S1008 (operation canceled). Callers treat such an error as the cancel
// itself while a cancel is pending.
bool IsCancelEcho(const std::string& stateText);
