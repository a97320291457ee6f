#include "exec/ErrorTags.h"

#include <chrono>
#include <mutex>

#include "common/ErrorText.h"
#include "common/StringHelpers.h"
#include "exec/QueryRunData.h"


std::string TagErrorText(std::string& text, QueryRunData* frame, int batchStart) {
  std::string result;
  if (frame != nullptr) {
    try {
      const int n = ++frame->m_nErrorTagCount;
      text = Trim(text);
      if (text.empty()) text = kUnknownErrorText;
      const std::string number = std::to_string(n);
      std::string tagged = "<eb" + number + ">" + text + "</eb" + number + ">";
      for (char& c : tagged)
        if (c == '\n') c = '\r';
      // One left-to-right pass over non-overlapping pairs: "\r\r" becomes "\r".
      result.reserve(tagged.size());
      for (std::size_t i = 0; i < tagged.size(); ++i) {
        result += tagged[i];
        if (tagged[i] == '\r' && i + 1 < tagged.size() && tagged[i + 1] == '\r') ++i;
      }
      frame->m_errorBatches.emplace_back(result, batchStart);
    } catch (const std::exception&) {
      // Keep what was built so far.
    }
  }
  if (result.empty()) result = kUnknownErrorText;
  return result;
}

void WaitForCancelAck(QueryRunData* frame) {
  if (frame == nullptr || !frame->m_bCancelPending.load()) return;
  std::unique_lock<std::recursive_mutex> lock(frame->m_lock);
  // The cancel thread always marks the run canceled, also when it could cancel nothing; the
  // periodic wake-up covers a flag set without a notification.
  while (!frame->m_bCanceled.load() && !frame->IsClosing())
    frame->m_changed.wait_for(lock, std::chrono::milliseconds(250));
}

bool IsCancelEcho(const std::string& stateText) {
  for (const char* state : {"S1010", "HY010", "HY008", "S1008"}) {
    for (const char* form : {"State: ", "State:"}) {
      if (stateText.find(std::string(form) + state) != std::string::npos) return true;
    }
  }
  return false;
}
