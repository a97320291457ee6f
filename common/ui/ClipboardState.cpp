#include "common/ui/ClipboardState.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/event.h>

namespace {

class ClipboardWatch : public wxEvtHandler {
 public:
  ClipboardWatch() {
    Bind(wxEVT_CLIPBOARD_CHANGED, [this](wxClipboardEvent& e) {
      m_bText = e.SupportsFormat(wxDF_UNICODETEXT) || e.SupportsFormat(wxDF_TEXT);
      m_bPending = false;
    });
  }
  bool Offers() {
    if (!m_bPending && wxTheClipboard) m_bPending = wxTheClipboard->IsSupportedAsync(this);
    return m_bText;
  }

 private:
  bool m_bText = false;
  bool m_bPending = false;
};

}  // namespace

bool ClipboardOffersTextCached() {
  static ClipboardWatch* watch = new ClipboardWatch;  // lives as long as the program
  return watch->Offers();
}
