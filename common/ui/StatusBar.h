#pragma once
// The status bar of the main frame and of every query window, and the one way the program
// writes status texts. Nothing here lets an exception escape: status texts are written from
// error handlers and shutdown paths.
#include <wx/statusbr.h>

#include <functional>
#include <string>

class CKVStatusBar : public wxStatusBar {
 public:
  CKVStatusBar() = default;
  CKVStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY, long style = wxSTB_DEFAULT_STYLE,
               const wxString& name = wxASCII_STR(wxStatusBarNameStr));

  // Pane updates run from idle time; a failing update handler never escapes.
  void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CKVStatusBar);
};

// Sets the text of pane `index` of `bar` and repaints the pane; an empty text clears it.
// False when the bar or the pane does not exist or anything failed.
bool SetStatusPaneText(int index, wxStatusBar* bar, const wxString& text);
bool SetStatusPaneText(int index, wxStatusBar* bar, const std::string& utf8);
bool SetStatusPaneText(int index, wxStatusBar* bar, const char* utf8);

// Width in pixels of `text` in the bar's font (the default GUI font when the bar has none),
// with the pane's id and style. A pane's id is its index. -1 when the bar is missing.
int MeasureStatusPaneText(wxStatusBar* bar, int index, int& id, int& style, const wxString& text);

// The main frame's status text (pane 0 of its bar). Lower layers reach the main frame through
// this hook: the main frame registers a sink that remembers the text and shows it.
using MainStatusSink = std::function<bool(const wxString&)>;
void RegisterMainStatusSink(MainStatusSink sink);
// False when no main frame is registered.
bool SetMainStatusText(const wxString& text);
