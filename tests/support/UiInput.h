#pragma once
// Real input for GUI tests: mouse clicks and keys go through the X server (wxUIActionSimulator)
// and reach the windows exactly as a user's would, with the program's own handlers in between.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <string>
#include <thread>

namespace kvtest {

// Lets the program handle its events for the given time.
inline void WaitMs(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Handles events until done() holds or ten seconds passed; false on the timeout.
template <class F>
inline bool WaitFor(F done, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Types the mnemonic letters of a popup menu path (such as "oa" for &Open > Return &All
// Rows) once the next popup menu opens.
class PopupMenuChooser : public wxEventFilter {
 public:
  explicit PopupMenuChooser(std::string keys) : m_keys(std::move(keys)) { wxEvtHandler::AddFilter(this); }
  ~PopupMenuChooser() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MENU_OPEN && !m_typed && static_cast<wxMenuEvent&>(event).IsPopup()) {
      m_typed = true;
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
  bool m_typed = false;

 private:
  std::string m_keys;
};

class UiInput {
 public:
  // A click at a point of the window's client area; modifiers held around it.
  void Click(wxWindow* w, const wxPoint& client, int button = wxMOUSE_BTN_LEFT, int modifiers = wxMOD_NONE) {
    MoveTo(w, client);
    Hold(modifiers, true);
    m_sim.MouseClick(button);
    Hold(modifiers, false);
    WaitMs(60);
  }
  void DoubleClick(wxWindow* w, const wxPoint& client) {
    MoveTo(w, client);
    m_sim.MouseDblClick();
    WaitMs(60);
  }
  // A key with modifiers (wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT) to the window with the focus.
  void Key(int key, int modifiers = wxMOD_NONE) {
    m_sim.Char(key, modifiers);
    WaitMs(60);
  }
  // A right click at the point, then the items of the context menu chosen by their mnemonics.
  bool ChooseFromContextMenu(wxWindow* w, const wxPoint& client, const std::string& mnemonics) {
    PopupMenuChooser chooser(mnemonics);
    Click(w, client, wxMOUSE_BTN_RIGHT);
    WaitFor([&] { return chooser.m_typed; }, 3000);
    WaitMs(150);
    return chooser.m_typed;
  }

  // The point on a tree item's label (scrolled into view first).
  static wxPoint OnItem(wxTreeCtrl* tree, const wxTreeItemId& item) {
    tree->EnsureVisible(item);
    tree->Update();
    WaitMs(30);
    wxRect rect;
    EXPECT_TRUE(tree->GetBoundingRect(item, rect, true));
    return rect.GetPosition() + wxPoint(std::min(8, rect.width / 2), rect.height / 2);
  }

 private:
  void MoveTo(wxWindow* w, const wxPoint& client) {
    m_sim.MouseMove(w->ClientToScreen(client));
    WaitMs(30);
  }
  void Hold(int modifiers, bool down) {
    for (auto [mod, key] : {std::pair{wxMOD_SHIFT, WXK_SHIFT}, std::pair{wxMOD_CONTROL, WXK_CONTROL},
                            std::pair{wxMOD_ALT, WXK_ALT}})
      if (modifiers & mod) {
        if (down) m_sim.KeyDown(key);
        else m_sim.KeyUp(key);
      }
    if (modifiers != wxMOD_NONE) WaitMs(20);
  }
  wxUIActionSimulator m_sim;
};

}  // namespace kvtest
