#pragma once
// The main frame's window helpers (UI thread only).
class wxWindow;

// Asks `frame` to close, once: later calls, and calls for a window that is gone or
// being deleted, do nothing. `closePosted` is the frame's own flag.
void PostCloseOnce(wxWindow* frame, bool& closePosted);

// The window exists, is not being deleted and is enabled (no modal dialog over it).
bool IsAliveAndEnabled(wxWindow* frame);

// Brings a query window to the front: a tab is made the active one; a window of its
// own is raised and shown maximised or normal as asked.
void ShowChildOnTop(wxWindow* child, bool maximised);

// The same, maximised when the frame's active query window is maximised.
void BringChildToTop(wxWindow* frame, wxWindow* child);
