#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/sysinfo/SystemResources.h"
#include "platform/sysinfo/ui/WindowCounter.h"
#include "platform/uithread/ui/UiThread.h"

using namespace std::chrono_literals;

namespace {
template <class F>
void YieldUntil(F done) {
  while (!done()) wxTheApp->Yield();
}
template <class T>
bool Ready(std::future<T>& f) {
  return f.wait_for(0s) == std::future_status::ready;
}
}  // namespace

TEST(UiThread, WorkersPostInOrderAndSendToALiveWindow) {
  kv::uithread::ui::InstallDispatcher();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "window");
  frame->Show();
  auto channel = kv::uithread::ui::CreateWindowChannel(frame);

  std::vector<int> seen;
  std::thread::id uiThread = std::this_thread::get_id();
  auto worker = std::async(std::launch::async, [channel, &seen, frame, uiThread] {
    for (int i = 0; i < 300; ++i) channel->Post([&seen, i] { seen.push_back(i); });
    // The answer is computed on the UI thread from the window itself.
    return channel->Send([frame, uiThread] {
      return std::this_thread::get_id() == uiThread ? static_cast<long>(frame->GetTitle().length())
                                                    : -2L;
    });
  });
  YieldUntil([&] { return Ready(worker); });
  EXPECT_EQ(worker.get(), 6);
  YieldUntil([&] { return seen.size() == 300; });
  for (int i = 0; i < 300; ++i) ASSERT_EQ(seen[i], i);

  frame->Destroy();
  YieldUntil([&] { return channel->IsDetached(); });
  bool ran = false;
  channel->Post([&ran] { ran = true; });
  wxTheApp->Yield();
  EXPECT_FALSE(ran);
}

// The window starts closing and then, without running its event queue, waits for its
// worker, which is sending to it: the send must fail at once, or this would deadlock.
TEST(UiThread, ASendToAClosingWindowReturnsMinusOneAtOnce) {
  kv::uithread::ui::InstallDispatcher();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "closing");
  frame->Show();
  auto channel = kv::uithread::ui::CreateWindowChannel(frame);
  std::atomic<bool> sending{false};
  std::atomic<bool> ranOnUi{false};
  auto worker = std::async(std::launch::async, [&, channel] {
    sending = true;
    return channel->Send([&ranOnUi] {
      ranOnUi = true;
      return 1L;
    });
  });
  while (!sending) std::this_thread::yield();
  channel->BeginClosing();
  // Blocks the UI thread: only a send that gives up by itself lets this return.
  ASSERT_EQ(worker.wait_for(60s), std::future_status::ready) << "the send hung on a closing window";
  EXPECT_EQ(worker.get(), -1);
  frame->Destroy();
  wxTheApp->Yield();
  EXPECT_FALSE(ranOnUi.load());
}

TEST(UiThread, LiveWindowsAreCounted) {
  kv::sysinfo::ui::InstallWindowCounter();
  const uint32_t before = kv::sysinfo::LiveWindowCount();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "count");
  new wxWindow(frame, wxID_ANY);
  new wxWindow(frame, wxID_ANY);
  EXPECT_EQ(kv::sysinfo::LiveWindowCount(), before + 3);
  frame->Destroy();
  YieldUntil([&] { return kv::sysinfo::LiveWindowCount() == before; });
}
