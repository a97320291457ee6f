/*
 * Closes, tests and raises windows for callers whose pointer may be null or whose window may be
 * going away; the checks turn those cases into a no-op or false. BringChildToTop reads the
 * maximised state from the parent's active child, for tabbed and classic MDI frames alike, and
 * ShowChildOnTop picks its steps by the child's runtime type.
 */
#include "common/ui/WindowHelpers.h"

#include <wx/aui/aui.h>
#include <wx/mdi.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

void PostCloseOnce(wxWindow* frame, bool& closePosted) {
  if (frame == nullptr || frame->IsBeingDeleted() || closePosted) return;
  // Set before queuing, so a second call made before the close runs is dropped.
  closePosted = true;
  // Queued on the frame itself: when the frame is destroyed first, the request goes
  // with it.
  frame->CallAfter([frame] { frame->Close(); });
}

bool IsAliveAndEnabled(wxWindow* frame) {
  return frame != nullptr && !frame->IsBeingDeleted() && frame->IsEnabled();
}

void ShowChildOnTop(wxWindow* child, bool maximised) {
  if (child == nullptr || child->IsBeingDeleted()) return;
  // A tab has no maximised state of its own to set, so the flag is ignored here.
  if (auto* tab = dynamic_cast<wxAuiMDIChildFrame*>(child)) {
    tab->Activate();
    return;
  }
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(child)) {
    top->Raise();
    if (maximised) top->Maximize(true);
    else if (top->IsMaximized() || top->IsIconized()) top->Restore();
    top->Show();
    top->Raise();
    return;
  }
  child->Show();
  child->Raise();
}

void BringChildToTop(wxWindow* frame, wxWindow* child) {
  bool maximised = false;
  if (auto* aui = dynamic_cast<wxAuiMDIParentFrame*>(frame)) {
    if (wxAuiMDIChildFrame* active = aui->GetActiveChild()) maximised = active->IsMaximized();
  } else if (auto* mdi = dynamic_cast<wxMDIParentFrame*>(frame)) {
    if (wxMDIChildFrame* active = mdi->GetActiveChild()) maximised = active->IsMaximized();
  }
  if (child) ShowChildOnTop(child, maximised);
}
