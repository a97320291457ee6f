/*
 * Carries calls from worker threads to a query window's handlers and measures grid text on the
 * calling thread. The public Post and Send methods wrap one handler call in a closure, which
 * PostToWindow queues without an answer and SendToWindow runs for a long result. The window
 * pointer is read inside those closures, while the width table is shared between threads under
 * m_widthLock.
 */
#include "exec/ExecWindowHost.h"

#include <algorithm>

ExecWindowHost::ExecWindowHost(std::shared_ptr<kv::uithread::Channel> channel)
    : m_channel(std::move(channel)) {
  // Gives measuring a usable width for ASCII before the first SetCharWidths call.
  m_widths.ascii.fill(8);
}

template <class F>
void ExecWindowHost::PostToWindow(F fn) {
  // A queued closure must not keep the host alive, so it holds a weak reference; this needs the
  // host to be owned by a shared_ptr.
  std::weak_ptr<ExecWindowHost> weak = weak_from_this();
  m_channel->Post([weak, fn = std::move(fn)]() {
    auto self = weak.lock();
    if (self && self->m_window) fn(*self->m_window);
  });
}

template <class F>
long ExecWindowHost::SendToWindow(F fn) {
  std::weak_ptr<ExecWindowHost> weak = weak_from_this();
  return m_channel->Send([weak, fn = std::move(fn)]() -> long {
    auto self = weak.lock();
    if (!self || !self->m_window) return -1;
    return fn(*self->m_window);
  });
}

void ExecWindowHost::PostBatchSplitDone(int error) {
  PostToWindow([error](IExecWindow& w) { w.OnBatchSplitDone(error); });
}
void ExecWindowHost::PostGridBatchDone(int error) {
  PostToWindow([error](IExecWindow& w) { w.OnGridBatchDone(error, -1); });
}
void ExecWindowHost::PostTextBatchDone(int error) {
  PostToWindow([error](IExecWindow& w) { w.OnTextBatchDone(error, 0); });
}
void ExecWindowHost::PostSaveBatchDone(int error, long lParam) {
  PostToWindow([error, lParam](IExecWindow& w) { w.OnSaveBatchDone(error, lParam); });
}
void ExecWindowHost::PostCancelDone() {
  PostToWindow([](IExecWindow& w) { w.OnCancelDone(); });
}

long ExecWindowHost::SendCreateResultGrid(int columns) {
  return SendToWindow([columns](IExecWindow& w) { return w.OnCreateResultGrid(columns); });
}
long ExecWindowHost::SendSetGridRows(std::int64_t rows, int memoryStop) {
  return SendToWindow([rows, memoryStop](IExecWindow& w) { return w.OnSetGridRows(rows, memoryStop); });
}
long ExecWindowHost::SendResultGridFilled(int filled, GridStore* grid) {
  return SendToWindow([filled, grid](IExecWindow& w) { return w.OnResultGridFilled(filled, grid); });
}
long ExecWindowHost::SendNextBatch(const std::string& batch) {
  return SendToWindow([batch](IExecWindow& w) { return w.OnNextBatch(batch); });
}
long ExecWindowHost::SendShowResults() {
  return SendToWindow([](IExecWindow& w) { return w.OnShowResults(); });
}
void ExecWindowHost::ClearAllResultGrids() {
  SendToWindow([](IExecWindow& w) {
    w.ClearAllResultGrids();
    return 0L;
  });
}
void ExecWindowHost::HideResultGrids() {
  SendToWindow([](IExecWindow& w) {
    w.HideResultGrids();
    return 0L;
  });
}

void ExecWindowHost::SetCharWidths(const CharWidths& widths) {
  std::lock_guard<std::mutex> guard(m_widthLock);
  m_widths = widths;
}

// With scale 4, padding 5 and two characters of widths 30 and 31, the sum 61 rounds up to 16
// pixels and the result is 21. A stray continuation byte counts as one character of width `other`.
int MeasureWithCharWidths(const CharWidths& widths, std::string_view text, int chars) {
  int width = 0, counted = 0;
  for (std::size_t i = 0; i < text.size() && counted < chars;) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    width += c < 128 ? widths.ascii[c] : widths.other;
    i += len;
    ++counted;
  }
  // One character more than the text has: one more character's width.
  if (chars > counted) width += widths.ascii['X'];
  // A scale of zero or less counts as 1, which keeps the division defined; rounding up keeps the
  // last fraction of a pixel.
  const int scale = std::max(widths.scale, 1);
  return (width + scale - 1) / scale + widths.padding;
}

int ExecWindowHost::MeasureGridText(std::string_view text, int chars) {
  std::lock_guard<std::mutex> guard(m_widthLock);
  return MeasureWithCharWidths(m_widths, text, chars);
}
