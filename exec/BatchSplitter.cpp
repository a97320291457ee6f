#include "exec/BatchSplitter.h"

#include <new>
#include <stdexcept>

#include "common/StringHelpers.h"
#include "exec/ErrorTags.h"
#include "exec/QueryRunData.h"

namespace {

// First case-insensitive occurrence of `sought` in `text` at or after `from`; npos if none.
std::size_t FindFold(std::string_view text, std::string_view sought, std::size_t from) {
  if (sought.empty() || from > text.size()) return std::string_view::npos;
  const int at = FindNoCase(text, sought, static_cast<int>(from));
  return at < 0 ? std::string_view::npos : static_cast<std::size_t>(at);
}

}  // namespace

std::deque<std::string> SplitIntoBatches(std::string_view text, std::string_view separator,
                                         const std::function<bool()>& canceled) {
  std::deque<std::string> batches;
  std::size_t hit = FindFold(text, separator, 0);
  if (hit == std::string_view::npos) {
    batches.emplace_back(text);
    return batches;
  }
  std::string work;
  work.reserve(text.size() + separator.size() + 2);
  work.append(text).append("\r").append(separator).append("\r");
  const std::string_view w(work);

  // The working text is w from `base` on: cutting a batch moves `base` instead of copying.
  std::size_t base = 0;
  while (hit != std::string_view::npos && !(canceled && canceled())) {
    std::size_t lineEnd = w.find_first_of("\r\n", hit);
    if (lineEnd == std::string_view::npos) lineEnd = w.size();
    std::size_t lineStart = base;
    if (hit > base) {
      const std::size_t br = w.substr(base, hit - base).find_last_of("\r\n");
      if (br != std::string_view::npos) lineStart = base + br;
    }
    std::size_t from;
    if (EqualsNoCase(Trim(w.substr(lineStart, lineEnd - lineStart)), separator)) {
      batches.emplace_back(w.substr(base, hit - base));
      base = hit + separator.size();
      from = base;
    } else {
      // Every other hit on this line sits on the same line, which is no separator line:
      // the search goes on after it, so a long line is walked once, however many hits it has.
      from = lineEnd;
    }
    hit = FindFold(w, separator, from);
  }
  return batches;
}

void BatchSplitterThread(BatchSplitParams* params) {
  QueryRunData* frame = params->pFrame;
  IExecHost& host = frame->Host();
  int error = 0;
  auto canceled = [frame] { return frame->m_bCanceled.load(); };
  try {
    try {
      host.ClearAllResultGrids();
    } catch (...) {
    }
    frame->ClearBatchQueue();
    std::deque<std::string> batches =
        SplitIntoBatches(frame->m_strRunText, frame->m_strBatchSeparator, canceled);
    std::string first;
    bool haveFirst = false;
    {
      QueryRunData::Guard guard(frame->m_lock);
      frame->m_batchQueue = std::move(batches);
      if (!canceled() && !frame->m_batchQueue.empty()) {
        first = std::move(frame->m_batchQueue.front());
        frame->m_batchQueue.pop_front();
        haveFirst = true;
      }
    }
    // The send is synchronous: the first batch has started before the splitter goes on.
    if (haveFirst && !canceled()) host.SendNextBatch(first);
  } catch (const std::bad_alloc&) {
    if (!canceled()) {
      error = 1;
      const std::string text = "Memory exception occurred.";
      frame->ShowExecError(&text);
    }
  } catch (const std::exception& e) {
    if (!canceled()) {
      error = 1;
      const std::string text = e.what();
      frame->ShowExecError(&text);
    }
  } catch (...) {
    if (!canceled()) {
      error = 1;
      frame->ShowExecError(nullptr);
    }
  }
  if (error) frame->ClearBatchQueue();
  WaitForCancelAck(frame);
  host.PostBatchSplitDone(error);
}

bool StartBatchSplitter(QueryRunData& data) {
  BatchSplitParams* params = &data.m_splitParams;
  return data.StartThread([params] { BatchSplitterThread(params); });
}
