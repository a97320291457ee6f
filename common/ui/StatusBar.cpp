/*
 * Writes texts into status bar panes, measures them, and forwards the main status text to
 * whichever sink was registered last. The overloads for UTF-8 strings convert and end in the
 * wxString one, which does the checks and swallows exceptions.
 */
#include "common/ui/StatusBar.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <utility>

wxIMPLEMENT_DYNAMIC_CLASS(CKVStatusBar, wxStatusBar);

namespace {
// Built on first use, so a registration that runs during static initialisation already finds it.
MainStatusSink& Sink() {
  static MainStatusSink sink;
  return sink;
}
}  // namespace

CKVStatusBar::CKVStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxStatusBar(parent, id, style, name) {}

void CKVStatusBar::UpdateWindowUI(long flags) {
  try {
    wxStatusBar::UpdateWindowUI(flags);
  } catch (...) {
  }
}

bool SetStatusPaneText(int index, wxStatusBar* bar, const wxString& text) {
  try {
    if (bar == nullptr || index < 0 || index >= bar->GetFieldsCount()) return false;
    bar->SetStatusText(text, index);
    wxRect rect;
    if (bar->GetFieldRect(index, rect)) bar->RefreshRect(rect);
    return true;
  } catch (...) {
    return false;
  }
}

bool SetStatusPaneText(int index, wxStatusBar* bar, const std::string& utf8) {
  return SetStatusPaneText(index, bar, wxString::FromUTF8(utf8.data(), utf8.size()));
}

bool SetStatusPaneText(int index, wxStatusBar* bar, const char* utf8) {
  // A null pointer becomes an empty text and so clears the pane.
  return SetStatusPaneText(index, bar, utf8 ? wxString::FromUTF8(utf8) : wxString());
}

int MeasureStatusPaneText(wxStatusBar* bar, int index, int& id, int& style, const wxString& text) {
  id = index;
  style = wxSB_NORMAL;
  try {
    if (bar == nullptr) return -1;
    // An index outside the bar keeps wxSB_NORMAL, and the text is still measured; only a missing
    // bar or an exception gives -1.
    if (index >= 0 && index < bar->GetFieldsCount()) style = bar->GetStatusStyle(index);
    wxClientDC dc(bar);
    wxFont font = bar->GetFont();
    dc.SetFont(font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent(text).GetWidth();
  } catch (...) {
    return -1;
  }
}

void RegisterMainStatusSink(MainStatusSink sink) { Sink() = std::move(sink); }

bool SetMainStatusText(const wxString& text) {
  try {
    return Sink() ? Sink()(text) : false;
  } catch (...) {
    return false;
  }
}
