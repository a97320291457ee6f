#include "app/ui/WindowPlacementWx.h"

#include <wx/display.h>

#include <optional>
#include <vector>

#include "app/WindowPlacement.h"
#include "app/ui/MainFrame.h"

namespace {

std::vector<kv::ScreenRect> WorkAreas() {
  std::vector<kv::ScreenRect> areas;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxRect r = wxDisplay(i).GetClientArea();
    areas.push_back({r.x, r.y, r.width, r.height});
  }
  return areas;
}

std::size_t PrimaryDisplay() {
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    if (wxDisplay(i).IsPrimary()) return i;
  return 0;
}

}  // namespace

void LoadWindowPlacement(unsigned showCmd, CMainFrame* frame) {
  if (!frame) return;
  kv::WindowPlacement wp;
  std::optional<kv::ScreenRect> place;
  if (kv::ReadWindowPlacement(wp)) place = kv::FitToWorkArea(wp, WorkAreas(), PrimaryDisplay());
  if (place) {
    if (showCmd != kv::SW_SHOWNORMAL) wp.showCmd = showCmd;
    // The stored place, brought onto the desktop as it is today.
    const wxRect normal(place->x, place->y, place->width, place->height);
    frame->SetSize(normal, wxSIZE_ALLOW_MINUS_ONE);
    // Also the place a maximised window comes back to, and the one stored at exit unless the
    // user moves the window.
    frame->RememberNormalRect(normal);
    showCmd = wp.showCmd;
    if (showCmd == kv::SW_SHOWMAXIMIZED || (wp.flags & kv::WPF_RESTORETOMAXIMIZED && showCmd == kv::SW_RESTORE))
      frame->Maximize(true);
  } else {
    int index = wxDisplay::GetFromWindow(frame);
    wxDisplay display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
    wxRect screen = display.GetGeometry();
    frame->SetSize(screen.x, screen.y, screen.width * 3 / 4, screen.height * 3 / 4);
    frame->Centre();
    if (showCmd == kv::SW_SHOWMAXIMIZED) frame->Maximize(true);
  }
  if (showCmd == kv::SW_SHOWMINIMIZED || showCmd == kv::SW_MINIMIZE) {
    frame->m_bMinimizedByProgram = true;
    frame->Iconize(true);
  }
  frame->Show(showCmd != kv::SW_HIDE);
  frame->Update();
}

void SaveWindowPlacement(CMainFrame* frame) {
  // A window the program minimised may never have been placed at all (a window manager that
  // ignores minimising, or none): its place is not stored over the user's.
  if (!frame || frame->IsIconized() || frame->m_bMinimizedByProgram) return;
  kv::WindowPlacement wp;
  bool maximized = frame->IsMaximized();
  wp.flags = maximized ? kv::WPF_RESTORETOMAXIMIZED : 0;
  wp.showCmd = maximized ? kv::SW_SHOWMAXIMIZED : kv::SW_SHOWNORMAL;
  wxRect normal = frame->GetNormalRect();
  if (normal.IsEmpty()) normal = frame->GetRect();
  wp.left = normal.x;
  wp.top = normal.y;
  wp.right = normal.x + normal.width;
  wp.bottom = normal.y + normal.height;
  kv::WriteWindowPlacement(wp);
}
