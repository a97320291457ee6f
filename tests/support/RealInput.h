#pragma once
// Real input for GUI tests: mouse clicks and key presses through the display server
// (wxUIActionSimulator), aimed at real windows, the way a user reaches a command. And a
// watchdog for steps that would freeze the UI thread for good.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kvtest {

inline void Settle(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Brings the window's top-level window up and gives the window the keyboard focus.
inline void FocusForInput(wxWindow* window) {
  wxWindow* top = wxGetTopLevelParent(window);
  if (top && !top->IsShown()) top->Show();
  Settle();
  window->SetFocus();
  Settle();
}

// Clicks the middle of a rectangle given in the window's client coordinates.
inline void ClickAt(wxWindow* window, const wxRect& rect) {
  FocusForInput(window);
  wxUIActionSimulator sim;
  sim.MouseMove(window->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
  Settle(3);
  sim.MouseClick();
  Settle();
}

inline void ClickWindow(wxWindow* window) { ClickAt(window, wxRect(window->GetClientSize())); }

namespace gtk {

// The few GTK calls that find a tool's place, looked up in the toolkit the program already
// loaded (the toolkit's headers are not needed to build the program).
struct Rect {
  int x, y, width, height;
};
template <class F>
F Call(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace gtk

// Clicks a tool of a toolbar. GTK's toolbar cannot say which tool lies under a point, so the
// tool's own widget says where it is on the screen.
inline bool ClickTool(wxToolBar* bar, int id) {
  Settle();
  auto nItems = gtk::Call<int (*)(void*)>("gtk_toolbar_get_n_items");
  auto nthItem = gtk::Call<void* (*)(void*, int)>("gtk_toolbar_get_nth_item");
  auto widgetWindow = gtk::Call<void* (*)(void*)>("gtk_widget_get_window");
  auto allocation = gtk::Call<void (*)(void*, gtk::Rect*)>("gtk_widget_get_allocation");
  auto hasWindow = gtk::Call<int (*)(void*)>("gtk_widget_get_has_window");
  auto origin = gtk::Call<int (*)(void*, int*, int*)>("gdk_window_get_origin");
  if (!nItems || !nthItem || !widgetWindow || !allocation || !hasWindow || !origin) return false;
  auto binChild = gtk::Call<void* (*)(void*)>("gtk_bin_get_child");
  const int pos = bar->GetToolPos(id);
  // wxToolBar's window is an event box around the GTK toolbar.
  void* toolbar = bar->GetHandle() && binChild ? binChild(bar->GetHandle()) : nullptr;
  if (pos < 0 || toolbar == nullptr || pos >= nItems(toolbar)) return false;
  void* item = nthItem(toolbar, pos);
  void* window = item ? widgetWindow(item) : nullptr;
  if (window == nullptr) return false;
  gtk::Rect a{};
  allocation(item, &a);
  int ox = 0, oy = 0;
  origin(window, &ox, &oy);
  if (hasWindow(item)) a.x = a.y = 0;
  FocusForInput(bar);
  wxUIActionSimulator sim;
  // A quarter in: the button itself also for a tool with a drop-down arrow at its right.
  sim.MouseMove(ox + a.x + a.width / 4, oy + a.y + a.height / 2);
  Settle(3);
  sim.MouseClick();
  Settle();
  return true;
}

// The query window's toolbar keeps its buttons in groups, each a toolbar of its own.
template <class Bar, class = decltype(std::declval<Bar*>()->GroupOf(0))>
inline bool ClickTool(Bar* bar, int id) {
  return ClickTool(bar->GroupOf(id), id);
}

// Presses a key (with wxMOD_* modifiers) in the window, which gets the focus first.
inline void PressKey(wxWindow* window, int key, int modifiers = wxMOD_NONE) {
  FocusForInput(window);
  wxUIActionSimulator sim;
  sim.Char(key, modifiers);
  Settle();
}

// Ends the test program with a message when it is not disarmed within the bound: a UI thread
// stuck in a driver call can be ended no other way.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds bound) : m_what(std::move(what)) {
    m_thread = std::thread([this, bound] {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (!m_changed.wait_for(lock, bound, [this] { return m_disarmed; })) {
        std::fprintf(stderr, "%s: the program froze\n", m_what.c_str());
        std::fflush(stderr);
        std::_Exit(1);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_disarmed = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }

 private:
  std::string m_what;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_disarmed = false;
  std::thread m_thread;
};

}  // namespace kvtest
