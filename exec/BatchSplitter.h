#pragma once
// Cutting a run's SQL text into batches at the lines that hold nothing but the batch
// separator, and the splitter thread that queues them and hands the first one to the window.
#include <deque>
#include <functional>
#include <string>
#include <string_view>

struct BatchSplitParams;

// The batches of `text`, in order. A separator line is a line that holds the separator (any
// letter case) and nothing else but white space; "\r\n", "\n" and "\r" all end a line. When
// the separator occurs nowhere, the whole text is the one batch; otherwise a separator line is
// put after the text so that its last batch is closed like the others, and what follows the
// last separator line is dropped. A batch keeps its text exactly, line ends included; empty
// and blank batches are kept. `canceled` is polled between separator hits.
std::deque<std::string> SplitIntoBatches(std::string_view text, std::string_view separator,
                                         const std::function<bool()>& canceled = {});

// The splitter thread's body: clears the window's grids, queues the batches of the run text,
// sends the first one (WM_NEXTBATCH) unless the run was canceled, and posts
// WM_BATCHSPLITDONE with its error flag.
void BatchSplitterThread(BatchSplitParams* params);

// Starts BatchSplitterThread on its own thread for the run data's splitter block; false when
// the thread could not be created.
class QueryRunData;
bool StartBatchSplitter(QueryRunData& data);
