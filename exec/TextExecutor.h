#pragma once
// The results-in-text worker: runs one batch of a window in text mode and writes into the
// window's text results one column of each result set under a small header, the row counts of
// statements without columns, native SQL, and the tagged texts of errors. It also serves Parse
// and Retrieve Native SQL in text mode.
#include <string>

class QueryRunData;
struct QueryContext;

// The body of the text worker thread for the run data's QueryContext; posts WM_TEXTBATCHDONE
// with the batch's error flag as its last act.
void ExecuteTextBatchThread(QueryContext* ctx);
// Starts ExecuteTextBatchThread on its own thread; false when the thread could not be created.
bool StartTextBatchWorker(QueryRunData& data);

// The text of a definition request for a file database (object name + " // Using ADOX::" +
// "Views" or "Procedures"): its object name and whether it asks for a view.
void ParseDefinitionRequest(const std::string& batch, std::string& objectName, bool& view);

// What a definition request for a file database reports: the component that reads such
// definitions does not exist on this platform.
inline constexpr const char* kDefinitionsUnavailableText =
    "Definitions of objects in file databases are read through ADOX, which is not available "
    "on this platform.";
