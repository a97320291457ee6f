#pragma once
// The engine's host for a real query window: every posted message and sent request of a
// worker travels over the window's UI-thread channel and is handled by the window's handlers
// on the UI thread. Messages to a window that is gone are dropped; requests to a window that
// is closing (or gone) answer -1 at once, so no worker waits on a window that will not answer.
//
// Text is measured from a table of character widths in the grid's font that the UI thread
// hands over whenever it creates a grid, so workers never touch the windowing system.
#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "exec/ExecHost.h"
#include "platform/uithread/UiChannel.h"

// The window's side of the ten thread messages; every call arrives on the UI thread.
class IExecWindow {
 public:
  virtual ~IExecWindow() = default;
  virtual void OnBatchSplitDone(int error) = 0;
  virtual void OnGridBatchDone(int error, long lParam) = 0;
  virtual void OnTextBatchDone(int error, long lParam) = 0;
  virtual void OnSaveBatchDone(int error, long lParam) = 0;
  virtual void OnCancelDone() = 0;
  virtual long OnCreateResultGrid(int columns) = 0;
  virtual long OnSetGridRows(std::int64_t rows, int memoryStop) = 0;
  virtual long OnResultGridFilled(int filled, GridStore* grid) = 0;
  virtual long OnNextBatch(const std::string& batch) = 0;
  virtual long OnShowResults() = 0;
  virtual void ClearAllResultGrids() = 0;
  virtual void HideResultGrids() = 0;
};

// Widths in pixels of the characters 0..127 of a font, and the width taken for any other.
struct CharWidths {
  // Widths in 1/`scale` of a pixel: text is laid out at fractions of a pixel, so whole-pixel
  // widths summed over a long value fall short of what the grid draws.
  std::array<int, 128> ascii{};
  int other = 8;
  int scale = 1;
  // Pixels the grid's cell takes beside its text (margins and the grid line).
  int padding = 0;
};

// Width in pixels of the first `chars` characters of a UTF-8 text in a font of these widths,
// and the width of one "X" more when `chars` asks for more characters than the text has; with
// the cell's padding, so that the text shows whole in a cell of that width.
int MeasureWithCharWidths(const CharWidths& widths, std::string_view text, int chars);

class ExecWindowHost : public IExecHost, public std::enable_shared_from_this<ExecWindowHost> {
 public:
  explicit ExecWindowHost(std::shared_ptr<kv::uithread::Channel> channel);

  // UI thread: the handlers (null: the window is gone; posts are dropped, sends answer -1).
  void Attach(IExecWindow* window) { m_window = window; }
  void Detach() { m_window = nullptr; }
  const std::shared_ptr<kv::uithread::Channel>& Channel() const { return m_channel; }
  // Any thread: the widths MeasureGridText uses from now on.
  void SetCharWidths(const CharWidths& widths);

  void PostBatchSplitDone(int error) override;
  void PostGridBatchDone(int error) override;
  void PostTextBatchDone(int error) override;
  void PostSaveBatchDone(int error, long lParam) override;
  void PostCancelDone() override;
  long SendCreateResultGrid(int columns) override;
  long SendSetGridRows(std::int64_t rows, int memoryStop) override;
  long SendResultGridFilled(int filled, GridStore* grid) override;
  long SendNextBatch(const std::string& batch) override;
  long SendShowResults() override;
  void ClearAllResultGrids() override;
  void HideResultGrids() override;
  int MeasureGridText(std::string_view text, int chars) override;

 private:
  template <class F>
  void PostToWindow(F fn);
  template <class F>
  long SendToWindow(F fn);

  std::shared_ptr<kv::uithread::Channel> m_channel;
  IExecWindow* m_window = nullptr;  // UI thread only
  std::mutex m_widthLock;
  CharWidths m_widths;
};
