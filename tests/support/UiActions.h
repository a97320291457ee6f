#pragma once
// More of a user's hands for input tests (beside support/RealInput.h): clicks on points and grid
// cells with the buttons and modifiers held, actions scheduled to run inside a modal dialog or a
// popup menu once it is up, and the X clipboard written and read back with xclip as another
// program would.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/treectrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/RealInput.h"

namespace kvtest {

inline void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Runs `fn` once after `ms` milliseconds from the event loop that is running then (a modal
// dialog's or a popup menu's too).
// Timers of Later that have not gone yet. A watch that outlives its test (a minute's guard
// against a dialog left open) is still waiting when the test program ends: it is held here, not
// lost.
inline std::set<wxTimer*>& LaterTimers() {
  static auto* timers = new std::set<wxTimer*>;
  return *timers;
}

inline void Later(int ms, std::function<void()> fn) {
  auto* timer = new wxTimer;
  LaterTimers().insert(timer);
  timer->Bind(wxEVT_TIMER, [timer, fn](wxTimerEvent&) {
    fn();
    // The timer goes once its handler has returned.
    wxTheApp->CallAfter([timer] {
      LaterTimers().erase(timer);
      delete timer;
    });
  });
  timer->StartOnce(ms);
}

// Stops and forgets every timer of Later that has not gone yet (the watches for dialogs left
// open, once every dialog is known gone), so that only the program's own timers run.
inline void DropLaterTimers() {
  for (wxTimer* timer : LaterTimers()) {
    timer->Stop();
    delete timer;
  }
  LaterTimers().clear();
}

// The modal dialog shown now, if any.
inline wxDialog* ModalDialog() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->IsShown()) return d;
  return nullptr;
}

// Runs `fn` with the modal dialog once one is up (looked for every 100 ms, for at most `ms`).
// A dialog the answer leaves open never holds the test up: after a failed check in `fn` it is
// cancelled at once, and one still open a minute later is cancelled as a failure.
inline void WhenModal(std::function<void(wxDialog*)> fn, int ms = 10000) {
  if (ms <= 0) return;
  Later(100, [fn, ms] {
    wxDialog* dialog = ModalDialog();
    if (!dialog) {
      WhenModal(fn, ms - 100);
      return;
    }
    wxWeakRef<wxDialog> shown(dialog);
    fn(dialog);
    if (shown && shown->IsModal() && ::testing::Test::HasFailure()) {
      shown->EndModal(wxID_CANCEL);
      return;
    }
    Later(60000, [shown] {
      if (shown && shown->IsModal()) {
        ADD_FAILURE() << "a dialog was left open: " << shown->GetTitle().utf8_string();
        shown->EndModal(wxID_CANCEL);
      }
    });
  });
}

// Waits (pumping events) for `done`, at most `ms` milliseconds.
template <class F>
bool WaitFor(F done, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline std::chrono::steady_clock::time_point& LastClick() {
  static auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  return last;
}

// Clicks stay single: the next one waits out the toolkit's double-click time (a list that
// scrolled in between can bring its next row right under the pointer).
inline void WaitOutDoubleClick() {
  const int dclick = std::max(450, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 50);
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - LastClick()).count();
  if (since < dclick) PumpFor(static_cast<int>(dclick - since));
}

// Moves the mouse to a point of a window (client coordinates) and clicks there.
inline void ClickPoint(wxWindow* window, const wxPoint& client, int button = wxMOUSE_BTN_LEFT,
                    int modifiers = 0) {
  WaitOutDoubleClick();
  wxUIActionSimulator sim;
  sim.MouseMove(window->ClientToScreen(client));
  PumpFor(30);
  if (modifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
  if (modifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
  sim.MouseClick(button);
  if (modifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
  if (modifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
  LastClick() = std::chrono::steady_clock::now();
  PumpFor(60);
}

// A double click at a point of a window (client coordinates).
inline void DoubleClickPoint(wxWindow* window, const wxPoint& client) {
  wxUIActionSimulator sim;
  sim.MouseMove(window->ClientToScreen(client));
  PumpFor(30);
  sim.MouseDblClick();
  PumpFor(60);
}

// A point on a tree item's label, the item scrolled into view first.
inline wxPoint TreeItemPoint(wxTreeCtrl* tree, const wxTreeItemId& item) {
  tree->EnsureVisible(item);
  // The tree scrolls when it is idle: the place counts once it stays put.
  wxRect rect, before(-1, -1, 0, 0);
  for (int i = 0; i < 50 && rect != before; ++i) {
    before = rect;
    tree->Update();
    PumpFor(20);
    if (!tree->GetBoundingRect(item, rect, true)) return wxPoint(-1, -1);
  }
  return rect.GetPosition() + wxPoint(std::min(8, rect.width / 2), rect.height / 2);
}

// Chooses items of the next popup menu by their mnemonic letters ("oa": &Open, then Return
// &All Rows of its submenu), typed once the menu is up.
class PopupMenuKeys : public wxEventFilter {
 public:
  explicit PopupMenuKeys(std::string keys) : m_keys(std::move(keys)) { wxEvtHandler::AddFilter(this); }
  ~PopupMenuKeys() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MENU_OPEN && !typed && static_cast<wxMenuEvent&>(event).IsPopup()) {
      typed = true;
      const std::string keys = m_keys;
      wxTheApp->CallAfter([keys] {
        wxUIActionSimulator sim;
        for (char c : keys) {
          wxMilliSleep(60);
          sim.Char(c);
        }
      });
    }
    return Event_Skip;
  }
  bool typed = false;

 private:
  std::string m_keys;
};

// A right click at a point, then the items of the context menu chosen by their mnemonics.
inline bool ChooseFromContextMenu(wxWindow* window, const wxPoint& client, const std::string& mnemonics) {
  PopupMenuKeys keys(mnemonics);
  ClickPoint(window, client, wxMOUSE_BTN_RIGHT);
  const bool up = WaitFor([&] { return keys.typed; }, 3000);
  PumpFor(150);
  return up;
}

// A data cell of a grid (wx coordinates: rows and columns from 0 without the labels).
inline void ClickCell(wxGrid* grid, int row, int col, int button = wxMOUSE_BTN_LEFT, int modifiers = 0) {
  grid->MakeCellVisible(row, col);
  PumpFor(20);
  const wxRect rect = grid->CellToRect(row, col);
  ClickPoint(grid->GetGridWindow(), grid->CalcScrolledPosition(rect.GetTopLeft()) + wxPoint(4, rect.height / 2),
          button, modifiers);
}

// A column's header of a grid (from 0), a few pixels inside its left edge.
inline void ClickColumnLabel(wxGrid* grid, int col, int button = wxMOUSE_BTN_LEFT) {
  int x = 0, y = 0;
  grid->CalcScrolledPosition(grid->CellToRect(0, col).GetLeft(), 0, &x, &y);
  ClickPoint(grid->GetGridColLabelWindow(), wxPoint(x + 6, grid->GetColLabelSize() / 2), button);
}

// A key with modifiers (wxMOD_*), pressed and released.
inline void Press(int key, int modifiers = 0) {
  wxUIActionSimulator sim;
  sim.Char(key, modifiers);
  PumpFor(40);
}

// Opens a menu of the top-level window's menu bar by its Alt key and waits until it is open, so
// that the next key reaches the menu and not the window.
inline bool OpenMenuByKey(wxWindow* top, int key) {
  bool opened = false;
  auto onOpen = [&opened](wxMenuEvent& e) {
    opened = true;
    e.Skip();
  };
  top->Bind(wxEVT_MENU_OPEN, onOpen);
  Press(key, wxMOD_ALT);
  const bool open = WaitFor([&opened] { return opened; });
  top->Unbind(wxEVT_MENU_OPEN, onOpen);
  PumpFor(40);
  return open;
}

// Types a text with the keyboard.
inline void Type(const char* text) {
  wxUIActionSimulator sim;
  sim.Text(text);
  PumpFor(40);
}

// What another program reads from the clipboard under a target ("text/html", "UTF8_STRING",
// "TARGETS"), while this program keeps answering the request.
inline std::string ReadClipboard(const std::string& target) {
  std::string out;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    const std::string cmd = "timeout 10 xclip -o -selection clipboard -t '" + target + "' 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    done = true;
  });
  WaitFor([&] { return done.load(); }, 15000);
  reader.join();
  return out;
}

// Puts a text on the clipboard as another program would, so that a later copy shows. Returns
// once the other program owns the clipboard: a copy made before that would be overwritten.
inline void PutTextOnClipboard(const std::string& text) {
  // Without -loops the writer serves every request until another owner takes the clipboard.
  const std::string cmd = "printf '%s' '" + text + "' | timeout 20 xclip -selection clipboard -i >/dev/null 2>&1 &";
  std::system(cmd.c_str());
  WaitFor([&] { return ReadClipboard("UTF8_STRING") == text; }, 15000);
}

// The pixels the X server shows in a rectangle of the screen, read on a connection of its own as
// a screenshot tool would (the toolkit's own screen reading takes part in its drawing). Empty
// when the display cannot be read.
// Whether the screen shows all that `window` was asked to draw: idle work done (a tree lays out
// its items there), no part of the window left for the toolkit to paint, and every drawing
// request of the program carried out by the display server (ScreenPixels reads the screen over
// a connection of its own). A part still to be painted is left to the toolkit as it was found.
inline bool DrawnOnScreen(wxWindow* window) {
  auto updateArea = gtk::Call<void* (*)(void*)>("gdk_window_get_update_area");
  auto invalidate = gtk::Call<void (*)(void*, const void*, int)>("gdk_window_invalidate_region");
  auto destroyRegion = gtk::Call<void (*)(void*)>("cairo_region_destroy");
  auto displayOf = gtk::Call<void* (*)(void*)>("gdk_window_get_display");
  auto sync = gtk::Call<void (*)(void*)>("gdk_display_sync");
  void* drawn = window->GTKGetDrawingWindow();
  if (!updateArea || !invalidate || !destroyRegion || !displayOf || !sync || !drawn) return false;
  wxTheApp->ProcessIdle();
  if (void* area = updateArea(drawn)) {
    invalidate(drawn, area, 1);
    destroyRegion(area);
    return false;
  }
  sync(displayOf(drawn));
  return true;
}

inline std::vector<unsigned long> ScreenPixels(const wxRect& rect) {
  auto open = gtk::Call<void* (*)(const char*)>("XOpenDisplay");
  auto root = gtk::Call<unsigned long (*)(void*)>("XDefaultRootWindow");
  auto getImage = gtk::Call<void* (*)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int)>("XGetImage");
  auto getPixel = gtk::Call<unsigned long (*)(void*, int, int)>("XGetPixel");
  auto destroyImage = gtk::Call<int (*)(void*)>("XDestroyImage");
  auto close = gtk::Call<int (*)(void*)>("XCloseDisplay");
  std::vector<unsigned long> pixels;
  if (!open || !root || !getImage || !getPixel || !destroyImage || !close || rect.IsEmpty()) return pixels;
  void* display = open(nullptr);
  if (display == nullptr) return pixels;
  constexpr int kZPixmap = 2;
  if (void* image = getImage(display, root(display), rect.x, rect.y, static_cast<unsigned>(rect.width),
                             static_cast<unsigned>(rect.height), ~0UL, kZPixmap)) {
    pixels.reserve(static_cast<size_t>(rect.width) * rect.height);
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x) pixels.push_back(getPixel(image, x, y));
    destroyImage(image);
  }
  close(display);
  return pixels;
}

}  // namespace kvtest
