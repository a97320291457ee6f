#pragma once
// A query window's host for the engine without any window: the thread that calls RunUntil
// plays the UI thread (posted messages and sent requests run there, in order), every message
// and grid request is recorded as a line such as "WM_SETGRIDROWS(7001,0)", and the handlers
// are functions a test sets. Header-only so that any test program can use it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "exec/ExecHost.h"

namespace kvtest {

class ExecTestHost : public IExecHost {
 public:
  // --- handlers (run on the thread in RunUntil)
  std::function<void(int)> onBatchSplitDone, onGridBatchDone, onTextBatchDone;
  std::function<void(int, long)> onSaveBatchDone;
  std::function<void()> onCancelDone, onClearAllResultGrids, onHideResultGrids;
  std::function<long(int)> onCreateResultGrid;
  std::function<long(std::int64_t, int)> onSetGridRows;
  std::function<long(int, GridStore*)> onResultGridFilled;
  std::function<long(const std::string&)> onNextBatch;
  std::function<long()> onShowResults;
  // Pixels per character for MeasureGridText.
  int pixelsPerChar = 8;

  // --- the UI loop: runs queued work until `done` holds; false on time-out.
  // `done` is also tested every few milliseconds while nothing arrives, as a UI thread's
  // idle time would.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (done()) return true;
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto wake = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        m_cv.wait_until(lock, wake, [this] { return !m_tasks.empty(); });
        if (m_tasks.empty()) {
          if (std::chrono::steady_clock::now() >= end) return done();
          continue;
        }
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      task();
    }
  }

  // Queues work for the UI thread, after what is already queued.
  void Defer(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(fn));
    m_cv.notify_all();
  }

  // The window starts closing: waiting and later requests answer -1 at once.
  void SetClosing() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
    m_cv.notify_all();
  }

  std::vector<std::string> Names() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
  }
  // Lines of the log that begin with `prefix`.
  std::vector<std::string> NamesStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& n : Names())
      if (n.compare(0, prefix.size(), prefix) == 0) out.push_back(n);
    return out;
  }
  void ClearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
  }

  // --- IExecHost
  void PostBatchSplitDone(int error) override {
    Post("WM_BATCHSPLITDONE(" + std::to_string(error) + ")", [this, error] {
      if (onBatchSplitDone) onBatchSplitDone(error);
    });
  }
  void PostGridBatchDone(int error) override {
    Post("WM_GRIDBATCHDONE(" + std::to_string(error) + ")", [this, error] {
      if (onGridBatchDone) onGridBatchDone(error);
    });
  }
  void PostTextBatchDone(int error) override {
    Post("WM_TEXTBATCHDONE(" + std::to_string(error) + ")", [this, error] {
      if (onTextBatchDone) onTextBatchDone(error);
    });
  }
  void PostSaveBatchDone(int error, long lParam) override {
    Post("WM_SAVEBATCHDONE(" + std::to_string(error) + "," + std::to_string(lParam) + ")",
         [this, error, lParam] {
           if (onSaveBatchDone) onSaveBatchDone(error, lParam);
         });
  }
  void PostCancelDone() override {
    Post("WM_CANCELDONE", [this] {
      if (onCancelDone) onCancelDone();
    });
  }
  long SendCreateResultGrid(int columns) override {
    return Send("WM_CREATERESULTGRID(" + std::to_string(columns) + ")",
                [this, columns] { return onCreateResultGrid ? onCreateResultGrid(columns) : 0L; });
  }
  long SendSetGridRows(std::int64_t rows, int memoryStop) override {
    return Send("WM_SETGRIDROWS(" + std::to_string(rows) + "," + std::to_string(memoryStop) + ")",
                [this, rows, memoryStop] {
                  return onSetGridRows ? onSetGridRows(rows, memoryStop) : 0L;
                });
  }
  long SendResultGridFilled(int filled, GridStore* grid) override {
    return Send("WM_RESULTGRIDFILLED(" + std::to_string(filled) + ")", [this, filled, grid] {
      return onResultGridFilled ? onResultGridFilled(filled, grid) : 0L;
    });
  }
  long SendNextBatch(const std::string& batch) override {
    return Send("WM_NEXTBATCH",
                [this, batch] { return onNextBatch ? onNextBatch(batch) : 0L; });
  }
  long SendShowResults() override {
    return Send("WM_SHOWRESULTS", [this] { return onShowResults ? onShowResults() : 0L; });
  }
  void ClearAllResultGrids() override {
    Send("ClearAllResultGrids", [this] {
      if (onClearAllResultGrids) onClearAllResultGrids();
      return 0L;
    });
  }
  void HideResultGrids() override {
    Send("HideResultGrids", [this] {
      if (onHideResultGrids) onHideResultGrids();
      return 0L;
    });
  }
  int MeasureGridText(std::string_view text, int chars) override {
    return chars * pixelsPerChar;
  }

 private:
  void Post(std::string name, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.push_back(std::move(name));
    m_tasks.push_back(std::move(fn));
    m_cv.notify_all();
  }

  long Send(std::string name, std::function<long()> fn) {
    auto result = std::make_shared<std::promise<long>>();
    std::future<long> answer = result->get_future();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_log.push_back(std::move(name));
      if (m_closing) return -1;
      m_tasks.push_back([result, fn = std::move(fn)] { result->set_value(fn()); });
      m_cv.notify_all();
    }
    for (;;) {
      if (answer.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready)
        return answer.get();
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_closing) {
        // An answer given before the window began to close still counts.
        if (answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
          return answer.get();
        return -1;
      }
    }
  }

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::string> m_log;
  bool m_closing = false;
};

}  // namespace kvtest
