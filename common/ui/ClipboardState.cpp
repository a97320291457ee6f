#include "common/ui/ClipboardState.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/event.h>

namespace {

// The toolkit's clipboard tells when its owner changes; wx does not pass that on. The few
// toolkit functions needed are looked up in the toolkit libraries wx has already loaded.
using AtomInternFn = void* (*)(const char*);
using ClipboardGetFn = void* (*)(void*);
using OwnerChangeFn = void (*)(void* clipboard, void* event, void* data);
using SignalConnectFn = unsigned long (*)(void* instance, const char* signal, OwnerChangeFn handler,
                                          void* data, void* destroy, int flags);

class ClipboardWatch : public wxEvtHandler {
 public:
  ClipboardWatch() {
    Bind(wxEVT_CLIPBOARD_CHANGED, [this](wxClipboardEvent& e) {
      m_bText = e.SupportsFormat(wxDF_UNICODETEXT) || e.SupportsFormat(wxDF_TEXT);
      m_bPending = false;
      // The clipboard changed again while this answer was on its way.
      if (m_bStale) Fetch();
    });
    WatchOwner();
    // Displays without owner notices accept the watch yet never report: coming back to the
    // program asks again in any case.
    if (wxTheApp) {
      wxTheApp->Bind(wxEVT_ACTIVATE_APP, [this](wxActivateEvent& e) {
        e.Skip();
        if (e.GetActive()) Changed();
      });
    }
    Fetch();
  }
  bool Offers() const { return m_bText; }

 private:
  bool WatchOwner() {
    auto intern = reinterpret_cast<AtomInternFn>(dlsym(RTLD_DEFAULT, "gdk_atom_intern_static_string"));
    auto get = reinterpret_cast<ClipboardGetFn>(dlsym(RTLD_DEFAULT, "gtk_clipboard_get"));
    auto connect = reinterpret_cast<SignalConnectFn>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    if (!intern || !get || !connect) return false;
    void* clipboard = get(intern("CLIPBOARD"));
    if (!clipboard) return false;
    return connect(clipboard, "owner-change", &ClipboardWatch::OnOwnerChange, this, nullptr, 0) != 0;
  }
  static void OnOwnerChange(void*, void*, void* data) { static_cast<ClipboardWatch*>(data)->Changed(); }

  void Changed() {
    if (m_bPending)
      m_bStale = true;
    else
      Fetch();
  }
  void Fetch() {
    m_bStale = false;
    if (wxTheClipboard) m_bPending = wxTheClipboard->IsSupportedAsync(this);
  }

  bool m_bText = false;
  bool m_bPending = false;
  bool m_bStale = false;
};

}  // namespace

bool ClipboardOffersTextCached() {
  static ClipboardWatch* watch = new ClipboardWatch;  // lives as long as the program
  return watch->Offers();
}
